// Cut graph, homology basis and dual closed one-forms of a connected mesh.
#ifndef TESKEL_CONFORMAL_TOPOLOGY_H
#define TESKEL_CONFORMAL_TOPOLOGY_H

#include <iosfwd>
#include <vector>

#include "Core/DList.h"
#include "Core/SList.h"
#include "Core/Solid.h"
#include "Core/BlockPool.h"
#include "conformal/Graph.h"
#include "conformal/MeshSlots.h"

namespace Teskel {

struct OneFormNode {
    int m_id[2];  // ids of the edge's first and second vertex
    double m_w;   // value along the edge's first half-edge
};

// A real one-form: one entry per edge, in ascending edge-key order.
class OneForm {
public:
    explicit OneForm(int size);
    explicit OneForm(Solid* mesh);
    ~OneForm();
    OneForm(const OneForm&) = delete;
    OneForm& operator=(const OneForm&) = delete;

    // Writes the next entry; throws std::out_of_range when the form is full.
    void add(int id1, int id2, double w);

    OneFormNode* m_ws;
    int m_size;
    int m_idx;
};

// An oriented closed chain of half-edges.
class OrientedCycle {
public:
    explicit OrientedCycle(Solid* solid = nullptr) : m_solid(solid) {}
    Solid* m_solid;
    DList<HalfEdge> m_loop;
};

class TopologyFaceTrait : public Trait {
public:
    TESKEL_BLOCK_POOLED(TopologyFaceTrait)
    TopologyFaceTrait() : m_visited(false) {}
    ~TopologyFaceTrait() override {}
    bool m_visited;
};

class TopologyEdgeTrait : public Trait {
public:
    TESKEL_BLOCK_POOLED(TopologyEdgeTrait)
    TopologyEdgeTrait() : m_sharp(false), m_w(0.0) {}
    ~TopologyEdgeTrait() override {}
    bool m_sharp;
    double m_w;
};

// Value of an edge one-form along a half-edge (negated against the edge's
// first half-edge).
inline double valueAlong(HalfEdge* h, double w) { return h->edge()->m_halfedge[0] == h ? w : -w; }

class Topology {
public:
    Topology();
    Topology(Solid* solid, Face* face);
    ~Topology();
    Topology(const Topology&) = delete;
    Topology& operator=(const Topology&) = delete;

    void sortFaces();
    void homology();
    void cohomology(int k);
    void test_form_closedness();
    void labelLoop(int k);
    void save(std::ostream& os);
    void _merge_loop(HalfEdge* h);
    void make_loop_consistent(DList<HalfEdge>& loop);

    Solid* m_solid;
    Face* m_face;
    DList<Face> m_faces;
    List<HalfEdge> m_extra_halfedges;
    List<DList<HalfEdge>> m_loops;
    DList<HalfEdge> m_boundary;

private:
    // State of the disk while sortFaces grows it, in compact arrays over
    // the faces and half-edges; the traits receive it when the growth ends.
    struct Growth;
    Growth* m_growth;
};

// Removes spikes (a half-edge directly followed by its twin) from a cyclic
// sequence as repeated scans from the head would: the linear word is reduced
// and then matching ends are stripped. Calls cleared(h) for the edge of every
// removed pair.
template <class Cleared>
std::vector<HalfEdge*> pruneSpikes(const std::vector<HalfEdge*>& seq, Cleared cleared)
{
    std::vector<HalfEdge*> st;
    st.reserve(seq.size());
    for (HalfEdge* h : seq) {
        if (!st.empty() && st.back()->he_sym() == h) {
            cleared(h);
            st.pop_back();
        } else {
            st.push_back(h);
        }
    }
    size_t b = 0, e = st.size();
    while (e - b >= 2 && st[e - 1]->he_sym() == st[b]) {
        cleared(st[b]);
        --e;
        ++b;
    }
    return std::vector<HalfEdge*>(st.begin() + b, st.begin() + e);
}

}  // namespace Teskel

#endif

// Homology and cohomology on the double cover of an open surface: faces,
// edges and vertices are paired with their mirror images, a fundamental
// domain symmetric under the exchange of the two sheets is grown from a fold
// edge, and homology loops are found edge by edge together with their
// mirror images.
#ifndef TESKEL_CONFORMAL_SYMMETRICTOPOLOGY_H
#define TESKEL_CONFORMAL_SYMMETRICTOPOLOGY_H

#include <iosfwd>
#include <vector>

#include "Core/DList.h"
#include "Core/SList.h"
#include "Core/Solid.h"
#include "Core/BlockPool.h"
#include "conformal/Topology.h"

namespace Teskel {

class SymmetricTopologyFaceTrait : public Trait {
public:
    TESKEL_BLOCK_POOLED(SymmetricTopologyFaceTrait)
    SymmetricTopologyFaceTrait() : m_visited(false), m_dual(nullptr) {}
    ~SymmetricTopologyFaceTrait() override {}
    bool m_visited;
    Face* m_dual;
};

class SymmetricTopologyEdgeTrait : public Trait {
public:
    TESKEL_BLOCK_POOLED(SymmetricTopologyEdgeTrait)
    SymmetricTopologyEdgeTrait()
        : m_sharp(false), m_w(0.0), m_dual(nullptr), m_ring{nullptr, nullptr}, m_candidate(false)
    {
    }
    ~SymmetricTopologyEdgeTrait() override {}
    bool m_sharp;
    double m_w;
    Edge* m_dual;
    // Working state: successors on the growing cut loop; still a loop
    // candidate.
    HalfEdge* m_ring[2];
    bool m_candidate;
};

class SymmetricTopologyVertexTrait : public Trait {
public:
    TESKEL_BLOCK_POOLED(SymmetricTopologyVertexTrait)
    SymmetricTopologyVertexTrait() : m_dual(nullptr), m_parent(nullptr), m_mark(0), m_set(-1) {}
    ~SymmetricTopologyVertexTrait() override {}
    Vertex* m_dual;
    Vertex* m_parent;
    unsigned m_mark;  // search generation that reached the vertex
    int m_set;        // element of the forest's union-find, -1 until used
};

class SymmetricTopology {
public:
    SymmetricTopology();
    explicit SymmetricTopology(Solid* solid);
    ~SymmetricTopology();
    SymmetricTopology(const SymmetricTopology&) = delete;
    SymmetricTopology& operator=(const SymmetricTopology&) = delete;

    void duality(Solid* solid);
    void sortFaces();
    void _initialize_fundamental_domain(List<Face>& queue);
    void _merge_loop(HalfEdge* h);
    bool detect_loop(List<Edge>& forest, HalfEdge* h, OrientedCycle*& cycle);
    void homology();
    void cohomology(int k);
    void test_form_closedness();
    void save(std::ostream& os);

    Solid* m_solid;
    Face* m_face;
    DList<Face> m_faces;
    List<HalfEdge> m_extra_halfedges;
    List<OrientedCycle> m_loops;
    DList<HalfEdge> m_boundary;

private:
    HalfEdge*& ring(HalfEdge* h);
    HalfEdge* mirror(HalfEdge* h);
    bool search(HalfEdge* h, OrientedCycle*& cycle);
    int findSet(Vertex* v);

    HalfEdge* m_ringHead;
    unsigned m_generation;
    std::vector<int> m_sets;
};

}  // namespace Teskel

#endif

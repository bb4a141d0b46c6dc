#ifndef TESKEL_CORE_SOLIDBUILDER_H
#define TESKEL_CORE_SOLIDBUILDER_H

#include <deque>
#include <vector>

#include "Core/FlatIndex.h"
#include "Core/Solid.h"

namespace Teskel {

// Fills an empty mesh from vertex and face ids with the same results as
// Solid::createVertex/createFace, but finds vertices and edges through its
// own indexes instead of the trees: for code that builds whole meshes (the
// .m reader, slices, double covers), where the tree lookups dominate.
class SolidBuilder {
public:
    explicit SolidBuilder(Solid& s) : m_s(s) {}
    SolidBuilder(const SolidBuilder&) = delete;
    SolidBuilder& operator=(const SolidBuilder&) = delete;

    // A new vertex; the id must not be in the mesh yet.
    Vertex* createVertex(int id);
    // A face on three vertices made by this builder; TopologyException when a
    // vertex is missing or an edge would get a third face, before any change.
    Face* createFace(int ids[3], int id);

    // Lookups among what this builder made; null when absent.
    Vertex* vertex(int id) const;
    Edge* edge(int a, int b) const;

private:
    // Each vertex lists the edges it is the smaller end of; with the ids of
    // a mesh usually local, these short chains stay in cache where a global
    // edge hash would miss on nearly every lookup.
    struct EdgeRec {
        Edge* e;
        int t;
        EdgeRec* next;
    };
    struct VertexRec {
        Vertex* v;
        EdgeRec* edges;
    };

    VertexRec* find(int id) const;
    static Edge* findEdge(const VertexRec* low, int t);

    Solid& m_s;
    std::vector<VertexRec*> m_direct;  // small, dense ids index directly
    std::deque<VertexRec> m_vrecs;
    std::deque<EdgeRec> m_erecs;
    FlatIndex<VertexRec> m_sparse;     // all other ids
};

}  // namespace Teskel

#endif

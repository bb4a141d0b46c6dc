#ifndef TESKEL_CORE_SOLIDBUILDER_H
#define TESKEL_CORE_SOLIDBUILDER_H

#include <deque>
#include <unordered_map>
#include <vector>

#include "Core/Solid.h"

namespace Teskel {

// Fills an empty mesh from vertex and face ids with the same results as
// Solid::createVertex/createFace, but finds vertices and edges through its
// own indexes instead of the trees: for algorithms that build whole meshes
// (slices, double covers), where the tree lookups dominate.
class SolidBuilder {
public:
    explicit SolidBuilder(Solid& s) : m_s(s) {}
    SolidBuilder(const SolidBuilder&) = delete;
    SolidBuilder& operator=(const SolidBuilder&) = delete;

    // A new vertex; the id must not be in the mesh yet.
    Vertex* createVertex(int id);
    // A face on three vertices made by this builder; TopologyException when a
    // vertex is missing or an edge would get a third face.
    Face* createFace(int ids[3], int id);

private:
    struct EdgeRec {
        Edge* e;
        int t;
        EdgeRec* next;
    };
    struct VertexRec {
        Vertex* v = nullptr;
        EdgeRec* edges = nullptr;
    };

    VertexRec* find(int id);
    static Edge* findEdge(VertexRec* low, int t);

    Solid& m_s;
    std::vector<VertexRec> m_dense;               // ids 0 .. size-1
    std::unordered_map<int, VertexRec> m_sparse;  // everything else
    std::deque<EdgeRec> m_erecs;
};

}  // namespace Teskel

#endif

#ifndef TESKEL_CORE_EDITVERTEXTRAIT_H
#define TESKEL_CORE_EDITVERTEXTRAIT_H

#include "Core/SList.h"
#include "Core/Solid.h"
#include "Core/Trait.h"

namespace Teskel {

// A vertex's incoming half-edges, counter-clockwise from the most clockwise
// one, taken before faces are removed. Face removal re-points a vertex whose
// incoming half-edge goes to the first listed half-edge still in the mesh;
// half-edges removed by SolidDelegate::removeHalfedge leave the list.
class EditVertexTrait : public Trait {
public:
    EditVertexTrait() : m_halfedges(new List<HalfEdge>) {}
    ~EditVertexTrait() override { delete m_halfedges; }
    EditVertexTrait(const EditVertexTrait&) = delete;
    EditVertexTrait& operator=(const EditVertexTrait&) = delete;

    List<HalfEdge>*& halfedges() { return m_halfedges; }

    // Fills the list for v from its most clockwise incoming half-edge to its
    // most counter-clockwise one.
    void fill(Solid& mesh, Vertex* v) {
        if (!v->halfedge()) return;
        HalfEdge* start = mesh.vertexMostClwInHalfEdge(v);
        HalfEdge* last = mesh.vertexMostCcwInHalfEdge(v);
        for (HalfEdge* h = start; h;) {
            m_halfedges->Append(h);
            if (h == last) break;
            h = mesh.vertexNextCcwInHalfEdge(h);
            if (h == start) break;
        }
    }

    List<HalfEdge>* m_halfedges;
};

}  // namespace Teskel

#endif

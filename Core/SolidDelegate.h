#ifndef TESKEL_CORE_SOLIDDELEGATE_H
#define TESKEL_CORE_SOLIDDELEGATE_H

#include "Core/Solid.h"

namespace Teskel {

// The way in to the mesh's protected creation and editing operations for
// code outside the mesh class. Stateless: make one on the stack and call it.
class SolidDelegate {
public:
    Vertex* createVertex(Solid* s, int id) { return s->createVertex(id); }
    Face* createFace(Solid* s, int v[3], int id) { return s->createFace(v, id); }
    Edge* createEdge(Solid* s, int id0, int id1) { return s->createEdge(id0, id1); }
    Vertex* edgeSplit(Solid* s, Edge* e) { return s->edgeSplit(e); }
    void collapseEdge(Solid* s, Edge* e) { s->collapseEdge(e); }
    void collapseEdgeVertex(Solid* s, Edge* e, Vertex* keep) { s->collapseEdgeVertex(e, keep); }
    // Tested on the edge's slot-0 half-edge.
    bool collapsable(Solid* s, Edge* e) { return s->collapsable(e->m_halfedge[0]); }
    void destroyVertex(Solid* s, Vertex* v) { s->destroyVertex(v); }
    void destroyEdge(Solid* s, Edge* e) { s->destroyEdge(e); }
    void destroyHalfEdge(Solid* s, HalfEdge* he) { s->destroyHalfEdge(he); }
    void destroyFace(Solid* s, Face* f) { s->destroyFace(f); }

    // Takes v out of the vertex tree only: not freed, links kept.
    void removeVertex(Solid* s, Vertex* v) { s->m_verts.remove(v); }
    // Frees the ends of e that no half-edge reaches any more, then takes e out
    // of the edge tree (e itself is not freed).
    void removeEdge(Solid* s, Edge* e);
    // Takes f out of the mesh with its half-edges; f itself is not freed.
    void removeFace(Solid* s, Face* f);
    // Detaches and frees he (and its edge when that loses its last half-edge).
    void removeHalfedge(Solid* s, HalfEdge* he);
    // Removes and frees f, re-pointing its corners' vertices through their
    // EditVertexTrait lists.
    void removeFace2(Solid* s, Face* f);
};

}  // namespace Teskel

#endif

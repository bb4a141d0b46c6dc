#ifndef TESKEL_TESTS_CORE_MESHCHECK_H
#define TESKEL_TESTS_CORE_MESHCHECK_H

#include <string>

#include "Core/Solid.h"

namespace fixture {

// The first broken half-edge invariant of s, or "" when it is sound: face
// cycles, edge slots and keys, twins running opposite, slot 0 running from
// the smaller id on interior edges, incoming half-edges of vertices.
inline std::string meshProblem(Teskel::Solid& s) {
    using namespace Teskel;
    for (SolidFaceIterator it(&s); !it.end(); ++it) {
        Face* f = *it;
        HalfEdge* h = f->halfedge();
        if (!h) return "face without half-edge";
        for (int i = 0; i < 3; ++i, h = h->he_next()) {
            if (h->face() != f) return "half-edge of another face";
            if (h->he_next()->he_prev() != h) return "next/prev mismatch";
            Edge* e = h->edge();
            if (e->halfedge(0) != h && e->halfedge(1) != h) return "half-edge not on its edge";
            if (s.idEdge(h->source()->id(), h->target()->id()) != e) return "edge key mismatch";
            HalfEdge* t = h->he_sym();
            if (t && (t->source() != h->target() || t->target() != h->source())) return "twin not opposite";
        }
        if (h != f->halfedge()) return "face cycle longer than three";
    }
    for (SolidEdgeIterator it(&s); !it.end(); ++it) {
        Edge* e = *it;
        if (!e->halfedge(0)) return "edge with empty slot 0";
        if (e->halfedge(1) && e->halfedge(0)->source()->id() > e->halfedge(0)->target()->id())
            return "slot 0 runs from the larger id";
    }
    for (SolidVertexIterator it(&s); !it.end(); ++it) {
        Vertex* v = *it;
        if (v->halfedge() && v->halfedge()->target() != v) return "vertex's half-edge does not end at it";
        if (v->halfedge() && !s.idFace(v->halfedge()->face()->id())) return "vertex's half-edge in a removed face";
    }
    return "";
}

inline int euler(Teskel::Solid& s) { return s.numVertices() - s.numEdges() + s.numFaces(); }

}  // namespace fixture

#endif

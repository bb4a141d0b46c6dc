#ifndef TESKEL_MESH_ITERATORS_H
#define TESKEL_MESH_ITERATORS_H

#include "Mesh/Mesh.h"

namespace Teskel {

// Walks the out-half-edges of a vertex counter-clockwise, starting at the most
// clockwise one; at a boundary vertex the boundary half-edge ending there comes
// last. Shared by the edge and the vertex iterator.
class VertexOutWalk {
 public:
  explicit VertexOutWalk(CVertex* v) : m_vertex(v), m_halfedge(v->most_clw_out_halfedge()) {}

  bool end() const { return m_halfedge == nullptr; }
  void step() {
    CMESH_ASSERT(m_halfedge != nullptr);
    if (!m_vertex->boundary()) {
      if (m_halfedge == m_vertex->most_ccw_out_halfedge())
        m_halfedge = nullptr;
      else
        m_halfedge = m_halfedge->ccw_rotate_about_source();
      return;
    }
    if (m_halfedge == m_vertex->most_ccw_in_halfedge()) {
      m_halfedge = nullptr;
      return;
    }
    m_halfedge = m_halfedge->ccw_rotate_about_source();
    if (m_halfedge == nullptr) m_halfedge = m_vertex->most_ccw_in_halfedge();
  }

  CVertex* m_vertex;
  CHalfEdge* m_halfedge;
};

// The edges around a vertex.
class VertexEdgeIterator : public VertexOutWalk {
 public:
  explicit VertexEdgeIterator(CVertex* v) : VertexOutWalk(v) {}
  CEdge* value() {
    CMESH_ASSERT(m_halfedge != nullptr);
    return m_halfedge->edge();
  }
  CEdge* operator*() { return value(); }
  VertexEdgeIterator& operator++() {
    step();
    return *this;
  }
};

// The neighbour vertices of a vertex.
class VertexVertexIterator : public VertexOutWalk {
 public:
  explicit VertexVertexIterator(CVertex* v) : VertexOutWalk(v) {}
  CVertex* value() {
    CMESH_ASSERT(m_halfedge != nullptr);
    if (m_vertex->boundary() && m_halfedge == m_vertex->most_ccw_in_halfedge()) return m_halfedge->source();
    return m_halfedge->target();
  }
  CVertex* operator*() { return value(); }
  VertexVertexIterator& operator++() {
    step();
    return *this;
  }
};

// The three half-edges of a face, from its own half-edge along the cycle.
class FaceHalfedgeIterator {
 public:
  explicit FaceHalfedgeIterator(CFace* f) : m_face(f), m_halfedge(f->halfedge()) {}
  bool end() const { return m_halfedge == nullptr; }
  CHalfEdge* value() { return m_halfedge; }
  CHalfEdge* operator*() { return value(); }
  FaceHalfedgeIterator& operator++() {
    CMESH_ASSERT(m_halfedge != nullptr);
    m_halfedge = m_halfedge->he_next();
    if (m_halfedge == m_face->halfedge()) m_halfedge = nullptr;
    return *this;
  }

  CFace* m_face;
  CHalfEdge* m_halfedge;
};

// The three vertices of a face, the targets of its half-edges.
class FaceVertexIterator {
 public:
  explicit FaceVertexIterator(CFace* f) : m_face(f), m_halfedge(f->halfedge()) {}
  bool end() const { return m_halfedge == nullptr; }
  CVertex* value() { return m_halfedge->target(); }
  CVertex* operator*() { return value(); }
  FaceVertexIterator& operator++() {
    CMESH_ASSERT(m_halfedge != nullptr);
    m_halfedge = m_halfedge->he_next();
    if (m_halfedge == m_face->halfedge()) m_halfedge = nullptr;
    return *this;
  }

  CFace* m_face;
  CHalfEdge* m_halfedge;
};

}  // namespace Teskel

#endif

#ifndef TESKEL_MESH_HALFEDGE_H
#define TESKEL_MESH_HALFEDGE_H

#include <string>

#include "Mesh/Edge.h"
#include "Mesh/Face.h"
#include "Mesh/Vertex.h"

namespace Teskel {

// A directed side of a face, running from its source to its target vertex.
// Its text belongs to the face corner at its target.
class CHalfEdge {
 public:
  CHalfEdge() = default;
  CHalfEdge(const CHalfEdge&) = delete;
  CHalfEdge& operator=(const CHalfEdge&) = delete;

  CEdge*& edge() { return m_edge; }
  CFace*& face() { return m_face; }
  CVertex*& vertex() { return m_vertex; }
  CVertex*& target() { return m_vertex; }
  CVertex*& source() { return m_prev->m_vertex; }
  CHalfEdge*& he_prev() { return m_prev; }
  CHalfEdge*& he_next() { return m_next; }
  // The other half-edge of the edge; null on the boundary.
  CHalfEdge* he_sym() const { return m_edge->other(this); }
  std::string& string() { return m_string; }
  void*& trait() { return m_trait; }

  CHalfEdge* ccw_rotate_about_target() {
    CHalfEdge* s = he_sym();
    return s == nullptr ? nullptr : s->m_prev;
  }
  CHalfEdge* clw_rotate_about_target() { return m_next->he_sym(); }
  CHalfEdge* ccw_rotate_about_source() { return m_prev->he_sym(); }
  CHalfEdge* clw_rotate_about_source() {
    CHalfEdge* s = he_sym();
    return s == nullptr ? nullptr : s->m_next;
  }

  CEdge* m_edge = nullptr;
  CFace* m_face = nullptr;
  CVertex* m_vertex = nullptr;
  CHalfEdge* m_prev = nullptr;
  CHalfEdge* m_next = nullptr;
  std::string m_string;
  void* m_trait = nullptr;
};

// Extreme half-edges of a vertex. At a boundary vertex the walks stop where the
// surface ends; a walk that comes back to its start (a vertex whose fan closes
// although it is flagged as boundary) stops there instead of turning forever.

inline CHalfEdge* CVertex::most_ccw_in_halfedge() {
  if (!m_boundary) return m_halfedge;
  CHalfEdge* start = m_halfedge;
  for (CHalfEdge* he = m_halfedge->ccw_rotate_about_target(); he != nullptr && he != start;
       he = he->ccw_rotate_about_target())
    m_halfedge = he;
  return m_halfedge;
}

inline CHalfEdge* CVertex::most_clw_in_halfedge() {
  if (!m_boundary) return m_halfedge->ccw_rotate_about_target();
  CHalfEdge* start = m_halfedge;
  for (CHalfEdge* he = m_halfedge->clw_rotate_about_target(); he != nullptr && he != start;
       he = he->clw_rotate_about_target())
    m_halfedge = he;
  return m_halfedge;
}

inline CHalfEdge* CVertex::most_ccw_out_halfedge() {
  if (!m_boundary) return m_halfedge->he_sym();
  CHalfEdge* start = m_halfedge->he_next();
  CHalfEdge* last = start;
  for (CHalfEdge* he = start->ccw_rotate_about_source(); he != nullptr && he != start;
       he = he->ccw_rotate_about_source())
    last = he;
  return last;
}

inline CHalfEdge* CVertex::most_clw_out_halfedge() {
  if (!m_boundary) return m_halfedge->he_sym()->ccw_rotate_about_source();
  CHalfEdge* start = m_halfedge->he_next();
  CHalfEdge* last = start;
  for (CHalfEdge* he = start->clw_rotate_about_source(); he != nullptr && he != start;
       he = he->clw_rotate_about_source())
    last = he;
  return last;
}

}  // namespace Teskel

#endif

#ifndef TESKEL_MESH_VERTEX_H
#define TESKEL_MESH_VERTEX_H

#include <string>

#include "Mesh/Point.h"
#include "Mesh/Point2.h"

namespace Teskel {

class CHalfEdge;

// A mesh vertex. Its half-edge is one incoming half-edge; after reading, the
// half-edge of a boundary vertex is the boundary half-edge that ends there.
// The one-ring operations are defined in Mesh/HalfEdge.h.
class CVertex {
 public:
  CVertex() = default;
  CVertex(const CVertex&) = delete;
  CVertex& operator=(const CVertex&) = delete;

  int& id() { return m_id; }
  int id() const { return m_id; }
  CPoint& point() { return m_point; }
  CPoint& normal() { return m_normal; }
  CPoint2& uv() { return m_uv; }
  CHalfEdge*& halfedge() { return m_halfedge; }
  bool& boundary() { return m_boundary; }
  bool boundary() const { return m_boundary; }
  std::string& string() { return m_string; }
  void*& trait() { return m_trait; }

  CHalfEdge* most_ccw_in_halfedge();
  CHalfEdge* most_clw_in_halfedge();
  CHalfEdge* most_ccw_out_halfedge();
  CHalfEdge* most_clw_out_halfedge();

  int m_id = 0;
  CPoint m_point;
  CPoint m_normal;
  CPoint2 m_uv;
  CHalfEdge* m_halfedge = nullptr;
  bool m_boundary = false;
  std::string m_string;
  void* m_trait = nullptr;
};

}  // namespace Teskel

#endif

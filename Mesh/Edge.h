#ifndef TESKEL_MESH_EDGE_H
#define TESKEL_MESH_EDGE_H

#include <string>

#include "Mesh/MeshAssert.h"
#include "Mesh/Vertex.h"

namespace Teskel {

class CHalfEdge;

// A mesh edge: one half-edge (slot 1 empty) on the boundary, two inside.
class CEdge {
 public:
  CEdge() = default;
  CEdge(const CEdge&) = delete;
  CEdge& operator=(const CEdge&) = delete;

  CHalfEdge*& halfedge(int i) {
    CMESH_ASSERT(0<=i && i < 2);
    return m_halfedge[i];
  }
  bool boundary() const { return m_halfedge[0] == nullptr || m_halfedge[1] == nullptr; }
  // The slot that does not hold he.
  CHalfEdge* other(const CHalfEdge* he) const { return m_halfedge[0] == he ? m_halfedge[1] : m_halfedge[0]; }
  std::string& string() { return m_string; }
  void*& trait() { return m_trait; }

  CHalfEdge* m_halfedge[2] = {nullptr, nullptr};
  std::string m_string;
  void* m_trait = nullptr;
};

// The two vertices of an edge, ordered by id.
class CEdgeKey {
 public:
  CEdgeKey(CVertex* v1, CVertex* v2) {
    CMESH_ASSERT(v1->id() != v2->id());
    if (v1->id() < v2->id()) {
      m_s = v1;
      m_t = v2;
    } else {
      m_s = v2;
      m_t = v1;
    }
  }
  bool operator<(const CEdgeKey& k) const {
    if (m_s->id() != k.m_s->id()) return m_s->id() < k.m_s->id();
    return m_t->id() < k.m_t->id();
  }
  bool operator==(const CEdgeKey& k) const { return m_s->id() == k.m_s->id() && m_t->id() == k.m_t->id(); }

  CVertex* m_s;
  CVertex* m_t;
};

}  // namespace Teskel

#endif

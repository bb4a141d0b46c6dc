#ifndef TESKEL_MESH_FACE_H
#define TESKEL_MESH_FACE_H

#include <string>

namespace Teskel {

class CHalfEdge;

// A triangle; its half-edges form a cycle of three.
class CFace {
 public:
  CFace() = default;
  CFace(const CFace&) = delete;
  CFace& operator=(const CFace&) = delete;

  int& id() { return m_id; }
  int id() const { return m_id; }
  CHalfEdge*& halfedge() { return m_halfedge; }
  std::string& string() { return m_string; }
  void*& trait() { return m_trait; }

  int m_id = 0;
  CHalfEdge* m_halfedge = nullptr;
  std::string m_string;
  void* m_trait = nullptr;
};

}  // namespace Teskel

#endif

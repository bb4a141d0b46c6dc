#ifndef TESKEL_MESH_BOUNDARY_H
#define TESKEL_MESH_BOUNDARY_H

#include <list>

#include "Mesh/Mesh.h"

namespace Teskel {

// One closed boundary loop, traced from a boundary half-edge. The start
// half-edge is the last of the list. m_index is the "landmarkindex" of the
// start half-edge's target vertex, 0 when it has none.
class CLoop {
 public:
  CLoop(CMesh* mesh, CHalfEdge* he);
  ~CLoop() = default;
  CLoop(const CLoop&) = delete;
  CLoop& operator=(const CLoop&) = delete;

  std::list<CHalfEdge*>& halfedges() { return m_halfedges; }
  double length() const { return m_length; }
  int index() const { return m_index; }

  CMesh* m_pMesh;
  CHalfEdge* m_pHalfedge;
  std::list<CHalfEdge*> m_halfedges;
  double m_length;
  int m_index;
};

// Every boundary loop of a mesh. Loops are found in the order of their
// boundary edges' vertex ids, smallest pair first, so the order and the start
// half-edges do not change from run to run.
class CBoundary {
 public:
  explicit CBoundary(CMesh* mesh);
  ~CBoundary();
  CBoundary(const CBoundary&) = delete;
  CBoundary& operator=(const CBoundary&) = delete;

  std::list<CLoop*>& loops() { return m_loops; }

  CMesh* m_pMesh;
  std::list<CLoop*> m_loops;
};

}  // namespace Teskel

#endif

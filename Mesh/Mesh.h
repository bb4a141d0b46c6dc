#ifndef TESKEL_MESH_MESH_H
#define TESKEL_MESH_MESH_H

#include <list>
#include <map>

#include "Mesh/Edge.h"
#include "Mesh/Face.h"
#include "Mesh/HalfEdge.h"
#include "Mesh/Vertex.h"

namespace Teskel {

// Half-edge triangle mesh. Lists keep the elements in creation order, maps find
// vertices and faces by id and edges by their two vertices. The mesh owns its
// elements; what their trait pointers point to belongs to the trait classes.
class CMesh {
 public:
  CMesh() = default;
  ~CMesh();
  CMesh(const CMesh&) = delete;
  CMesh& operator=(const CMesh&) = delete;

  // Creation.
  CVertex* createVertex(int id);
  CEdge* createEdge(CVertex* a, CVertex* b);
  CFace* createFace(CVertex* v[3], int id);

  // Lookups; null for what is not in the mesh.
  CVertex* idVertex(int id);
  CFace* idFace(int id);
  CEdge* vertexEdge(CVertex* a, CVertex* b);
  CHalfEdge* vertexHalfedge(CVertex* a, CVertex* b);
  CHalfEdge* corner(CVertex* v, CFace* f);

  // Navigation.
  CVertex* edgeVertex1(CEdge* e) {
    CMESH_ASSERT(e->halfedge(0) != nullptr);
    return e->halfedge(0)->source();
  }
  CVertex* edgeVertex2(CEdge* e) {
    CMESH_ASSERT(e->halfedge(0) != nullptr);
    return e->halfedge(0)->target();
  }
  CFace* edgeFace1(CEdge* e) {
    CMESH_ASSERT(e->halfedge(0) != nullptr);
    return e->halfedge(0)->face();
  }
  CFace* edgeFace2(CEdge* e) {
    CMESH_ASSERT(e->halfedge(1) != nullptr);
    return e->halfedge(1)->face();
  }
  CFace* halfedgeFace(CHalfEdge* h) { return h->face(); }
  CVertex* halfedgeVertex(CHalfEdge* h) { return h->vertex(); }
  bool isBoundary(CVertex* v) { return v->boundary(); }
  bool isBoundary(CEdge* e) { return e->boundary(); }
  bool isBoundary(CHalfEdge* h) { return h->he_sym() == nullptr; }

  CHalfEdge* vertexMostCcwInHalfEdge(CVertex* v) { return v->most_ccw_in_halfedge(); }
  CHalfEdge* vertexMostClwInHalfEdge(CVertex* v) { return v->most_clw_in_halfedge(); }
  CHalfEdge* vertexMostCcwOutHalfEdge(CVertex* v) { return v->most_ccw_out_halfedge(); }
  CHalfEdge* vertexMostClwOutHalfEdge(CVertex* v) { return v->most_clw_out_halfedge(); }
  CHalfEdge* vertexNextCcwOutHalfEdge(CHalfEdge* he) { return he->ccw_rotate_about_source(); }
  CHalfEdge* vertexNextClwOutHalfEdge(CHalfEdge* he) {
    CMESH_ASSERT(he->he_sym() != nullptr);
    return he->clw_rotate_about_source();
  }
  CHalfEdge* vertexNextCcwInHalfEdge(CHalfEdge* he) {
    CMESH_ASSERT(he->he_sym() != nullptr);
    return he->ccw_rotate_about_target();
  }
  CHalfEdge* vertexNextClwInHalfEdge(CHalfEdge* he) { return he->clw_rotate_about_target(); }
  CHalfEdge* faceNextCcwHalfEdge(CHalfEdge* he) { return he->he_next(); }
  CHalfEdge* faceNextClwHalfEdge(CHalfEdge* he) { return he->he_prev(); }
  CHalfEdge* faceMostCcwHalfEdge(CFace* f) { return f->halfedge(); }
  CHalfEdge* faceMostClwHalfEdge(CFace* f) { return f->halfedge()->he_next(); }

  double edgeLength(CEdge* e) { return (edgeVertex1(e)->point() - edgeVertex2(e)->point()).norm(); }
  int vertexId(CVertex* v) { return v->id(); }
  int faceId(CFace* f) { return f->id(); }

  int numVertices() const { return static_cast<int>(m_vertices.size()); }
  int numEdges() const { return static_cast<int>(m_edges.size()); }
  int numFaces() const { return static_cast<int>(m_faces.size()); }

  // Files. The readers add the file's elements to this mesh and return false,
  // leaving the mesh unchanged, when the file cannot be opened or is malformed
  // (a message naming file and line goes to the error stream). The writer
  // returns false when the file cannot be written.
  bool read_m(const char* path);
  bool write_m(const char* path);
  bool read_obj(const char* path);

  std::list<CEdge*> m_edges;
  std::list<CVertex*> m_vertices;
  std::list<CFace*> m_faces;
  std::map<int, CVertex*> m_vertex_map;
  std::map<int, CFace*> m_face_map;
  std::map<CEdgeKey, CEdge*> m_edge_map;

 private:
  // After reading: boundary flags, slot order of edges, removal of unused
  // vertices, boundary half-edges of boundary vertices.
  void labelBoundary();
};

}  // namespace Teskel

#endif

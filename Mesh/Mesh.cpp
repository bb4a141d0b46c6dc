/*
 * Builds, queries and frees the half-edge mesh. createFace makes three linked half-edges per
 * triangle and attaches each one to the edge its two end vertices share, which it finds or creates
 * through the edge map. labelBoundary runs after loading: it flags boundary vertices, orders each
 * edge's two slots, deletes vertices that no face uses, and points each boundary vertex at a
 * boundary half-edge. The destructor reaches half-edges only through their faces, because the mesh
 * keeps no list of them.
 */
#include "Mesh/Mesh.h"

#include <vector>

namespace Teskel {

CMesh::~CMesh() {
  for (CVertex* v : m_vertices) delete v;
  for (CFace* f : m_faces) {
    CHalfEdge* he = f->halfedge();
    if (he != nullptr) {
      // All three half-edges are gathered before any is deleted, because reaching them requires
      // reading he_next.
      CHalfEdge* hs[3] = {he, he->he_next(), he->he_next()->he_next()};
      for (CHalfEdge* h : hs) delete h;
    }
    delete f;
  }
  for (CEdge* e : m_edges) delete e;
  m_vertices.clear();
  m_faces.clear();
  m_edges.clear();
  m_vertex_map.clear();
  m_face_map.clear();
  m_edge_map.clear();
}

CVertex* CMesh::createVertex(int id) {
  CVertex* v = new CVertex;
  CMESH_ASSERT(v != nullptr);
  v->id() = id;
  m_vertices.push_back(v);
  m_vertex_map.emplace(id, v);
  return v;
}

CEdge* CMesh::createEdge(CVertex* a, CVertex* b) {
  CEdgeKey key(a, b);
  auto it = m_edge_map.find(key);
  // The key sorts the two ids, so either vertex order finds the same edge; this is how the second
  // face along an edge gets the CEdge the first face created.
  if (it != m_edge_map.end()) return it->second;
  CEdge* e = new CEdge;
  CMESH_ASSERT(e != nullptr);
  m_edge_map.emplace(key, e);
  m_edges.push_back(e);
  return e;
}

CFace* CMesh::createFace(CVertex* v[3], int id) {
  CFace* f = new CFace;
  CMESH_ASSERT(f != nullptr);
  f->id() = id;
  m_faces.push_back(f);
  m_face_map.emplace(id, f);

  CHalfEdge* hes[3];
  for (int k = 0; k < 3; ++k) {
    hes[k] = new CHalfEdge;
    hes[k]->vertex() = v[k];
    // Each vertex keeps the last half-edge that ends at it; for boundary vertices, labelBoundary
    // later replaces it.
    v[k]->halfedge() = hes[k];
  }
  for (int k = 0; k < 3; ++k) {
    hes[k]->he_next() = hes[(k + 1) % 3];
    hes[k]->he_prev() = hes[(k + 2) % 3];
  }
  for (int k = 0; k < 3; ++k) {
    hes[k]->face() = f;
    f->halfedge() = hes[k];
  }
  for (int k = 0; k < 3; ++k) {
    // Half-edge k runs from v[k-1] to v[k], since (k+2) mod 3 is k-1; for example, hes[0] runs
    // from v[2] to v[0]. The first face on an edge fills slot 0 and the second fills slot 1; a
    // third face trips the assert.
    CEdge* e = createEdge(v[k], v[(k + 2) % 3]);
    if (e->halfedge(0) == nullptr) {
      e->halfedge(0) = hes[k];
    } else {
      CMESH_ASSERT(e->halfedge(1) == nullptr);
      e->halfedge(1) = hes[k];
    }
    hes[k]->edge() = e;
  }
  return f;
}

CVertex* CMesh::idVertex(int id) {
  auto it = m_vertex_map.find(id);
  return it == m_vertex_map.end() ? nullptr : it->second;
}

CFace* CMesh::idFace(int id) {
  auto it = m_face_map.find(id);
  return it == m_face_map.end() ? nullptr : it->second;
}

CEdge* CMesh::vertexEdge(CVertex* a, CVertex* b) {
  // Equal ids return null instead of reaching CEdgeKey, which asserts that its two ids differ.
  if (a == nullptr || b == nullptr || a->id() == b->id()) return nullptr;
  auto it = m_edge_map.find(CEdgeKey(a, b));
  return it == m_edge_map.end() ? nullptr : it->second;
}

CHalfEdge* CMesh::vertexHalfedge(CVertex* v0, CVertex* v1) {
  CEdge* e = vertexEdge(v0, v1);
  CMESH_ASSERT(e != nullptr);
  CHalfEdge* he = e->halfedge(0);
  // Either slot may run from v0 to v1, so both are tried; if neither does, for example on a
  // boundary edge asked in the other direction, the assert ends the run.
  if (he->vertex() == v1 && he->he_prev()->vertex() == v0) return he;
  he = e->halfedge(1);
  CMESH_ASSERT(he != nullptr && he->vertex() == v1 && he->he_prev()->vertex() == v0);
  return he;
}

CHalfEdge* CMesh::corner(CVertex* v, CFace* f) {
  CHalfEdge* start = f->halfedge();
  CHalfEdge* he = start;
  do {
    if (he->target() == v) return he;
    he = he->he_next();
  } while (he != start);
  return nullptr;
}

void CMesh::labelBoundary() {
  // Boundary flags and slot order.
  for (CEdge* e : m_edges) {
    CHalfEdge** he = e->m_halfedge;
    CMESH_ASSERT(he[0] != nullptr);
    if (he[1] == nullptr) {
      he[0]->source()->boundary() = true;
      he[0]->target()->boundary() = true;
      continue;
    }
    CMESH_ASSERT(he[0]->target() == he[1]->source() && he[0]->source() == he[1]->target());
    // After this swap, slot 0 runs from the smaller id to the larger; for vertices 7 and 3, slot 0
    // runs from 3 to 7. Boundary edges keep their only half-edge in slot 0.
    if (he[0]->target()->id() < he[0]->source()->id()) std::swap(he[0], he[1]);
  }

  // Vertices no face uses. Only the map entry that names this very vertex is
  // dropped: a second vertex with a repeated id leaves the first one findable.
  for (auto it = m_vertices.begin(); it != m_vertices.end();) {
    CVertex* v = *it;
    if (v->halfedge() != nullptr) {
      ++it;
      continue;
    }
    auto mit = m_vertex_map.find(v->id());
    if (mit != m_vertex_map.end() && mit->second == v) m_vertex_map.erase(mit);
    delete v;
    it = m_vertices.erase(it);
  }

  // The half-edge of a boundary vertex becomes the boundary half-edge ending
  // there. A fan that closes on itself (a vertex where several surface sheets
  // meet) falls back to the first boundary half-edge ending at the vertex.
  for (CVertex* v : m_vertices) {
    if (!v->boundary()) continue;
    CHalfEdge* start = v->halfedge();
    CHalfEdge* he = start;
    while (true) {
      CHalfEdge* next = he->ccw_rotate_about_target();
      if (next == nullptr) break;
      he = next;
      if (he == start) {
        // This fallback scans the whole edge list once for each vertex whose fan closes.
        for (CEdge* e : m_edges)
          if (e->halfedge(1) == nullptr && e->halfedge(0)->target() == v) {
            he = e->halfedge(0);
            break;
          }
        break;
      }
    }
    v->halfedge() = he;
  }
}

}  // namespace Teskel

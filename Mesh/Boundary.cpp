#include "Mesh/Boundary.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "Mesh/Parser.h"

namespace Teskel {

namespace {

int leadingInt(const std::string& s) {
  errno = 0;
  long v = std::strtol(s.c_str(), nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

CLoop::CLoop(CMesh* mesh, CHalfEdge* he) : m_pMesh(mesh), m_pHalfedge(he), m_length(0.0), m_index(0) {
  m_index = leadingInt(getTraitValue(he->target()->string(), "landmarkindex"));

  // The next boundary half-edge starts where the previous one ends: turn
  // clockwise about that vertex from the previous half-edge's successor until
  // the surface ends. On a manifold boundary this is the vertex's most
  // clockwise out-half-edge; where two fans touch at one vertex it stays in
  // the fan of the half-edge it came from.
  const std::size_t limit = mesh->m_edges.size();
  CHalfEdge* h = he;
  do {
    CHalfEdge* g = h->he_next();
    for (CHalfEdge* s = g->clw_rotate_about_source(); s != nullptr && s != h->he_next();
         s = s->clw_rotate_about_source())
      g = s;
    h = g;
    m_halfedges.push_back(h);
    m_length += mesh->edgeLength(h->edge());
    CMESH_ASSERT(m_halfedges.size() <= limit);
  } while (h != he);
}

CBoundary::CBoundary(CMesh* mesh) : m_pMesh(mesh) {
  struct Entry {
    int s, t;
    std::size_t order;
    CHalfEdge* he;
  };
  std::vector<Entry> entries;
  std::size_t order = 0;
  for (CEdge* e : mesh->m_edges) {
    if (mesh->isBoundary(e)) {
      CHalfEdge* he = e->halfedge(0);
      int a = he->source()->id(), b = he->target()->id();
      entries.push_back({std::min(a, b), std::max(a, b), order, he});
    }
    ++order;
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
    return std::tie(x.s, x.t, x.order) < std::tie(y.s, y.t, y.order);
  });

  std::unordered_set<CHalfEdge*> taken;
  for (const Entry& en : entries) {
    if (taken.count(en.he)) continue;
    CLoop* pL = new CLoop(mesh, en.he);
    CMESH_ASSERT(pL);
    m_loops.push_back(pL);
    for (CHalfEdge* h : pL->m_halfedges) taken.insert(h);
  }
}

CBoundary::~CBoundary() {
  for (CLoop* l : m_loops) delete l;
  m_loops.clear();
}

}  // namespace Teskel

/*
 * Tests Mesh, the pure connectivity layer: vertices and faces with integer ids, edges derived from
 * shared face sides, and half-edges reachable through herep. Small fixtures are built from id
 * lists, then queries, id allocation, copying and each local edit are checked, with OK() run after
 * edits to verify internal consistency. Death tests pin the assertion text for misuse. A seeded
 * random walk of legal edits over an open grid and a closed octahedron checks that the mesh stays
 * valid and nice throughout.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kr/Mesh.h"
#include "Kr/Random.h"

using testing::ExitedWithCode;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Builds faces on vertices 1..nv from lists of vertex ids.
void build(Mesh& m, int nv, const std::vector<std::vector<int>>& faces) {
  // Vertices 1..nv exist before any face so faces can name them by id; faces are created in list
  // order, which gives them ids 1, 2, 3 and so on.
  for (int i = 1; i <= nv; i++) m.createVertexI(i);
  for (const auto& f : faces) {
    Array<Vertex> va;
    for (int id : f) va += m.idvertex(id);
    m.createFace(va);
  }
}

std::vector<int> ids(const Array<Vertex>& va) {
  std::vector<int> r;
  for (int i = 0; i < va.num(); i++) r.push_back(va[i]->id);
  return r;
}

// A closed octahedron: every vertex interior, every face a triangle.
void octahedron(Mesh& m) {
  // Four faces around vertex 1 and four around vertex 6, oriented consistently so each edge joins
  // two faces.
  build(m, 6, {{1, 2, 3}, {1, 3, 4}, {1, 4, 5}, {1, 5, 2}, {6, 3, 2}, {6, 4, 3}, {6, 5, 4}, {6, 2, 5}});
}

// An n x n grid of vertices triangulated into 2(n-1)^2 triangles.
void grid(Mesh& m, int n) {
  std::vector<std::vector<int>> faces;
  for (int y = 0; y + 1 < n; y++)
    for (int x = 0; x + 1 < n; x++) {
      // Same cell layout as a row-major grid: for n=3, cell (0,0) gives triangles 1 2 5 and 1 5 4.
      int a = y * n + x + 1, b = a + 1, c = a + n, d = c + 1;
      faces.push_back({a, b, d});
      faces.push_back({a, d, c});
    }
  build(m, n * n, faces);
}

}  // namespace

TEST(Mesh, FacesAndRepresentatives) {
  Mesh m;
  build(m, 4, {{1, 2, 3}});
  Face f = m.idface(1);
  Array<Vertex> va;
  m.vertices(f, va);
  EXPECT_EQ(ids(va), (std::vector<int>{1, 2, 3}));
  // The face's representative half-edge has vert 1, the first listed vertex, and its prev has vert
  // 3, the last.
  EXPECT_EQ(m.herep(f)->prev->vert->id, 3);
  EXPECT_EQ(m.herep(f)->vert->id, 1);
  Array<Corner> ca;
  m.corners(f, ca);
  ASSERT_EQ(ca.num(), 3);
  // Corners come in the order of the face's vertex list.
  for (int i = 0; i < 3; i++) EXPECT_EQ(ca[i]->vert->id, i + 1);

  // The shared edge runs from the smaller id whichever face came first.
  for (int order = 0; order < 2; order++) {
    Mesh t;
    if (order)
      build(t, 4, {{3, 2, 4}, {1, 2, 3}});
    else
      build(t, 4, {{1, 2, 3}, {3, 2, 4}});
    Edge e = t.edge(t.idvertex(2), t.idvertex(3));
    // Whichever face is created first, vertex1 of the shared edge is 2 and the side vertices are 1
    // then 4.
    EXPECT_EQ(t.vertex1(e)->id, 2);
    EXPECT_EQ(t.vertex2(e)->id, 3);
    // Two triangles sharing one edge have 3+3-1 = 5 edges.
    EXPECT_EQ(t.numEdges(), 5);
    EXPECT_FALSE(t.isBoundary(e));
    EXPECT_EQ(t.sideVertex1(e)->id, 1);
    EXPECT_EQ(t.sideVertex2(e)->id, 4);
    t.OK();
  }
}

TEST(Mesh, LegalFacesAndLocalQueries) {
  Mesh m;
  build(m, 5, {{1, 2, 3}});
  auto legal = [&](std::vector<int> f) {
    Array<Vertex> va;
    for (int id : f) va += m.idvertex(id);
    return m.legalCreateFace(va);
  };
  // A face repeating a vertex is illegal, as is one that reuses the directed side 1->2 of face 1 2
  // 3; the reverse direction 2->1 is legal.
  EXPECT_EQ(legal({1, 2, 1}), 0);
  EXPECT_EQ(legal({1, 2, 4}), 0);  // runs along 1->2 again
  EXPECT_EQ(legal({2, 1, 4}), 1);
  m.createFace(m.idvertex(2), m.idvertex(1), m.idvertex(4));
  Vertex v1 = m.idvertex(1), v2 = m.idvertex(2), v5 = m.idvertex(5);
  // Vertex 1 touches 2, 3 and 4 and lies on the boundary; vertex 5 has no faces, and isNice still
  // accepts it.
  EXPECT_EQ(m.degree(v1), 3);
  EXPECT_EQ(m.isBoundary(v1), 1);
  EXPECT_TRUE(m.isNice(v5));
  EXPECT_EQ(m.clwVertex(v1, v2)->id, 4);  // around 1 counter-clockwise: 4, 2, 3
  EXPECT_EQ(m.ccwVertex(v1, v2)->id, 3);
  EXPECT_EQ(m.mostClwVertex(v1)->id, 4);
  EXPECT_EQ(m.mostCcwVertex(v1)->id, 3);
  Edge b = m.edge(v1, m.idvertex(3));
  EXPECT_EQ(m.oppVertex(v1, b)->id, 3);
  Edge nb = m.clwBoundary(b);
  EXPECT_TRUE(m.isBoundary(nb));
  Array<Vertex> ring;
  VertexCcwVertexIter it(m, v1);
  // The ring is sorted before comparing, so only membership is checked, not where the rotation
  // starts.
  for (Vertex w; (w = it.next());) ring += w;
  std::vector<int> got = ids(ring);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<int>{2, 3, 4}));

  Mesh o;
  octahedron(o);
  o.OK();
  Vertex c = o.idvertex(1);
  EXPECT_EQ(o.degree(c), 4);
  EXPECT_EQ(o.isBoundary(c), 0);
  EXPECT_NE(o.mostClwHEdge(c), nullptr);
  EXPECT_TRUE(o.isNice());
  // The octahedron has 6 vertices, 8 faces and 12 edges: 6-12+8 = 2.
  EXPECT_EQ(o.numEdges(), 12);

  // Two fans meeting at one vertex.
  Mesh bow;
  build(bow, 5, {{1, 2, 3}, {1, 4, 5}});
  EXPECT_FALSE(bow.isNice(bow.idvertex(1)));
  // A vertex joining two separate fans is not nice, and isBoundary dies rather than answer; a
  // vertex with no faces dies because it has no half-edge.
  EXPECT_EXIT(bow.isBoundary(bow.idvertex(1)), ExitedWithCode(1), "assertx\\(nb<2\\)");
  EXPECT_EXIT(bow.isBoundary(bow.createVertex()), ExitedWithCode(1), "assertx\\(herep\\(v\\)\\)");
}

TEST(Mesh, IdsAndOrderedIteration) {
  Mesh m;
  for (int id : {5, 1, 3}) m.createVertexI(id);
  MeshOrderedVertexIter it(m);
  std::vector<int> order;
  // Ordered iteration visits ids in increasing order, not in creation order.
  for (Vertex v; (v = it.next());) order.push_back(v->id);
  EXPECT_EQ(order, (std::vector<int>{1, 3, 5}));
  // A vertex created without an id gets one more than the largest, 6.
  EXPECT_EQ(m.createVertex()->id, 6);

  Mesh c;
  for (int id = 1; id <= 10; id++) c.createVertexI(id);
  // The next id drops only when the destroyed id is the highest: destroying 10 then 9 lowers it
  // twice to 9, while destroying 9 first leaves it at 11 until 10 goes, ending at 10.
  c.destroyVertex(c.idvertex(10));
  c.destroyVertex(c.idvertex(9));
  EXPECT_EQ(c.createVertex()->id, 9);
  Mesh d;
  for (int id = 1; id <= 10; id++) d.createVertexI(id);
  d.destroyVertex(d.idvertex(9));
  d.destroyVertex(d.idvertex(10));
  EXPECT_EQ(d.createVertex()->id, 10);

  Mesh r;
  build(r, 3, {{1, 2, 3}});
  r.createVertexI(40);
  // renumber closes gaps, so vertex 40 becomes 4 after 1, 2 and 3.
  r.renumber();
  EXPECT_TRUE(r.queryidvertex(4));
  EXPECT_FALSE(r.queryidvertex(40));
  r.OK();

  CaptureStderr();
  Mesh big;
  // Id 8388608 equals 1<<23, the limit above which ordered iteration warns.
  big.createVertexI(8388608);
  MeshOrderedVertexIter it2(big);
  EXPECT_NE(GetCapturedStderr().find("assertw1(vi<(1<<23))"), std::string::npos);
}

TEST(MeshDeath, Preconditions) {
  Mesh m;
  build(m, 3, {{1, 2, 3}});
  EXPECT_EXIT(m.createVertexI(0), ExitedWithCode(1), "assertx\\(id>=1\\)");
  Array<Vertex> two;
  two += m.idvertex(1);
  two += m.idvertex(2);
  EXPECT_EXIT(m.createFace(two), ExitedWithCode(1), "assertx\\(va.num\\(\\)>=3\\)");
  // A vertex still used by a face cannot be destroyed; copy requires an empty target, and explicit
  // ids must be unused.
  EXPECT_EXIT(m.destroyVertex(m.idvertex(1)), ExitedWithCode(1), "assertx\\(!herep\\(v\\)\\)");
  Mesh c;
  c.createVertex();
  EXPECT_EXIT(c.copy(m), ExitedWithCode(1), "assertx\\(!numVertices\\(\\)\\)");
  EXPECT_EXIT(m.createVertexI(2), ExitedWithCode(1), "assertx\\(!_id2vertex.contains\\(id\\)\\)");
}

TEST(Mesh, CopyKeepsIdsTopologyAndFlags) {
  Mesh m;
  octahedron(m);
  // Flags on vertices and edges are copied along with ids and face order.
  m.idvertex(3)->flags = 4;
  Edge e = m.edge(m.idvertex(1), m.idvertex(2));
  e->flags = 2;
  Mesh c;
  c.copy(m);
  c.OK();
  EXPECT_EQ(c.numFaces(), 8);
  EXPECT_EQ(c.numEdges(), 12);
  EXPECT_EQ(c.idvertex(3)->flags, 4);
  EXPECT_EQ(c.edge(c.idvertex(1), c.idvertex(2))->flags, 2);
  Array<Vertex> va;
  c.vertices(c.idface(5), va);
  EXPECT_EQ(ids(va), (std::vector<int>{6, 3, 2}));
}

TEST(MeshEdits, CollapseLegality) {
  Mesh tri;
  build(tri, 3, {{1, 2, 3}});
  for (int i = 1; i <= 3; i++) {
    Edge e = tri.edge(tri.idvertex(i), tri.idvertex(i % 3 + 1));
    // In a lone triangle every edge collapse is legal but none is nice.
    EXPECT_EQ(tri.legalEdgeCollapse(e), 1);
    EXPECT_EQ(tri.niceEdgeCollapse(e), 0);
  }
  Mesh tet;
  build(tet, 4, {{1, 2, 3}, {1, 3, 4}, {1, 4, 2}, {2, 4, 3}});
  MeshEdgeIter ei(tet);
  for (Edge e; (e = ei.next());) {
    EXPECT_EQ(tet.legalEdgeCollapse(e), 1);
    EXPECT_EQ(tet.niceEdgeCollapse(e), 0);
  }
  Mesh two;
  build(two, 4, {{1, 2, 3}, {1, 3, 4}});
  // In a two-triangle strip the shared interior edge is legal but not nice to collapse, while
  // boundary edge 1-2 is both; only the interior edge can be swapped.
  Edge in = two.edge(two.idvertex(1), two.idvertex(3));
  EXPECT_EQ(two.legalEdgeCollapse(in), 1);
  EXPECT_EQ(two.niceEdgeCollapse(in), 0);
  Edge bd = two.edge(two.idvertex(1), two.idvertex(2));
  EXPECT_EQ(two.legalEdgeCollapse(bd), 1);
  EXPECT_EQ(two.niceEdgeCollapse(bd), 1);
  EXPECT_EQ(two.legalEdgeSwap(bd), 0);
  EXPECT_EQ(two.legalEdgeSwap(in), 1);

  // Vertex 5 is joined to both ends of edge 1-2 besides its side vertices 3, 4.
  Mesh third;
  build(third, 5, {{1, 2, 3}, {2, 1, 4}, {2, 5, 3}, {3, 5, 1}});
  third.OK();
  Edge e12 = third.edge(third.idvertex(1), third.idvertex(2));
  EXPECT_EQ(third.legalEdgeCollapse(e12), 0);
  EXPECT_EQ(third.niceEdgeCollapse(e12), 0);
  // The side vertices 1 and 5 of edge 2-3 are joined already.
  EXPECT_EQ(third.legalEdgeSwap(third.edge(third.idvertex(2), third.idvertex(3))), 0);
  Mesh o;
  octahedron(o);
  // In the octahedron, collapsing an edge is nice.
  EXPECT_EQ(o.niceEdgeCollapse(o.edge(o.idvertex(1), o.idvertex(2))), 1);
}

TEST(MeshEdits, EditsKeepTheMeshConsistent) {
  Mesh m;
  build(m, 5, {{1, 2, 3}, {1, 3, 4}, {1, 4, 5}});
  int ne = m.numEdges();
  // A split replaces the edge by two halves (+1) and adds one edge to each opposite vertex: +2 for
  // a boundary edge, +3 for an interior one.
  Vertex vm = m.splitEdge(m.edge(m.idvertex(1), m.idvertex(2)));  // boundary: 1 face -> 2
  m.OK();
  EXPECT_EQ(m.numFaces(), 4);
  EXPECT_EQ(m.numEdges(), ne + 2);
  ne = m.numEdges();
  // The third argument chooses the new vertex's id, 50.
  m.splitEdge(m.edge(m.idvertex(1), m.idvertex(3)), 50);  // interior: 2 faces -> 4
  m.OK();
  EXPECT_EQ(m.numFaces(), 6);
  EXPECT_EQ(m.numEdges(), ne + 3);
  EXPECT_TRUE(m.queryidvertex(50));

  // Collapse frees the removed id, which the next vertex takes again.
  Edge e = m.edge(m.idvertex(50), m.idvertex(3));
  ASSERT_TRUE(m.niceEdgeCollapse(e));
  m.collapseEdgeVertex(e, m.idvertex(3));
  m.OK();
  EXPECT_FALSE(m.queryidvertex(50));
  EXPECT_EQ(m.createVertex()->id, 50);

  // Splitting with no neighbour vertices gives a new vertex with no faces, so it has no half-edge
  // and can be destroyed at once.
  Vertex vn = m.splitVertex(m.idvertex(1), nullptr, nullptr, 0);
  EXPECT_EQ(m.herep(vn), nullptr);
  m.destroyVertex(vn);

  // Splitting the middle of a 3 x 3 grid between 4 and 6 slits it open there.
  Mesh g;
  grid(g, 3);
  Vertex v5 = g.idvertex(5), v4 = g.idvertex(4), v6 = g.idvertex(6);
  // The faces on one side of the path 4-5-6 stay with v5 and the rest move to the new vertex 20,
  // so both end up on the boundary with edges to 4 and 6.
  Vertex vs = g.splitVertex(v5, v4, v6, 20);
  g.OK();
  EXPECT_EQ(vs->id, 20);
  EXPECT_EQ(g.isBoundary(v5), 1);
  EXPECT_EQ(g.isBoundary(vs), 1);
  EXPECT_EQ(g.degree(v5), 4);  // 4 and 6 plus the two neighbours on its side
  EXPECT_EQ(g.degree(vs), 4);
  for (Vertex w : {v4, v6}) {
    EXPECT_TRUE(g.queryEdge(v5, w));
    EXPECT_TRUE(g.queryEdge(vs, w));
  }
  EXPECT_FALSE(g.queryEdge(v5, vs));

  Vertex vc = m.center_split_face(m.face1(m.edge(m.idvertex(1), m.idvertex(4))));
  m.OK();
  // The center of a triangle joins its three corners, giving degree 3.
  EXPECT_EQ(m.degree(vc), 3);
  (void)vm;

  // A quad: split along a diagonal, coalesce back, insert and remove a vertex.
  Mesh q;
  build(q, 4, {{1, 2, 3, 4}});
  // split_face returns the new diagonal edge 1-3.
  Edge d = q.split_face(q.idface(1), q.idvertex(1), q.idvertex(3));
  q.OK();
  EXPECT_EQ(q.numFaces(), 2);
  EXPECT_EQ(q.legal_coalesce_faces(d), 1);
  Face f = q.coalesce_faces(d);
  q.OK();
  EXPECT_EQ(q.numVertices(f), 4);
  Vertex vi = q.insert_vertex_on_edge(q.edge(q.idvertex(1), q.idvertex(2)));
  q.OK();
  // The inserted vertex makes the quad a five-vertex face.
  EXPECT_EQ(q.numVertices(f = q.mostClwFace(vi)), 5);
  Edge back = q.remove_vertex_between_edges(vi);
  q.OK();
  EXPECT_EQ(q.numVertices(q.face1(back)), 4);
  CaptureStderr();
  // Removing the vertex returns edge 1-2, a boundary edge, so coalescing across it warns and
  // returns 0.
  EXPECT_EQ(q.legal_coalesce_faces(back), 0);
  EXPECT_NE(GetCapturedStderr().find("assertw(!isBoundary(e))"), std::string::npos);
}

TEST(MeshEdits, RandomLegalEditsKeepTheMeshValid) {
  Random r(7);
  for (int closed = 0; closed < 2; closed++) {
    Mesh m;
    if (closed)
      octahedron(m);
    else
      grid(m, 7);
    // The walk stops early once the mesh shrinks to 4 faces, and splits are skipped at 200 faces
    // to bound growth.
    for (int step = 0; step < 300 && m.numFaces() > 4; step++) {
      Edge e = m.randomEdge(r);
      switch (r.getuint() % 6) {
        case 0:
          if (m.niceEdgeCollapse(e)) m.collapseEdge(e);
          break;
        case 1:
          if (m.legalEdgeSwap(e)) m.swapEdge(e);
          break;
        case 2:
          if (m.numFaces() < 200) m.splitEdge(e);
          break;
        case 3:
          if (m.numFaces() < 200) m.center_split_face(m.face1(e));
          break;
        case 4: {
          // A swap made of merging the two triangles and cutting the other way.
          if (!m.legalEdgeSwap(e)) break;
          Vertex vo1 = m.sideVertex1(e), vo2 = m.sideVertex2(e);
          Face f = m.coalesce_faces(e);
          m.OK();
          m.split_face(f, vo1, vo2);
          break;
        }
        default: {
          Vertex vn = m.insert_vertex_on_edge(e);
          m.OK();
          m.remove_vertex_between_edges(vn);
          break;
        }
      }
      // After every step the mesh must pass OK and remain nice.
      m.OK();
      ASSERT_TRUE(m.isNice());
    }
  }
}

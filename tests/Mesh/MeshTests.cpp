/*
 * Tests CMesh: an empty mesh, vertex and edge creation, the half-edge links of two triangles that
 * share an edge, and walks around the one-ring of vertices in a fan mesh read from a ".m" file.
 * The fan has centre vertex 7 and rim vertices 1 to 6, and each fan test writes it to disk again
 * before reading. The iterator test checks the order in which neighbours, edges and corners are
 * visited. The death test checks that index range checks and the distinct-id check on edges abort
 * the run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Mesh/Mesh.h"
#include "Mesh/iterators.h"
#include "MeshTestUtil.h"

using namespace Teskel;

TEST(CMesh, EmptyMeshAndCreation) {
  CMesh m;
  EXPECT_EQ(m.numVertices(), 0);
  EXPECT_EQ(m.numEdges(), 0);
  EXPECT_EQ(m.numFaces(), 0);
  EXPECT_EQ(m.idVertex(1), nullptr);
  EXPECT_EQ(m.idFace(1), nullptr);

  CVertex* a = m.createVertex(1);
  CVertex* b = m.createVertex(2);
  // A repeated id still makes a new vertex, so the count is 3, while idVertex(1) keeps returning
  // the first one.
  CVertex* again = m.createVertex(1);
  EXPECT_EQ(m.numVertices(), 3);
  EXPECT_EQ(m.idVertex(1), a);
  EXPECT_NE(again, a);
  EXPECT_EQ(m.vertexEdge(a, b), nullptr);

  CEdge* e = m.createEdge(a, b);
  // Edges are found by their two vertices in either order, so no second edge is made.
  EXPECT_EQ(m.createEdge(b, a), e);
  EXPECT_EQ(m.vertexEdge(b, a), e);
  EXPECT_EQ(m.numEdges(), 1);
}

TEST(CMesh, TwoTrianglesShareOneEdge) {
  CMesh m;
  CVertex* v[5];
  for (int i = 1; i <= 4; ++i) v[i] = m.createVertex(i);
  v[3]->point() = CPoint(3, 4, 0);
  CVertex* f1[3] = {v[1], v[2], v[3]};
  CVertex* f2[3] = {v[3], v[2], v[4]};
  CFace* a = m.createFace(f1, 1);
  CFace* b = m.createFace(f2, 2);
  // Each triangle brings three edges, and the shared edge 2-3 is counted once: 3 + 3 - 1 = 5.
  EXPECT_EQ(m.numEdges(), 5);

  // The face keeps the half-edge that ends at its third vertex; the cycle runs
  // in the order the vertices were given.
  EXPECT_EQ(a->halfedge()->target(), v[3]);
  EXPECT_EQ(a->halfedge()->he_next()->target(), v[1]);
  EXPECT_EQ(a->halfedge()->source(), v[2]);

  CEdge* shared = m.vertexEdge(v[2], v[3]);
  ASSERT_NE(shared, nullptr);
  EXPECT_FALSE(m.isBoundary(shared));
  EXPECT_EQ(m.edgeFace1(shared), a);
  EXPECT_EQ(m.edgeFace2(shared), b);
  int boundary = 0;
  for (CEdge* e : m.m_edges)
    if (e != shared) {
      EXPECT_TRUE(m.isBoundary(e));
      EXPECT_EQ(e->halfedge(1), nullptr);
      ++boundary;
    }
  EXPECT_EQ(boundary, 4);

  CHalfEdge* h23 = m.vertexHalfedge(v[2], v[3]);
  CHalfEdge* h32 = m.vertexHalfedge(v[3], v[2]);
  EXPECT_EQ(h23->face(), a);
  EXPECT_EQ(h32->face(), b);
  EXPECT_EQ(h23->he_sym(), h32);
  EXPECT_EQ(m.corner(v[4], a), nullptr);
  EXPECT_EQ(m.corner(v[1], a)->target(), v[1]);
  // With v1 left at its default point, the edge from v1 to v3 is the hypotenuse of a 3-4 right
  // triangle, so its length is 5.
  EXPECT_DOUBLE_EQ(m.edgeLength(m.vertexEdge(v[1], v[3])), 5.0);
}

TEST(CMesh, OneRingOfInteriorAndBoundaryVertices) {
  meshtest::writeText("fan.m", meshtest::hexFan());
  CMesh m;
  ASSERT_TRUE(m.read_m("fan.m"));

  CVertex* c = m.idVertex(7);
  ASSERT_FALSE(c->boundary());
  CHalfEdge* start = c->most_clw_out_halfedge();
  CHalfEdge* he = start;
  // The six outgoing half-edges of the interior centre take five turns from the most clockwise to
  // the most counter-clockwise; a sixth turn wraps back to the start.
  for (int i = 0; i < 5; ++i) he = he->ccw_rotate_about_source();
  EXPECT_EQ(he, c->most_ccw_out_halfedge());
  EXPECT_EQ(he->ccw_rotate_about_source(), start);

  // Rim vertex 3: boundary half-edges 2->3 (ending) and 3->4 (starting).
  CVertex* r = m.idVertex(3);
  ASSERT_TRUE(r->boundary());
  CHalfEdge* in = r->most_ccw_in_halfedge();
  CHalfEdge* out = r->most_clw_out_halfedge();
  EXPECT_EQ(in->source()->id(), 2);
  EXPECT_EQ(in->he_sym(), nullptr);
  EXPECT_EQ(out->target()->id(), 4);
  EXPECT_EQ(out->he_sym(), nullptr);
  CHalfEdge* clwIn = r->most_clw_in_halfedge();
  EXPECT_EQ(clwIn->source()->id(), 7);
  // A boundary vertex keeps its most clockwise incoming half-edge, here the one from the centre.
  EXPECT_EQ(r->halfedge(), clwIn);
}

TEST(CMesh, VertexAndFaceIterators) {
  meshtest::writeText("fan.m", meshtest::hexFan());
  CMesh m;
  ASSERT_TRUE(m.read_m("fan.m"));

  std::vector<int> ring;
  for (VertexVertexIterator it(m.idVertex(7)); !it.end(); ++it) ring.push_back((*it)->id());
  EXPECT_EQ(ring.size(), 6u);
  // Counter-clockwise: each neighbour follows the previous one on the rim.
  for (std::size_t i = 1; i < ring.size(); ++i) EXPECT_EQ(ring[i], ring[i - 1] % 6 + 1);
  int edges = 0;
  for (VertexEdgeIterator it(m.idVertex(7)); !it.end(); ++it) ++edges;
  EXPECT_EQ(edges, 6);

  std::vector<int> rim;
  for (VertexVertexIterator it(m.idVertex(3)); !it.end(); ++it) rim.push_back((*it)->id());
  // On the rim, the walk runs from one boundary neighbour through the centre to the other, which
  // gives three edges instead of six.
  EXPECT_EQ(rim, (std::vector<int>{4, 7, 2}));
  edges = 0;
  for (VertexEdgeIterator it(m.idVertex(3)); !it.end(); ++it) ++edges;
  EXPECT_EQ(edges, 3);

  std::vector<int> corners;
  for (FaceVertexIterator it(m.idFace(1)); !it.end(); ++it) corners.push_back((*it)->id());
  EXPECT_EQ(corners, (std::vector<int>{2, 7, 1}));
  int hes = 0;
  for (FaceHalfedgeIterator it(m.idFace(1)); !it.end(); ++it) {
    EXPECT_EQ((*it)->face(), m.idFace(1));
    ++hes;
  }
  EXPECT_EQ(hes, 3);
}

TEST(CMeshDeathTest, BrokenInvariantsStopTheRun) {
  CPoint p;
  EXPECT_DEATH(p[3] = 1.0, "0<=i && i<3");
  CPoint2 q;
  EXPECT_DEATH(q[2] = 1.0, "i < 2 && i >= 0");
  CMesh m;
  CVertex* a = m.createVertex(1);
  CVertex* b = m.createVertex(1);
  // Two vertices with the same id cannot form an edge.
  EXPECT_DEATH(m.createEdge(a, b), "v1->id\\(\\) != v2->id\\(\\)");
}

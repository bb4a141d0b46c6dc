/*
 * Tests CBoundary, which traces the boundary loops of meshes read from text built by the test
 * helpers. signedArea gives a loop's orientation by the shoelace sum. expectLoopsCoverBoundary
 * checks that each loop is a closed chain of half-edges with no sym, and that every boundary edge
 * lies on exactly one loop. The cases run from a closed tetrahedron with no loops, through a
 * bowtie and a single triangle with landmark indices, to an annulus and a pair of pants, where
 * loop order and direction are checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "Mesh/Boundary.h"
#include "MeshTestUtil.h"

using namespace Teskel;

namespace {

// Twice the signed area enclosed by a loop of a mesh in the plane z = 0:
// positive for a counter-clockwise loop.
double signedArea(CLoop* l) {
  // Shoelace sum over the loop's edges: the unit square (0,0)→(1,0)→(1,1)→(0,1) gives 0 + 1 + 1 +
  // 0 = 2.
  double a = 0;
  for (CHalfEdge* h : l->m_halfedges) {
    CPoint& p = h->source()->point();
    CPoint& q = h->target()->point();
    a += p[0] * q[1] - q[0] * p[1];
  }
  return a;
}

// Each loop is closed and each boundary half-edge lies on exactly one loop.
void expectLoopsCoverBoundary(CMesh& m, CBoundary& b) {
  std::multiset<CHalfEdge*> seen;
  for (CLoop* l : b.m_loops) {
    // Each loop's m_pHalfedge is the last entry of its list, and the chain check below starts from
    // it.
    EXPECT_EQ(l->m_halfedges.back(), l->m_pHalfedge);
    CHalfEdge* prev = l->m_halfedges.back();
    for (CHalfEdge* h : l->m_halfedges) {
      EXPECT_EQ(h->source(), prev->target());
      // A boundary half-edge has no sym.
      EXPECT_EQ(h->he_sym(), nullptr);
      prev = h;
      seen.insert(h);
    }
  }
  std::size_t boundary = 0;
  for (CEdge* e : m.m_edges)
    if (m.isBoundary(e)) {
      ++boundary;
      // For a boundary edge, halfedge(0) is the one the loop must contain.
      EXPECT_EQ(seen.count(e->halfedge(0)), 1u);
    }
  // Equal totals mean no loop holds a half-edge from anywhere but a boundary edge.
  EXPECT_EQ(seen.size(), boundary);
}

}  // namespace

TEST(CBoundary, ClosedMeshHasNoLoops) {
  // Every edge of the tetrahedron has two faces, so no half-edge lacks a sym.
  meshtest::writeText("tet.m",
                      "Vertex 1 0 0 0\nVertex 2 1 0 0\nVertex 3 0 1 0\nVertex 4 0 0 1\n"
                      "Face 1 1 3 2\nFace 2 1 2 4\nFace 3 2 3 4\nFace 4 3 1 4\n");
  CMesh m;
  ASSERT_TRUE(m.read_m("tet.m"));
  CBoundary b(&m);
  EXPECT_TRUE(b.m_loops.empty());
}

TEST(CBoundary, FansTouchingAtOneVertexGiveOneLoopEach) {
  // The two triangles share only vertex 1, so each must give its own 3-edge loop rather than one
  // merged loop of 6.
  meshtest::writeText("bowtie.m",
                      "Vertex 1 0 0 0\nVertex 2 1 0 0\nVertex 3 1 1 0\nVertex 4 -1 0 0\nVertex 5 -1 -1 0\n"
                      "Face 1 1 2 3\nFace 2 1 4 5\n");
  CMesh m;
  ASSERT_TRUE(m.read_m("bowtie.m"));
  CBoundary b(&m);
  ASSERT_EQ(b.m_loops.size(), 2u);
  for (CLoop* l : b.m_loops) EXPECT_EQ(l->m_halfedges.size(), 3u);
  expectLoopsCoverBoundary(m, b);
}

TEST(CBoundary, TriangleLoopAndLandmarkIndex) {
  struct Case {
    const char* text;
    int index;
  } cases[] = {{"", 0}, {"{landmarkindex=(38)}", 38}, {"{rgb=(1 0 0) landmarkindex=(38L)}", 38}};
  for (const Case& c : cases) {
    meshtest::writeText("tri.m", std::string("Vertex 1 0 0 0 ") + c.text +
                                     "\nVertex 2 3 0 0 " + c.text + "\nVertex 3 0 4 0 " + c.text +
                                     "\nFace 1 1 2 3\n");
    CMesh m;
    ASSERT_TRUE(m.read_m("tri.m"));
    CBoundary b(&m);
    ASSERT_EQ(b.m_loops.size(), 1u);
    CLoop* l = b.m_loops.front();
    EXPECT_EQ(l->m_halfedges.size(), 3u);
    // The right triangle with legs 3 and 4 has perimeter 3 + 4 + 5 = 12.
    EXPECT_DOUBLE_EQ(l->m_length, 12.0);
    EXPECT_EQ(l->m_index, c.index) << c.text;
    // Face 1 2 3 at (0,0), (3,0), (0,4) runs counter-clockwise, so the loop's area is positive.
    EXPECT_GT(signedArea(l), 0);
    expectLoopsCoverBoundary(m, b);
  }
}

TEST(CBoundary, AnnulusAndPants) {
  // A 3 x 3 grid without its middle cell: an annulus.
  meshtest::writeText("annulus.m", meshtest::grid(3, 3, {{1, 1}}));
  CMesh a;
  ASSERT_TRUE(a.read_m("annulus.m"));
  CBoundary ab(&a);
  ASSERT_EQ(ab.m_loops.size(), 2u);
  CLoop* outer = ab.m_loops.front();
  CLoop* inner = ab.m_loops.back();
  EXPECT_DOUBLE_EQ(outer->m_length, 12.0);
  EXPECT_DOUBLE_EQ(inner->m_length, 4.0);
  EXPECT_DOUBLE_EQ(signedArea(outer), 2 * 9.0);
  EXPECT_DOUBLE_EQ(signedArea(inner), -2 * 1.0);
  expectLoopsCoverBoundary(a, ab);

  // A 5 x 3 grid with two holes: a pair of pants. Loops come in the order of
  // their smallest boundary edge by vertex ids.
  meshtest::writeText("pants.m", meshtest::grid(5, 3, {{1, 1}, {3, 1}}));
  CMesh p;
  ASSERT_TRUE(p.read_m("pants.m"));
  CBoundary pb(&p);
  ASSERT_EQ(pb.m_loops.size(), 3u);
  std::vector<double> lengths, areas;
  std::vector<int> lowest;
  for (CLoop* l : pb.m_loops) {
    lengths.push_back(l->m_length);
    areas.push_back(signedArea(l) / 2);
    int low = 1 << 30;
    for (CHalfEdge* h : l->m_halfedges) low = std::min(low, h->target()->id());
    lowest.push_back(low);
  }
  EXPECT_EQ(lengths, (std::vector<double>{16, 4, 4}));
  EXPECT_EQ(areas, (std::vector<double>{15, -1, -1}));
  // With 6 vertices per row, the hole corners (1, 1) and (3, 1) have the lowest ids 1·6 + 1 + 1 =
  // 8 and 1·6 + 3 + 1 = 10.
  EXPECT_EQ(lowest, (std::vector<int>{1, 8, 10}));
  // The outer loop's m_pHalfedge runs from vertex 1 to vertex 2.
  EXPECT_EQ(pb.m_loops.front()->m_pHalfedge->source()->id(), 1);
  EXPECT_EQ(pb.m_loops.front()->m_pHalfedge->target()->id(), 2);
  expectLoopsCoverBoundary(p, pb);
}

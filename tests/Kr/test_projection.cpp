/*
 * Tests point-to-triangle and point-to-segment projection. Each triangle case gives the closest
 * point, the barycentric weights over corners c1, c2, c3 and the squared distance. The cases
 * include degenerate triangles with repeated, single or collinear corners, and far-away points.
 * DistPointTriangle2 must return exactly the same squared distance as ProjectPTri.
 */
#include <gtest/gtest.h>

#include "Kr/Facedistance.h"

namespace {

// One expectation: query point, corners, closest point, weights on c1..c3 and squared distance.
struct ProjCase {
  Point p;
  Point c1, c2, c3;
  Point clp;
  float b0, b1, b2;
  float d2;
};

}  // namespace

TEST(Projection, TriangleCases) {
  const Point o(0, 0, 0), x(1, 0, 0), y(0, 1, 0);
  const ProjCase cases[] = {
      {Point(0.25f, 0.25f, 2), o, x, y, Point(0.25f, 0.25f, 0), 0.5f, 0.25f, 0.25f, 4},
      {Point(2, -1, 0), o, x, y, x, 0, 1, 0, 2},                 // beyond p2
      {Point(-1, -1, 0), o, x, y, o, 1, 0, 0, 2},                // p1 seen from two edges
      {Point(2, 2, 0), o, x, y, Point(0.5f, 0.5f, 0), 0, 0.5f, 0.5f, 4.5f},
      {Point(0.5f, -1, 3), o, x, y, Point(0.5f, 0, 0), 0.5f, 0.5f, 0, 10},
      {y, o, x, y, y, 0, 0, 1, 0},                               // on a corner
      {Point(0.5f, 0, 0), o, x, y, Point(0.5f, 0, 0), 0.5f, 0.5f, 0, 0},  // on an edge
      {Point(0.5f, 2, 1), o, o, y, y, 0, 0, 1, 2.25f},           // p1 = p2
      {Point(1, 2, 3), x, x, x, x, 1, 0, 0, 13},                 // a single point
      {Point(5, 1, 0), o, x, Point(3, 0, 0), Point(3, 0, 0), 0, 0, 1, 5},  // collinear
      {Point(1.5f, -2, 0), o, x, Point(3, 0, 0), Point(1.5f, 0, 0), 0, 0.75f, 0.25f, 4},
  };
  for (const ProjCase& c : cases) {
    Bary b;
    Point clp;
    float d2 = ProjectPTri(c.p, c.c1, c.c2, c.c3, b, clp);
    SCOPED_TRACE(testing::Message() << c.p[0] << "," << c.p[1] << "," << c.p[2]);
    EXPECT_NEAR(d2, c.d2, 1e-5f);
    for (int i = 0; i < 3; i++) EXPECT_NEAR(clp[i], c.clp[i], 1e-6f);
    EXPECT_NEAR(b[0], c.b0, 1e-6f);
    EXPECT_NEAR(b[1], c.b1, 1e-6f);
    EXPECT_NEAR(b[2], c.b2, 1e-6f);
    // Exact equality, not merely nearness, with ProjectPTri's result.
    EXPECT_EQ(DistPointTriangle2(c.p, c.c1, c.c2, c.c3), d2);
  }
}

TEST(Projection, FarPointsAreStillProjected) {
  // Squared distances beyond 1e30, and beyond the float range, still pick the
  // nearest corner.
  const Point o(0, 0, 0), x(1, 0, 0), y(0, 1, 0);
  for (float far : {1e16f, 1e30f}) {
    // The −7 fill shows that the outputs really are written.
    Bary b(-7, -7, -7);
    Point clp(-7, -7, -7);
    // The squared distance is about 2e32 at 1e16 and about 2e60 at 1e30, well past the float
    // maximum of about 3.4e38.
    ProjectPTri(Point(far, -far, 0), o, x, y, b, clp);
    EXPECT_EQ(clp[0], 1.f);
    EXPECT_EQ(clp[1], 0.f);
    EXPECT_EQ(b[1], 1.f);
    EXPECT_EQ(b[0] + b[2], 0.f);
  }
}

TEST(Projection, Segment) {
  const Point a(0, 0, 0), b(2, 0, 0);
  float t = -1;
  // t is the weight on the first endpoint: the point (3, 1, 0) is nearest b, so t is 0 and the
  // distance is 1² + 1² = 2.
  EXPECT_FLOAT_EQ(ProjectPSeg(Point(3, 1, 0), a, b, &t), 2.f);
  EXPECT_EQ(t, 0.f);
  EXPECT_FLOAT_EQ(ProjectPSeg(Point(1, 3, 0), a, b, &t), 9.f);
  EXPECT_EQ(t, 0.5f);
  EXPECT_FLOAT_EQ(ProjectPSeg(Point(-1, 0, 0), a, b, &t), 1.f);
  EXPECT_EQ(t, 1.f);
  // On a zero-length segment t is 0.5, and the distance to (2, 0, 0) is 1² + 1² = 2.
  EXPECT_FLOAT_EQ(ProjectPSeg(Point(1, 1, 0), b, b, &t), 2.f);
  EXPECT_EQ(t, 0.5f);
  // A null t pointer is accepted, and only the distance is returned.
  EXPECT_FLOAT_EQ(ProjectPSeg(Point(1, 1, 0), a, b, nullptr), 1.f);
}

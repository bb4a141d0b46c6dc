/*
 * Tests Polygon's measures, clipping, intersection with lines, segments and planes, containment
 * and convexity, then Bbox union, intersection and frame mapping, and the GeomOp triangle and
 * angle measures. Polygons are built from point lists with make, and text prints points compactly
 * so that vertex order and clipped coordinates can be compared as strings. Degenerate inputs are
 * checked two ways: functions that return a marker value and print one soft warning, and hard
 * assertions, which EXPECT_EXIT checks by exit code 1 and the assertion text.
 */
#include <cmath>
#include <initializer_list>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Kr/A3dStream.h"
#include "Kr/Bbox.h"
#include "Kr/GeomOp.h"
#include "Kr/Polygon.h"

using testing::ExitedWithCode;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Appends the points in the given order, which sets the winding and so the normal's sign.
Polygon make(std::initializer_list<Point> pts) {
  Polygon p;
  for (const Point& q : pts) p += q;
  return p;
}

Polygon unit_square() {
  return make({Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Point(0, 1, 0)});
}

// Writes each point as (x,y,z) with no spaces, so 0.5 prints as 0.5 and whole numbers print
// without decimals.
std::string text(const Array<Point>& pa) {
  std::ostringstream os;
  for (int i = 0; i < pa.num(); i++) os << "(" << pa[i][0] << "," << pa[i][1] << "," << pa[i][2] << ")";
  return os.str();
}

}  // namespace

TEST(Polygon, Measures) {
  Polygon sq = unit_square();
  EXPECT_FLOAT_EQ(sq.getarea(), 1.f);
  Vector nd = sq.getnormaldir();
  // getnormaldir is unnormalised: for the unit square its length is 2, twice the area. getnormal
  // scales it to length 1.
  EXPECT_EQ(nd[2], 2.f);
  EXPECT_EQ(nd[0], 0.f);
  Vector n = sq.getnormal();
  EXPECT_EQ(n[2], 1.f);
  EXPECT_FLOAT_EQ(sq.getplanec(n), 0.f);
  Polygon bent = make({Point(0, 0, 0), Point(1, 0, 0.5f), Point(1, 1, 0), Point(0, 1, 0)});
  // Only (1,0,0.5) leaves the plane z = 0, and it is 0.5 away, which sets the tolerance.
  EXPECT_FLOAT_EQ(bent.gettolerance(Vector(0, 0, 1), 0.f), 0.5f);
  Bbox bb;
  bent.getbbox(bb);
  EXPECT_EQ(bb[1][2], 0.5f);
  EXPECT_EQ(bb[0][0], 0.f);
  Polygon* pooled = new Polygon(3);
  // new Polygon allocates from the class pool, so the pool's count goes up.
  EXPECT_GT(Polygon::pool.nalloc(), 0);
  delete pooled;
  std::ostringstream os;
  os << make({Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0)});
  EXPECT_EQ(os.str(), "Polygon (3 vertices) {\n  Point(0,0,0)\n  Point(1,0,0)\n  Point(0,1,0)\n}\n");
}

TEST(Polygon, ClipByHalfSpaceAndBox) {
  struct Case {
    float x;
    int ret;
    const char* result;
  } cases[] = {
      {0.5f, 1, "(0.5,0,0)(1,0,0)(1,1,0)(0.5,1,0)"},
      {-1.f, 0, "(0,0,0)(1,0,0)(1,1,0)(0,1,0)"},
      {2.f, 1, ""},
      {1.f, 1, "(1,0,0)(1,0,0)(1,1,0)(1,1,0)"},  // on-plane vertices count as in
  };
  for (const Case& c : cases) {
    Polygon sq = unit_square();
    // The part on the +x side of the plane is kept. The call returns 1 if the polygon changed and
    // 0 if it did not, and clipping everything away leaves it empty with a return of 1.
    EXPECT_EQ(sq.intersectHyperplane(Point(c.x, 0, 0), Vector(1, 0, 0)), c.ret) << c.x;
    EXPECT_EQ(text(sq), c.result) << c.x;
  }

  Polygon sq = unit_square();
  EXPECT_EQ(sq.intersectBbox(Bbox(Point(-1, -1, -1), Point(2, 2, 2))), 0);
  EXPECT_EQ(sq.num(), 4);
  // Clipped to x in [0.25,0.75] and y ≤ 0.5. The result starts at a different corner from the
  // input.
  EXPECT_EQ(sq.intersectBbox(Bbox(Point(0.25f, -1, -1), Point(0.75f, 0.5f, 1))), 1);
  EXPECT_EQ(text(sq), "(0.25,0.5,0)(0.25,0,0)(0.75,0,0)(0.75,0.5,0)");
  EXPECT_EQ(sq.intersectBbox(Bbox(Point(5, 5, 5), Point(6, 6, 6))), 1);
  EXPECT_EQ(sq.num(), 0);
}

TEST(Polygon, LinesSegmentsAndInside) {
  Polygon sq = unit_square();
  Point pint(9, 9, 9);
  // The line runs parallel to the plane, so the call returns 0 and pint keeps its old value.
  EXPECT_EQ(sq.intersectLine(Point(0, 0, 1), Vector(1, 0, 0), pint), 0);  // parallel
  EXPECT_EQ(pint[0], 9.f);
  // The direction need not be unit length.
  EXPECT_EQ(sq.intersectLine(Point(0.5f, 0.5f, 3), Vector(0, 0, -2), pint), 1);
  EXPECT_EQ(pint[2], 0.f);
  EXPECT_EQ(sq.intersectLine(Point(1.5f, 0.5f, 3), Vector(0, 0, -2), pint), 0);
  EXPECT_EQ(sq.intersectSegment(Point(0.2f, 0.7f, -1), Point(0.2f, 0.7f, 1), pint), 1);
  EXPECT_FLOAT_EQ(pint[1], 0.7f);
  EXPECT_EQ(sq.intersectSegment(Point(0.2f, 0.7f, 1), Point(0.2f, 0.7f, 2), pint), 0);
  // A segment lying in the plane returns 0, while the second segment meets z = 0 at its start
  // point (0,0,0).
  EXPECT_EQ(IntersectPlaneSegment(Vector(0, 0, 1), 0, Point(0, 0, 0), Point(1, 0, 0), pint), 0);
  EXPECT_EQ(IntersectPlaneSegment(Vector(0, 0, 1), 0, Point(0, 0, 0), Point(1, 0, 1), pint), 1);
  EXPECT_EQ(pint[0], 0.f);

  Polygon l = make({Point(0, 0, 0), Point(2, 0, 0), Point(2, 1, 0), Point(1, 1, 0),
                    Point(1, 2, 0), Point(0, 2, 0)});
  Vector n(0, 0, 1);
  EXPECT_EQ(l.pointinside(n, Point(0.5f, 1.5f, 0)), 1);
  EXPECT_EQ(l.pointinside(n, Point(1.5f, 1.5f, 0)), 0);
  // The normal's length and sign do not matter, and the point's z = 7 is ignored, so the test is
  // done in projection.
  EXPECT_EQ(l.pointinside(Vector(0, 0, -3), Point(1.5f, 0.5f, 7)), 1);
  EXPECT_EQ(l.isconvex(), 0);
  // A collinear vertex such as (0.5,0,0) does not make the polygon non-convex.
  EXPECT_EQ(make({Point(0, 0, 0), Point(0.5f, 0, 0), Point(1, 0, 0), Point(1, 1, 0),
                  Point(0, 1, 0)}).isconvex(), 1);
}

TEST(Polygon, PlaneCrossingsAndPolygonOverlap) {
  Polygon sq = unit_square();
  Array<Point> pa;
  // The plane x = 0.5 crosses edges 1-2 and 3-4 of the square, giving the two points in order.
  sq.intersectPlane(Vector(0, 0, 1), Vector(1, 0, 0), 0.5f, 0.f, pa);
  EXPECT_EQ(text(pa), "(0.5,0,0)(0.5,1,0)");
  sq.intersectPlane(Vector(0, 0, 1), Vector(-1, 0, 0), -0.5f, 0.f, pa);
  EXPECT_EQ(text(pa), "(0.5,0,0)(0.5,1,0)");  // same standard direction
  sq.intersectPlane(Vector(0, 0, 1), Vector(1, 0, 0), 0.f, 0.f, pa);
  EXPECT_EQ(pa.num(), 0);  // an edge on the plane: no sign change

  Polygon cross = make({Point(0.5f, 0.25f, -1), Point(0.5f, 0.75f, -1), Point(0.5f, 0.75f, 1),
                        Point(0.5f, 0.25f, 1)});
  // The cross polygon stands in x = 0.5 and spans y from 0.25 to 0.75, so the overlap with the
  // square is that segment in z = 0.
  IntersectPolyPoly(sq, cross, pa);
  EXPECT_EQ(text(pa), "(0.5,0.25,0)(0.5,0.75,0)");
  // touch meets the square only along its edge y = 1, so no overlap is reported.
  Polygon touch = make({Point(0.5f, 1, -1), Point(0.5f, 2, -1), Point(0.5f, 2, 1), Point(0.5f, 1, 1)});
  IntersectPolyPoly(sq, touch, pa);
  EXPECT_EQ(pa.num(), 0);
  EXPECT_FLOAT_EQ(adjusttolerance(0.f), 1.02e-6f);
  EXPECT_FLOAT_EQ(adjusttolerance(1.f), 1.02f);
}

TEST(Polygon, FromA3dElement) {
  A3dElem el(A3dElem::TPolygon, 0, 0);
  for (int i = 0; i < 3; i++)
    el += A3dVertex(Point(float(i), 1, 2), Vector(0, 0, 0), A3dVertexColor::White);
  Polygon p(el);
  EXPECT_EQ(text(p), "(0,1,2)(1,1,2)(2,1,2)");
  A3dElem pt(A3dElem::TPoint, 0, 1);
  EXPECT_EXIT(Polygon q(pt), ExitedWithCode(1), "assertx\\(el.type\\(\\)==A3dElem::TPolygon\\)");
}

TEST(PolygonDeath, FatalChecks) {
  Polygon two = make({Point(0, 0, 0), Point(1, 0, 0)});
  // Area needs at least three vertices, and MOD3 needs j in [0,6).
  EXPECT_EXIT(two.getarea(), ExitedWithCode(1), "assertx\\(num\\(\\)>=3\\)");
  EXPECT_EXIT(MOD3(6), ExitedWithCode(1), "assertx\\(j>=0 && j<6\\)");
  Polygon line = make({Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0)});
  Point pint;
  // Three collinear points have a zero normal, which intersectSegment refuses.
  EXPECT_EXIT(line.intersectSegment(Point(0, 0, 0), Point(0, 0, 1), pint), ExitedWithCode(1),
              "assertx\\(!n.iszero\\(\\)\\)");
}

TEST(Bbox, UnionIntersectAndFrames) {
  Bbox b;
  b.clear();
  // After clear, one union with a point makes a zero-size box at that point.
  b.takeunion(Point(1, 2, 3));
  EXPECT_EQ(compare(b[0], Point(1, 2, 3)), 0);
  EXPECT_EQ(compare(b[1], Point(1, 2, 3)), 0);
  Bbox e(Point(0, 0, 0), Point(2, 2, 1));
  EXPECT_EQ(e.max_side(), 2.f);
  Bbox u = e;
  u.takeunion(Bbox(Point(-1, 1, 0), Point(1, 5, 0.5f)));
  EXPECT_EQ(compare(u[0], Point(-1, 0, 0)), 0);
  EXPECT_EQ(compare(u[1], Point(2, 5, 1)), 0);
  EXPECT_EQ(e.inside(u), 1);
  EXPECT_EQ(u.inside(e), 0);
  Bbox touching(Point(2, 0, 0), Point(3, 1, 1));
  // Boxes that only share the face x = 2 still count as overlapping.
  EXPECT_EQ(e.overlap(touching), 1);
  EXPECT_EQ(e.overlap(Bbox(Point(2.5f, 0, 0), Point(3, 1, 1))), 0);
  Bbox i = e;
  i.intersect(Bbox(Point(1, 1, 0.5f), Point(5, 5, 5)));
  EXPECT_EQ(compare(i[0], Point(1, 1, 0.5f)), 0);
  EXPECT_EQ(compare(i[1], Point(2, 2, 1)), 0);

  Bbox box(Point(0, 0, 0), Point(2, 1, 1));
  Frame f = box.getFrameToCube();
  // For box 2 x 1 x 1 the map scales by 1/2. x goes to [0,1], y to [0.25,0.75], and z to [0,0.5].
  Point lo = Point(0, 0, 0) * f, hi = Point(2, 1, 1) * f;
  EXPECT_EQ(compare(lo, Point(0, 0.25f, 0), 1e-6f), 0);
  EXPECT_EQ(compare(hi, Point(1, 0.75f, 0.5f), 1e-6f), 0);
  Frame s = Bbox(Point(0, 0, 0), Point(1, 1, 1)).getFrameToSmallCube(0.98f);
  EXPECT_TRUE(s.isident());  // snapped
  Bbox t(Point(0, 0, 0), Point(1, 2, 3));
  // A 90° turn about z maps (x,y) to (-y,x). Corners with x in [0,1] and y in [0,2] give x in
  // [-2,0] and y in [0,1].
  t.transform(Frame::rotation(2, 3.14159265f / 2));
  EXPECT_EQ(compare(t[0], Point(-2, 0, 0), 1e-6f), 0);
  EXPECT_EQ(compare(t[1], Point(0, 1, 3), 1e-6f), 0);
  // A box with no size cannot be scaled into the cube.
  EXPECT_EXIT(Bbox(Point(1, 1, 1), Point(1, 1, 1)).getFrameToCube(), ExitedWithCode(1),
              "assertx\\(maxdi\\)");
}

TEST(GeomOp, TriangleAndNeighbourhoodMeasures) {
  Point a(0, 0, 0), b(1, 0, 0), c(0.5f, std::sqrt(3.f) / 2, 0);
  // In an equilateral triangle with side 1, R = 1/√3 and r = 1/(2√3), so R / r = 2.
  EXPECT_NEAR(AspectRatio(a, b, c), 2.f, 1e-4f);
  EXPECT_NEAR(CircumRadius(a, b, c), 1.f / std::sqrt(3.f), 1e-5f);
  EXPECT_NEAR(InRadius(a, b, c), 0.5f / std::sqrt(3.f), 1e-5f);
  CaptureStderr();
  // Collinear points give the marker 1e10f for the circumradius and aspect ratio, and 0 for the
  // inradius.
  EXPECT_EQ(CircumRadius(a, b, Point(2, 0, 0)), 1e10f);
  EXPECT_EQ(CircumRadius(a, b, Point(3, 0, 0)), 1e10f);
  EXPECT_EQ(InRadius(a, b, Point(3, 0, 0)), 0.f);
  EXPECT_EQ(AspectRatio(a, b, Point(3, 0, 0)), 1e10f);
  std::string err = GetCapturedStderr();
  // One warning line for four degenerate triangles.
  size_t at = err.find("assertion warning: assertw1(d2>0.f) in line");
  ASSERT_NE(at, std::string::npos);
  // at + 40 skips past the first match before searching again.
  EXPECT_EQ(err.find("assertw1(d2>0.f)", at + 40), std::string::npos);

  Point p1(0, 0, 0), p2(1, 0, 0);
  // The wings (0,1,0) and (0,-1,0) lie on opposite sides of edge p1-p2 and are coplanar, so the
  // cosine is 1. The same wing twice folds completely, giving -1, and a wing on the edge's line
  // gives -2.
  EXPECT_FLOAT_EQ(DihedralAngleCos(p1, p2, Point(0, 1, 0), Point(0, -1, 0)), 1.f);
  EXPECT_FLOAT_EQ(DihedralAngleCos(p1, p2, Point(0, 1, 0), Point(0, 1, 0)), -1.f);
  EXPECT_EQ(DihedralAngleCos(p1, p2, Point(2, 0, 0), Point(0, 1, 0)), -2.f);
  EXPECT_NEAR(SignedDihedralAngle(p1, p2, Point(0, 1, 0), Point(0, -1, 0)), 0.f, 1e-6f);
  float up = SignedDihedralAngle(p1, p2, Point(0, 1, 0), Point(0, 0, 1));
  float down = SignedDihedralAngle(p1, p2, Point(0, 1, 0), Point(0, 0, -1));
  EXPECT_NEAR(std::fabs(up), 3.14159265f / 2, 1e-6f);
  EXPECT_NEAR(up, -down, 1e-6f);
  // A wing on the edge's line gives the marker -10.
  EXPECT_EQ(SignedDihedralAngle(p1, p2, Point(2, 0, 0), Point(3, 0, 0)), -10.f);

  Point tri[3] = {Point(1, 0, 0), Point(0, 1, 0), Point(0, 0, 1)};
  EXPECT_NEAR(SolidAngle(Point(0, 0, 0), tri, 3), 3.14159265f / 2, 1e-5f);
  Point rev[3] = {tri[2], tri[1], tri[0]};
  // Reversing the winding measures the other side of the sphere: 4π - π/2.
  EXPECT_NEAR(SolidAngle(Point(0, 0, 0), rev, 3), 4 * 3.14159265f - 3.14159265f / 2, 1e-4f);

  // All three cases match the cosine between the directions p1→p2 and p2→p3, with -2 when p1
  // equals p2.
  EXPECT_FLOAT_EQ(AngleCos(p1, p2, Point(2, 0, 0)), 1.f);
  EXPECT_FLOAT_EQ(AngleCos(p1, p2, p1), -1.f);
  EXPECT_EQ(AngleCos(p1, p1, p2), -2.f);
}

/*
 * Checks the affine geometry types: comparison and normalization of Point, Vector and UV, Frame as
 * a 4x3 affine map built from rotations, translations and scalings, Euler-angle conversion,
 * Matrix4 inversion and cleanup, and Homogeneous sums that convert back to points or vectors.
 * Points and vectors act as row vectors multiplied on the left of a frame, so in a product of
 * frames the left one applies first. Death tests pin exit code 1 and the printed assertion text
 * for each violated precondition.
 */
#include <cmath>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Kr/GeomOp.h"
#include "Kr/Geometry.h"
#include "Kr/Homogeneous.h"
#include "Kr/Matrix4.h"

using testing::ExitedWithCode;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

const float kPi = 3.14159265f;

// A tol of 0 demands exact float equality; any other value allows that absolute difference per
// coordinate.
void expect_vec(const Affine& a, float x, float y, float z, float tol = 0.f) {
  if (tol == 0.f) {
    EXPECT_EQ(a[0], x);
    EXPECT_EQ(a[1], y);
    EXPECT_EQ(a[2], z);
  } else {
    EXPECT_NEAR(a[0], x, tol);
    EXPECT_NEAR(a[1], y, tol);
    EXPECT_NEAR(a[2], z, tol);
  }
}

// Rows 0 to 2 are the axis vectors and row 3 the origin, so only the 3x3 part has ones on its
// diagonal and the origin row must be all zeros.
void expect_ident(const Frame& f, float tol) {
  for (int i = 0; i < 4; i++)
    for (int c = 0; c < 3; c++) EXPECT_NEAR(f[i][c], i == c ? 1.f : 0.f, tol) << i << c;
}

}  // namespace

TEST(Geometry, NormalizeAndCompare) {
  Vector out(7, 8, 9);
  // normalize of a zero vector returns 0 and leaves its output untouched, while oknormalize
  // returns the zero vector itself.
  EXPECT_EQ(normalize(Vector(0, 0, 0), out), 0);
  expect_vec(out, 7, 8, 9);  // untouched
  expect_vec(oknormalize(Vector(0, 0, 0)), 0, 0, 0);
  // A length of 1e-15 is not treated as zero: the vector still normalizes to unit length.
  Vector tiny(1e-15f, 0, 0);
  EXPECT_EQ(tiny.normalize(), 1);
  EXPECT_FLOAT_EQ(tiny[0], 1.f);
  // A 3-4-5 triangle: dividing by length 5 gives (0.6, 0, 0.8).
  expect_vec(oknormalize(Vector(3, 0, 4)), 0.6f, 0, 0.8f, 1e-7f);

  // Exact lexicographic order; tolerant order counts a difference of eps as equal.
  EXPECT_EQ(compare(Point(1, 2, 3), Point(1, 2, 3)), 0);
  EXPECT_EQ(compare(Point(1, 2, 3), Point(1, 3, 0)), -1);
  EXPECT_EQ(compare(UV(1, 2), UV(1, 1)), 1);
  // Tolerant compare: 0.5 and 0.25 differ by exactly eps 0.25, which counts as equal, so later
  // coordinates decide and 0 against 0 gives 0.
  EXPECT_EQ(compare(Vector(1, 0.5f, 0), Vector(1, 0.25f, 0), 0.25f), 0);
  // The second coordinates 5 and 0 differ by more than 0.1, so the result 1 is fixed there and the
  // third pair is never consulted.
  EXPECT_EQ(compare(Vector(1, 5, 0), Vector(1, 0, 9), 0.1f), 1);
  EXPECT_EQ(compare(UV(0, 0), UV(0, 1), 0.5f), -1);
}

TEST(Geometry, SmallVectorFunctions) {
  expect_vec(OrthogonalVector(Vector(0, 0, 5)), 0, 5, 0);
  Vector v(1, -3, 3);
  // The tie between |y| and |z| pins down which coordinate sets the sign: the expected outcome is
  // the whole vector negated to (-1,3,-3).
  VectorStandardDirection(v);
  expect_vec(v, -1, 3, -3);
  expect_vec(cross(Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0)), 0, 0, 1);
  EXPECT_FLOAT_EQ(area2(Point(0, 0, 0), Point(2, 0, 0), Point(0, 2, 0)), 4.f);
  // interp weights the first point by f: 0.25*(0,0,0) + 0.75*(4,4,4) = (3,3,3).
  expect_vec(interp(Point(0, 0, 0), Point(4, 4, 4), 0.25f), 3, 3, 3);
  Array<Point> pa;
  pa += Point(0, 0, 0);
  pa += Point(2, 4, 6);
  expect_vec(centroid(pa), 1, 2, 3);
  // Scaling a Point yields a Homogeneous with weight 2 and every coordinate doubled, (2,4,6,2).
  Homogeneous h = Point(1, 2, 3) * 2.f;
  EXPECT_EQ(h[3], 2.f);
  EXPECT_EQ(h[2], 6.f);
}

TEST(Geometry, FramesRotateTranslateAndCompose) {
  // A quarter turn about axis 2 maps the x axis to y and the y axis to -x.
  Frame r = Frame::rotation(2, kPi / 2);
  expect_vec(r.v[0], 0, 1, 0);
  expect_vec(r.v[1], -1, 0, 0);
  // Vector times frame rotates counter-clockwise; frame times vector undoes it.
  expect_vec(Vector(1, 0, 0) * r, 0, 1, 0);
  expect_vec(r * Vector(0, 1, 0), 1, 0, 0);
  // A quarter turn about axis 0 leaves x fixed and sends y to z; about axis 1 it sends z to x.
  expect_vec(Point(1, 0, 0) * Frame::rotation(0, kPi / 2), 1, 0, 0);
  expect_vec(Point(0, 1, 0) * Frame::rotation(0, kPi / 2), 0, 0, 1);
  expect_vec(Point(0, 0, 1) * Frame::rotation(1, kPi / 2), 1, 0, 0);

  // Left frame applies first.
  Frame ts = Frame::translation(1, 2, 3) * Frame::scaling(2);
  // The origin is first translated to (1,2,3), then scaled by 2.
  expect_vec(Point(0, 0, 0) * ts, 2, 4, 6);
  Point q(1, 1, 1);
  q *= Frame::translation(1, 2, 3);
  q *= Frame::scaling(2);
  // (1,1,1) + (1,2,3) = (2,3,4), doubled to (4,6,8): applying frames one at a time with *= matches
  // the left-first product.
  expect_vec(q, 4, 6, 8);

  EXPECT_TRUE(Frame::identity().isident());
  Frame f = Frame::identity();
  // isident compares exactly, so a 1e-7 offset in the origin already fails.
  f.p[1] = 1e-7f;
  EXPECT_FALSE(f.isident());

  Frame lh(Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, -1), Point(5, 5, 5));
  // v[2] points along -z, making the frame left-handed; makerighthand negates v[0] and leaves v[2]
  // as given.
  lh.makerighthand();
  expect_vec(lh.v[0], -1, 0, 0);
  expect_vec(lh.v[2], 0, 0, -1);

  // transpose swaps rows and columns of the 3x3 part; the death test shows it requires a zero
  // origin.
  Frame t = transpose(Frame(Vector(1, 2, 3), Vector(4, 5, 6), Vector(7, 8, 9), Point(0, 0, 0)));
  expect_vec(t.v[0], 1, 4, 7);
  expect_vec(t.v[2], 3, 6, 9);
}

TEST(Geometry, EulerAnglesKeepScaleAndOrigin) {
  // Scale 2, rotation 0.3 about z, then translation: the extracted angles ignore both the scale
  // and the origin.
  Frame f = Frame::scaling(2) * Frame::rotation(2, 0.3f) * Frame::translation(1, 2, 3);
  float ang[3];
  FrameToEuclideanAngles(f, ang);
  EXPECT_NEAR(ang[0], 0.3f, 1e-6f);
  EXPECT_NEAR(ang[1], 0.f, 1e-6f);
  EXPECT_NEAR(ang[2], 0.f, 1e-6f);
  // Changing the second angle and rebuilding must keep each axis at length 2 and the origin at
  // (1,2,3), and converting back must return the same three angles.
  ang[1] = 0.2f;
  EuclideanAnglesToFrame(ang, f);
  for (int i = 0; i < 3; i++) EXPECT_NEAR(mag(f.v[i]), 2.f, 1e-5f);
  expect_vec(f.p, 1, 2, 3);
  float back[3];
  FrameToEuclideanAngles(f, back);
  for (int i = 0; i < 3; i++) EXPECT_NEAR(back[i], ang[i], 1e-5f);

  Frame g = Frame::identity();
  // Aiming the identity along +y turns v[0] to the unit direction (0,1,0), whatever the length of
  // the target vector.
  FrameAimAt(g, Vector(0, 3, 0));
  expect_vec(g.v[0], 0, 1, 0, 1e-6f);
  // FrameMakeHoriz brings the second angle to zero while keeping the first.
  FrameMakeHoriz(f);
  FrameToEuclideanAngles(f, back);
  EXPECT_NEAR(back[1], 0.f, 1e-6f);
  EXPECT_NEAR(back[0], 0.3f, 1e-5f);
}

TEST(Geometry, TextForms) {
  std::ostringstream os;
  os << Point(1, 2.5f, -3) << Vector(0, 0, 1)
     << Frame(Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1), Point(4, 5, 6));
  // Each value prints its type name, comma-separated coordinates and a newline; frames and
  // matrices nest their rows inside braces with a two-space indent.
  EXPECT_EQ(os.str(),
            "Point(1,2.5,-3)\nVector(0,0,1)\n"
            "Frame {\n  Vector(1,0,0)\n  Vector(0,1,0)\n  Vector(0,0,1)\n  Point(4,5,6)\n}\n");
  std::ostringstream m;
  Matrix4 id;
  id.ident();
  // Converting a Point to Homogeneous appends weight 1.
  m << id << Homogeneous(Point(1, 2, 3));
  EXPECT_EQ(m.str(),
            "Matrix4 {\n  Vector4(1,0,0,0)\n  Vector4(0,1,0,0)\n  Vector4(0,0,1,0)\n"
            "  Vector4(0,0,0,1)\n}\nHomogeneous(1,2,3,1)\n");
}

TEST(GeometryDeath, FatalChecks) {
  // Axes are numbered 0 to 2 only.
  EXPECT_EXIT(Frame::rotation(3, 1.f), ExitedWithCode(1), "assertx\\(axis>=0 && axis<=2\\)");
  EXPECT_EXIT(transpose(Frame::translation(1, 0, 0)), ExitedWithCode(1),
              "assertx\\(!compare\\(fo.p,Point\\(0,0,0\\)\\)\\)");
  Vector z(0, 0, 0);
  // A zero vector has no largest coordinate to fix the sign from.
  EXPECT_EXIT(VectorStandardDirection(z), ExitedWithCode(1), "assertx\\(maxa\\)");
  // An empty array has no centroid; its count is asserted nonzero.
  EXPECT_EXIT(centroid(Array<Point>()), ExitedWithCode(1), "assertx\\(pa.num\\(\\)\\)");
}

TEST(Matrix4, InvertCases) {
  Matrix4 id, out;
  id.ident();
  // invert returns 1 on success and writes the inverse into its second argument.
  ASSERT_EQ(invert(id, out), 1);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_EQ(out[i][j], i == j ? 1.f : 0.f);

  // A zero row is singular and leaves the output alone.
  Matrix4 sing = id;
  sing[2] = Vector4(0, 0, 0, 0);
  Matrix4 keep;
  keep.zero();
  keep[0][0] = 42.f;
  // A return of 0 marks a singular matrix, and keep's 42 shows the output was not written.
  EXPECT_EQ(invert(sing, keep), 0);
  EXPECT_EQ(keep[0][0], 42.f);

  // First pivot 0, rescued by a row swap; inverting in place.
  Matrix4 sw = id;
  sw[0] = Vector4(0, 1, 0, 0);
  sw[1] = Vector4(1, 0, 0, 0);
  // The same matrix may serve as both input and output; a row swap is its own inverse.
  ASSERT_EQ(invert(sw, sw), 1);
  EXPECT_EQ(sw[0][1], 1.f);
  EXPECT_EQ(sw[1][0], 1.f);
  EXPECT_EQ(sw[0][0], 0.f);

  // A general matrix times its inverse is the identity.
  Matrix4 m;
  // The 16 values fill rows in order, and m * ~m must equal the identity within 1e-5.
  float vals[16] = {2, 1, 0, 3, 1, 4, 1, 0, 0, 2, 5, 1, 1, 0, 1, 6};
  for (int i = 0; i < 16; i++) m[i / 4][i % 4] = vals[i];
  Matrix4 p = m * ~m;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_NEAR(p[i][j], i == j ? 1.f : 0.f, 1e-5f);
  // inverse has no failure return, so a singular matrix ends the process.
  EXPECT_EXIT(inverse(sing), ExitedWithCode(1), "assertx\\(invert\\(m,mr\\)\\)");
}

TEST(Matrix4, FrameInversion) {
  // The inverse of translation by (1,2,3) is translation by (-1,-2,-3), and their product is
  // exactly the identity.
  Frame t = inverse(Frame::translation(1, 2, 3));
  expect_ident(t * Frame::translation(1, 2, 3), 0.f);
  expect_vec(t.p, -1, -2, -3);
  // ~ inverts a frame too: scaling by 2 becomes 0.5 on each axis.
  Frame s = ~Frame::scaling(2);
  expect_vec(s.v[1], 0, 0.5f, 0);
  Frame f = Frame::rotation(0, 0.7f) * Frame::scaling(1, 2, 3) * Frame::translation(4, -5, 6) *
            Frame::rotation(2, -1.1f);
  Frame g = f;
  ASSERT_EQ(g.invert(), 1);
  expect_ident(f * g, 1e-5f);
  // A zero scale on x makes the frame singular; invert returns 0 and leaves the frame unchanged.
  Frame z = Frame::scaling(0, 1, 1);
  EXPECT_EQ(z.invert(), 0);
  EXPECT_EQ(z.v[1][1], 1.f);  // untouched
  EXPECT_EXIT(inverse(Frame::scaling(0)), ExitedWithCode(1), "assertx\\(invert\\(f,fr\\)\\)");
}

TEST(Matrix4, FixAndStrangeFrame) {
  Matrix4 m;
  m.ident();
  m[0][3] = 0.0002f;
  m[3][3] = 1.0005f;
  // fix snaps entries lying very close to 0 or 1 onto those values: 0.0002 and 1.0005 are snapped,
  // 0.002 is not.
  m.fix();
  EXPECT_EQ(m[0][3], 0.f);
  EXPECT_EQ(m[3][3], 1.f);
  m[0][3] = 0.002f;
  m.fix();
  EXPECT_EQ(m[0][3], 0.002f);

  Matrix4 s;
  s.ident();
  // A weight of 2 and a nonzero first entry in the last row make a non-affine matrix; toFrame
  // still takes the rows as they are and warns, printing the matrix.
  s[3][3] = 2.f;
  s[3][0] = 7.f;
  CaptureStderr();
  Frame f1 = toFrame(s);
  Frame f2 = toFrame(s);
  std::string err = GetCapturedStderr();
  EXPECT_EQ(f1.p[0], 7.f);
  EXPECT_EQ(f2.v[1][1], 1.f);
  size_t at = err.find("Frame matrix strange");
  ASSERT_NE(at, std::string::npos);
  // The warning appears only for the first of the two conversions.
  EXPECT_EQ(err.find("Frame matrix strange", at + 1), std::string::npos);
  EXPECT_NE(err.find("m = Matrix4 {\n"), std::string::npos);
}

TEST(Matrix4, HomogeneousSums) {
  Point p1(0, 0, 0), p2(4, 8, 12);
  // Weights 0.25 and 0.75 sum to 1, so the sum is a point: (3,6,9).
  Point q = toPoint(p1 * 0.25f + p2 * 0.75f);
  expect_vec(q, 3, 6, 9);
  // The difference of two points has weight 0 and converts to a vector.
  Vector d = toVector(Homogeneous(p2) - Homogeneous(p1));
  expect_vec(d, 4, 8, 12);
  // Weights summing to 0.75 give neither a point nor a vector, so the conversion dies.
  EXPECT_EXIT(toPoint(p1 * 0.5f + p2 * 0.25f), ExitedWithCode(1),
              "assertx\\(abs\\(h\\[3\\]-1.f\\)<TOLERANCE\\)");
  EXPECT_EXIT(toVector(Homogeneous(p1)), ExitedWithCode(1),
              "assertx\\(abs\\(h\\[3\\]\\)<TOLERANCE\\)");
  Vector4 v(1, 2, 3, 1);
  Matrix4 t = toMatrix4(Frame::translation(1, 1, 1));
  // The row vector (1,2,3,1) times the translation matrix gives (2,3,4,1).
  Vector4 r = v * t;
  EXPECT_EQ(r[0], 2.f);
  EXPECT_EQ(r[3], 1.f);
}

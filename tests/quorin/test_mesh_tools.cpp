/*
 * Checks the Teskel mesh tools on small meshes parsed from text by Solid::read. Each test builds
 * its own Solid, runs one tool, and inspects moved points, traits stored in vertex strings, or
 * text captured from stdout and stderr. The cube and octahedron constants are closed surfaces
 * wound outward and serve the volume and normal checks; the other meshes are written inline. load
 * must succeed before any tool runs, and reversedFaces gives the same surface with every face
 * wound the other way.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "quorin/MeshTools.h"

using Teskel::Point;
using Teskel::Solid;
using Teskel::Trait;

namespace {

// Unit cube [0,1]^3, 12 triangles oriented outward.
const char* kCube =
    "Vertex 1 0 0 0\nVertex 2 1 0 0\nVertex 3 1 1 0\nVertex 4 0 1 0\n"
    "Vertex 5 0 0 1\nVertex 6 1 0 1\nVertex 7 1 1 1\nVertex 8 0 1 1\n"
    "Face 1 1 3 2\nFace 2 1 4 3\nFace 3 5 6 7\nFace 4 5 7 8\n"
    "Face 5 1 2 6\nFace 6 1 6 5\nFace 7 2 3 7\nFace 8 2 7 6\n"
    "Face 9 3 4 8\nFace 10 3 8 7\nFace 11 4 1 5\nFace 12 4 5 8\n";

// Octahedron around the origin, oriented outward.
const char* kOctahedron =
    "Vertex 1 1 0 0\nVertex 2 -1 0 0\nVertex 3 0 1 0\nVertex 4 0 -1 0\n"
    "Vertex 5 0 0 1\nVertex 6 0 0 -1\n"
    "Face 1 1 3 5\nFace 2 3 2 5\nFace 3 2 4 5\nFace 4 4 1 5\n"
    "Face 5 3 1 6\nFace 6 2 3 6\nFace 7 4 2 6\nFace 8 1 4 6\n";

// ASSERT_TRUE in a void helper returns only from the helper, so a failed parse is reported but the
// calling test keeps running on whatever the Solid holds.
void load(Solid& m, const std::string& text) {
  std::istringstream in(text);
  ASSERT_TRUE(m.read(in));
}

// Swaps the second and third corner of each Face line, so "Face 1 1 3 2" becomes "Face 1 1 2 3";
// other lines are copied as they are, and every output line ends with a newline.
std::string reversedFaces(const std::string& text) {
  std::istringstream in(text);
  std::ostringstream out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string kw;
    ls >> kw;
    if (kw == "Face") {
      int id, a, b, c;
      ls >> id >> a >> b >> c;
      out << "Face " << id << " " << a << " " << c << " " << b << "\n";
    } else {
      out << line << "\n";
    }
  }
  return out.str();
}

TEST(MeshTools, VolumeOfUnitCubeEitherOrientation) {
  Solid a, b;
  load(a, kCube);
  // The reversed cube must still give volume 1, so the winding direction must not change the sign
  // of the result.
  load(b, reversedFaces(kCube));
  EXPECT_NEAR(Teskel::TotalVolume(&a), 1.0, 1e-12);
  EXPECT_NEAR(Teskel::TotalVolume(&b), 1.0, 1e-12);
  // Twice the surface area: six unit squares.
  EXPECT_NEAR(Teskel::TotalArea(&a), 12.0, 1e-12);
  Solid empty;
  // A Solid with nothing loaded sums to exactly zero.
  EXPECT_EQ(Teskel::TotalVolume(&empty), 0.0);
}

TEST(MeshTools, ZeroAreaReport) {
  Solid m;
  // Face 2 is degenerate (collinear corners, all on the boundary).
  load(m,
       "Vertex 1 0 0 0\nVertex 2 1 0 0\nVertex 3 0 1 0\nVertex 4 2 0 0\n"
       "Face 1 1 2 3\nFace 2 1 2 4\n");
  // Face 1 has area 0.5 and is not reported; the three coordinate lines follow the rotated corner
  // order 4, 1, 2, that is (2,0,0), (0,0,0), (1,0,0).
  testing::internal::CaptureStdout();
  Teskel::Analyze3DZeroArea(&m);
  const std::string out = testing::internal::GetCapturedStdout();
  // The reader rotates each face's corners: "Face 2 1 2 4" starts at 4.
  EXPECT_EQ(out,
            "Face ID 2 on boundary \n Vertex: 4 1 2 \n"
            "\n\t2 0 0 \n\t0 0 0 \n\t1 0 0 \n");
}

TEST(MeshTools, NormalsOfClosedSurfacePointOutward) {
  Solid m;
  load(m, kOctahedron);
  Teskel::CalculateNormal(&m);
  Teskel::CalculateNormal(&m);  // a second run reuses the face traits
  // Around vertex (1,0,0) the four face normals are (1,±1,±1)/√3, whose mean is (1/√3,0,0): dot
  // product and length are both about 0.577, passing the two checks below.
  for (Teskel::SolidVertexIterator it(&m); !it.end(); ++it) {
    Teskel::Vertex* v = *it;
    Point n;
    ASSERT_EQ(std::sscanf(Trait::getTraitValue(v->string(), "normal").c_str(), "%lf %lf %lf", &n[0],
                          &n[1], &n[2]),
              3);
    EXPECT_GT(n * v->point(), 0.5) << "vertex " << v->id();
    // Four non-coplanar faces: the mean is shorter than 1.
    EXPECT_LT(n.norm(), 1.0);
    // find and rfind agree only when "normal" occurs once, so the second CalculateNormal call must
    // replace the trait rather than add another.
    EXPECT_EQ(v->string().find("normal"), v->string().rfind("normal"));
  }
}

TEST(MeshTools, AnnulusMapOfRectangle) {
  Solid m;
  load(m, "Vertex 1 0 0 0\nVertex 2 2 0 0\nVertex 3 2 1 0\nVertex 4 0 1 0\nFace 1 1 2 3\nFace 2 1 3 4\n");
  testing::internal::CaptureStdout();
  Teskel::Map2Annulus(&m);
  // The expected points fit a map that scales x and y by C over the x range 2 and sends (u, v) to
  // e^v (cos u, sin u): vertex 2 lands at angle C, vertex 4 at radius e^(C/2).
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " xrange 2 yrange 1\n");
  const double C = 6.283185307;
  auto near = [](const Point& p, const Point& q) { return (p - q).norm() < 1e-9; };
  EXPECT_TRUE(near(m.idVertex(1)->point(), Point(1, 0, 0)));
  EXPECT_TRUE(near(m.idVertex(2)->point(), Point(std::cos(C), std::sin(C), 0)));
  EXPECT_TRUE(near(m.idVertex(4)->point(), Point(std::exp(C / 2), 0, 0)));
}

TEST(MeshTools, RotationsOfGeometryAndParameterDomain) {
  Solid m;
  load(m,
       "Vertex 1 0 1 0.3 {uv=(0 1)}\nVertex 2 1 0 0.1 {uv=(1 0)}\nVertex 3 0 0 0.7\n"
       "Face 1 1 2 3\n");
  // About z by 90 degrees: the y axis goes to -x; z keeps its full value.
  Teskel::RotateGeometryDomain(&m, 90, 2);
  EXPECT_NEAR(m.idVertex(1)->point()[0], -1, 1e-9);
  EXPECT_NEAR(m.idVertex(1)->point()[1], 0, 1e-9);
  // Exact equality: a rotation about z must leave the z coordinate bit for bit.
  EXPECT_EQ(m.idVertex(1)->point()[2], 0.3);
  Teskel::RotateGeometryDomain(&m, 90, 7);  // no such axis
  EXPECT_NEAR(m.idVertex(1)->point()[0], -1, 1e-9);

  testing::internal::CaptureStderr();
  Teskel::RotateParameterDomain(&m, 180);
  const std::string err = testing::internal::GetCapturedStderr();
  // 180 degrees turns (0, 1) into (0, −1); the expected string keeps the tiny x residue from the
  // floating-point angle, printed with six significant digits.
  EXPECT_EQ(Trait::getTraitValue(m.idVertex(1)->string(), "uv"), "8.97932e-11 -1");
  EXPECT_EQ(err, "No UV attribut found! 3\n");
  // The vertex without uv is reported and left without one.
  EXPECT_EQ(Trait::getTraitValue(m.idVertex(3)->string(), "uv"), "");
}

TEST(MeshTools, AutomaticHalfTurns) {
  // The lowest vertex (smallest z) sits high in the v range: turn.
  Solid h;
  load(h,
       "Vertex 1 0 0 5 {uv=(0 0)}\nVertex 2 1 0 6 {uv=(1 0.2)}\nVertex 3 0 1 -1 {uv=(0 0.9)}\n"
       "Face 1 1 2 3\n");
  Teskel::AutRotateHippo(&h);
  // Vertex 3 holds the smallest z and v = 0.9, the top of the v range 0 to 0.9; the half turn
  // negates it.
  EXPECT_NEAR(Teskel::Trait::getUV(h.idVertex(3)->string())[1], -0.9, 1e-6);

  // Index 1 selects the curve labelled "1"; its largest v lies low: turn.
  Solid v;
  load(v,
       "Vertex 1 0 0 0 {uv=(0 0.1) landmarkindex=(1)}\nVertex 2 1 0 0 {uv=(1 0.2) landmarkindex=(01)}\n"
       "Vertex 3 0 1 0 {uv=(0 1)}\nFace 1 1 2 3\n");
  testing::internal::CaptureStdout();
  Teskel::AutoRotateVent(&v, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Auto Rotation\n");
  // The half turn sends vertex 3's v = 1 to −1.
  EXPECT_NEAR(Teskel::Trait::getUV(v.idVertex(3)->string())[1], -1, 1e-6);
}

TEST(MeshTools, NormaliseAndAlign) {
  Solid box;
  load(box,
       "Vertex 1 1 1 1\nVertex 2 3 1 1\nVertex 3 3 2 1.5\nVertex 4 1 2 1.5\nFace 1 1 2 3\nFace 2 1 3 4\n");
  testing::internal::CaptureStdout();
  Teskel::NormalizeMesh(&box);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("range: 2\n"), std::string::npos);
  // Vertex 3 at (3, 2, 1.5), minus the minimum corner (1, 1, 1) and divided by the largest extent
  // 2, gives (1, 0.5, 0.25); all values are exact in binary, so EXPECT_EQ is used.
  EXPECT_EQ(box.idVertex(3)->point(), Point(1, 0.5, 0.25));

  Solid a, b;
  load(a, "Vertex 1 0 0 0\nVertex 2 2 0 0\nVertex 3 0 2 0\nFace 1 1 2 3\n");
  load(b, "Vertex 1 4 0 0\nVertex 2 6 0 0\nVertex 3 4 2 0\nFace 1 1 2 3\n");
  testing::internal::CaptureStdout();
  Teskel::AlignVentSurf(&a, &b);
  // The centroids are (2/3, 2/3, 0) and (14/3, 2/3, 0), and the combined centre is their mean
  // (8/3, 2/3, 0).
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Weight Center: 0.666667 0.666667 0\nWeight Center: 4.66667 0.666667 0\n"
            "Combined Weight Center: 2.66667 0.666667 0\n");
  // Both meshes are shifted by the combined centre: (0 − 8/3) + (4 − 8/3) = −4/3.
  EXPECT_NEAR(a.idVertex(1)->point()[0] + b.idVertex(1)->point()[0], -1.3333333, 1e-6);
}

TEST(MeshTools, AttributeTransfersAndColours) {
  Solid a, b;
  load(a, "Vertex 1 0 0 0 {featpoint=(2)}\nVertex 2 1 0 0 {featpoint=(6)}\nVertex 3 0 1 0\nFace 1 1 2 3\n");
  load(b, "Vertex 1 5 6 7 {rgb=(1 0 0)}\nVertex 2 1 0 0\nVertex 3 0 1 0\nFace 1 1 2 3\n");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Teskel::AddColor2FeaturePoints(&a);
  // featpoint 2 yields red written with six decimals, featpoint 6 prints "Unexpected value" and
  // gets no rgb, and vertex 3 without featpoint is reported on stderr.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unexpected value\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "No featpoint attribute found! 3\n");
  EXPECT_EQ(Trait::getTraitValue(a.idVertex(1)->string(), "rgb"), "1.000000 0.000000 0.000000");
  EXPECT_EQ(Trait::getTraitValue(a.idVertex(2)->string(), "rgb"), "");

  // Colours go by vertex id from b to a: b's vertex 1 replaces a's rgb with "1 0 0", and b's
  // vertex 2, which has none, leaves an empty rgb=() on a.
  Teskel::TransferColor(&b, &a);
  EXPECT_EQ(Trait::getTraitValue(a.idVertex(1)->string(), "rgb"), "1 0 0");
  EXPECT_NE(a.idVertex(2)->string().find("rgb=()"), std::string::npos);

  Teskel::Morph(&a, &b, 1);
  Teskel::Morph(&a, &b, 1);
  const std::string& s = a.idVertex(1)->string();
  // Each Morph call appends one Opos trait holding b's position (5, 6, 7), so two calls leave two
  // copies.
  EXPECT_NE(s.find(" Opos=(5 6 7) Opos=(5 6 7)"), std::string::npos);
}

}  // namespace

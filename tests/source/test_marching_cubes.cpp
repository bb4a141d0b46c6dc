/*
 * Checks the MarchingCubes mesher on hand-made single cubes, random fields, and distance fields of
 * a ball and a torus. The mesh helper calls set_resolution, init_all, set_data for every sample
 * and then run, in that order. The other helpers test the resulting triangle list. closedOriented
 * requires every directed edge to be matched by its reverse exactly once, euler computes V - E +
 * F, and area and volume sum triangle areas and signed tetrahedra. Fields whose outer samples are
 * positive must give closed meshes with normals toward increasing values, in both classic and
 * default mode.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "source/MarchingCubes.h"

namespace {

using Field = std::function<float(int, int, int)>;

// Samples are set with i fastest, and iso defaults to 0. Tests that reuse one object call
// clean_all before meshing again.
void mesh(MarchingCubes& mc, int nx, int ny, int nz, Field const& f, float iso = 0) {
  testing::internal::CaptureStdout();
  mc.set_resolution(nx, ny, nz);
  mc.init_all();
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) mc.set_data(f(i, j, k), i, j, k);
  mc.run(iso);
  testing::internal::GetCapturedStdout();
}

std::array<double, 3> pos(MarchingCubes const& mc, int v) {
  // Vertex coordinates are in sample-index units, as the single-corner test shows with its
  // crossings at 0.5.
  return {mc.vertices[v].x, mc.vertices[v].y, mc.vertices[v].z};
}

std::array<double, 3> normal(MarchingCubes const& mc, MCTriangle const& t) {
  auto a = pos(mc, t.v1), b = pos(mc, t.v2), c = pos(mc, t.v3);
  std::array<double, 3> u{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  std::array<double, 3> w{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  // This is the unnormalised cross product (b - a) x (c - a). Its direction follows the winding
  // v1, v2, v3, and its length is twice the triangle's area.
  return {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
}

// Every directed edge occurs once and its reverse once: the mesh is closed
// and consistently oriented.
testing::AssertionResult closedOriented(MarchingCubes const& mc) {
  std::unordered_map<long long, int> directed;
  // Packs an ordered vertex pair into one 64-bit key with a in the high 32 bits. The shift and
  // mask below decode it.
  auto key = [](long long a, long long b) { return a * (1LL << 32) + b; };
  for (int n = 0; n < mc.triangle_count; ++n) {
    MCTriangle const& t = mc.triangles[n];
    int const v[3] = {t.v1, t.v2, t.v3};
    for (int q = 0; q < 3; ++q) {
      if (v[q] < 0 || v[q] >= mc.vertex_count)
        return testing::AssertionFailure() << "triangle " << n << " has vertex " << v[q];
      if (v[q] == v[(q + 1) % 3]) return testing::AssertionFailure() << "degenerate triangle " << n;
      // A second use of one directed edge means two triangles wind it the same way, so orientation
      // is not consistent.
      if (++directed[key(v[q], v[(q + 1) % 3])] > 1)
        return testing::AssertionFailure() << "edge " << v[q] << "-" << v[(q + 1) % 3]
                                           << " twice in one direction";
    }
  }
  for (auto const& e : directed) {
    long long a = e.first >> 32, b = e.first & 0xffffffffLL;
    // An edge with no reverse lies on the rim of a hole, and its first vertex's position is
    // reported to locate it.
    if (!directed.count(key(b, a)))
      return testing::AssertionFailure()
             << "boundary edge " << a << "-" << b << " at " << mc.vertices[a].x << " "
             << mc.vertices[a].y << " " << mc.vertices[a].z;
  }
  return testing::AssertionSuccess();
}

// Only vertices used by some triangle are counted, and each undirected edge once, so V - E + F is
// 2 for a sphere-like surface and 0 for a torus.
int euler(MarchingCubes const& mc) {
  std::unordered_map<long long, int> edges;
  std::vector<char> used(mc.vertex_count, 0);
  for (int n = 0; n < mc.triangle_count; ++n) {
    MCTriangle const& t = mc.triangles[n];
    int const v[3] = {t.v1, t.v2, t.v3};
    for (int q = 0; q < 3; ++q) {
      used[v[q]] = 1;
      long long a = std::min(v[q], v[(q + 1) % 3]), b = std::max(v[q], v[(q + 1) % 3]);
      edges[a * (1LL << 32) + b] = 1;
    }
  }
  int nv = 0;
  for (char u : used) nv += u;
  return nv - static_cast<int>(edges.size()) + mc.triangle_count;
}

double area(MarchingCubes const& mc) {
  double s = 0;
  for (int n = 0; n < mc.triangle_count; ++n) {
    auto c = normal(mc, mc.triangles[n]);
    // Half the cross product's length is the triangle's area.
    s += 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  }
  return s;
}

// Signed volume enclosed; positive when the normals point out of the region
// of negative values.
double volume(MarchingCubes const& mc) {
  // Adds a · (b x c) / 6 for each triangle, the signed volume of its tetrahedron with the origin.
  // For a closed mesh the origin's position cancels.
  double s = 0;
  for (int n = 0; n < mc.triangle_count; ++n) {
    MCTriangle const& t = mc.triangles[n];
    auto a = pos(mc, t.v1), b = pos(mc, t.v2), c = pos(mc, t.v3);
    s += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
          a[2] * (b[0] * c[1] - b[1] * c[0])) / 6;
  }
  return s;
}

bool outer(int i, int j, int k, int nx, int ny, int nz) {
  // True on the six faces of the sample grid. Tests force those samples positive so that every
  // negative region is enclosed and the mesh must close.
  return i == 0 || j == 0 || k == 0 || i == nx - 1 || j == ny - 1 || k == nz - 1;
}

TEST(MarchingCubes, SingleNegativeCornerGivesOneTriangleFacingAway) {
  MarchingCubes mc;
  // With the corner at -1 and its neighbours at 1, each edge from the corner crosses at its
  // midpoint. That gives (0.5, 0, 0), (0, 0.5, 0) and (0, 0, 0.5), each summing to 0.5, with the
  // normal pointing away from the negative corner.
  mesh(mc, 2, 2, 2, [](int i, int j, int k) { return i + j + k == 0 ? -1.f : 1.f; });
  ASSERT_EQ(mc.vertex_count, 3);
  ASSERT_EQ(mc.triangle_count, 1);
  auto n = normal(mc, mc.triangles[0]);
  EXPECT_GT(n[0], 0);
  EXPECT_GT(n[1], 0);
  EXPECT_GT(n[2], 0);
  for (int v = 0; v < 3; ++v) EXPECT_NEAR(mc.vertices[v].x + mc.vertices[v].y + mc.vertices[v].z, 0.5, 1e-6);
}

TEST(MarchingCubes, SampleAtIsoValueCountsAsPositive) {
  MarchingCubes mc;
  // Only sample (0, 0, 0) sits at the iso value; the others lie below.
  mesh(mc, 2, 2, 2, [](int i, int j, int k) { return i + j + k == 0 ? 0.5f : -1.f; }, 0.5f);
  // One triangle cuts off the corner that is at the iso value, so a sample equal to iso falls on
  // the positive side.
  ASSERT_EQ(mc.triangle_count, 1);
  auto n = normal(mc, mc.triangles[0]);
  EXPECT_LT(n[0] + n[1] + n[2], 0);  // toward the positive corner (0, 0, 0)
  mc.clean_all();
  // With every sample at or above iso there is no sign change, so no triangle is made.
  mesh(mc, 2, 2, 2, [](int i, int j, int k) { return i + j + k == 0 ? 0.5f : 2.f; }, 0.5f);
  EXPECT_EQ(mc.triangle_count, 0);
}

struct OneCube {
  char const* what;
  // Corners follow the off table below: 0 to 3 go round the z = 0 face, and 4 to 7 lie above them.
  float c[8];  // corner values in corner order
  // central is how much run is expected to add to internal_count.
  int triangles, vertices, central;
};

// Single cubes whose face and interior tests pick known sub-cases.
TEST(MarchingCubes, AmbiguityTestsPickTheSubcase) {
  std::vector<OneCube> const cubes = {
      {"opposite corners kept apart", {0.1f, -1, -1, -1, -1, -1, 0.1f, -1}, 2, 6, 0},
      {"opposite corners joined inside", {1, -0.1f, -0.1f, -0.1f, -0.1f, -0.1f, 1, -0.1f}, 6, 6, 0},
      {"opposite edges kept apart", {0.1f, -2, 2, -2, 2, -2, 0.1f, -2}, 4, 8, 0},
      {"opposite edges joined by a tunnel", {0.1f, -0.6f, 2, -0.6f, 2, -0.6f, 0.1f, -0.6f}, 8, 8, 0},
      // Positive corners 0, 2, 5: faces 0-3-2-1 and 0-4-5-1 join them,
      // face 1-5-6-2 keeps 2 and 5 apart.
      {"three corners, two faces joined", {1, -0.5f, 1, -0.5f, -0.1f, 0.2f, -1, -1}, 9, 10, 1},
  };
  int const off[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                         {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (auto const& oc : cubes) {
    MarchingCubes mc;
    // Starting internal_count at 4 shows that run adds to it rather than resetting it.
    mc.internal_count = 4;
    mesh(mc, 2, 2, 2, [&](int i, int j, int k) {
      for (int p = 0; p < 8; ++p)
        if (off[p][0] == i && off[p][1] == j && off[p][2] == k) return oc.c[p];
      return 0.f;
    });
    EXPECT_EQ(mc.triangle_count, oc.triangles) << oc.what;
    EXPECT_EQ(mc.vertex_count, oc.vertices) << oc.what;
    EXPECT_EQ(mc.internal_count, 4 + oc.central) << oc.what;
  }
}

// Every sign pattern of one cube, with corner magnitudes spread over two
// decades so that each face and interior test goes both ways.  Each cube sits
// in its own 3 x 3 x 3 cell of a grid whose other samples are positive, so
// the mesh must close up with the neighbouring cubes.
TEST(MarchingCubes, EverySignPatternClosesInsideAPositiveShell) {
  // 22^3 = 10648 cells hold the 10240 cubes, and n = 67 samples per axis.
  int const draws = 40, cells = 22;  // 22^3 cells hold 256 patterns x 40 draws
  int const n = 3 * cells + 1;
  std::mt19937 rng(17);
  // exp of a value in [-4.5, 0.5) gives magnitudes from about 0.011 to 1.65, spanning over two
  // decades.
  std::uniform_real_distribution<float> mag(-4.5f, 0.5f);
  std::vector<float> grid(static_cast<size_t>(n) * n * n, 1.f);
  // Corners sit at offsets 1 and 2 of each 3-sample cell, so positive samples at offsets 0 and 3
  // surround every cube.
  int const off[8][3] = {{1, 1, 1}, {2, 1, 1}, {2, 2, 1}, {1, 2, 1},
                         {1, 1, 2}, {2, 1, 2}, {2, 2, 2}, {1, 2, 2}};
  for (int cell = 0; cell < 256 * draws; ++cell) {
    int const pattern = cell % 256;
    // cell is split into three base-22 digits, giving the cell's x, y and z position, each
    // multiplied by 3.
    int const ci = 3 * (cell % cells), cj = 3 * (cell / cells % cells), ck = 3 * (cell / cells / cells);
    for (int p = 0; p < 8; ++p)
      grid[(ci + off[p][0]) + n * ((cj + off[p][1]) + static_cast<size_t>(n) * (ck + off[p][2]))] =
          (pattern >> p & 1 ? 1 : -1) * std::exp(mag(rng));
  }
  for (int classic = 0; classic < 2; ++classic) {
    MarchingCubes mc;
    mc.classic_mode = classic;
    mesh(mc, n, n, n, [&](int i, int j, int k) { return grid[i + n * (j + static_cast<size_t>(n) * k)]; });
    EXPECT_TRUE(closedOriented(mc)) << "classic " << classic;
    if (!classic) {
      // Only in the default mode is internal_count expected to grow.
      EXPECT_GT(mc.internal_count, 0);
    }
  }
}

struct RandomCase {
  char const* name;
  int nx, ny, nz;
  std::function<float(std::mt19937&, int, int, int)> value;
};

TEST(MarchingCubes, RandomFieldsGiveClosedOrientedMeshes) {
  // Six field kinds, each meshed in both modes with 60 seeds, make 720 meshes.
  std::vector<RandomCase> const cases = {
      {"uniform", 9, 8, 7,
       [](std::mt19937& r, int, int, int) { return std::uniform_real_distribution<float>(-1, 1)(r); }},
      {"small integers with zeros", 9, 8, 7,
       [](std::mt19937& r, int, int, int) {
         return static_cast<float>(std::uniform_int_distribution<int>(-2, 2)(r));
       }},
      {"inside/outside marks", 9, 8, 7,
       [](std::mt19937& r, int, int, int) { return std::uniform_int_distribution<int>(0, 1)(r) ? 1.f : -1.f; }},
      // Face and interior tests decided within the epsilon: tunnels and
      // impossible face combinations next to each other.
      {"within 1e-6 of the iso value", 9, 10, 11,
       [](std::mt19937& r, int, int, int) { return std::uniform_real_distribution<float>(-1e-6f, 1e-6f)(r); }},
      {"within 1e-3 of the iso value", 9, 10, 11,
       [](std::mt19937& r, int, int, int) { return std::uniform_real_distribution<float>(-1e-3f, 1e-3f)(r); }},
      {"checkerboard saddles", 8, 9, 7,
       [](std::mt19937& r, int i, int j, int k) {
         float m = std::uniform_real_distribution<float>(0.05f, 1)(r);
         return (i + j + k) % 2 ? m : -m;
       }},
  };
  for (auto const& rc : cases) {
    for (int classic = 0; classic < 2; ++classic) {
      for (int seed = 0; seed < 60; ++seed) {
        std::mt19937 rng(seed);
        MarchingCubes mc;
        mc.classic_mode = classic;
        mesh(mc, rc.nx, rc.ny, rc.nz, [&](int i, int j, int k) {
          // The value is drawn before the outer test, so every sample consumes a draw and a seed
          // always gives the same field.
          float v = rc.value(rng, i, j, k);
          return outer(i, j, k, rc.nx, rc.ny, rc.nz) ? 1.f : v;
        });
        ASSERT_TRUE(closedOriented(mc)) << rc.name << " seed " << seed << " classic " << classic;
        // Normals toward increasing values: the enclosed negative region has
        // positive volume.
        if (mc.triangle_count) {
          EXPECT_GT(volume(mc), 0) << rc.name << " seed " << seed;
        }
      }
    }
  }
}

TEST(MarchingCubes, LargeRandomFieldGrowsBuffers) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-1, 1);
  int const n = 40;
  MarchingCubes mc;
  mesh(mc, n, n, n, [&](int i, int j, int k) { return outer(i, j, k, n, n, n) ? 1.f : u(rng); });
  // 40^3 = 64000 samples still give over 65536 vertices and triangles, so the run must hold more
  // than 65536 of each.
  EXPECT_GT(mc.vertex_count, 65536);
  EXPECT_GT(mc.triangle_count, 65536);
  EXPECT_TRUE(closedOriented(mc));
}

struct Shape {
  char const* name;
  int nx, ny, nz;
  Field f;
  int chi;
  double area, volume;
};

TEST(MarchingCubes, BallAndTorusDistanceFields) {
  double const pi = 3.141592653589793;
  // The targets are 4πR² and 4πR³/3 for the ball, and 4π²·Rt·rt and 2π²·Rt·rt² for the torus, met
  // within 1%. Both shapes lie inside their grids, e.g. the torus spans z from 4.8 to 18.8 of 0 to
  // 23, so the outer samples are positive.
  double const R = 15, Rt = 18, rt = 7;
  std::vector<Shape> const shapes = {
      {"ball", 40, 41, 42,
       [&](int i, int j, int k) {
         double x = i - 19.3, y = j - 20.1, z = k - 20.7;
         return static_cast<float>(std::sqrt(x * x + y * y + z * z) - R);
       },
       2, 4 * pi * R * R, 4 * pi * R * R * R / 3},
      {"torus", 56, 55, 24,
       [&](int i, int j, int k) {
         double x = i - 27.6, y = j - 27.2, z = k - 11.8;
         double q = std::sqrt(x * x + y * y) - Rt;
         return static_cast<float>(std::sqrt(q * q + z * z) - rt);
       },
       0, 4 * pi * pi * Rt * rt, 2 * pi * pi * Rt * rt * rt},
  };
  for (auto const& s : shapes) {
    MarchingCubes mc;
    mesh(mc, s.nx, s.ny, s.nz, s.f);
    EXPECT_TRUE(closedOriented(mc)) << s.name;
    EXPECT_EQ(euler(mc), s.chi) << s.name;
    EXPECT_NEAR(area(mc), s.area, 0.01 * s.area) << s.name;
    EXPECT_NEAR(volume(mc), s.volume, 0.01 * s.volume) << s.name;
    // Face normals agree with the gradient normals of their vertices.
    for (int n = 0; n < mc.triangle_count; ++n) {
      MCTriangle const& t = mc.triangles[n];
      auto fn = normal(mc, t);
      // The face normal's dot products with the three vertex normals nx, ny, nz must sum to a
      // positive value, so winding and vertex normals agree in direction.
      double d = 0;
      for (int v : {t.v1, t.v2, t.v3})
        d += fn[0] * mc.vertices[v].nx + fn[1] * mc.vertices[v].ny + fn[2] * mc.vertices[v].nz;
      ASSERT_GT(d, 0) << s.name << " triangle " << n;
    }
  }
}

// Face tests decided within the epsilon of a corner near the iso value can
// combine in a way no trilinear field does; the cube still gets a surface
// that closes with its neighbours.
TEST(MarchingCubes, ImpossibleFaceTestCombinationLeavesNoHole) {
  float const c[8] = {-0.000331968f, 0.000468646f, -0.000421625f, 3.65722e-06f,
                      4.89203e-05f, -0.000968629f, 0.000936655f, -0.000201941f};
  int const off[8][3] = {{1, 1, 1}, {2, 1, 1}, {2, 2, 1}, {1, 2, 1},
                         {1, 1, 2}, {2, 1, 2}, {2, 2, 2}, {1, 2, 2}};
  MarchingCubes mc;
  testing::internal::CaptureStdout();
  mc.set_resolution(4, 4, 4);
  mc.init_all();
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) mc.set_data(1, i, j, k);
  // The middle cube of a 4 x 4 x 4 grid of ones gets corner values close to zero. The run must
  // print the impossible-case message and still produce a surface that closes.
  for (int p = 0; p < 8; ++p) mc.set_data(c[p], off[p][0], off[p][1], off[p][2]);
  mc.run(0);
  std::string const out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Marching Cubes: Impossible case 13?"), std::string::npos);
  EXPECT_TRUE(closedOriented(mc));
}

TEST(MarchingCubes, MissingVertexTriangleIsReportedNotStored) {
  // A not-a-number sample is neither below nor above the iso value, so the
  // edge intersections and the cube's sign pattern disagree.
  MarchingCubes mc;
  testing::internal::CaptureStdout();
  mc.set_resolution(2, 2, 2);
  mc.init_all();
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) mc.set_data(i + j + k == 0 ? NAN : (i == 1 && j == 1 ? -1.f : 1.f), i, j, k);
  mc.run(0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Marching Cubes: invalid triangle"), std::string::npos);
  // Every triangle that is stored may refer only to existing vertices.
  for (int n = 0; n < mc.triangle_count; ++n) {
    MCTriangle const& t = mc.triangles[n];
    for (int v : {t.v1, t.v2, t.v3}) {
      EXPECT_GE(v, 0);
      EXPECT_LT(v, mc.vertex_count);
    }
  }
}

TEST(MarchingCubes, RunAfterCleanAllOnlyReportsProgress) {
  MarchingCubes mc;
  mesh(mc, 3, 3, 3, [](int i, int, int) { return i - 1.f; });
  EXPECT_GT(mc.triangle_count, 0);
  mc.clean_all();
  // clean_all sets every size to -1, so a later run has no cubes and prints only its two progress
  // lines.
  EXPECT_EQ(mc.size_x(), -1);
  EXPECT_EQ(mc.size_y(), -1);
  EXPECT_EQ(mc.size_z(), -1);
  testing::internal::CaptureStdout();
  mc.run(0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "compute_intersection_points done\nrun done\n");
  EXPECT_EQ(mc.triangle_count, 0);
}

}  // namespace

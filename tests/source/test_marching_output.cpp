/*
 * Checks how MarchingCubes corrects vertex positions and writes its surface, using hand-set data
 * instead of a real extraction. The fill helper calls set_resolution and init_all, then writes
 * vertices, triangles and their counts straight into the object. Each test then calls
 * correct_vertex_position, writeIV, writeOBJ or writeISO on that data. LevelSet supplies the
 * float*** view that level_set takes, with every row and slice pointer aimed into one flat buffer.
 * Standard output is captured around init_all and the writers because they print progress, and
 * some tests compare that log; the last test checks that a failed write ends the process with
 * status 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "source/MarchingCubes.h"

namespace {

// Reads a whole file as bytes; if the file cannot be opened nothing is inserted and the result is
// an empty string, so the comparisons that follow fail.
std::string slurp(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A level-set volume indexed [z][y][x].
struct LevelSet {
  // One flat buffer with x fastest: the sample at (x, y, z) sits at (z * ny + y) * nx + x.
  std::vector<float> values;
  std::vector<float*> rows;
  std::vector<float**> slices;
  // rows[r] points at row r = z * ny + y, and slices[z] points at that slice's first row, so
  // get()[z][y][x] reaches the flat buffer. For example, [5][4][3] in a 6 x 6 grid is row 34 and
  // element 34 * 6 + 3 = 207.
  LevelSet(int nx, int ny, int nz, float v = 0) : values(nx * ny * nz, v), rows(ny * nz), slices(nz) {
    for (int r = 0; r < ny * nz; ++r) rows[r] = &values[r * nx];
    for (int z = 0; z < nz; ++z) slices[z] = &rows[z * ny];
  }
  // The pointers stay valid only while this LevelSet lives and its vectors are not resized.
  float*** get() { return slices.data(); }
};

// An object holding the given vertices and triangles, as after a run.
void fill(MarchingCubes& mc, std::vector<MCVertex> const& v, std::vector<MCTriangle> const& t) {
  // The resolution matches the LevelSet(6, 6, 7) that the tests attach as level_set.
  mc.set_resolution(6, 6, 7);
  testing::internal::CaptureStdout();
  mc.init_all();
  testing::internal::GetCapturedStdout();
  // The copies index the arrays that init_all set up, so v and t must not exceed what it allocated
  // for this resolution.
  for (size_t n = 0; n < v.size(); ++n) mc.vertices[n] = v[n];
  for (size_t n = 0; n < t.size(); ++n) mc.triangles[n] = t[n];
  // The counts bound what correct_vertex_position and the writers walk, so only the given items
  // are used.
  mc.vertex_count = static_cast<int>(v.size());
  mc.triangle_count = static_cast<int>(t.size());
}

TEST(MarchingCubesOutput, CorrectionMovesEdgeVerticesToTheZeroCrossing) {
  LevelSet ls(6, 6, 7);
  ls.get()[5][4][3] = -2;
  ls.get()[5][4][4] = 6;
  MarchingCubes mc;
  // The log echoes this count back as internal = 1.
  mc.internal_count = 1;
  // An x-edge vertex, a central vertex, and a z-edge vertex between equal
  // level-set samples.
  fill(mc, {{3.001f, 4, 5, 0, 0, 1}, {3.5f, 4.2f, 5.5f, 0, 0, 1}, {1, 2, 3.5f, 0, 0, 1}}, {});
  mc.level_set = ls.get();
  testing::internal::CaptureStdout();
  mc.correct_vertex_position(0, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "no reverse\ntotal verts = 3, corrected = 1, internal = 1\n");
  // Along the x-edge at y = 4, z = 5 the samples go from -2 to 6; -2 + 8t = 0 gives t = 0.25, so x
  // = 3 + 0.25 = 3.25.
  EXPECT_FLOAT_EQ(mc.vertices[0].x, 3.25f);
  EXPECT_FLOAT_EQ(mc.vertices[1].x, 3.5f);
  EXPECT_FLOAT_EQ(mc.vertices[1].y, 4.2f);
  EXPECT_FLOAT_EQ(mc.vertices[2].z, 3.5f);
}

TEST(MarchingCubesOutput, WriteIVMapsAndMirrors) {
  LevelSet ls(6, 6, 7);
  MarchingCubes mc;
  fill(mc, {{2, 3, 4, 0, 0, 1}, {2.5f, 3, 4, 0, 0, 1}, {2, 3.5f, 4, 0, 0, 1}}, {{0, 1, 2}});
  mc.level_set = ls.get();
  testing::internal::CaptureStdout();
  // With the last three arguments zero, the vertices come out as given and the face indices become
  // 1-based.
  mc.writeIV("up.m", 1, 1, 1, 1, 1, 0, 0, 0);
  // Only the second of the last three arguments differs, and its negative value brings in the
  // mirroring and rotation checked below.
  mc.writeIV("down.m", 1, 1, 1, 1, 1, 0, -0.1, 0);
  std::string const log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("writeIV started\nc_flag = 0\n"), std::string::npos);
  EXPECT_NE(log.find("   3 vertices written\n"), std::string::npos);
  EXPECT_NE(log.find("   1 triangles written\n"), std::string::npos);
  EXPECT_EQ(slurp("up.m"),
            "Vertex 1  2.000000 3.000000 4.000000\n"
            "Vertex 2  2.500000 3.000000 4.000000\n"
            "Vertex 3  2.000000 3.500000 4.000000\n"
            "Face 1 1 2 3\n");
  // phi < 0: the slice axis is mirrored (index z lands where 6 - z would),
  // then turned by 0.1 about x; the face's first two indices swap.
  std::string const down = slurp("down.m");
  EXPECT_NE(down.find("Face 1 2 1 3\n"), std::string::npos);
  float x, y, z;
  ASSERT_EQ(std::sscanf(down.c_str(), "Vertex 1  %f %f %f", &x, &y, &z), 3);
  // Rotating (y, z) = (3, 2) by 0.1 rad about x gives the expected values below; x stays 2.
  double const Y = 3, Z = 2;  // mirrored z of index 4 in a grid of 7
  EXPECT_NEAR(y, Y * std::cos(0.1) - Z * std::sin(0.1), 1e-5);
  EXPECT_NEAR(z, Y * std::sin(0.1) + Z * std::cos(0.1), 1e-5);
  EXPECT_NEAR(x, 2, 1e-6);
}

TEST(MarchingCubesOutput, WriteOBJLayout) {
  LevelSet ls(6, 6, 7);
  std::vector<MCVertex> v;
  // n % 3 and n / 3 place the 12 vertices on a 3 x 4 lattice in the plane z = 1.
  for (int n = 0; n < 12; ++n) v.push_back({1.f + n % 3, 1.f + n / 3, 1, 0, 0, 1});
  std::vector<MCTriangle> t;
  // Consecutive triples overlap, and the last triangle (9, 10, 11) still stays below the 12
  // vertices.
  for (int n = 0; n < 10; ++n) t.push_back({n, n + 1, n + 2});
  MarchingCubes mc;
  fill(mc, v, t);
  mc.level_set = ls.get();
  testing::internal::CaptureStdout();
  mc.writeOBJ("m.obj", 1, 1, 1, 1, 1, 0, 0, 0);
  testing::internal::GetCapturedStdout();
  std::string const obj = slurp("m.obj");
  std::string expect = "P 0.3 0.7 0.5 100 1 12\n\n\n";
  char line[80];
  for (auto const& p : v) {
    std::snprintf(line, sizeof line, " %f %f %f\n", p.x, p.y, p.z);
    expect += line;
  }
  expect += "\n";
  // Each given normal (0, 0, 1) comes out negated; the zeros keep their sign bit and print as
  // -0.000000.
  for (size_t n = 0; n < v.size(); ++n) expect += " -0.000000 -0.000000 -1.000000\n";
  expect += "\n 10\n 0 1 0.7 0.5 1\n\n";
  // Running end offsets of the 10 triangles, 3 apart, eight to a line.
  expect += " 3 6 9 12 15 18 21 24\n 27 30\n";
  // The flattened indices, eight to a line, with no newline after the last one.
  expect += " 0 1 2 1 2 3 2\n 3 4 3 4 5 4 5 6\n 5 6 7 6 7 8 7 8\n 9 8 9 10 9 10 11";
  EXPECT_EQ(obj, expect);
}

TEST(MarchingCubesOutput, WriteISODumpsGrid) {
  MarchingCubes mc;
  mc.set_resolution(2, 2, 2);
  testing::internal::CaptureStdout();
  mc.init_all();
  testing::internal::GetCapturedStdout();
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) mc.set_data(static_cast<float>(i + 2 * j + 4 * k), i, j, k);
  mc.writeISO("g.iso");
  std::string const bytes = slurp("g.iso");
  // Three ints, six floats and eight samples make 12 + 24 + 32 bytes; the memcpy reads below
  // assume 4-byte int and float.
  ASSERT_EQ(bytes.size(), 68u);
  int sizes[3];
  float box[6], samples[8];
  std::memcpy(sizes, bytes.data(), 12);
  std::memcpy(box, bytes.data() + 12, 24);
  std::memcpy(samples, bytes.data() + 36, 32);
  EXPECT_EQ(sizes[0] + sizes[1] + sizes[2], 6);
  EXPECT_EQ(box[0], -1);
  EXPECT_EQ(box[5], 1);
  // x outermost, z innermost.
  float const order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // With x outermost, slot n holds (i, j, k) = (n / 4, n / 2 % 2, n % 2); for example, slot 1 is
  // (0, 0, 1), whose value is 4.
  for (int n = 0; n < 8; ++n) EXPECT_EQ(samples[n], order[n]) << n;
}

// An output that cannot be opened, or that fails while being written, ends
// the program with status 1 instead of passing for a written file.
TEST(MarchingCubesOutputDeathTest, UnwritableFileEndsWithStatusOne) {
  // The first path fails when the file is opened; /dev/full opens, but each write to it fails.
  for (char const* path : {"no/such/dir/g.iso", "/dev/full"}) {
    MarchingCubes mc;
    // 64^3 = 262144 samples give about a megabyte to write, so the /dev/full case fails while
    // writing.
    mc.set_resolution(64, 64, 64);
    testing::internal::CaptureStdout();
    mc.init_all();
    testing::internal::GetCapturedStdout();
    // The call runs in a child process; the empty pattern accepts any text on stderr.
    EXPECT_EXIT(mc.writeISO(path), testing::ExitedWithCode(1), "") << path;
  }
}

}  // namespace

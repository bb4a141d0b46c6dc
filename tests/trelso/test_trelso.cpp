// Runs the Trelso program on small generated meshes and checks its output.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kr/GMesh.h"
#include "common/RunProgram.h"

namespace {

using Result = RunResult;

std::string slurp(const std::string& name) { return testfiles::readText(name); }

// Runs Trelso with args; stdin_file (if not empty) becomes standard input.
Result trelso(const std::vector<std::string>& args, const std::string& stdin_file = "") {
  return runProgram(TRELSO_BIN, args, stdin_file);
}

// Torus of n x m quads split in two triangles.
void write_torus(const char* name, int n, int m) {
  std::ofstream os(name);
  // The modulo closes the torus in both directions; ids are 1-based. A 30 x 16 torus has 480
  // vertices and 960 faces.
  auto vid = [&](int i, int j) { return (i % n) * m + (j % m) + 1; };
  for (int i = 0; i < n; i++)
    for (int j = 0; j < m; j++) {
      // Tube centre radius 2 and tube radius 0.7, the surface the closed-mesh test measures
      // against.
      double u = 2 * M_PI * i / n, v = 2 * M_PI * j / m;
      os << "Vertex " << vid(i, j) << "  " << (2 + 0.7 * cos(v)) * cos(u) << " " << (2 + 0.7 * cos(v)) * sin(u)
         << " " << 0.7 * sin(v) << "\n";
    }
  int k = 1;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < m; j++) {
      // Every quad is split along the same diagonal with consistent winding, so V - E + F = 0.
      os << "Face " << k++ << "  " << vid(i, j) << " " << vid(i + 1, j) << " " << vid(i + 1, j + 1) << "\n";
      os << "Face " << k++ << "  " << vid(i, j) << " " << vid(i + 1, j + 1) << " " << vid(i, j + 1) << "\n";
    }
}

// Open n x n height field over [0, n-1]^2.
void write_grid(const char* name, int n) {
  std::ofstream os(name);
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++)
      os << "Vertex " << j * n + i + 1 << "  " << i << " " << j << " " << 0.1 * sin(i * 0.5) * cos(j * 0.3) << "\n";
  int k = 1;
  for (int j = 0; j + 1 < n; j++)
    for (int i = 0; i + 1 < n; i++) {
      int a = j * n + i + 1;
      // a is the quad's lower-left vertex, a + 1 the one to its right and a + n the one above.
      os << "Face " << k++ << "  " << a << " " << a + 1 << " " << a + n + 1 << "\n";
      os << "Face " << k++ << "  " << a << " " << a + n + 1 << " " << a + n << "\n";
    }
}

// Cube [-1,1]^3 with each side an n x n grid; per-side corner normals and
// per-vertex colours make its twelve edges wedge boundaries.
void write_cube(const char* name, int n) {
  // Integer lattice points, scaled by n, keep shared points exact. vid finds earlier copies by
  // linear search, so sides share their edge and corner vertices.
  std::vector<std::array<int, 3>> pts;
  auto vid = [&](std::array<int, 3> p) {
    for (size_t i = 0; i < pts.size(); i++)
      if (pts[i] == p) return int(i) + 1;
    pts.push_back(p);
    return int(pts.size());
  };
  struct F {
    int v[3];
    int ax, s;
  };
  std::vector<F> faces;
  for (int ax = 0; ax < 3; ax++)
    for (int s = -1; s <= 1; s += 2) {
      // u and w are the other two axes in cyclic order, so u x w points along +ax.
      int u = (ax + 1) % 3, w = (ax + 2) % 3;
      for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
          auto P = [&](int a, int b) {
            std::array<int, 3> p;
            // The side lies at s * n; in-plane coordinates step by 2 from -n to n, and dividing by
            // n later gives [-1, 1].
            p[ax] = s * n;
            p[u] = -n + 2 * a;
            p[w] = -n + 2 * b;
            return vid(p);
          };
          int q[4] = {P(i, j), P(i + 1, j), P(i + 1, j + 1), P(i, j + 1)};
          // The swap reverses the winding on the negative side, so both sides' triangles face away
          // from the cube.
          if (s < 0) std::swap(q[1], q[3]);
          faces.push_back({{q[0], q[1], q[2]}, ax, s});
          faces.push_back({{q[0], q[2], q[3]}, ax, s});
        }
    }
  std::ofstream os(name);
  for (size_t i = 0; i < pts.size(); i++) {
    double x = double(pts[i][0]) / n, y = double(pts[i][1]) / n, z = double(pts[i][2]) / n;
    // Colour (x + 1) / 2 per axis maps [-1, 1] to [0, 1].
    os << "Vertex " << i + 1 << "  " << x << " " << y << " " << z << " {rgb=(" << (x + 1) / 2 << " " << (y + 1) / 2
       << " " << (z + 1) / 2 << ")}\n";
  }
  for (size_t k = 0; k < faces.size(); k++)
    os << "Face " << k + 1 << "  " << faces[k].v[0] << " " << faces[k].v[1] << " " << faces[k].v[2] << "\n";
  for (size_t k = 0; k < faces.size(); k++)
    for (int c = 0; c < 3; c++) {
      // Every corner gets its side's axis normal, so vertices on the cube's edges see different
      // normals on different sides.
      int nor[3] = {0, 0, 0};
      nor[faces[k].ax] = faces[k].s;
      os << "Corner " << faces[k].v[c] << " " << k + 1 << " {normal=(" << nor[0] << " " << nor[1] << " " << nor[2]
         << ")}\n";
    }
}

void read_mesh(const std::string& text, GMesh& mesh) {
  std::istringstream is(text);
  mesh.read(is, "output");
}

int count_lines(const std::string& text, const std::string& prefix) {
  int n = 0;
  std::istringstream is(text);
  for (std::string line; std::getline(is, line);)
    if (line.compare(0, prefix.size(), prefix) == 0) n++;
  return n;
}

class TrelsoTest : public ::testing::Test {
 protected:
  // Cases may run in parallel in one folder: each process works in its own.
  static void SetUpTestSuite() {
    // Every test works in this per-process folder; the meshes are written once for the whole
    // suite.
    dir_ = "trelso_" + std::to_string(getpid());
    std::filesystem::create_directory(dir_);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    write_torus("torus.m", 30, 16);
    write_grid("grid.m", 12);
    write_cube("cube.m", 4);
  }
  static void TearDownTestSuite() {
    // The folder is removed only when the chdir back succeeded, so the path resolves from the
    // parent.
    if (chdir("..") == 0) std::filesystem::remove_all(dir_);
  }
  static inline std::string dir_;
};

TEST_F(TrelsoTest, HelpAndBadArguments) {
  Result r = trelso({"-?"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("-simplify"), std::string::npos);
  EXPECT_EQ(count_lines(r.out, "Vertex"), 0);

  // Each argument list must fail with a nonzero status, print no mesh and write something to
  // stderr.
  for (std::vector<std::string> args : {std::vector<std::string>{"torus.m", "-nosuchoption"},
                                        std::vector<std::string>{"torus.m", "-rebuildpq"},
                                        std::vector<std::string>{"torus.m", "-outmesh"},
                                        std::vector<std::string>{"missing.m", "-simplify"}}) {
    r = trelso(args);
    EXPECT_NE(r.status, 0) << args[1];
    EXPECT_EQ(count_lines(r.out, "Vertex"), 0) << args[1];
    EXPECT_FALSE(r.err.empty()) << args[1];
  }
}

TEST_F(TrelsoTest, RejectsBadMeshes) {
  {
    std::ofstream os("quad.m");
    // A face with four vertices, and a normal with a non-number in it.
    os << "Vertex 1  0 0 0\nVertex 2  1 0 0\nVertex 3  1 1 0\nVertex 4  0 1 0\nFace 1  1 2 3 4\n";
  }
  {
    std::ofstream os("badnormal.m");
    os << "Vertex 1  0 0 0 {normal=(1 x)}\nVertex 2  1 0 0\nVertex 3  0 1 0\nFace 1  1 2 3\n";
  }
  for (const char* name : {"quad.m", "badnormal.m"}) {
    Result r = trelso({name, "-simplify"});
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_NE(r.err.find("Trelso"), std::string::npos) << name << r.err;
    EXPECT_EQ(count_lines(r.out, "Vertex"), 0) << name;
  }
}

TEST_F(TrelsoTest, SimplifiesClosedMeshToTargetKeepingTopology) {
  for (const char* mode : {"", "-minqem", "-minedgelength"}) {
    std::vector<std::string> args = {"torus.m", "-nfaces", "200", "-simplify"};
    // The mode goes right after the file name, before -nfaces.
    if (*mode) args.insert(args.begin() + 1, mode);
    Result r = trelso(args);
    ASSERT_EQ(r.status, 0) << mode << r.err;
    GMesh mesh;
    read_mesh(r.out, mesh);
    mesh.OK();
    EXPECT_TRUE(mesh.isNice());
    EXPECT_EQ(mesh.numFaces(), 200) << mode;
    // A torus has Euler characteristic 0; keeping V - E + F = 0 shows the genus survived.
    EXPECT_EQ(mesh.numVertices() - mesh.numEdges() + mesh.numFaces(), 0) << mode;
    // Every vertex stays near the torus surface.
    for (MapIter<int, MVertex*> mi(mesh.fastiter_vertices()); mi; mi.next()) {
      const Point& p = mi.value()->point;
      double rho = std::hypot(p[0], p[1]);
      // The distance from the tube surface: the radial offset rho - 2 and z, measured against the
      // tube radius.
      double d = std::hypot(rho - 2., double(p[2])) - 0.7;
      EXPECT_LT(std::fabs(d), 0.15) << mode;
    }
  }
}

TEST_F(TrelsoTest, ResultDoesNotDependOnTheRun) {
  Result a = trelso({"torus.m", "-nfaces", "150", "-simplify"});
  // The same mesh given as an argument and on standard input must produce the same mesh once lines
  // starting with '#' are dropped.
  Result b = trelso({"-nfaces", "150", "-simplify"}, "torus.m");
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(b.status, 0);
  auto body = [](const std::string& s) {
    std::string r;
    std::istringstream is(s);
    for (std::string line; std::getline(is, line);)
      if (line[0] != '#') r += line + "\n";
    return r;
  };
  EXPECT_EQ(body(a.out), body(b.out));
  EXPECT_FALSE(body(a.out).empty());
}

TEST_F(TrelsoTest, OpenMeshKeepsItsBoundaryOnTheRectangle) {
  Result r = trelso({"grid.m", "-nfaces", "30", "-simplify"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Original mesh is likely grid of 12x12\n# Grid boundaries_first=0"), std::string::npos);
  GMesh mesh;
  read_mesh(r.out, mesh);
  mesh.OK();
  EXPECT_LE(mesh.numFaces(), 30);
  // The 12 x 12 grid starts with 242 faces; the run may end at 29 or 30.
  EXPECT_GE(mesh.numFaces(), 29);
  for (MapIter<int, MVertex*> mi(mesh.fastiter_vertices()); mi; mi.next()) {
    Vertex v = mi.value();
    if (!mesh.isBoundary(v)) continue;
    const Point& p = v->point;
    bool on = std::fabs(p[0]) < 1e-4 || std::fabs(p[0] - 11) < 1e-4 || std::fabs(p[1]) < 1e-4 ||
              std::fabs(p[1] - 11) < 1e-4;
    // Every boundary vertex must stay on x = 0, x = 11, y = 0 or y = 11.
    EXPECT_TRUE(on) << p[0] << " " << p[1];
  }
}

TEST_F(TrelsoTest, CubeWithWedgesCollapsesToItsCorners) {
  Result r = trelso({"cube.m", "-nfaces", "12", "-simplify"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("sca=12"), std::string::npos);
  GMesh mesh;
  read_mesh(r.out, mesh);
  mesh.OK();
  ASSERT_EQ(mesh.numFaces(), 12);
  // Eight vertices and 12 faces: the cube's corners with two triangles per side.
  ASSERT_EQ(mesh.numVertices(), 8);
  for (MapIter<int, MVertex*> mi(mesh.fastiter_vertices()); mi; mi.next()) {
    Vertex v = mi.value();
    for (int c = 0; c < 3; c++) EXPECT_NEAR(std::fabs(v->point[c]), 1.f, 1e-4f);
    // three wedges per corner: every corner carries its own wid
    int ncorner_wid = 0;
    VertexHEdgeIter it(mesh, v);
    // Counts the corners around v that carry a wid key; this must equal v's degree.
    for (Corner c; (c = it.next());) ncorner_wid += mesh.corner_key(c, "wid") != nullptr;
    EXPECT_EQ(ncorner_wid, mesh.degree(v));
    // the colour at a corner is the one of that corner of the cube
    const char* rgb = mesh.corner_key(mesh.herep(v), "rgb");
    ASSERT_TRUE(rgb);
    float col[3];
    ASSERT_EQ(sscanf(rgb, "(%g %g %g)", &col[0], &col[1], &col[2]), 3);
    // The expected colour is (p + 1) / 2 per axis; for example, corner (1, -1, 1) gives (1, 0, 1).
    for (int c = 0; c < 3; c++) EXPECT_NEAR(col[c], (v->point[c] + 1.f) / 2.f, 0.02f);
  }
  // The written mesh is read back with the same wedges.
  {
    std::ofstream os("cube12.m");
    os << r.out;
  }
  Result again = trelso({"cube12.m"});
  ASSERT_EQ(again.status, 0) << again.err;
  // 36 is 12 faces times 3 corners.
  EXPECT_NE(again.out.find("Found 36/"), std::string::npos);
}

TEST_F(TrelsoTest, ProgressiveRecordsOnePerCollapse) {
  // Only the first -progressive file is used; the second produces a warning on stderr.
  Result r = trelso({"torus.m", "-progressive", "t.prog", "-nfaces", "900", "-simplify", "-progressive", "u.prog"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Second '-prog' ignored"), std::string::npos);
  std::string prog = slurp("t.prog");
  int nrec = count_lines(prog, "# Beg REcol");
  // Each collapse on the closed torus removes two faces, so going from 960 to 900 takes 30
  // collapses.
  EXPECT_EQ(nrec, (960 - 900) / 2);
  EXPECT_EQ(count_lines(prog, "# End REcol"), nrec);
  EXPECT_EQ(count_lines(prog, "# Residuals"), nrec);
  EXPECT_NE(r.out.find(hform("PM: necols=%d", nrec)), std::string::npos);
  std::istringstream is(prog);
  int nrecol = 0;
  for (std::string line; std::getline(is, line);) {
    if (line.compare(0, 6, "REcol ")) continue;
    int a, b, vt, vl, vr, fl, fr, ii;
    // Each record is eight integers: the first two match, the four side entries are nonzero and ii
    // lies in 0..2.
    ASSERT_EQ(sscanf(line.c_str(), "REcol %d  %d %d  %d %d  %d %d  %d", &a, &b, &vt, &vl, &vr, &fl, &fr, &ii), 8);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(vl && vr && fl && fr);
    EXPECT_TRUE(ii >= 0 && ii <= 2);
    nrecol++;
  }
  EXPECT_EQ(nrecol, nrec);
}

TEST_F(TrelsoTest, ScriptRunsCommandsInOrder) {
  // Commands run in order: simplify to 400, write mid.m, simplify again, then suppress the final
  // mesh.
  Result r = trelso({"torus.m", "-nfaces", "400", "-simplify", "-outmesh", "mid.m", "-simplify", "-nooutput"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(count_lines(r.out, "Vertex"), 0);
  GMesh mid;
  read_mesh(slurp("mid.m"), mid);
  EXPECT_EQ(mid.numFaces(), 400);
  EXPECT_EQ(count_lines(r.out, "# INITIAL"), 1);
  // the second -simplify has no target and goes as far as it can
  EXPECT_NE(r.out.find("Stop. No more good edge collapses."), std::string::npos);
}

}  // namespace

namespace {

// Polylines of an A3D text file as pairs of end points.
std::vector<std::pair<Point, Point>> read_segments(const std::string& name) {
  // An "L " line starts a new polyline; its first two v points make one segment, and later points
  // are ignored.
  std::vector<std::pair<Point, Point>> r;
  std::istringstream is(slurp(name));
  std::vector<Point> cur;
  for (std::string line; std::getline(is, line);) {
    if (line.compare(0, 2, "L ") == 0) cur.clear();
    Point p;
    if (sscanf(line.c_str(), "v %g %g %g", &p[0], &p[1], &p[2]) == 3) {
      cur.push_back(p);
      if (cur.size() == 2) r.emplace_back(cur[0], cur[1]);
    }
  }
  return r;
}

int sample_count(const std::string& out, const char* what) {
  size_t i = out.find(what);
  // Returns -1 when the label is absent; otherwise atoi reads the number right after it.
  return i == std::string::npos ? -1 : atoi(out.c_str() + i + strlen(what));
}

TEST_F(TrelsoTest, SampleProjectionFiles) {
  // f1.a3d is written before simplification; f2.a3d and e2.a3d are written after it.
  Result r = trelso({"grid.m", "-fpclp", "f1.a3d", "-nfaces", "40", "-simplify", "-fpclp", "f2.a3d", "-epclp",
                     "e2.a3d", "-nooutput"});
  ASSERT_EQ(r.status, 0) << r.err;
  int nf = sample_count(r.out, " fdist("), ne = sample_count(r.out, " edist(");
  ASSERT_GT(nf, 0);
  ASSERT_GT(ne, 0);
  auto before = read_segments("f1.a3d"), after = read_segments("f2.a3d"), edges = read_segments("e2.a3d");
  EXPECT_EQ(int(before.size()), nf);
  EXPECT_EQ(int(after.size()), nf);
  EXPECT_EQ(int(edges.size()), ne);
  double moved = 0.;
  // Before simplification each sample projects onto itself; afterwards at least one segment has
  // length.
  for (auto& s : before) EXPECT_LT(dist2(s.first, s.second), 1e-8f);
  for (auto& s : after) moved = std::max(moved, double(dist2(s.first, s.second)));
  EXPECT_GT(moved, 0.);
}

TEST_F(TrelsoTest, RemoveInfoDropsWedgesBeforeSetUp) {
  Result r = trelso({"cube.m", "-removeinfo", "-nfaces", "100", "-simplify"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The n = 4 cube has 98 vertices, 192 faces and 288 edges; with -removeinfo the bracketed counts
  // are all zero and no rgb is written.
  EXPECT_NE(r.out.find("INITIAL     : v=98 f=192 e=288 (sha=0: bnd=0 dis=0 sca=0)"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("rgb="), std::string::npos);
}

}  // namespace

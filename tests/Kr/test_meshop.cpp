/*
 * Exercises the mesh operations on small meshes parsed from text: genus and component counts, hole
 * filling, face triangulation, edge angles and collapse costs, vertex normals, edge-swap
 * retriangulation and point projection. Each test builds a GMesh with read_text, runs one
 * operation and checks the result against values worked out by hand from the geometry. Some tests
 * capture stderr to check the warning lines that soft assertions print. The shapes come from
 * grid_text, kOctahedron and torus_text, so the vertex and face ids that the tests look up depend
 * on how those helpers number things.
 */
#include <stdlib.h>

#include <cmath>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Kr/MeshOp.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

const float kPi = 3.14159265f;

// Parses mesh text through an in-memory stream, so no test needs a file on disk.
void read_text(GMesh& m, const std::string& s) {
  std::istringstream is(s);
  m.read(is, "t.m");
}

// Builds an n x n grid in the z = 0 plane, with 1-based ids numbered row by row, and splits each
// cell into the triangles a,b,d and a,d,c, which are counterclockwise seen from +z. Only vertex 5
// gets the height z5. For n = 3 that is the centre vertex (x = 1, y = 1), so z5 raises a bump
// there. For n = 3 the grid has 9 vertices, 8 faces and 16 edges: 6 horizontal, 6 vertical and 4
// diagonal.
std::string grid_text(int n, float z5 = 0.f) {
  std::ostringstream os;
  for (int y = 0; y < n; y++)
    for (int x = 0; x < n; x++) {
      int id = y * n + x + 1;
      os << "Vertex " << id << "  " << x << " " << y << " " << (id == 5 ? z5 : 0.f) << "\n";
    }
  int f = 1;
  for (int y = 0; y + 1 < n; y++)
    for (int x = 0; x + 1 < n; x++) {
      // a is the cell's lower-left corner, b the corner to its right, c the corner above a, and d
      // the corner diagonal to a.
      int a = y * n + x + 1, b = a + 1, c = a + n, d = c + 1;
      os << "Face " << f++ << "  " << a << " " << b << " " << d << "\n";
      os << "Face " << f++ << "  " << a << " " << d << " " << c << "\n";
    }
  return os.str();
}

// Octahedron with poles 1 (+z) and 6 (-z) and equator 2..5. Faces are wound so their normals point
// outward; for example face 1 gives (1,1,1). Here v - e + f = 6 - 12 + 8 = 2, so the genus is 0.
const char kOctahedron[] =
    "Vertex 1 0 0 1\nVertex 2 1 0 0\nVertex 3 0 1 0\nVertex 4 -1 0 0\nVertex 5 0 -1 0\n"
    "Vertex 6 0 0 -1\n"
    "Face 1 1 2 3\nFace 2 1 3 4\nFace 3 1 4 5\nFace 4 1 5 2\n"
    "Face 5 6 3 2\nFace 6 6 4 3\nFace 7 6 5 4\nFace 8 6 2 5\n";

// A 4 x 4 torus grid: every vertex joined around in both directions.
std::string torus_text() {
  // Vertices get positions only along x, because the genus counts below depend only on
  // connectivity.
  std::ostringstream os;
  const int n = 4;
  for (int i = 0; i < n * n; i++) os << "Vertex " << i + 1 << " " << i << " 0 0\n";
  int f = 1;
  for (int y = 0; y < n; y++)
    for (int x = 0; x < n; x++) {
      // % n wraps the last column and row back to the first; for x = 3, b is the x = 0 vertex of
      // the same row. With the wrap, v - e + f = 16 - 48 + 32 = 0, so the genus is 1.
      int a = y * n + x + 1, b = y * n + (x + 1) % n + 1;
      int c = ((y + 1) % n) * n + x + 1, d = ((y + 1) % n) * n + (x + 1) % n + 1;
      os << "Face " << f++ << " " << a << " " << b << " " << d << "\n";
      os << "Face " << f++ << " " << a << " " << d << " " << c << "\n";
    }
  return os.str();
}

}  // namespace

TEST(MeshOp, GenusText) {
  GMesh o;
  read_text(o, kOctahedron);
  EXPECT_STREQ(MeshGenusString(o), "Genus: c=1 b=0  v=6 f=8 e=12  genus=0\n");
  GMesh t;
  read_text(t, torus_text());
  EXPECT_STREQ(MeshGenusString(t), "Genus: c=1 b=0  v=16 f=32 e=48  genus=1\n");
  GMesh d;
  // The Edge line after the faces marks edge 1-2 sharp. The open grid has one boundary loop, and 9
  // - 16 + 8 = 1 = 2 - 2g - b gives g = 0. The string then adds sharpe=1 and cuspv=0.
  read_text(d, grid_text(3) + "Edge 1 2 {sharp}\n");
  EXPECT_STREQ(MeshGenusString(d), "Genus: c=1 b=1  v=9 f=8 e=16  genus=0  sharpe=1 cuspv=0\n");
  // Two triangles touching at one vertex are two components.
  GMesh two;
  read_text(two, "Vertex 1 0 0 0\nVertex 2 1 0 0\nVertex 3 0 1 0\nVertex 4 -1 0 0\nVertex 5 0 -1 0\n"
                 "Face 1 1 2 3\nFace 2 1 4 5\n");
  Stat sc;
  MeshStatComponents(two, sc);
  EXPECT_EQ(sc.num(), 2);
  Set<MFace*> setf;
  // Unlike MeshStatComponents above, GatherComponentV starting from face 1 collects both faces, so
  // it joins faces through the shared vertex alone.
  GatherComponentV(two, two.idface(1), setf);
  EXPECT_EQ(setf.num(), 2);
}

TEST(MeshOp, FillHoles) {
  GMesh o;
  read_text(o, kOctahedron);
  // Deleting face 1 (1,2,3) opens a triangular hole bounded by edges 1-2, 2-3 and 3-1.
  o.destroyFace(o.idface(1));
  Set<MFace*> setf;
  // Starting from boundary edge 2-3, the hole is filled and each new face goes into setf. One
  // triangle here restores the closed counts v=6 f=8 e=12.
  MeshRemoveBoundary(o, o.edge(o.idvertex(2), o.idvertex(3)), setf);
  EXPECT_EQ(setf.num(), 1);
  // OK() runs the mesh's consistency check after the topology change.
  o.OK();
  EXPECT_STREQ(MeshGenusString(o), "Genus: c=1 b=0  v=6 f=8 e=12  genus=0\n");

  // Removing two faces that share vertex 1 leaves one boundary through it twice.
  GMesh p;
  read_text(p, kOctahedron);
  p.destroyFace(p.idface(1));
  p.destroyFace(p.idface(3));
  // The walk from 2-3 goes around both openings through vertex 1, and filling it adds two faces,
  // which brings the count back to 8.
  MeshRemoveBoundary(p, p.edge(p.idvertex(2), p.idvertex(3)), setf);
  EXPECT_EQ(setf.num(), 2);
  p.OK();
  EXPECT_EQ(p.numFaces(), 8);
}

TEST(MeshOp, TriangulateFace) {
  GMesh m;
  // A convex pentagon. Triangulating it yields 5 - 2 = 3 triangles, and the call returns 1.
  read_text(m, "Vertex 1 0 0 0\nVertex 2 1 0 0\nVertex 3 2 1 0\nVertex 4 1 2 0\nVertex 5 0 1.5 0\n"
               "Face 1 1 2 3 4 5\n");
  EXPECT_EQ(TriangulateFace(m, m.idface(1)), 1);
  m.OK();
  EXPECT_EQ(m.numFaces(), 3);
  // Everything printed to stderr from here on, by both calls below, is collected until
  // GetCapturedStderr.
  CaptureStderr();
  // Face 1 of edge 1-2 is now a triangle. Splitting it again prints the assertw1(nv>3) warning,
  // but the call still returns 1.
  Face any = m.face1(m.edge(m.idvertex(1), m.idvertex(2)));
  EXPECT_EQ(TriangulateFace(m, any), 1);
  GMesh q;
  // Face 2 already uses vertices 1 and 3, so a diagonal between them inside quad 1 2 3 4 would
  // duplicate an edge. The call returns 0, warns, and leaves both faces in place.
  read_text(q, "Vertex 1 0 0 0\nVertex 2 1 0 0\nVertex 3 1 1 0\nVertex 4 0 1 0\nVertex 5 2 2 0\n"
               "Face 1 1 2 3 4\nFace 2 3 1 5\n");
  EXPECT_EQ(TriangulateFace(q, q.idface(1)), 0);
  std::string err = GetCapturedStderr();
  EXPECT_NE(err.find("assertw1(nv>3)"), std::string::npos);
  EXPECT_NE(err.find("assertw1(!mesh.queryEdge(va[0],va[i]))"), std::string::npos);
  EXPECT_EQ(q.numFaces(), 2);
}

TEST(MeshOp, AnglesAndCollapseCosts) {
  GMesh flat;
  read_text(flat, grid_text(3));
  Edge e = flat.edge(flat.idvertex(5), flat.idvertex(6));
  // Coplanar faces have parallel normals, so the cosine is 1.
  EXPECT_FLOAT_EQ(EdgeDihedralAngleCos(flat, e), 1.f);
  // An interior vertex of a flat mesh sees a half sphere, so its solid angle is 2π.
  EXPECT_NEAR(VertexSolidAngle(flat, flat.idvertex(5)), 2 * kPi, 1e-5f);
  // Every face around edge 5-6 lies in z = 0, so the QEM cost of collapsing it is expected to be
  // exactly 0.
  EXPECT_EQ(CollapseEdgeQemCriterion(flat, e), 0.f);
  // For this flat open edge the volume criterion returns the value 1e30f. The closed octahedron
  // below gets a finite positive value instead.
  EXPECT_EQ(CollapseEdgeVolumeCriterion(flat, flat.edge(flat.idvertex(5), flat.idvertex(6))), 1e30f);
  EXPECT_GT(CollapseEdgeHackCriterion(flat, e), 0.f);

  GMesh bump;
  // With z5 = 0.5, vertex 5 is lifted, which bends the faces around edge 5-6. The QEM cost becomes
  // positive and the dihedral cosine drops below 1.
  read_text(bump, grid_text(3, 0.5f));
  Edge eb = bump.edge(bump.idvertex(5), bump.idvertex(6));
  EXPECT_GT(CollapseEdgeQemCriterion(bump, eb), 0.f);
  EXPECT_LT(EdgeDihedralAngleCos(bump, eb), 1.f);

  GMesh o;
  read_text(o, kOctahedron);
  Edge eo = o.edge(o.idvertex(1), o.idvertex(2));
  float vol = CollapseEdgeVolumeCriterion(o, eo);
  EXPECT_GT(vol, 0.f);
  EXPECT_LT(vol, 1e30f);
  // Face 1 has normal (1,1,1) and face 4 (1,5,2) has normal (1,-1,1). Their dot product 1 divided
  // by |n|² = 3 gives 1/3.
  EXPECT_NEAR(EdgeDihedralAngleCos(o, eo), 1.f / 3.f, 1e-5f);  // between face normals
}

TEST(MeshOp, VertexNormals) {
  GMesh m;
  read_text(m, grid_text(3, 0.f));
  Vnors vn;
  // For a smooth vertex the result is a single normal in _nor, _mfnor stays null, and the call
  // returns 1.
  EXPECT_EQ(ComputeVnors(m, m.idvertex(5), vn, Vnors::DEFAULT_NOR), 1);
  EXPECT_EQ(vn._mfnor, nullptr);
  EXPECT_EQ(compare(vn._nor, Vector(0, 0, 1), 1e-6f), 0);
  for (Vnors::NorType t : {Vnors::SUM_NOR, Vnors::AREA_NOR, Vnors::TARVO_NOR, Vnors::SUBDIV_NOR}) {
    EXPECT_EQ(ComputeVnors(m, m.idvertex(5), vn, t), 1) << t;
    EXPECT_EQ(compare(vn._nor, Vector(0, 0, 1), 1e-5f), 0) << t;
  }
  // A boundary vertex counts its boundary edges as sharp: crease rules apply.
  EXPECT_EQ(ComputeVnors(m, m.idvertex(2), vn, Vnors::SUBDIV_NOR), 1);
  EXPECT_EQ(compare(vn._nor, Vector(0, 0, 1), 1e-5f), 0);

  // Two sharp edges through the interior vertex: two regions, one per side.
  GMesh s;
  read_text(s, grid_text(3) + "Edge 4 5 {sharp}\nEdge 5 6 {sharp}\n");
  // Vertex 5 has six incident faces, two each from cells (0,0) and (1,1) and one each from cells
  // (1,0) and (0,1). The sharp line y = 1 splits them into three below and three above.
  EXPECT_EQ(ComputeVnors(s, s.idvertex(5), vn, Vnors::ANGLE_NOR), 2);
  ASSERT_NE(vn._mfnor, nullptr);
  EXPECT_EQ(vn._mfnor->num(), 6);

  // A cusp with one sharp edge: every face its own region.
  GMesh c;
  read_text(c, grid_text(3) + "Edge 4 5 {sharp}\n");
  // Sets the cusp flag directly on the vertex's flags, with no Edge or Vertex line in the text.
  c.idvertex(5)->flags |= GMesh::CUSPV;
  EXPECT_EQ(ComputeVnors(c, c.idvertex(5), vn, Vnors::ANGLE_NOR), 6);

  // A stored vertex normal is taken as it is.
  GMesh n;
  read_text(n, "Vertex 1 0 0 0 {normal=(0 0 3)}\nVertex 2 1 0 0\nVertex 3 0 1 0\nFace 1 1 2 3\n");
  EXPECT_EQ(ComputeVnors(n, n.idvertex(1), vn, Vnors::DEFAULT_NOR), 1);
  // The stored normal comes back unnormalised, with length 3.
  EXPECT_EQ(compare(vn._nor, Vector(0, 0, 3)), 0);
  EXPECT_EQ(vn._mfnor, nullptr);
}

TEST(MeshOp, Retriangulation) {
  // A flat parallelogram split along its long diagonal 1-4.
  const char quad[] =
      "Vertex 1 0 0 0\nVertex 2 4 0 0\nVertex 3 1 1 0\nVertex 4 5 1 0\n"
      "Face 1 1 2 4\nFace 2 1 4 3\n";
  GMesh m;
  read_text(m, quad);
  // Diagonal 1-4 has length √26, while the other diagonal 2-3 has length √10. The distance
  // criterion swaps to the shorter one and returns 1. A limit of -2 is lower than any cosine.
  Edge e = m.edge(m.idvertex(1), m.idvertex(4));
  EXPECT_EQ(RetriangulateOneEdge(m, e, -2.f, DiagonalDistanceSwapCrit, nullptr, nullptr), 1);
  m.OK();
  Edge ne = m.edge(m.idvertex(2), m.idvertex(3));
  // Swapping back would lengthen the diagonal to √26, so the call returns 0, and a full pass finds
  // nothing to swap.
  EXPECT_EQ(RetriangulateOneEdge(m, ne, -2.f, DiagonalDistanceSwapCrit, nullptr, nullptr), 0);
  EXPECT_EQ(RetriangulateAll(m, -2.f, DiagonalDistanceSwapCrit, nullptr, nullptr), 0);

  // Folded along the diagonal: refused below the dihedral limit.
  GMesh f;
  read_text(f, "Vertex 1 0 0 0\nVertex 2 4 0 2\nVertex 3 1 1 2\nVertex 4 5 1 0\n"
               "Face 1 1 2 4\nFace 2 1 4 3\n");
  // The two faces have normals (-2,10,4) and (2,-10,4). Their cosine is -88/120 ≈ -0.73, which is
  // below the 0.9 limit, so the swap is refused.
  EXPECT_EQ(RetriangulateOneEdge(f, f.edge(f.idvertex(1), f.idvertex(4)), 0.9f,
                                 DiagonalDistanceSwapCrit, nullptr, nullptr),
            0);

  // A jittered grid (no four points on one circle) settles after one pass.
  std::ostringstream os;
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 5; x++) {
      int id = y * 5 + x + 1;
      // The offsets are at most 0.3·4/5 = 0.24 in x and 0.3·6/7 ≈ 0.26 in y. Each jittered cell
      // therefore keeps its orientation, and its faces stay valid.
      os << "Vertex " << id << " " << x + 0.3f * float((id * 7) % 5) / 5 << " "
         << y + 0.3f * float((id * 3) % 7) / 7 << " 0\n";
    }
  int fi = 1;
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) {
      int a = y * 5 + x + 1, b = a + 1, c = a + 5, d = c + 1;
      os << "Face " << fi++ << " " << a << " " << b << " " << d << "\n";
      os << "Face " << fi++ << " " << a << " " << d << " " << c << "\n";
    }
  GMesh g;
  read_text(g, os.str());
  EXPECT_GT(RetriangulateAll(g, -2.f, CircumRadiusSwapCrit, nullptr, nullptr), 0);
  g.OK();
  // The first pass swaps at least one edge. Once it settles, a second pass swaps none.
  EXPECT_EQ(RetriangulateAll(g, -2.f, CircumRadiusSwapCrit, nullptr, nullptr), 0);
}

TEST(MeshOp, ProjectionOntoNeighbourhood) {
  GMesh m;
  read_text(m, grid_text(3));
  Face f = m.idface(1);  // (1, 2, 5)
  Bary b;
  Point clp;
  Face pf = f;
  // The point (0.7,0.3) lies inside face 1, where 0 ≤ y ≤ x ≤ 1. It is 1 above the face, so pf
  // stays on face 1 and the squared distance d2 is 1.
  float d2 = ProjectPNeighb(m, Point(0.7f, 0.3f, 1), pf, b, clp, 1);
  EXPECT_EQ(pf, f);
  EXPECT_FLOAT_EQ(d2, 1.f);
  // A point over the neighbouring face moves the answer there.
  pf = f;
  // The point (1.5,0.5) lies on edge 2-6 of the next cell, so the projection moves to a face
  // there. It is 2 above it, which gives d2 = 4.
  d2 = ProjectPNeighb(m, Point(1.5f, 0.5f, 2), pf, b, clp, 1);
  EXPECT_NE(pf, f);
  EXPECT_FLOAT_EQ(d2, 4.f);
  EXPECT_EQ(compare(clp, Point(1.5f, 0.5f, 0), 1e-6f), 0);
  // The test expects 4, which is the x gap between (5,0,0) and the triangle's farthest-out vertex
  // (1,0,0).
  EXPECT_FLOAT_EQ(LBDistPTri(Point(5, 0, 0), Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0)), 4.f);
}

/*
 * Tests GMesh, the mesh that adds positions, flags and attribute strings to the topology, mainly
 * through its text format: Vertex, Face, Edge and Corner lines are read, written back verbatim and
 * checked against the queries that expose them. Malformed input falls into two classes, lines that
 * warn on stderr and are skipped and lines that end the process naming the file and line. Edits
 * are checked for how they place vertices and carry attributes. recordChanges writes each edit as
 * text lines that, appended to the starting mesh, must rebuild the same mesh when read. The last
 * test writes faces to an A3d stream and reads one polygon back.
 */
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Kr/GMesh.h"
#include "Kr/Random.h"

using testing::ExitedWithCode;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Writes in the mesh's text format and returns the text for exact comparison.
std::string written(const GMesh& m) {
  std::ostringstream os;
  m.write(os);
  return os.str();
}

// name is passed to read, which uses it as the name:line prefix of fatal messages.
void read_text(GMesh& m, const std::string& s, const char* name = "t.m") {
  std::istringstream is(s);
  m.read(is, name);
}

// n x n grid in the plane z = 0, triangulated.
std::string grid_text(int n) {
  std::ostringstream os;
  for (int y = 0; y < n; y++)
    for (int x = 0; x < n; x++) os << "Vertex " << y * n + x + 1 << "  " << x << " " << y << " 0\n";
  int f = 1;
  for (int y = 0; y + 1 < n; y++)
    for (int x = 0; x + 1 < n; x++) {
      // Each cell is cut along its diagonal a-d into two triangles; for n=3, cell (0,0) has a=1,
      // b=2, c=4, d=5, giving faces 1 2 5 and 1 5 4.
      int a = y * n + x + 1, b = a + 1, c = a + n, d = c + 1;
      os << "Face " << f++ << "  " << a << " " << b << " " << d << "\n";
      os << "Face " << f++ << "  " << a << " " << d << " " << c << "\n";
    }
  return os.str();
}

// Two triangles share edge 2-3, and vertex 2 carries a cusp attribute.
const char kTwoTriangles[] =
    "Vertex 1  0 0 0\n"
    "Vertex 2  1 0 0 {cusp}\n"
    "Vertex 3  0 1 0\n"
    "Vertex 4  1 1 0\n"
    "Face 1  1 2 3\n"
    "Face 2  3 2 4\n";

}  // namespace

TEST(GMesh, ReadWriteRoundTrip) {
  GMesh m;
  read_text(m, kTwoTriangles);
  // The written text must equal the input byte for byte.
  EXPECT_EQ(written(m), kTwoTriangles);
  Vertex v2 = m.idvertex(2);
  // The cusp key sets a vertex flag, and string_key returns an empty string for a key written
  // without a value.
  EXPECT_TRUE(v2->flags & GMesh::CUSPV);
  EXPECT_STREQ(GMesh::string_key(v2->string, "cusp"), "");

  const std::string full =
      "Vertex 1  0 0 0\n"
      "Vertex 2  1.5 -2 3e-07 {rgb=(1 0 0) w=2}\n"
      "Vertex 3  0 1 0\n"
      "Vertex 4  1 1 0\n"
      "Face 1  1 2 3 {matid=2}\n"
      "Face 7  3 2 4\n"
      "Edge 2 3 {sharp}\n"
      "Corner 3 1 {normal=(0 0 1)}\n"
      "Corner 4 7 {}\n";
  GMesh g;
  read_text(g, full);
  // Attributes, face ids that skip numbers, Edge and Corner lines and float forms such as 3e-07
  // all survive a read and write exactly.
  EXPECT_EQ(written(g), full);
  // A sharp key on an Edge line sets SHARPE, and the edge is found with its two vertices in either
  // order.
  EXPECT_TRUE(g.edge(g.idvertex(3), g.idvertex(2))->flags & GMesh::SHARPE);
  EXPECT_STREQ(g.corner_key(g.corner(g.idvertex(3), g.idface(1)), "normal"), "(0 0 1)");
  GMesh c;
  c.copy(g);
  EXPECT_EQ(written(c), full);
  GMesh mg;
  read_text(mg, kTwoTriangles);
  // merge adds g's 4 vertices and 2 faces to mg's 4 and 2, and OK checks the combined mesh.
  mg.merge(g);
  EXPECT_EQ(mg.numVertices(), 8);
  EXPECT_EQ(mg.numFaces(), 4);
  mg.OK();
}

TEST(GMesh, ReadingOddLines) {
  GMesh m;
  CaptureStderr();
  // The input mixes a comment, a blank line, leading spaces, an unclosed brace, a face id of 0, a
  // two-vertex face, a repeated Edge line, a Corner on a missing face, two unparsable lines and a
  // final line with no newline.
  read_text(m,
            "# comment\n\n   Vertex 1 0 0 0 {a=1\n"
            "Vertex 2 1 0 0\nVertex 3 0 1 0\n"
            "Face 0 1 2 3\nFace 5 1 2\n"
            "Edge 2 1 {sharp}\nEdge 3 2 {w=1}\nEdge 2 1\n"
            "Corner 1 9 {x}\nbogus line\nbogus again\nMVertex 3 0 2 0 {moved}");
  std::string err = GetCapturedStderr();
  // The only face comes from the Face 0 line and receives id 1; the two-vertex Face 5 is rejected.
  EXPECT_EQ(m.numFaces(), 1);
  EXPECT_EQ(m.idface(1)->id, 1);
  // The unclosed brace on vertex 1 leaves it with no attribute string.
  EXPECT_EQ(m.idvertex(1)->string, nullptr);
  Edge e = m.edge(m.idvertex(1), m.idvertex(2));
  // The later bare Edge 2 1 line leaves the earlier sharp attribute in place.
  EXPECT_TRUE(e->flags & GMesh::SHARPE);
  EXPECT_STREQ(e->string, "sharp");
  // MVertex moves an existing vertex and replaces its attribute string.
  EXPECT_STREQ(m.idvertex(3)->string, "moved");
  EXPECT_EQ(m.idvertex(3)->point[1], 2.f);
  for (const char* w : {"assertw1(s)", "assertw1(va.num()>=3)", "Corner does not exist",
                        "GMesh::read: cannot parse line", "str = bogus line\n",
                        "assertw1(is.peek()=='\\n')"})
    EXPECT_NE(err.find(w), std::string::npos) << w;
  // Only the first unparsable line is reported; the second produces no message.
  EXPECT_EQ(err.find("str = bogus again"), std::string::npos);
}

TEST(GMeshDeath, BadInputNamesFileAndLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"Vertex 1 0 0 0\nVertex 1 1 1 1\n", "t.m:2: duplicate vertex id 1"},
      {"Vertex 1 0 0 0\nVertex 2 0 0 0\nFace 1 1 2 3\n", "t.m:3: no vertex 3"},
      {"Vertex 1 0 0 0\nVertex 2 0 0 0\nVertex 3 0 0 0\nFace 1 1 2 3\nFace 1 2 1 3\n",
       "t.m:5: duplicate face id 1"},
      {"Vertex 1 0 0 0\nVertex 2 0 0 0\nVertex 3 0 0 0\nVertex 4 0 0 0\nFace 1 1 2 3\nFace 2 1 2 4\n",
       "t.m:6: face repeats a vertex or joins two faces"},
      {"Vertex 1 0 0 0\nVertex 2 0 0 0\nFace 1 1 2 1\n", "t.m:3: face repeats a vertex"},
      {"Vertex 1 0 0\n", "t.m:1: cannot read the vertex fields"},
      {"Vertex 1 0 0 0\nFace 1 1 x 2\n", "t.m:2: face field is not a number"},
      {"Vertex 1 0 0 0\nVertex 2 0 0 0\nVertex 3 0 0 0\nVertex 4 0 0 0\nFace 1 1 2 3\nCorner 4 1 {a}\n",
       "t.m:6: vertex 4 is not on face 1"},
      {"Vertex 1 0 0 0\nVertex 2 0 0 0\nEcol 1 2\n", "t.m:3: the two vertices share no edge"},
  };
  for (const Case& c : cases) {
    GMesh m;
    // Each fatal message begins with the file name and the 1-based number of the offending line.
    EXPECT_EXIT(read_text(m, c.text), ExitedWithCode(1), c.message) << c.text;
  }
}

TEST(GMesh, AttributeStrings) {
  struct Update {
    const char* str;
    const char* key;
    const char* val;
    const char* result;
  } updates[] = {
      {"a=1 b=(2 3)", "b", nullptr, "a=1"},
      {"a=1 b=(2 3)", "c", "", "a=1 b=(2 3) c"},
      {"a=1 b=(2 3)", "a", "(5)", "a=(5) b=(2 3)"},
      {"a=1", "a", nullptr, nullptr},
      {nullptr, "k", "\"x y\"", "k=\"x y\""},
      {"q=\"a b\" r", "r", "Z", "q=\"a b\" r=Z"},
  };
  for (const Update& u : updates) {
    // string_update drops a key when val is null, adds a bare key when val is empty, replaces an
    // existing value, and returns null when nothing is left; quoted values may contain spaces.
    const char* r = GMesh::string_update(u.str, u.key, u.val);
    if (u.result)
      EXPECT_STREQ(r, u.result);
    else
      EXPECT_EQ(r, nullptr);
  }
  EXPECT_STREQ(GMesh::string_key("rgb=(1 2 3) uv=(0 1) cusp", "uv"), "(0 1)");
  // Keys match whole words only, so rgb does not match rgbx.
  EXPECT_EQ(GMesh::string_key("rgbx=1", "rgb"), nullptr);
  CaptureStderr();
  // Both malformed strings warn and return null instead of a value.
  EXPECT_EQ(GMesh::string_key("x=-1", "x"), nullptr);
  EXPECT_EQ(GMesh::string_key("a=1  b=2", "b"), nullptr);
  std::string err = GetCapturedStderr();
  EXPECT_NE(err.find("assertw(send)"), std::string::npos);
  EXPECT_NE(err.find("assertw(nch)"), std::string::npos);
  // A key appearing twice cannot be updated and ends the process.
  EXPECT_EXIT(GMesh::string_update("a=1 a=2", "a", "3"), ExitedWithCode(1), "assertnever\\(\\)");

  // Strings far longer than any fixed buffer.
  std::string longval = "(" + std::string(5000, '7') + ")";
  // A 5000-character value must come back whole through update and lookup alike.
  const char* s = GMesh::string_update("a=1", "big", longval.c_str());
  EXPECT_EQ(std::string(GMesh::string_key(s, "big")), longval);

  GMesh m;
  read_text(m, std::string(kTwoTriangles) + "Corner 1 1 {rgb=(1 1 1)}\n");
  Vertex v1 = m.idvertex(1);
  // Vertex 1 gets rgb while corner (1,1) already has one: corner_key returns the corner value and
  // warns about the conflict.
  m.updateString(v1, "rgb", "(0 0 0)");
  CaptureStderr();
  EXPECT_STREQ(m.corner_key(m.corner(v1, m.idface(1)), "rgb"), "(1 1 1)");
  EXPECT_NE(GetCapturedStderr().find("Have both vertex and corner info"), std::string::npos);
}

TEST(GMeshEdits, CollapsePositionsAndSharpEdges) {
  // 3 x 3 grid: vertex 5 is the only interior vertex.
  GMesh m;
  read_text(m, grid_text(3));
  {
    GMesh g;
    g.copy(m);
    Edge e = g.edge(g.idvertex(5), g.idvertex(9));  // interior 5, boundary 9
    // Vertex 5 survives, but joined with boundary vertex 9 it takes the boundary position (2,2,0).
    g.collapseEdgeVertex(e, g.idvertex(5));
    EXPECT_EQ(compare(g.point(g.idvertex(5)), Point(2, 2, 0)), 0);
    g.OK();
  }
  {
    GMesh g;
    g.copy(m);
    Edge e = g.edge(g.idvertex(1), g.idvertex(2));  // boundary edge
    // Both ends lie on the boundary, so the survivor goes to their midpoint (0.5,0,0).
    g.collapseEdgeVertex(e, g.idvertex(2));
    EXPECT_EQ(compare(g.point(g.idvertex(2)), Point(0.5f, 0, 0)), 0);
  }
  {
    // Interior 5 collapses into the boundary corner 1: its sharp edges move to
    // 1, except those that end up on the boundary.
    GMesh g;
    g.copy(m);
    g.edge(g.idvertex(5), g.idvertex(4))->flags |= GMesh::SHARPE;
    g.edge(g.idvertex(5), g.idvertex(6))->flags |= GMesh::SHARPE;
    g.edge(g.idvertex(1), g.idvertex(2))->flags |= GMesh::SHARPE;
    Edge e = g.edge(g.idvertex(5), g.idvertex(1));
    ASSERT_TRUE(g.niceEdgeCollapse(e));
    g.collapseEdgeVertex(e, g.idvertex(1));
    // Vertex 1 keeps its corner position, so the interior end moved onto the boundary.
    EXPECT_EQ(compare(g.point(g.idvertex(1)), Point(0, 0, 0)), 0);
    Edge e14 = g.edge(g.idvertex(1), g.idvertex(4));
    EXPECT_TRUE(g.isBoundary(e14));  // boundary: not marked
    EXPECT_FALSE(e14->flags & GMesh::SHARPE);
    // The boundary edge 1-2 loses its sharp mark as well.
    EXPECT_FALSE(g.edge(g.idvertex(1), g.idvertex(2))->flags & GMesh::SHARPE);
    Edge e16 = g.edge(g.idvertex(1), g.idvertex(6));
    EXPECT_FALSE(g.isBoundary(e16));
    EXPECT_TRUE(e16->flags & GMesh::SHARPE);
    g.OK();
  }
}

TEST(GMeshEdits, SplitSwapAndCenterSplitCarryAttributes) {
  GMesh m;
  read_text(m, "Vertex 1 0 0 0\nVertex 2 2 0 0\nVertex 3 0 2 0\nVertex 4 2 2 0\n"
               "Face 1 1 2 3 {matid=1}\nFace 2 3 2 4 {matid=1}\nEdge 2 3 {sharp}\n");
  Edge e = m.edge(m.idvertex(2), m.idvertex(3));
  // Splitting sharp edge 2-3 puts the new vertex at the midpoint (1,1,0); both halves stay sharp,
  // the new edge toward 1 does not, and the new faces copy matid=1.
  Vertex vm = m.splitEdge(e);
  m.OK();
  EXPECT_EQ(compare(m.point(vm), Point(1, 1, 0)), 0);
  EXPECT_TRUE(m.edge(vm, m.idvertex(2))->flags & GMesh::SHARPE);
  EXPECT_TRUE(m.edge(vm, m.idvertex(3))->flags & GMesh::SHARPE);
  EXPECT_FALSE(m.edge(vm, m.idvertex(1))->flags & GMesh::SHARPE);
  EXPECT_STREQ(m.face1(m.edge(vm, m.idvertex(1)))->string, "matid=1");

  GMesh s;
  read_text(s, "Vertex 1 0 0 0\nVertex 2 2 0 0\nVertex 3 0 2 0\nVertex 4 2 2 0\n"
               "Face 1 1 2 3 {matid=1}\nFace 2 3 2 4 {matid=2}\n");
  // When the two faces' strings differ the swapped faces get none; when they agree, as in the next
  // mesh, both keep it.
  Edge ne = s.swapEdge(s.edge(s.idvertex(2), s.idvertex(3)));
  EXPECT_EQ(s.face1(ne)->string, nullptr);
  EXPECT_EQ(s.face2(ne)->string, nullptr);
  GMesh t;
  read_text(t, "Vertex 1 0 0 0\nVertex 2 2 0 0\nVertex 3 0 2 0\nVertex 4 2 2 0\n"
               "Face 1 1 2 3 {matid=1}\nFace 2 3 2 4 {matid=1}\n");
  ne = t.swapEdge(t.edge(t.idvertex(2), t.idvertex(3)));
  EXPECT_STREQ(t.face1(ne)->string, "matid=1");
  EXPECT_STREQ(t.face2(ne)->string, "matid=1");

  GMesh c;
  read_text(c, "Vertex 1 0 0 0 {rgb=(1 0 0)}\nVertex 2 3 0 0 {rgb=(0 1 0)}\n"
               "Vertex 3 0 3 0\nFace 1 1 2 3 {f}\nCorner 3 1 {rgb=(0 0 0.5)}\n");
  Vertex vc = c.center_split_face(c.idface(1));
  c.OK();
  EXPECT_EQ(compare(c.point(vc), Point(1, 1, 0)), 0);
  // The center vertex averages the three corner colors, taking the Corner value where one exists:
  // (1+0+0)/3, (0+1+0)/3 and (0+0+0.5)/3 give (0.333333 0.333333 0.166667).
  EXPECT_STREQ(vc->string, "rgb=(0.333333 0.333333 0.166667)");
  EXPECT_EQ(c.numFaces(), 3);
  VertexFaceIter it(c, vc);
  // Each of the three new faces copies the split face's string.
  for (Face f; (f = it.next());) EXPECT_STREQ(f->string, "f");

  GMesh d;
  read_text(d, "Vertex 1 0 0 0 {rgb=(1 0 0)}\nVertex 2 3 0 0\nVertex 3 0 3 0\nFace 1 1 2 3\n");
  // When only some corners have a color, no average is formed and the center vertex gets no
  // string.
  EXPECT_EQ(d.center_split_face(d.idface(1))->string, nullptr);
}

TEST(GMeshEdits, RecordsReplayToTheSameMesh) {
  const std::string start = grid_text(6);
  GMesh m;
  read_text(m, start);
  // Positions must survive the text exactly for replayed midpoints to agree.
  std::ostringstream rec;
  // Nine significant digits let a float read back to the same value.
  rec.precision(9);

  std::ostringstream one;
  // recordChanges sends the text of later edits to the given stream, and each call switches the
  // target.
  m.recordChanges(&one);
  Edge e0 = m.edge(m.idvertex(8), m.idvertex(9));
  m.collapseEdgeVertex(e0, m.idvertex(8));
  EXPECT_EQ(one.str(), "Ecol 8 9\n");
  std::ostringstream cs;
  m.recordChanges(&cs);
  m.center_split_face(m.idface(30));
  std::string csr = cs.str();
  // A center split records deleting face 30, creating the center vertex, three Face lines and an
  // MVertex line.
  EXPECT_EQ(csr.rfind("DFace 30\nCVertex ", 0), 0u);
  size_t nface = 0;
  for (size_t p = csr.find("\nFace "); p != std::string::npos; p = csr.find("\nFace ", p + 1)) nface++;
  EXPECT_EQ(nface, 3u);
  EXPECT_NE(csr.find("\nMVertex "), std::string::npos);
  // The two captured pieces go into rec first, so rec holds every edit in order.
  rec << one.str() << csr;
  m.recordChanges(&rec);

  // A fixed seed makes the 200 random steps repeat on every run.
  Random r(3);
  int edits = 0;
  for (int step = 0; step < 200; step++) {
    Edge e = m.randomEdge(r);
    switch (r.getuint() % 6) {
      case 0:
        if (m.niceEdgeCollapse(e)) {
          Vertex vs = m.vertex2(e);
          m.collapseEdgeVertex(e, vs);
          // The new position must reach the record too, or the replayed mesh would differ here.
          m.setPoint(vs, Point(r.unif(), r.unif(), 0));
          edits++;
        }
        break;
      case 1:
        if (m.legalEdgeSwap(e)) {
          m.swapEdge(e);
          edits++;
        }
        break;
      case 2:
        m.splitEdge(e);
        edits++;
        break;
      case 3:
        m.center_split_face(m.face1(e));
        edits++;
        break;
      case 4:
        if (m.legalEdgeSwap(e)) {
          Vertex vo1 = m.sideVertex1(e), vo2 = m.sideVertex2(e);
          // Merging the two faces and cutting between the side vertices amounts to a swap made of
          // two recorded edits.
          m.split_face(m.coalesce_faces(e), vo1, vo2);
          edits++;
        }
        break;
      default:
        // Inserting and then removing a vertex records both steps.
        m.remove_vertex_between_edges(m.insert_vertex_on_edge(e));
        edits++;
        break;
    }
  }
  // Recording stops here, so the checks below add nothing to rec.
  m.recordChanges(nullptr);
  m.OK();
  EXPECT_GT(edits, 100);

  GMesh replay;
  // The start text followed by the recorded lines must rebuild m exactly, compared as written
  // text.
  read_text(replay, start + rec.str());
  replay.OK();
  EXPECT_EQ(written(replay), written(m));
}

TEST(GMesh, A3dFaces) {
  GMesh m;
  read_text(m, std::string(kTwoTriangles) + "Corner 2 1 {normal=(0 0 1) rgb=(0 1 0)}\n");
  std::ostringstream os;
  {
    // The writer's scope closes before reading so its output is complete in os; the color passed
    // to write is the default for corners with no rgb.
    WSA3dStream w(os);
    m.write(w, A3dVertexColor(A3dColor(1, 0, 0)));
  }
  std::istringstream is(os.str());
  RSA3dStream r(is);
  A3dElem e;
  // Comment elements are skipped up to the first polygon, face 1 with corners 1, 2, 3.
  do r.read(e);
  while (e.type() == A3dElem::TComment);
  ASSERT_EQ(e.type(), A3dElem::TPolygon);
  ASSERT_EQ(e.num(), 3);
  // Corner 2 of face 1 takes its normal and green from the Corner line, while corner 1 has no rgb
  // and gets the red default.
  EXPECT_EQ(compare(e[1].n, Vector(0, 0, 1)), 0);
  EXPECT_EQ(e[1].c.d[1], 1.f);
  EXPECT_EQ(e[0].c.d[0], 1.f);
  Polygon poly;
  m.polygon(m.idface(2), poly);
  // Face 2 is a right triangle with legs of 1, so its area is 0.5; edge 1-2 has length 1.
  EXPECT_FLOAT_EQ(m.area(m.idface(2)), 0.5f);
  EXPECT_FLOAT_EQ(m.length(m.edge(m.idvertex(1), m.idvertex(2))), 1.f);
}

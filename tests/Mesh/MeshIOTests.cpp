/*
 * Tests reading and writing of mesh files and the parsing of attribute text. A .m file is read,
 * written in the writer's own layout and read back. A blank line ends reading, and very long lines
 * are read whole. Malformed files fail with a "file:line: message" error and leave the mesh empty.
 * .obj files are read with their extra lines skipped. CParser splits attribute text into key/value
 * tokens, and getTraitValue extracts one key's value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Mesh/Mesh.h"
#include "Mesh/Parser.h"
#include "MeshTestUtil.h"

using namespace Teskel;
using meshtest::readText;
using meshtest::writeText;

TEST(CMeshFile, WritesTheReaderInputInItsOwnLayout) {
  // The input mixes a CRLF line, a vertex no face uses, a comment line and attributes on vertices,
  // a face, an edge and a corner.
  writeText("in.m",
            "Vertex 1 0 0 0\n"
            "Vertex 2 1 0 0 {uv=(1 0)}\n"
            "Vertex 3 0.123456789 1 0\n"
            "Vertex 4 1 1 0\r\n"
            "Vertex 9 5 5 5\n"
            "# comment line\n"
            "Face 1 1 2 3 {a}\n"
            "Face 2 3 2 4\n"
            "Edge 3 2 {sharp}\n"
            "Corner 1 1 {uv=(0 0)}\n");
  CMesh m;
  ASSERT_TRUE(m.read_m("in.m"));
  // Vertex 9 is used by no face and is not kept.
  EXPECT_EQ(m.idVertex(9), nullptr);
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(m.idVertex(i)->boundary()) << i;
  CEdge* e = m.vertexEdge(m.idVertex(3), m.idVertex(2));
  // Looked up as 3, 2, the edge still reports its ends as 2 then 3.
  EXPECT_EQ(m.edgeVertex1(e)->id(), 2);
  EXPECT_EQ(m.edgeVertex2(e)->id(), 3);
  EXPECT_EQ(m.idVertex(2)->string(), "uv=(1 0)");
  EXPECT_EQ(m.idVertex(1)->string(), "");

  ASSERT_TRUE(m.write_m("out.m"));
  // The writer uses 6 significant digits (0.123456789 becomes 0.123457) and puts a trailing space
  // on a vertex with no attribute. Faces come out rotated (1 2 3 as 3 1 2) with no space before
  // the attribute, and edges list the smaller id first.
  const std::string expected =
      "Vertex 1 0 0 0 \n"
      "Vertex 2 1 0 0 {uv=(1 0)}\n"
      "Vertex 3 0.123457 1 0 \n"
      "Vertex 4 1 1 0 \n"
      "Face 1 3 1 2{a}\n"
      "Face 2 4 3 2\n"
      "Edge 2 3 {sharp} \n"
      "Corner 1 1 {uv=(0 0)}\n";
  EXPECT_EQ(readText("out.m"), expected);

  // The written file reads back to the same elements and texts.
  CMesh back;
  ASSERT_TRUE(back.read_m("out.m"));
  EXPECT_EQ(back.numVertices(), 4);
  EXPECT_EQ(back.numFaces(), 2);
  EXPECT_EQ(back.idFace(1)->string(), "a");
  EXPECT_EQ(back.vertexEdge(back.idVertex(2), back.idVertex(3))->string(), "sharp");
  EXPECT_EQ(back.corner(back.idVertex(1), back.idFace(1))->string(), "uv=(0 0)");
  // The precision lost on writing stays lost when the file is read back.
  EXPECT_DOUBLE_EQ(back.idVertex(3)->point()[0], 0.123457);
}

TEST(CMeshFile, ShortLineEndsTheFileAndLongLinesAreReadWhole) {
  // The empty line stops reading, so vertex 4 and face 2 after it are never seen.
  writeText("short.m",
            "Vertex 1 0 0 0\nVertex 2 1 0 0\nVertex 3 0 1 0\nFace 1 1 2 3\n\n"
            "Vertex 4 1 1 0\nFace 2 3 2 4\n");
  CMesh m;
  ASSERT_TRUE(m.read_m("short.m"));
  EXPECT_EQ(m.numVertices(), 3);
  EXPECT_EQ(m.numFaces(), 1);

  const std::string big = "w=(" + std::string(5000, '7') + ")";
  writeText("long.m", "Vertex 1 0 0 0 {" + big + "}\nVertex 2 1 0 0\nVertex 3 0 1 0\nFace 1 1 2 3\n");
  CMesh l;
  ASSERT_TRUE(l.read_m("long.m"));
  EXPECT_EQ(l.idVertex(1)->string(), big);
  ASSERT_TRUE(l.write_m("long_out.m"));
  // The prefix length is the 16 characters of "Vertex 1 0 0 0 {", then big, then "}\n".
  EXPECT_EQ(readText("long_out.m").substr(0, 16 + big.size() + 2), "Vertex 1 0 0 0 {" + big + "}\n");
}

TEST(CMeshFile, MalformedFilesAreRejectedWithFileAndLine) {
  const std::string tri = "Vertex 1 0 0 0\nVertex 2 1 0 0\nVertex 3 0 1 0\n";
  // Each message follows the file name and line number. The last two cases are a third face on
  // edge 2-3 (faces 1 2 3, 3 2 4 and 2 3 5), and face 2 3 4 running 2→3 in the same direction as
  // face 1 2 3.
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {tri + "Face 1 1 2 5\n", ":4: face 1 names vertex 5, which does not exist"},
      {"Vertex 1 0 0\n", ":1: Vertex line has too few numbers"},
      {"Vertex 1 a 0 0\n", ":1: Vertex line has too few numbers"},
      {tri + "Face 1 1 2\n", ":4: Face line has too few numbers"},
      {tri + "Face 1 1 2 2\n", ":4: face 1 names one vertex twice"},
      {tri + "Face 1 1 2 3\nEdge 1 7 {sharp}\n", ":5: edge line names vertex 7, which does not exist"},
      {tri + "Vertex 4 1 1 0\nFace 1 1 2 3\nEdge 1 4 {sharp}\n", ":6: no edge joins vertices 1-4"},
      {tri + "Face 1 1 2 3\nCorner 1 2 {x}\n", ":5: corner line names face 2, which does not exist"},
      {tri + "Vertex 4 1 1 0\nFace 1 1 2 3\nCorner 4 1 {x}\n", ":6: vertex 4 is not a corner of face 1"},
      {tri + "Vertex 4 1 1 0\nVertex 5 1 1 1\nFace 1 1 2 3\nFace 2 3 2 4\nFace 3 2 3 5\n",
       ":8: edge 2-3 would get a third face"},
      {tri + "Vertex 4 1 1 0\nFace 1 1 2 3\nFace 2 2 3 4\n", ":6: face 2 runs edge 2-3 the same way as another face"},
  };
  for (const Case& c : cases) {
    writeText("bad.m", c.text);
    CMesh m;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m.read_m("bad.m")) << c.text;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "bad.m" + c.message + "\n");
    // A failed read leaves no vertices or faces behind.
    EXPECT_EQ(m.numVertices(), 0);
    EXPECT_EQ(m.numFaces(), 0);
  }

  CMesh none;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(none.read_m("missing.m"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error is opening file missing.m\n");
  // Writing into a directory that does not exist returns false.
  EXPECT_FALSE(none.write_m("no_such_dir/out.m"));
}

TEST(CMeshFile, ReadsPolygonFiles) {
  writeText("quad.obj",
            "# two triangles\nv 0 0 0\nv 1 0 0\nvt 0.5 0.5\nv 1 1 0\nv 0 1 0\nvn 0 0 1\n\n"
            "f 1 2 3\nf 1,3,4\n");
  CMesh m;
  ASSERT_TRUE(m.read_obj("quad.obj"));
  EXPECT_EQ(m.numVertices(), 4);
  EXPECT_EQ(m.numFaces(), 2);
  EXPECT_DOUBLE_EQ(m.idVertex(3)->point()[1], 1.0);
  // Diagonal 1-3 is shared by both triangles, so it is interior; every rim vertex stays on the
  // boundary.
  EXPECT_FALSE(m.isBoundary(m.vertexEdge(m.idVertex(1), m.idVertex(3))));
  EXPECT_TRUE(m.idVertex(2)->boundary());

  writeText("bad.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 4\n");
  CMesh b;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(b.read_obj("bad.obj"));
  // .obj errors use the same file:line format as .m files.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "bad.obj:4: face 1 names vertex 4, which does not exist\n");
  EXPECT_FALSE(b.read_obj("missing.obj"));
}

TEST(CParser, SplitsAttributeTexts) {
  // A value runs from '(' to the matching ')' inclusive, even with no space before the next key.
  // "k=" or "k=xyz" without '(' yields no token, and "k=ab(1 2" skips to '(' and keeps the
  // unclosed rest.
  struct Case {
    std::string text;
    std::vector<std::pair<std::string, std::string>> tokens;
  } cases[] = {
      {"sharp w=(0.5) uv=(1 2)", {{"sharp", ""}, {"w", "(0.5)"}, {"uv", "(1 2)"}}},
      {"w=(0.5)duv=(1 2)", {{"w", "(0.5)"}, {"duv", "(1 2)"}}},
      {"  a  b", {{"a", ""}, {"b", ""}}},
      {"k=", {}},
      {"k=xyz", {}},
      {"k=ab(1 2", {{"k", "(1 2"}}},
      {"k=(", {{"k", "("}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    CParser p(c.text);
    std::vector<std::pair<std::string, std::string>> got;
    for (CToken* t : p.m_tokens) got.emplace_back(t->m_key, t->m_value);
    EXPECT_EQ(got, c.tokens) << c.text;
  }

  const std::string big(3000, '5');
  // A 3000-character value is kept whole and followed by a second token.
  CParser p("x=(" + big + ") y");
  ASSERT_EQ(p.m_tokens.size(), 2u);
  EXPECT_EQ(p.m_tokens.front()->m_value, "(" + big + ")");
}

TEST(CParser, TraitValues) {
  // getTraitValue returns the text inside the parentheses. A key is found only at the start or
  // after a space, so "uv" inside "duv" and "duv" right after ')' are not matched. An unclosed
  // value runs to the end of the text.
  struct Case {
    const char* text;
    const char* key;
    const char* value;
  } cases[] = {
      {"uv=(1 2) duv=(3 4)", "uv", "1 2"},
      {"uv=(1 2) duv=(3 4)", "duv", "3 4"},
      {"duv=(3 4)", "uv", ""},
      {"w=(0.5)duv=(1 2)", "duv", ""},
      {"sharp father=(12", "father", "12"},
      {"landmarkindex=(38L)", "landmarkindex", "38L"},
  };
  for (const Case& c : cases) EXPECT_EQ(getTraitValue(c.text, c.key), c.value) << c.text << " / " << c.key;
}

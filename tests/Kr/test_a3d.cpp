/*
 * Tests the A3d stream format: WSA3dStream writes polygons, polylines, points, comments and
 * commands in a text, binary or old text layout chosen per element or by environment variables,
 * and RSA3dStream reads them back into A3dElem. The text tests fix the exact output, including
 * that colors and normals are written only when needed. Round trips through reread show that
 * reading and writing again reproduces the stream byte for byte. Bad input and misuse of an
 * element end the process with exit code 1 and a message that the death tests match.
 */
#include <stdlib.h>

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Kr/A3dStream.h"

using testing::ExitedWithCode;

namespace {

const A3dVertexColor kRedish(A3dColor(0.5f, 0.25f, 0.125f), A3dColor(1, 1, 1),
                             A3dColor(0.75f, 0, 0));

// Appends one vertex; a zero normal and white color are the defaults, matching what the writer
// treats as unset.
void add(A3dElem& e, float x, float y, float z, const Vector& n = Vector(0, 0, 0),
         const A3dVertexColor& c = A3dVertexColor::White) {
  e += A3dVertex(Point(x, y, z), n, c);
}

// Drops the writer's "# Created by" header line, which differs between runs, and returns "" when
// there is no newline.
std::string after_first_line(const std::string& s) {
  size_t nl = s.find('\n');
  return nl == std::string::npos ? "" : s.substr(nl + 1);
}

// Writes a fixed mix of every element kind.
void write_sample(WA3dStream& w, int binary) {
  A3dElem tri(A3dElem::TPolygon, binary);
  add(tri, 0, 0, 0, Vector(0, 0, 1));
  add(tri, 1, 0, 0, Vector(0, 0, 1));
  add(tri, 0, 1, 0, Vector(0, 0, 1), kRedish);
  w.write(tri);
  A3dElem line(A3dElem::TPolyline, binary);
  add(line, 0.1f, 0.2f, 0.3f, Vector(0, 0, 0), kRedish);
  add(line, 1e-7f, -2.5e8f, 3, Vector(0.6f, 0.8f, 0));
  w.write(line);
  w.writeComment("a comment\nwith two lines");
  A3dElem pt(A3dElem::TPoint, binary, 0);
  add(pt, 7, 8, 9, Vector(0, 1, 0), A3dVertexColor::Blue);
  w.write(pt);
  w.writeEndObject(binary, 1.5f, 2);
  w.writeClearObject(binary, 3, 4);
  w.writeEndFrame(binary);
  A3dElem quad(A3dElem::TPolygon, binary);
  add(quad, 0, 0, 0);
  add(quad, 1, 0, 0);
  add(quad, 1, 1, 0);
  add(quad, 0, 1, 0, Vector(0, 0, -1));
  w.write(quad);
}

// Reads every element of s and writes it again; returns the new stream.
std::string reread(const std::string& s, int* nelem) {
  std::istringstream is(s);
  RSA3dStream r(is);
  std::ostringstream os;
  {
    WSA3dStream w(os);
    A3dElem e;
    *nelem = 0;
    for (;;) {
      r.read(e);
      // TEndFile is the only way out of the loop and is not counted or written.
      if (e.type() == A3dElem::TEndFile) break;
      ++*nelem;
      w.write(e);
    }
  }
  return os.str();
}

}  // namespace

TEST(A3d, TextWriterLayout) {
  std::ostringstream os;
  WSA3dStream w(os);
  A3dElem tri(A3dElem::TPolygon);
  add(tri, 0, 0, 0, Vector(0, 0, 1));
  add(tri, 1, 0, 0, Vector(0, 0, 1));
  add(tri, 0, 1, 0, Vector(0, 0, 1));
  w.write(tri);
  // The second identical triangle is written without d, s and g lines, since those are emitted
  // only when the color changes; each vertex still gets its own normal line.
  w.write(tri);
  w.flush();
  std::string s = os.str();
  // rfind with position 0 can only match at the start, so this asserts that the output begins with
  // the header.
  ASSERT_EQ(s.rfind("# Created by WA3dStream on ", 0), 0u);
  EXPECT_EQ(after_first_line(s),
            "\nP 0 0 0\nd 1 1 1\ns 1 1 1\ng 1 0 0\n"
            "n 0 0 1\nv 0 0 0\nn 0 0 1\nv 1 0 0\nn 0 0 1\nv 0 1 0\nE 0 0 0\n\n"
            "P 0 0 0\nn 0 0 1\nv 0 0 0\nn 0 0 1\nv 1 0 0\nn 0 0 1\nv 0 1 0\nE 0 0 0\n\n");
}

TEST(A3d, NormalsCommentsAndCommands) {
  std::ostringstream os;
  WSA3dStream w(os);
  A3dElem pt(A3dElem::TPoint, 0, 0);
  add(pt, 1, 2, 3, Vector(1e-6f, 0, 1));
  w.write(pt);
  // The first normal prints as "n 0 0 1" while this one prints its 1e-06 component, so how a
  // normal is printed depends on its other components, not only on the tiny x value.
  pt[0].n = Vector(1e-6f, 0, 0.5f);
  w.write(pt);
  w.writeComment("one\ntwo");
  // Each newline-separated part of a comment gets its own '#' line, and a trailing newline adds an
  // empty "#" line.
  w.writeComment("end\n");
  w.writeEndObject(0, 2, 3);
  w.writeEndFrame(0);
  EXPECT_EQ(after_first_line(os.str()),
            "d 1 1 1\ns 1 1 1\ng 1 0 0\nn 0 0 1\np 1 2 3\n"
            "n 1e-06 0 0.5\np 1 2 3\n"
            "#one\n#two\n#end\n#\n"
            "\no 2 3 0\n\nf 0 0 0\n\n");
}

TEST(A3d, BinaryRecordBytes) {
  ::setenv("A3DBINARY", "1", 1);
  std::ostringstream os;
  {
    WSA3dStream w(os);
    A3dElem line(A3dElem::TPolyline, 0, 0);
    add(line, 0, 0, 0);
    add(line, 1, 2, 3);
    w.write(line);
  }
  ::unsetenv("A3DBINARY");
  std::string s = after_first_line(os.str());
  const unsigned char expect[] = {0x03, 0x00, 0x00, 0x76, 0x3F, 0x80, 0x00, 0x00,
                                  0x40, 0x00, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00};
  // Every binary record is 16 bytes and no blank separator lines appear, so 7 records give exactly
  // 112 bytes.
  ASSERT_EQ(s.size(), 7 * 16u);  // L, d, s, g, two vertices, E; no blank lines
  EXPECT_EQ(s.substr(5 * 16, 16), std::string(reinterpret_cast<const char*>(expect), 16));
  const char types[] = "LdsgvvE";
  // The fourth byte of each record carries the record's type letter.
  for (int i = 0; i < 7; i++) EXPECT_EQ(s[16 * i + 3], types[i]);
}

TEST(A3d, OldTextForm) {
  ::setenv("A3DOLD", "1", 1);
  std::ostringstream os;
  {
    WSA3dStream w(os);
    A3dElem line(A3dElem::TPolyline);
    add(line, 0, 0, 0, Vector(0, 0, 1));
    add(line, 1, 2, 3);
    w.write(line);
    w.writeEndFrame();
  }
  ::unsetenv("A3DOLD");
  // The old text form puts the numbers before the record letter; this literal fixes that layout
  // line by line.
  EXPECT_EQ(after_first_line(os.str()),
            "1 1 1 d\n1 1 1 s\n1 0 0 p\n0 0 0 0\n0 0 1 n\n1 2 3 1\n0 0 0 f\n");
}

TEST(A3d, ReadElements) {
  // Mixes a normal before a point, a color change, a blank line, leading spaces, a non-empty and
  // an empty comment, and an end-object command.
  std::istringstream is("n 0 0 1\np 1 2 3\nd 0.5 0.5 0.5\n\n  p 4 5 6\n#note\n#\no 1 2 3\n");
  RSA3dStream r(is);
  A3dElem e;
  r.read(e);
  ASSERT_EQ(e.type(), A3dElem::TPoint);
  ASSERT_EQ(e.num(), 1);
  EXPECT_EQ(compare(e[0].p, Point(1, 2, 3)), 0);
  EXPECT_EQ(compare(e[0].n, Vector(0, 0, 1)), 0);
  // A point read with no preceding d line has a zero diffuse color, not white.
  EXPECT_EQ(compare(e[0].c.d, ColorZERO), 0);
  r.read(e);
  // The normal read for the first point does not carry over to the second.
  EXPECT_TRUE(e[0].n.iszero());
  EXPECT_EQ(compare(e[0].c.d, A3dColor(0.5f, 0.5f, 0.5f)), 0);
  r.read(e);
  ASSERT_EQ(e.type(), A3dElem::TComment);
  EXPECT_STREQ(e.comment(), "note");
  r.read(e);
  ASSERT_EQ(e.type(), A3dElem::TComment);  // an empty comment line
  EXPECT_STREQ(e.comment(), "");
  r.read(e);
  ASSERT_EQ(e.type(), A3dElem::TEndObject);
  EXPECT_EQ(e.f(2), 3.f);
  // Reading past the end keeps returning TEndFile, each with f(0) equal to 0.
  for (int i = 0; i < 2; i++) {
    r.read(e);
    EXPECT_EQ(e.type(), A3dElem::TEndFile);
    EXPECT_EQ(e.f(0), 0.f);
  }
}

TEST(A3d, TextRoundTripIsByteExact) {
  std::ostringstream os;
  {
    WSA3dStream w(os);
    write_sample(w, 0);
  }
  int n = 0;
  std::string again = reread(os.str(), &n);
  // The header line of the first stream is read back as a comment element, which is why it counts
  // and why the reread output without its own header equals the whole original.
  EXPECT_EQ(n, 10);  // start comment, 2 comment lines, 4 geometry, 3 commands
  EXPECT_EQ(after_first_line(again), os.str());
}

TEST(A3d, BinaryRoundTripIsBitExact) {
  std::ostringstream os;
  {
    WSA3dStream w(os);
    write_sample(w, 1);
  }
  int n = 0;
  std::string again = reread(os.str(), &n);
  EXPECT_EQ(n, 10);
  EXPECT_EQ(after_first_line(again), os.str());
  std::istringstream is(os.str());
  RSA3dStream r(is);
  A3dElem e;
  do r.read(e);
  while (e.type() != A3dElem::TPolyline);
  // Binary elements stay binary when read, and their floats, including the color's g component,
  // come back bit for bit.
  EXPECT_TRUE(e.binary());
  EXPECT_EQ(e[1].p[0], 1e-7f);
  EXPECT_EQ(e[1].p[1], -2.5e8f);
  EXPECT_EQ(e[1].n[0], 0.6f);
  EXPECT_EQ(e[0].c.g[0], 0.75f);
}

TEST(A3d, ElementChecks) {
  A3dElem e(A3dElem::TPolyline, 0, 2);
  // update changes only the type; the two vertices from the constructor stay and addvertices(1)
  // returns the index of the first new vertex.
  e.update(A3dElem::TPolygon);
  EXPECT_EQ(e.addvertices(1), 2);
  e[0].p = Point(0, 0, 0);
  e[1].p = Point(2, 0, 0);
  e[2].p = Point(0, 2, 0);
  // The counterclockwise triangle in the xy plane has normal +z.
  EXPECT_EQ(compare(e.pnormal(), Vector(0, 0, 1)), 0);
  A3dElem c;
  c.copy(e);
  EXPECT_EQ(c.num(), 3);
  EXPECT_EQ(c[2].p[1], 2.f);
  // A point may hold at most one vertex, f() is only for command types, and copying an element
  // into itself is fatal.
  EXPECT_EXIT(e.update(A3dElem::TPoint), ExitedWithCode(1), "assertx\\(_v.num\\(\\)<=1\\)");
  EXPECT_EXIT(e.f(0), ExitedWithCode(1), "assertx\\(commandtype\\(_type\\)\\)");
  EXPECT_EXIT(c.copy(c), ExitedWithCode(1), "assertx\\(this!=&e\\)");
  std::ostringstream os;
  WSA3dStream w(os);
  e.init(A3dElem::TPolygon, 0, 2);
  EXPECT_EXIT(w.write(e), ExitedWithCode(1), "assertx\\(e.num\\(\\)>=3\\)");
  // A comment line longer than the writer's internal line buffer is fatal instead of being cut.
  EXPECT_EXIT(w.writeComment(std::string(250, 'x').append("\n").c_str()), ExitedWithCode(1),
              "assertx\\(p-string<\\(int\\)sizeof\\(s\\)\\)");
}

TEST(A3d, BadInputStopsWithPosition) {
  // Each malformed input must stop reading with a message; most include the record number and byte
  // offset where reading stopped.
  struct Case {
    std::string input;
    const char* message;
  } cases[] = {
      {"P 0 0 0\nv 0 0 0\nv 1 0 0\nE 0 0 0\n", "assertx\\(nv>=3\\)"},
      {"P 0 0 0\nv 0 0 0\n", "end of input after record 2 at byte 8.*EOF within poly"},
      {"p 1 2\n", "malformed record 'p' at record 1 at byte 0"},
      {"d 1 1 1\nv 1 x 3\n", "malformed record 'v' at record 2 at byte 8"},
      {std::string("p 1 2 3\n\x03\x00\x00\x70\x3f\x80", 14),
       "binary record truncated at record 2 at byte 8"},
      {std::string("\x03\x01\x00\x70", 4) + std::string(12, '\0'), "assertx\\(buf.magic\\[1\\]==0\\)"},
      {"n 0 0 1\nn 0 0 1\np 0 0 0\n", "assertx\\(normal.iszero\\(\\)\\)"},
      {"x 0 0 0\n", "unknown type 'x'"},
      {"P 0 0 0\no 0 0 0\n", "within polygon, type 'o'"},
  };
  for (const Case& c : cases) {
    std::istringstream is(c.input);
    RSA3dStream r(is);
    A3dElem e;
    // The whole read loop runs inside EXPECT_EXIT, so the failure can happen at any record.
    auto read_all = [&] {
      do r.read(e);
      while (e.type() != A3dElem::TEndFile);
    };
    EXPECT_EXIT(read_all(), ExitedWithCode(1), c.message) << c.input;
  }
}

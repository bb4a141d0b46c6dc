/*
 * Checks Solid's text mesh reader and writer, in their stream and file-path forms, against golden
 * strings, and round-trips the BYU writer and reader. The expected outputs pin down what the
 * writer emits: dropped unused and unknown lines, rotated face vertex lists, ordered edge keys and
 * numbers at six significant digits. Error tests capture stderr, require a "file:line:" prefix and
 * expect an empty solid after a rejected read. Write failures must surface as FException with a
 * fixed message. Test files are created in the working directory.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "MeshFixtures.h"

using namespace Teskel;

namespace {

// Comments, foreign keywords, an empty line, glued braces, Edge and Corner
// lines, a stray "}" and no line feed at the end.
const char* kInput =
    "# a comment\n"
    "Vertex 1 0 0 0 {uv=(0 0)}\n"
    "Vertex 2 1 0 0{uv=(1 0)}\n"
    "Vertex 3 0 1 0\n"
    "Vertex 4 0.1234567 1234567 0.5\n"
    "vertex 9 0 0 0\n"
    "Vertex2 8 0 0 0\n"
    "Vertex 7 5 5 5\n"
    "\n"
    "Face 1 1 2 3 {rgb=(1 0 0)}\n"
    "Face 2 2 4 3\n"
    "Edge 3 2 {w=(1)}\n"
    "Edge 3 2 {sharp}\n"
    "Edge 1 2 {sharp}\n"
    "Corner 3 1 {uv=(0 1)}\n"
    "Corner 4 2 {a}b}";

// Stream-writer output for kInput. Lowercase "vertex", "Vertex2" and unused vertex 7 vanish, and
// 1234567 prints as 1.23457e+06. Face 1 2 3 comes out as 3 1 2. The later of the two "Edge 3 2"
// lines wins and is keyed 2 3, and "{a}b}" keeps only "a".
const char* kStreamOut =
    "Vertex 1 0 0 0 {uv=(0 0)}\n"
    "Vertex 2 1 0 0 {uv=(1 0)}\n"
    "Vertex 3 0 1 0\n"
    "Vertex 4 0.123457 1.23457e+06 0.5\n"
    "Face 1 3 1 2 {rgb=(1 0 0)}\n"
    "Face 2 3 2 4\n"
    "Edge 1 2 {sharp}\n"
    "Edge 2 3 {sharp}\n"
    "Corner 3 1 {uv=(0 1)}\n"
    "Corner 4 2 {a}\n";

// The path writer differs only by a trailing space after a vertex with no string and after an
// edge's string.
const char* kPathOut =
    "Vertex 1 0 0 0 {uv=(0 0)}\n"
    "Vertex 2 1 0 0 {uv=(1 0)}\n"
    "Vertex 3 0 1 0 \n"
    "Vertex 4 0.123457 1.23457e+06 0.5 \n"
    "Face 1 3 1 2 {rgb=(1 0 0)}\n"
    "Face 2 3 2 4\n"
    "Edge 1 2 {sharp} \n"
    "Edge 2 3 {sharp} \n"
    "Corner 3 1 {uv=(0 1)}\n"
    "Corner 4 2 {a}\n";

std::string slurp(const std::string& path) {
    std::ifstream is(path);
    std::stringstream ss;
    ss << is.rdbuf();
    return ss.str();
}

void spit(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string streamWrite(Solid& s) {
    std::ostringstream os;
    s.write(os);
    return os.str();
}

}  // namespace

TEST(MeshFormat, StreamReadWriteGolden) {
    Solid s;
    std::istringstream is(kInput);
    ASSERT_TRUE(s.read(is));
    EXPECT_EQ(s.numVertices(), 4);  // vertex 7 belongs to no face
    EXPECT_EQ(streamWrite(s), kStreamOut);
    // Reading labels the boundary, and edge 2-3, shared by faces 1 and 2, gets a half-edge in both
    // slots.
    EXPECT_TRUE(s.idVertex(1)->boundary());
    EXPECT_NE(s.idEdge(2, 3)->halfedge(1), nullptr);

    // Each cycle rotates the face's vertex list once more.
    Solid again;
    std::istringstream is2(kStreamOut);
    ASSERT_TRUE(again.read(is2));
    std::string out = streamWrite(again);
    // 3 1 2 read back comes out as 2 3 1, while the corner line is unchanged.
    EXPECT_NE(out.find("Face 1 2 3 1 {rgb=(1 0 0)}\n"), std::string::npos);
    EXPECT_NE(out.find("Corner 3 1 {uv=(0 1)}\n"), std::string::npos);
}

TEST(MeshFormat, PathReadWriteGolden) {
    spit("in.m", kInput);
    Solid s;
    ASSERT_TRUE(s.read("in.m"));
    s.write("out.m");
    EXPECT_EQ(slurp("out.m"), kPathOut);
    // Both readers take the other writer's form.
    Solid t;
    ASSERT_TRUE(t.read("out.m"));
    std::istringstream is(kPathOut);
    Solid u;
    ASSERT_TRUE(u.read(is));
    // t read the path writer's file through the path reader and u read the same text through the
    // stream reader; both must yield the same mesh.
    EXPECT_EQ(streamWrite(t), streamWrite(u));
}

TEST(MeshFormat, PathReaderSplitsAtTabsAndCarriageReturns) {
    // Tab separators and CRLF line ends; vertex 3's string must come back without the carriage
    // return.
    spit("tabs.m", "Vertex\t1 0 0 0\r\nVertex 2 1 0 0\r\nVertex 3 0 1 0 {uv=(0 1)}\r\nFace 1 1 2 3\r\n");
    Solid s;
    ASSERT_TRUE(s.read("tabs.m"));
    EXPECT_EQ(s.numFaces(), 1);
    EXPECT_EQ(s.idVertex(3)->string(), "uv=(0 1)");
    // The stream reader sees "Vertex\t1" as a foreign keyword.
    std::ifstream is("tabs.m");
    Solid t;
    EXPECT_FALSE(t.read(is, "tabs.m"));  // so face 1 names a missing vertex
}

TEST(MeshFormat, LongAttributeStringsSurvive) {
    // An attribute of more than 5000 characters must come back whole after a path read, a path
    // write and a stream read.
    std::string attr = "note=(" + std::string(5000, 'x') + ")";
    std::string text = "Vertex 1 0 0 0 {" + attr + "}\nVertex 2 1 0 0\nVertex 3 0 1 0\nFace 1 1 2 3\n";
    spit("long.m", text);
    Solid s;
    ASSERT_TRUE(s.read("long.m"));
    EXPECT_EQ(s.idVertex(1)->string(), attr);
    s.write("long2.m");
    Solid t;
    std::ifstream is("long2.m");
    ASSERT_TRUE(t.read(is));
    EXPECT_EQ(t.idVertex(1)->string(), attr);
}

TEST(MeshFormat, MalformedInputIsRejectedWithFileAndLine) {
    const char* tri = "Vertex 1 0 0 0\nVertex 2 1 0 0\nVertex 3 0 1 0\n";
    struct Case {
        std::string text;
        const char* where;
    } cases[] = {
        {"Vertex 1 0 0\n", "bad.m:1:"},
        {"Vertex x 0 0 0\n", "bad.m:1:"},
        {"Vertex 1 0 0 0\nVertex 1 1 1 1\n", "bad.m:2:"},
        {std::string(tri) + "Face 1 1 2 9\n", "bad.m:4:"},
        {std::string(tri) + "Face 1 1 2\n", "bad.m:4:"},
        {std::string(tri) + "Vertex 4 1 1 0\nFace 1 1 2 3 4\n", "bad.m:5:"},
        {std::string(tri) + "Face 1 1 1 2\n", "bad.m:4:"},
        {std::string(tri) + "Vertex 4 1 1 0\nFace 1 1 2 3\nFace 1 2 4 3\n", "bad.m:6:"},
        {std::string(tri) + "Vertex 4 1 1 0\nVertex 5 1 1 1\nFace 1 1 2 3\nFace 2 2 1 4\nFace 3 1 2 5\n",
         "bad.m:8:"},
        {std::string(tri) + "Face 1 1 2 3\nEdge 1 5 {sharp}\n", "bad.m:5:"},
        {std::string(tri) + "Face 1 1 2 3\nEdge 1 2\n", "bad.m:5:"},
        {std::string(tri) + "Face 1 1 2 3\nCorner 1 2 {uv=(0 0)}\n", "bad.m:5:"},
    };
    for (const Case& c : cases) {
        Solid s;
        std::istringstream is(c.text);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(s.read(is, "bad.m")) << c.text;
        std::string err = testing::internal::GetCapturedStderr();
        // rfind from position 0 matches only at the start, so this checks the prefix.
        EXPECT_EQ(err.rfind(c.where, 0), 0u) << c.text << " -> " << err;
        // A rejected read must leave the solid empty, not half built.
        EXPECT_EQ(s.numVertices() + s.numFaces() + s.numEdges(), 0) << c.text;
    }
}

TEST(MeshFormat, MissingFilesAndUnwritablePaths) {
    Solid s;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s.read("no/such/file.m"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error is opening file no/such/file.m\n");
    EXPECT_EQ(s.numVertices(), 0);

    std::ifstream missing("no/such/file.m");
    EXPECT_TRUE(s.read(missing));  // a stream that failed to open reads nothing
    EXPECT_EQ(s.numVertices(), 0);

    try {
        // The target directory is missing, so opening fails and FException is thrown; FAIL runs
        // only if nothing is thrown.
        s.write("no/such/dir/out.m");
        FAIL();
    } catch (const FException& e) {
        EXPECT_STREQ(e.msg, "failed to open file");
    }
}

// Vertices used by no face are dropped, so a text of bare vertices reads as an empty mesh.
TEST(MeshFormat, VerticesAloneGiveAnEmptyMesh) {
    Solid s;
    std::istringstream is("Vertex 1 0 0 0\nVertex 2 1 0 0");
    ASSERT_TRUE(s.read(is));
    EXPECT_EQ(s.numVertices(), 0);
}

TEST(MeshFormat, ByuRoundTrip) {
    Solid s;
    for (int i = 1; i <= 3; ++i) fixture::addVertex(s, i, i, 0, 0.5);
    fixture::addFace(s, 1, 1, 2, 3);
    std::ostringstream os;
    s.writeBYU(os);
    // The BYU header counts one part, three vertices, one polygon and three connectivity entries,
    // then gives the part's polygon range. Coordinates print with six decimals. The polygon starts
    // at vertex 3 as in the text format and its last index is negated to close it.
    EXPECT_EQ(os.str(),
              "1 3 1 3\n1 1\n    1.000000    0.000000    0.500000\n    2.000000    0.000000    0.500000\n"
              "    3.000000    0.000000    0.500000\n    3    1    -2\n");
    Solid t;
    std::istringstream is(os.str());
    ASSERT_TRUE(t.readBYU(is));
    EXPECT_EQ(t.numFaces(), 1);
    EXPECT_EQ(t.idVertex(2)->point(), Point(2, 0, 0.5));
    EXPECT_NE(t.idEdge(1, 3), nullptr);
}

TEST(MeshFormat, SparseAndNegativeIds) {
    Solid s;
    std::istringstream is(
        "Vertex 2000000000 0 0 0\nVertex -3 1 0 0\nVertex 5 0 1 0\nFace 9 2000000000 -3 5\n"
        "Edge 5 -3 {sharp}\nVertex 5 1 1 1\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s.read(is, "ids.m"));  // the last line repeats id 5
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ids.m:6: duplicate vertex id 5\n");
    std::istringstream ok("Vertex 2000000000 0 0 0\nVertex -3 1 0 0\nVertex 5 0 1 0\nFace 9 2000000000 -3 5\n"
                          "Edge 5 -3 {sharp}\n");
    // The same solid reads again after the failed read; ids may be huge, negative and far apart.
    ASSERT_TRUE(s.read(ok));
    // Edge lookups accept the ids in either order.
    EXPECT_EQ(s.idEdge(-3, 5)->string(), "sharp");
    EXPECT_NE(s.idEdge(-3, 2000000000), nullptr);
}

TEST(MeshFormat, FailedWritesAreReportedWithoutLeftovers) {
    Solid s;
    for (int i = 1; i <= 3; ++i) fixture::addVertex(s, i, i, 0);
    fixture::addFace(s, 1, 1, 2, 3);
    try {
        // /dev/full opens but fails every write, so the write error is thrown rather than the open
        // error.
        s.write("/dev/full");
        FAIL();
    } catch (const FException& e) {
        EXPECT_STREQ(e.msg, "failed to write file");
    }
    // keep.m starts with old text that the later write must replace.
    spit("keep.m", "old");
    Solid t;
    EXPECT_THROW(t.write("no/such/dir/keep.m"), FException);
    s.write("keep.m");
    // The new contents start with vertex 1's line, trailing space included, as the path writer
    // emits it.
    EXPECT_EQ(slurp("keep.m").rfind("Vertex 1 1 0 0 \n", 0), 0u);
    std::ifstream part("keep.m.part");
    EXPECT_FALSE(part.good());  // no temporary left behind
}

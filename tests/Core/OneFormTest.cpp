/*
 * Tests ComplexOneForm's file form: a fixed-size array of entries, each two ids and a value taken
 * from a Point's first two coordinates. The writer emits a ClassName line, a Size line and one
 * Edge line per slot, empty slots included. The reader sizes the array from the Size line and
 * fills slots in order. Malformed files must fail with a "file:line:" message on stderr and leave
 * the size at zero.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Core/ComplexOneForm.h"
#include "MeshFixtures.h"

using namespace Teskel;

namespace {

std::string slurp(const std::string& path) {
    std::ifstream is(path);
    std::stringstream ss;
    ss << is.rdbuf();
    return ss.str();
}

void spit(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

}  // namespace

TEST(ComplexOneForm, WriteReadRoundTripIsByteExact) {
    ComplexOneForm f(3);
    f.insert(12, 57, Point(0.125, -3.5e-05, 7));
    f.insert(1, 2, Point(0.1234567, 1234567, 0));
    ASSERT_TRUE(f.write("a.fm"));
    // Inserts fill slots 0 and 1, and empty slot 2 is written as Edge 0 0 (0 0). The third
    // coordinate 7 is not written. Six significant digits turn 0.1234567 into 0.123457, which is
    // what reads back.
    const std::string text =
        "ClassName N6Teskel14ComplexOneFormE\nSize 3\nEdge 12 57 (0.125 -3.5e-05)\n"
        "Edge 1 2 (0.123457 1.23457e+06)\nEdge 0 0 (0 0)\n";
    EXPECT_EQ(slurp("a.fm"), text);
    ComplexOneForm g;
    ASSERT_TRUE(g.read("a.fm"));
    EXPECT_EQ(g.GetSize(), 3);
    EXPECT_DOUBLE_EQ(g[1].m_w[0], 0.123457);
    ASSERT_TRUE(g.write("b.fm"));
    EXPECT_EQ(slurp("b.fm"), text);
    ComplexOneForm copy(g);
    EXPECT_EQ(copy[0].m_id[1], 57);
    // g was read with all three lines, the zero one included, so every slot counts as filled and
    // the copy refuses a further insert.
    EXPECT_THROW(copy.insert(1, 1, Point()), std::out_of_range);
}

TEST(ComplexOneForm, SizeLineSetsTheArray) {
    // The ClassName text is not checked, and the last line has no line feed.
    spit("short.fm", "ClassName anything at all\nSize 4\nEdge 1 2 (1 2)\nEdge 2 3 (3 4)");
    ComplexOneForm f;
    ASSERT_TRUE(f.read("short.fm"));
    EXPECT_EQ(f.GetSize(), 4);
    // Two Edge lines fill two of the four slots; the rest stay zero.
    EXPECT_EQ(f.filled(), 2);
    EXPECT_EQ(f[1].m_w, Point(3, 4, 0));
    EXPECT_EQ(f[3].m_w, Point(0, 0, 0));
}

TEST(ComplexOneForm, MalformedFilesAreRejected) {
    Solid tri;
    for (int i = 1; i <= 3; ++i) fixture::addVertex(tri, i, i, 0);
    fixture::addFace(tri, 1, 1, 2, 3);
    struct Case {
        const char* text;
        const char* where;
    } cases[] = {
        {"ClassName x\nEdge 1 2 (1 2)\n", "bad.fm:2:"},
        {"ClassName x\n", "bad.fm:0:"},
        {"Size -2\n", "bad.fm:1:"},
        {"Size 1000000000000\n", "bad.fm:1:"},
        {"Size\n", "bad.fm:1:"},
        {"Size 1\nEdge 1 2 (1 2)\nEdge 2 3 (1 2)\n", "bad.fm:3:"},
        {"Size 1\nEdge 1 (1 2)\n", "bad.fm:2:"},
        {"Size 1\nEdge 1 2 1 2\n", "bad.fm:2:"},
        {"Size 1\nEdge 1 2 (1 2\n", "bad.fm:2:"},
        {"Size 1\nEdge 1 7 (1 2)\n", "bad.fm:2:"},
    };
    for (const Case& c : cases) {
        spit("bad.fm", c.text);
        ComplexOneForm f;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(f.read("bad.fm", &tri)) << c.text;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.rfind(c.where, 0), 0u) << c.text << " -> " << err;
        EXPECT_EQ(f.GetSize(), 0);
    }
}

TEST(ComplexOneForm, UnreadableAndUnwritableFilesAreReported) {
    ComplexOneForm f;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(f.read("no/such.fm"));
    EXPECT_FALSE(f.write("no/such/dir/x.fm"));
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(f.GetSize(), 0);
}

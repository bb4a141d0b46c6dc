/*
 * Tests rectangular grid generation: the -Net command writing a fixed grid, -GenerateRectNet and
 * -flex_GenerateRectNet sampling a surface's uv box, and the GenerateRectNet class used directly.
 * Outputs are checked as exact text, by Euler characteristic, and by a positive uv area on every
 * face through uvArea. The direct test checks that the grid width is the box aspect ratio times
 * the height, truncated. It also checks that the UVVertexTrait the net puts on the surface is gone
 * afterwards while vertex strings are unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "Core/Solid.h"
#include "GridFixtures.h"
#include "conformal/GenerateRectNet.h"
#include "conformal/UVVertexTrait.h"

using namespace Teskel;
using gridfix::Vec3;

namespace {

// Signed uv area of a face, from its corners in walking order.
double uvArea(Face* f) {
    // Walks the three corners from the first half-edge's target through m_next. Half the 2-D cross
    // product is positive for counterclockwise uv; for example (0,0), (1,0), (0,1) gives 0.5.
    HalfEdge* h = f->m_halfedge;
    Point a = Trait::getUV(h->target()->m_string);
    Point b = Trait::getUV(h->m_next->target()->m_string);
    Point c = Trait::getUV(h->m_next->m_next->target()->m_string);
    return 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
}

// A 3 x 3 surface whose uv spans [0, w] x [0, h].
std::string surfaceWithUVBox(double w, double h) {
    // The 3 x 3 grid has positions (j, i, 0) and uv (w·j/2, h·i/2), so the uv box is [0, w] x [0,
    // h].
    return gridfix::gridText(
        3, 3, [](int i, int j) { return Vec3{double(j), double(i), 0}; },
        [&](int i, int j) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "uv=(%.17g %.17g)", w * j / 2, h * i / 2);
            return std::string(buf);
        });
}

}  // namespace

TEST(RectNet, NetThreeByFourWritesTheGridLayout) {
    // The expected text has 3 rows of 4 vertices, so the first number is the row count and the
    // second the column count.
    gridfix::Run r = gridfix::runQuorin({"-Net", "3", "4", "net34.m"}, "net34");
    ASSERT_EQ(r.status, 0) << r.err;
    // Rows of four, v from 0 to 1 in halves; faces written from their third
    // corner on; diagonals alternate cell by cell.
    EXPECT_EQ(gridfix::readFile("net34.m"),
              "Vertex 1 0 0 0 {uv=(0.000000 0.000000)}\n"
              "Vertex 2 0.333333 0 0 {uv=(0.333333 0.000000)}\n"
              "Vertex 3 0.666667 0 0 {uv=(0.666667 0.000000)}\n"
              "Vertex 4 1 0 0 {uv=(1.000000 0.000000)}\n"
              "Vertex 5 0 0.5 0 {uv=(0.000000 0.500000)}\n"
              "Vertex 6 0.333333 0.5 0 {uv=(0.333333 0.500000)}\n"
              "Vertex 7 0.666667 0.5 0 {uv=(0.666667 0.500000)}\n"
              "Vertex 8 1 0.5 0 {uv=(1.000000 0.500000)}\n"
              "Vertex 9 0 1 0 {uv=(0.000000 1.000000)}\n"
              "Vertex 10 0.333333 1 0 {uv=(0.333333 1.000000)}\n"
              "Vertex 11 0.666667 1 0 {uv=(0.666667 1.000000)}\n"
              "Vertex 12 1 1 0 {uv=(1.000000 1.000000)}\n"
              "Face 1 6 1 2\n"
              "Face 2 5 1 6\n"
              "Face 3 6 2 3\n"
              "Face 4 6 3 7\n"
              "Face 5 8 3 4\n"
              "Face 6 7 3 8\n"
              "Face 7 9 5 6\n"
              "Face 8 9 6 10\n"
              "Face 9 11 6 7\n"
              "Face 10 10 6 11\n"
              "Face 11 11 7 8\n"
              "Face 12 11 8 12\n");

    Solid m;
    ASSERT_TRUE(m.read("net34.m"));
    // 12 vertices, 23 edges (9 horizontal, 8 vertical, 6 diagonal) and 12 faces give 1, a disk.
    EXPECT_EQ(m.numVertices() - m.numEdges() + m.numFaces(), 1);
    for (SolidFaceIterator it(&m); !it.end(); ++it) EXPECT_GT(uvArea(*it), 0) << (*it)->m_id;
}

TEST(RectNet, SurfaceGridFollowsTheUVAspectRatio) {
    gridfix::writeFile("box21.m", surfaceWithUVBox(2, 1));
    gridfix::Run r = gridfix::runQuorin({"-GenerateRectNet", "box21.m", "grid21.m"}, "grid21");
    ASSERT_EQ(r.status, 0) << r.err;
    // A 2 x 1 box with the default height 64 gives width 2 / 1 · 64 = 128.
    EXPECT_EQ(r.out, "U max is 2.000000, U min is 0.000000, V max is 1.000000, V min is 0.000000, 128 x 64 \n");

    Solid g;
    ASSERT_TRUE(g.read("grid21.m"));
    EXPECT_EQ(g.numVertices(), 128 * 64);
    // Two triangles per cell over 127 x 63 cells.
    EXPECT_EQ(g.numFaces(), 2 * 127 * 63);
    // A reader takes the width from the leading ids on v = 0: exactly 1..128.
    std::set<int> bottom;
    for (SolidVertexIterator it(&g); !it.end(); ++it)
        if (Trait::getUV((*it)->m_string)[1] <= 1e-5) bottom.insert((*it)->m_id);
    ASSERT_EQ(bottom.size(), 128u);
    EXPECT_EQ(*bottom.begin(), 1);
    EXPECT_EQ(*bottom.rbegin(), 128);
    for (SolidFaceIterator it(&g); !it.end(); ++it) ASSERT_GT(uvArea(*it), 0);

    // The height given as 64 gives the same grid.
    r = gridfix::runQuorin({"-flex_GenerateRectNet", "box21.m", "64", "flex21.m"}, "flex21");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(gridfix::readFile("flex21.m"), gridfix::readFile("grid21.m"));

    // A missing input exits with status 1, names the file in the error, and writes no output.
    r = gridfix::runQuorin({"-GenerateRectNet", "no_such_surface.m", "never.m"}, "gridmissing");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no_such_surface.m"), std::string::npos);
    EXPECT_FALSE(std::ifstream("never.m").good());
}

TEST(RectNet, WidthIsTruncatedFromTheBoxRatio) {
    struct Case {
        double w, h;
        int height, width;
    };
    // 0.999 / 1 · 3 = 2.997 truncates to 2. A zero-width box and a zero-height box both expect
    // width 0.
    const Case cases[] = {{2, 1, 64, 128}, {0.999, 1, 3, 2}, {0, 1, 3, 0}, {1, 0, 3, 0}};
    for (const Case& c : cases) {
        Solid surface;
        gridfix::readText(surface, surfaceWithUVBox(c.w, c.h));
        std::string before;
        for (SolidVertexIterator it(&surface); !it.end(); ++it) before += (*it)->m_string + "|";
        // The constructor prints the box line, so stdout is captured to keep it out of the test
        // log.
        testing::internal::CaptureStdout();
        {
            GenerateRectNet net(&surface, c.height);
            EXPECT_EQ(net.iWidth, c.width) << c.w << " x " << c.h;
            EXPECT_EQ(net.iHeight, c.height);
            EXPECT_EQ(net.GetMesh()->numVertices(), c.width * c.height);
            EXPECT_NE(pTrait<UVVertexTrait>(surface.idVertex(1)), nullptr);
        }
        testing::internal::GetCapturedStdout();
        // The net takes its traits with it and leaves the strings alone.
        std::string after;
        for (SolidVertexIterator it(&surface); !it.end(); ++it) {
            after += (*it)->m_string + "|";
            EXPECT_EQ(pTrait<UVVertexTrait>(*it), nullptr);
        }
        EXPECT_EQ(after, before);
    }
}

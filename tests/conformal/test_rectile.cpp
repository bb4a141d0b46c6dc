#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "Core/Solid.h"
#include "GridFixtures.h"
#include "conformal/Rectile.h"
#include "conformal/UVVertexTrait.h"

using namespace Teskel;
using gridfix::Vec3;

namespace {

const int W = 9, H = 5;  // ids i * W + j + 1

int vid(int i, int j) { return i * W + j + 1; }

// A cylinder cut open along its seam, laid out flat in uv over [0, 2] x
// [0, 1]. Bottom-row and right-column vertices are pulled slightly inside so
// that straightening shows; two boundary vertices (bottom row column 6 and
// top row column 2) are raised in space into the two sharpest turns. With
// `seam`, the left and right columns are copies of one another ("sfather").
std::string cylinder(bool seam) {
    return gridfix::gridText(
        W, H,
        [](int i, int j) {
            const bool spike = (i == 0 && j == 6) || (i == H - 1 && j == 2);
            return Vec3{2.0 * j / (W - 1), double(i) / (H - 1), spike ? 1.0 : 0.0};
        },
        [&](int i, int j) {
            double u = 2.0 * j / (W - 1), v = double(i) / (H - 1);
            if (i == 0 && j > 0 && j < W - 1) v += 0.01 * (j % 3);
            if (j == W - 1 && i > 0 && i < H - 1) u -= 0.02;
            char buf[160];
            int father = (j == 0 || j == W - 1) ? 100 * i + 1 : 1000 + vid(i, j);
            if (seam)
                std::snprintf(buf, sizeof buf, "uv=(%.17g %.17g) sfather=(%d)", u, v, father);
            else
                std::snprintf(buf, sizeof buf, "uv=(%.17g %.17g)", u, v);
            return std::string(buf);
        });
}

std::map<int, int> featpoints(Solid& m) {
    std::map<int, int> f;
    for (SolidVertexIterator it(&m); !it.end(); ++it) {
        int k = std::stoi(Trait::getTraitValue((*it)->m_string, "featpoint"));
        if (k != -9999) f[(*it)->m_id] = k;
    }
    return f;
}

void runAll(Solid& m, int mode) {
    Rectile r(&m);
    EXPECT_TRUE(r.labelFeatureStepByStep(mode));
    r.append_feature_string();
    r.rectGeometry();
    r.Align();
    r.UpdateUVValue();
}

}  // namespace

TEST(Rectile, FeaturesByMode) {
    // Corners in box order 0..3; mode 0 adds the two sharpest turns in the
    // order the walk from corner 0 meets them; mode 1 adds the far ends of
    // the seam, which here are corners 2 and 3 and so take the later index.
    struct Case {
        int mode;
        bool seam;
        std::map<int, int> expected;
    };
    const Case cases[] = {
        {2, false, {{vid(0, 0), 0}, {vid(0, W - 1), 1}, {vid(H - 1, W - 1), 2}, {vid(H - 1, 0), 3}}},
        {0, false,
         {{vid(0, 0), 0}, {vid(0, W - 1), 1}, {vid(H - 1, W - 1), 2}, {vid(H - 1, 0), 3},
          {vid(0, 6), 4}, {vid(H - 1, 2), 5}}},
        {1, true, {{vid(0, 0), 0}, {vid(0, W - 1), 1}, {vid(H - 1, W - 1), 4}, {vid(H - 1, 0), 5}}},
    };
    for (const Case& c : cases) {
        Solid m;
        gridfix::readText(m, cylinder(c.seam));
        runAll(m, c.mode);
        EXPECT_EQ(featpoints(m), c.expected) << "mode " << c.mode;
        for (SolidVertexIterator it(&m); !it.end(); ++it) EXPECT_EQ(pTrait<UVVertexTrait>(*it), nullptr);
    }
}

TEST(Rectile, BoundaryBecomesACentredRectangle) {
    Solid m;
    gridfix::readText(m, cylinder(false));
    runAll(m, 2);
    // The box [0, 2] x [0, 1] scales by 1/2 about its centre; every boundary
    // vertex lies on a side, the corners on the corners.
    auto uv = [&](int i, int j) { return Trait::getUV(m.idVertex(vid(i, j))->m_string); };
    EXPECT_EQ(Trait::getTraitValue(m.idVertex(vid(0, 0))->m_string, "uv"), "-0.500000 -0.250000");
    EXPECT_EQ(Trait::getTraitValue(m.idVertex(vid(H - 1, W - 1))->m_string, "uv"), "0.500000 0.250000");
    for (int j = 0; j < W; ++j) {
        EXPECT_DOUBLE_EQ(uv(0, j)[1], -0.25) << j;
        EXPECT_DOUBLE_EQ(uv(H - 1, j)[1], 0.25) << j;
        EXPECT_NEAR(uv(0, j)[0], j / 8.0 - 0.5, 1e-6) << j;
    }
    for (int i = 0; i < H; ++i) {
        EXPECT_DOUBLE_EQ(uv(i, 0)[0], -0.5) << i;
        EXPECT_DOUBLE_EQ(uv(i, W - 1)[0], 0.5) << i;
    }
    // Interior vertices only move with the scaling.
    EXPECT_NEAR(uv(2, 4)[0], 0.0, 1e-6);
    EXPECT_NEAR(uv(2, 4)[1], 0.0, 1e-6);
}

TEST(Rectile, FailuresAreReported) {
    // A closed mesh has no boundary to walk.
    const std::string tetra =
        "Vertex 1 0 0 0 {uv=(0 0)}\nVertex 2 1 0 0 {uv=(1 0)}\nVertex 3 0 1 0 {uv=(0 1)}\n"
        "Vertex 4 0 0 1 {uv=(1 1)}\nFace 1 1 3 2\nFace 2 1 2 4\nFace 3 2 3 4\nFace 4 1 4 3\n";
    Solid closed;
    gridfix::readText(closed, tetra);
    try {
        Rectile r(&closed);
        ADD_FAILURE() << "no error on a closed mesh";
    } catch (const RectileError& e) {
        EXPECT_STREQ(e.what(), "Error: Could not find any boundary vertex! Aborting.");
    }
    // The failed construction leaves no traits behind.
    for (SolidVertexIterator it(&closed); !it.end(); ++it) EXPECT_EQ(pTrait<UVVertexTrait>(*it), nullptr);

    // Slit ends need copies of a corner somewhere on the boundary.
    Solid plain;
    std::string text = cylinder(true);
    for (size_t at = text.find("sfather=("); at != std::string::npos; at = text.find("sfather=(", at + 1)) {
        size_t close = text.find(')', at);
        text.replace(at + 9, close - at - 9, std::to_string(at));
    }
    gridfix::readText(plain, text);
    Rectile r(&plain);
    EXPECT_THROW(r.labelFeatureStepByStep(1), RectileError);

    // The commands exit with status 1 and leave no output.
    gridfix::writeFile("closed.m", tetra);
    gridfix::Run run = gridfix::runQuorin({"-RectileCylinder", "closed.m", "closed_out.m"}, "rectclosed");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Error: Could not find any boundary vertex! Aborting."), std::string::npos);
    EXPECT_FALSE(std::ifstream("closed_out.m").good());
}

TEST(Rectile, CylinderCommandsWriteFeaturesAndUV) {
    gridfix::writeFile("cyl.m", cylinder(false));
    for (const char* sw : {"-RectileCylinder", "-RectileCylinderWoFeature"}) {
        const std::string out = std::string("cyl") + sw + ".m";
        gridfix::Run run = gridfix::runQuorin({sw, "cyl.m", out}, std::string("rect") + sw);
        ASSERT_EQ(run.status, 0) << run.err;
        Solid m;
        ASSERT_TRUE(m.read(out));
        Solid expected;
        gridfix::readText(expected, cylinder(false));
        runAll(expected, sw == std::string("-RectileCylinder") ? 0 : 2);
        for (SolidVertexIterator it(&m); !it.end(); ++it)
            EXPECT_EQ((*it)->m_string, expected.idVertex((*it)->m_id)->m_string) << sw;
        EXPECT_EQ(featpoints(m).size(), sw == std::string("-RectileCylinder") ? 6u : 4u);
    }
}

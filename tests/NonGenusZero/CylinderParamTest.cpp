#include "NonGenusZero/CylinderParam.h"
#include "NonGenusZero/ParamTraits.h"

#include <gtest/gtest.h>

#include "tests/conformal/Fixtures.h"

using namespace Teskel;

TEST(CylinderParam, StartFaceLocators)
{
    Solid s;
    fixtures::square(2).build(s);  // faces 1..8, vertex (i, j) = 1 + 3 i + j at (i, j)
    CylinderParam cp(&s);
    EXPECT_EQ(cp.LocateFaceViaEdge(), 8);  // nothing marked: the largest id
    EXPECT_EQ(cp.LocateFacebyExtPoint(false), 2);  // faces 2 and 3 tie at 1: the smaller id
    const int right = cp.LocateFacebyExtPoint(true);
    double sum = 0;
    HalfEdge* h = s.idFace(right)->halfedge();
    for (int k = 0; k < 3; ++k, h = h->he_next()) sum += h->target()->point()[0];
    EXPECT_EQ(sum, 5.0);  // two corners at x = 2, one at x = 1

    // Face 3: two edges marked (one only inside a longer word); face 7, which
    // shares no edge with it: all three.
    auto mark = [&](int f, int n, const char* text) {
        HalfEdge* e = s.idFace(f)->halfedge();
        for (int k = 0; k < n; ++k, e = e->he_next()) e->edge()->string() = text;
    };
    mark(7, 3, "sharp");
    mark(3, 1, "unsharpened");
    s.idFace(3)->halfedge()->he_next()->edge()->string() = "sharp";
    EXPECT_EQ(cp.LocateFaceViaVertex(), 3);
    EXPECT_EQ(cp.LocateFaceViaEdge(), 7);
}

TEST(ParamTraits, StartValues)
{
    UVVertexTrait uv;
    EXPECT_EQ(uv.uv(), Point());
    EXPECT_EQ(uv.nuv(), Point());
    CopyOneFormEdgeTrait c;
    c.OneForm()[0] = 2.0;
    EXPECT_EQ(c.m_oneform[0], 2.0);
    EXPECT_EQ(ProjectionEdgeTrait().m_value, Point());
    EXPECT_EQ(FatherTrait(7).m_father, 7);
}

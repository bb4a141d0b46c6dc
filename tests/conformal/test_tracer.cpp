#include <gtest/gtest.h>

#include <stdexcept>

#include "Fixtures.h"
#include "conformal/Tracer.h"

using namespace Teskel;

TEST(Barry, CoordinatesInsideOutsideAndDegenerate)
{
    Point tri[3] = {Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0)};
    struct Case {
        Point q, want;
    } cases[] = {
        {Point(0.25, 0.25, 0), Point(0.5, 0.25, 0.25)},
        {Point(1, 1, 0), Point(-1, 1, 1)},
        {Point(0, 1, 0), Point(0, 0, 1)},
    };
    for (auto& c : cases) {
        Barry b(tri, c.q);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(b[k], c.want[k], 1e-12);
    }
    Point line[3] = {Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0)};
    Point q(0.5, 0, 0);
    EXPECT_THROW(Barry(line, q), std::domain_error);
}

TEST(Tracer, SingleFaceStepMarksTheCrossedSides)
{
    // The form is d(x) in the first component and d(y) in the second.
    for (int dir : {0, 1, 2, 3}) {
        Solid s;
        fixtures::triangle().build(s);
        Tracer tr(&s, dir);
        for (SolidEdgeIterator it(&s); !it.end(); ++it)
            trait<TracerEdgeTrait>(*it).duv() = s.edgeVertex2(*it)->point() - s.edgeVertex1(*it)->point();
        Point p(0.25, 0.25, 0);
        tr.trace(s.idFace(1), p);
        ASSERT_EQ(tr.split_edges().size(), 2) << "dir " << dir;
        // Level x = 0.25 crosses 1-2 and 2-3; level y = 0.25 crosses 1-3 and 2-3.
        Edge* side = dir % 2 == 0 ? s.idEdge(1, 2) : s.idEdge(1, 3);
        TracerEdgeTrait& t = trait<TracerEdgeTrait>(side);
        EXPECT_TRUE(t.m_sharp);
        EXPECT_NEAR((t.m_cross - (dir % 2 == 0 ? Point(0.25, 0, 0) : Point(0, 0.25, 0))).norm(), 0.0, 1e-12);
        const double fromFirst = s.edgeVertex1(side)->id() == 1 ? 0.25 : 0.75;
        EXPECT_NEAR(t.m_ratio, fromFirst, 1e-12);
        TracerEdgeTrait& d = trait<TracerEdgeTrait>(s.idEdge(2, 3));
        EXPECT_TRUE(d.m_sharp);
        EXPECT_NEAR((d.m_cross - (dir % 2 == 0 ? Point(0.25, 0.75, 0) : Point(0.75, 0.25, 0))).norm(), 0.0, 1e-12);
    }
}

TEST(Tracer, LevelThroughACornerOrAlongASideSplitsNothing)
{
    Solid s;
    fixtures::triangle().build(s);
    Tracer tr(&s, 0);
    for (SolidEdgeIterator it(&s); !it.end(); ++it)
        trait<TracerEdgeTrait>(*it).duv() = s.edgeVertex2(*it)->point() - s.edgeVertex1(*it)->point();
    // x = 0 runs along the side 1-3 and through both its corners.
    Point p(0, 0.5, 0);
    tr.trace(s.idFace(1), p);
    EXPECT_EQ(tr.split_edges().size(), 0);
    for (SolidEdgeIterator it(&s); !it.end(); ++it) EXPECT_FALSE(trait<TracerEdgeTrait>(*it).m_sharp);
}

TEST(Tracer, NegativeDirectionIsAnIndexError)
{
    Solid s;
    fixtures::triangle().build(s);
    Tracer tr(&s, -1);
    Point p(0.25, 0.25, 0);
    EXPECT_THROW(tr.trace(s.idFace(1), p), std::out_of_range);
}

TEST(TracerEdgeTrait, ReadsTheDuvPiece)
{
    TracerEdgeTrait t;
    t.string() = "sharp duv=(1.5 -2)";
    t.read();
    EXPECT_EQ(t.duv(), Point(1.5, -2, 0));
}

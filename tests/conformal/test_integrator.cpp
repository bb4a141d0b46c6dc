/*
 * Tests Integrator, which integrates a per-edge form (m_duv, or an edge's duv string) into a uv
 * value for each face corner. Each test builds a mesh and sets sharp flags or the form, then calls
 * split_domain before IntegrateHolomorphicForm. Results are read from
 * IntegratorHalfEdgeTrait::m_uv. Cases cover an exact form on a disk, an angle form on a cut
 * annulus, the sign by edge direction, a second disconnected piece, and the scaling save applies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <vector>

#include "ParamFixtures.h"
#include "conformal/Integrator.h"

using namespace Teskel;

namespace {

// uv of every corner, keyed by (vertex id, face id).
std::map<std::pair<int, int>, Point> cornerUV(Solid& s)
{
    // Each half-edge of a face stands for the corner at its target, so a vertex appears once per
    // face around it.
    std::map<std::pair<int, int>, Point> out;
    for (SolidFaceIterator it(&s); !it.end(); ++it)
        for (FaceHalfedgeIterator h(*it); !h.end(); ++h)
            out[{(*h)->target()->id(), (*it)->id()}] = trait<IntegratorHalfEdgeTrait>(*h).m_uv;
    return out;
}

void clearSharp(Solid& s)
{
    // Clears every sharp flag so only the edges a test marks afterwards cut the domain.
    for (SolidEdgeIterator it(&s); !it.end(); ++it) trait<WedgeEdgeTrait>(*it).m_sharp = false;
}

}  // namespace

TEST(Integrator, ExactFormOnDiskGivesPositionsUpToTranslation)
{
    Solid s;
    paramfix::disk(12, 5).build(s);
    // The form is the edge vector b - a, which is exact on a disk, so integration gives positions
    // minus the start position.
    paramfix::putDuv(s, [](Vertex* a, Vertex* b) { return b->point() - a->point(); });
    Integrator in(&s, &s);
    in.split_domain();
    in.IntegrateHolomorphicForm();
    // The start is the smallest sliced vertex, the copy of vertex 1.
    const Point origin = s.idVertex(1)->point();
    for (auto& c : cornerUV(s)) {
        Point want = s.idVertex(c.first.first)->point() - origin;
        // The edge strings hold nine digits.
        EXPECT_NEAR(c.second[0], want[0], 1e-6);
        EXPECT_NEAR(c.second[1], want[1], 1e-6);
    }
}

TEST(Integrator, AngleFormOnAnnulusJumpsAcrossTheCutOnly)
{
    // The cut edges j-(j+1) for j = 1..3 touch vertices 1..4; only these get corners on both sides
    // of the cut.
    const int around = 16, across = 3;
    Solid s;
    paramfix::annulus(around, across).build(s);
    Integrator in(&s, &s);
    clearSharp(s);
    // Cut along the radial line at angle 0: vertices 1 .. across + 1.
    for (int j = 1; j <= across; ++j) trait<WedgeEdgeTrait>(s.idEdge(j, j + 1)).m_sharp = true;
    in.split_domain();
    for (SolidEdgeIterator it(&s); !it.end(); ++it) {
        Edge* e = *it;
        // The form is set after split_domain. Its first component is the angle step, which sums to
        // 2π around the annulus.
        trait<IntegratorEdgeTrait>(e).m_duv =
            Point(paramfix::angleStep(s.edgeVertex1(e)->point(), s.edgeVertex2(e)->point()), 0, 0);
    }
    in.IntegrateHolomorphicForm();

    std::map<int, std::vector<double>> perVertex;
    for (auto& c : cornerUV(s)) perVertex[c.first.first].push_back(c.second[0]);
    int jumping = 0;
    for (auto& v : perVertex) {
        double lo = v.second[0], hi = v.second[0];
        for (double u : v.second) lo = std::min(lo, u), hi = std::max(hi, u);
        // A u spread at a vertex means it has copies on both sides of the cut, and the gap must be
        // one full turn.
        if (hi - lo > 1e-9) {
            ++jumping;
            EXPECT_NEAR(hi - lo, 2 * M_PI, 1e-9) << "vertex " << v.first;
            EXPECT_LE(v.first, across + 1) << "jump off the cut at vertex " << v.first;
        }
    }
    // across + 1 = 4 vertices lie on the cut.
    EXPECT_EQ(jumping, across + 1);
}

TEST(Integrator, EdgeStringValueIsSignedByDirectionAndSecondPieceStaysAtZero)
{
    // Two separate triangles; only the edge 1-2 carries a value.
    paramfix::MeshData m = paramfix::triangle();
    paramfix::MeshData t = paramfix::triangle();
    // The second triangle's ids are offset by 10, giving a disconnected face 2 on vertices 11..13.
    for (auto& v : t.verts) m.verts[v.first + 10] = v.second;
    m.faces.push_back({11, 12, 13});
    Solid s;
    m.build(s);
    // The duv piece of the edge string supplies the form value, even alongside the sharp word.
    s.idEdge(1, 2)->string() = "sharp duv=(1 2)";
    Integrator in(&s, &s);
    clearSharp(s);
    in.split_domain();
    in.IntegrateHolomorphicForm();
    auto uv = cornerUV(s);
    // Stepping from 1 to 2 along the edge's first half-edge adds the value.
    EXPECT_EQ(uv[std::make_pair(2, 1)], Point(1, 2, 0));
    // Vertex 3 is reached over the zero-valued edge 1-3, so it stays at the start value.
    EXPECT_EQ(uv[std::make_pair(3, 1)], Point(0, 0, 0));
    // The second piece starts at zero and has no nonzero edge.
    for (int v = 11; v <= 13; ++v) EXPECT_EQ(uv[std::make_pair(v, 2)], Point(0, 0, 0));

    // Reversed: a start vertex at the edge's second end subtracts it.
    Solid r;
    paramfix::MeshData one = paramfix::triangle();
    // Vertex 4 takes vertex 1's position, so face 4-2-3 lists the shared edge from 4 to 2.
    one.verts[4] = one.verts[1];
    one.faces = {{4, 2, 3}};
    one.build(r);
    r.idEdge(2, 4)->string() = "duv=(1 2)";
    Integrator rin(&r, &r);
    rin.split_domain();
    rin.IntegrateHolomorphicForm();
    auto ruv = cornerUV(r);
    // The boundary edge runs 4 -> 2 and the walk starts at 2.
    ASSERT_EQ(r.edgeVertex1(r.idEdge(2, 4))->id(), 4);
    // Stepping from 2 to 4 runs against the edge direction, so 4 gets -(1, 2).
    EXPECT_EQ(ruv[std::make_pair(4, 1)], Point(-1, -2, 0));
}

TEST(Integrator, SaveScalesByOneCommonRange)
{
    Solid s;
    paramfix::triangle().build(s);
    // The doubled form makes u and v span 0..2 over the triangle (0,0), (1,0), (0,1). save divides
    // both by that one range, so the corners print as 1 and 0.
    paramfix::putDuv(s, [](Vertex* a, Vertex* b) { return (b->point() - a->point()) * 2.0; });
    Integrator in(&s, &s);
    in.split_domain();
    in.IntegrateHolomorphicForm();
    std::ostringstream os;
    in.save(os);
    const std::string out = os.str();
    // Corner lines read "Corner vertex face {uv=(u v)}".
    EXPECT_NE(out.find("Corner 2 1 {uv=(1 0)}"), std::string::npos) << out;
    EXPECT_NE(out.find("Corner 3 1 {uv=(0 1)}"), std::string::npos) << out;
}

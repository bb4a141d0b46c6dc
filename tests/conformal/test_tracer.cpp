/*
 * Tests Barry's barycentric coordinates and Tracer. Tracer follows a level line of one component
 * of the per-edge form held in TracerEdgeTrait::duv, splitting crossed edges and marking the path
 * sharp. In these tests dir % 2 picks the component. Single-face cases check crossing points,
 * ratios and degenerate levels. The multi-face cases check that the refined mesh stays sound, that
 * the form stays closed on each face, that a WSolid split yields a disk or two pieces, and that
 * equal inputs trace identically.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "ParamFixtures.h"
#include "conformal/Tracer.h"

using namespace Teskel;

TEST(Barry, CoordinatesInsideOutsideAndDegenerate)
{
    // Weights are per vertex: (0.25, 0.25) gives (0.5, 0.25, 0.25), the outside point (1, 1) gets
    // a negative weight, and vertex 3 gives (0, 0, 1).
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
    // Collinear points make a zero-area triangle, which throws.
    EXPECT_THROW(Barry(line, q), std::domain_error);
}

TEST(Tracer, SingleFaceStepMarksTheCrossedSides)
{
    // The form is d(x) in the first component and d(y) in the second.
    for (int dir : {0, 1, 2, 3}) {
        Solid s;
        paramfix::triangle().build(s);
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
        // m_ratio is measured from the edge's first vertex, so it is 0.25 when that vertex is 1
        // and 0.75 otherwise.
        const double fromFirst = s.edgeVertex1(side)->id() == 1 ? 0.25 : 0.75;
        EXPECT_NEAR(t.m_ratio, fromFirst, 1e-12);
        TracerEdgeTrait& d = trait<TracerEdgeTrait>(s.idEdge(2, 3));
        EXPECT_TRUE(d.m_sharp);
        // On side 2-3 (x + y = 1), x = 0.25 meets it at (0.25, 0.75) and y = 0.25 at (0.75, 0.25).
        EXPECT_NEAR((d.m_cross - (dir % 2 == 0 ? Point(0.25, 0.75, 0) : Point(0.75, 0.25, 0))).norm(), 0.0, 1e-12);
    }
}

TEST(Tracer, LevelThroughACornerOrAlongASideSplitsNothing)
{
    Solid s;
    paramfix::triangle().build(s);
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
    paramfix::triangle().build(s);
    // Constructing with -1 is accepted; only trace throws.
    Tracer tr(&s, -1);
    Point p(0.25, 0.25, 0);
    EXPECT_THROW(tr.trace(s.idFace(1), p), std::out_of_range);
}

TEST(TracerEdgeTrait, ReadsTheDuvPiece)
{
    TracerEdgeTrait t;
    // read picks the duv piece out of a string that also holds sharp, and the third component is
    // 0.
    t.string() = "sharp duv=(1.5 -2)";
    t.read();
    EXPECT_EQ(t.duv(), Point(1.5, -2, 0));
}

#include <cmath>
#include <sstream>

#include "Core/CCSolid.h"
#include "conformal/WSolid.h"

namespace {

void loadForm(Solid& s, std::function<Point(const Point&, const Point&)> f)
{
    for (SolidEdgeIterator it(&s); !it.end(); ++it)
        trait<TracerEdgeTrait>(*it).duv() = f(s.edgeVertex1(*it)->point(), s.edgeVertex2(*it)->point());
}

// Form component k along h: the stored value when h is the edge's first half-edge, negated
// otherwise.
double along(HalfEdge* h, int k)
{
    const double w = trait<TracerEdgeTrait>(h->edge()).m_duv[k];
    return h->edge()->m_halfedge[0] == h ? w : -w;
}

// Checks the refined mesh: finite positions, no edge of (next to) zero
// length, the form still closed on every face.
void expectSoundRefinement(Solid& s)
{
    for (SolidVertexIterator it(&s); !it.end(); ++it)
        for (int k = 0; k < 3; ++k) ASSERT_TRUE(std::isfinite((*it)->point()[k])) << "vertex " << (*it)->id();
    for (SolidEdgeIterator it(&s); !it.end(); ++it) EXPECT_GT((*it)->length(), 1e-6);
    for (SolidFaceIterator it(&s); !it.end(); ++it)
        for (int k = 0; k < 2; ++k) {
            double sum = 0;
            // Summing around a face must give zero, since the form is closed.
            for (FaceHalfedgeIterator h(*it); !h.end(); ++h) sum += along(*h, k);
            EXPECT_NEAR(sum, 0.0, 1e-9) << "face " << (*it)->id();
        }
}

int sharpCount(Solid& s)
{
    int n = 0;
    // Counts edges whose string contains the word sharp.
    for (SolidEdgeIterator it(&s); !it.end(); ++it) n += (*it)->string().find("sharp") != std::string::npos;
    return n;
}

}  // namespace

TEST(Tracer, TraceAcrossCylinderCutsItIntoADisk)
{
    const int around = 12, up = 5;
    Solid s;
    paramfix::cylinder(around, up, 1.0, 2.0).build(s);
    const int faces = s.numFaces();
    Tracer tr(&s, 0);
    // The first component is the angle step and the second dz, so dir 0 traces a line of constant
    // angle.
    loadForm(s, [](const Point& a, const Point& b) { return Point(paramfix::angleStep(a, b), b[2] - a[2], 0); });
    tr.trace(s.idFace(7));
    expectSoundRefinement(s);
    // The line of constant angle runs from one rim to the other.
    EXPECT_EQ(tr.split_edges().size(), sharpCount(s));
    EXPECT_GE(sharpCount(s), up);
    EXPECT_GT(s.numFaces(), faces);

    WSolid w(&s);
    w.split();
    Solid* d = w.wsolid();
    // Splitting along the sharp edges must turn the cylinder (V - E + F = 0) into a disk (1).
    EXPECT_EQ(d->numVertices() - d->numEdges() + d->numFaces(), 1);
}

TEST(Tracer, LineThroughVerticesSnapsInsteadOfSplittingThere)
{
    // g = x - 2y: the level through the centroid of face 1 runs through the
    // grid vertices (0,0), (2,1), (4,2) and crosses edges between them.
    Solid s;
    paramfix::square(4).build(s);
    // dir 1 uses the second component, the step of x - 2y.
    Tracer tr(&s, 1);
    loadForm(s, [](const Point& a, const Point& b) {
        Point d = b - a;
        return Point(0, d[0] - 2 * d[1], 0);
    });
    const int vertices = s.numVertices();
    tr.trace(s.idFace(1));
    expectSoundRefinement(s);
    // Only the two crossings between the vertices make new vertices.
    EXPECT_EQ(s.numVertices(), vertices + 2);
    // The path (0,0) - (1,.5) - (2,1) - (3,1.5) - (4,2) is four sharp edges,
    // every end on the level g = 0.
    EXPECT_EQ(sharpCount(s), 4);
    for (SolidEdgeIterator it(&s); !it.end(); ++it) {
        if ((*it)->string().find("sharp") == std::string::npos) continue;
        for (Vertex* v : {s.edgeVertex1(*it), s.edgeVertex2(*it)})
            EXPECT_NEAR(v->point()[0] - 2 * v->point()[1], 0.0, 1e-12);
    }
    // The cut separates the square into two pieces.
    WSolid w(&s);
    w.split();
    CCSolid cc(w.wsolid());
    cc.genCC();
    // The path runs corner to corner, so the split leaves two connected components.
    EXPECT_EQ(cc.ccNum(), 2);
}

TEST(Tracer, IdenticalCopiesTraceIdentically)
{
    std::string out[2];
    for (int k = 0; k < 2; ++k) {
        Solid s;
        // Two fresh identical frusta traced from the same face must save identical text that
        // contains a sharp edge with a duv piece.
        paramfix::frustum(10, 4, 1.0, 0.6, 1.5).build(s);
        Tracer tr(&s, 0);
        loadForm(s, [](const Point& a, const Point& b) { return Point(paramfix::angleStep(a, b), b[2] - a[2], 0); });
        tr.trace(s.idFace(5));
        std::ostringstream os;
        tr.save(os);
        out[k] = os.str();
    }
    EXPECT_EQ(out[0], out[1]);
    EXPECT_NE(out[0].find("{sharp duv=("), std::string::npos);
}

#include "NonGenusZero/GSurfParam.h"

#include <cstdio>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/NonGenusZero/SurfaceGen.h"

using namespace Teskel;

namespace {

bool exists(const std::string& path) { return std::ifstream(path).good(); }

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Boundary loops of a mesh as lists of boundary half-edges in walking order,
// with the largest coordinates of their vertices.
struct Loop {
    std::vector<HalfEdge*> edges;
    double top[3] = {-1e300, -1e300, -1e300};
};

std::vector<Loop> boundaryLoops(Solid& s)
{
    std::map<int, HalfEdge*> from;  // source id -> boundary half-edge
    for (SolidEdgeIterator it(&s); !it.end(); ++it) {
        Edge* e = *it;
        if (!s.isBoundary(e)) continue;
        HalfEdge* h = e->m_halfedge[0] ? e->m_halfedge[0] : e->m_halfedge[1];
        from[h->source()->id()] = h;
    }
    std::vector<Loop> loops;
    while (!from.empty()) {
        Loop loop;
        HalfEdge* h = from.begin()->second;
        while (h) {
            from.erase(h->source()->id());
            loop.edges.push_back(h);
            for (int k = 0; k < 3; ++k) loop.top[k] = std::max(loop.top[k], h->target()->point()[k]);
            auto it = from.find(h->target()->id());
            h = it == from.end() ? nullptr : it->second;
        }
        loops.push_back(loop);
    }
    return loops;
}

// Form values along both directions of every edge.
std::map<std::pair<int, int>, Point> along(ComplexOneForm& form)
{
    std::map<std::pair<int, int>, Point> w;
    for (int k = 0; k < form.GetSize(); ++k) {
        w[{form[k].m_id[0], form[k].m_id[1]}] = form[k].m_w;
        w[{form[k].m_id[1], form[k].m_id[0]}] = -form[k].m_w;
    }
    return w;
}

Point sumAlong(std::map<std::pair<int, int>, Point>& w, const std::vector<HalfEdge*>& path)
{
    Point sum;
    for (HalfEdge* h : path) sum += w.at({h->source()->id(), h->target()->id()});
    return sum;
}

class PantsPipeline : public ::testing::Test {
protected:
    static void SetUpTestSuite() { writeFile("pants.m", gen::pants(10000).text()); }
};

}  // namespace

TEST_F(PantsPipeline, CanonicalFormHasUnitPeriodsAndConformalUv)
{
    Solid mesh;
    ASSERT_TRUE(mesh.read("pants.m"));
    GSurfParam param(&mesh);
    EXPECT_TRUE(param.ParameterizationStepbyStep("pants.m"));

    ASSERT_EQ(param.numOneForms(), 4);  // the double of a pants has genus two
    for (const char* f : {"pants_fxbd.m", "pants_holo0.fm", "pants_holo3.fm", "pants_CanonHOF.fm", "pants_cuv.fm",
                          "pants_wuv.m"})
        EXPECT_TRUE(exists(f)) << f;
    EXPECT_FALSE(exists("pants_holo4.fm"));
    ASSERT_NE(param.canonicalForm(), nullptr);

    Solid& sheet = param.fxbdMesh();
    std::vector<Loop> loops = boundaryLoops(sheet);
    ASSERT_EQ(loops.size(), 3u);
    size_t top = 0;
    for (size_t i = 1; i < loops.size(); ++i)
        if (loops[i].top[2] > loops[top].top[2]) top = i;
    auto w = along(*param.canonicalForm());
    for (size_t i = 0; i < loops.size(); ++i)
        EXPECT_NEAR(sumAlong(w, loops[i].edges)[0], i == top ? -2.0 : 1.0, 1e-6) << i;

    // Closed: both parts sum to zero around every face.
    double worst = 0, scale = 0;
    for (SolidFaceIterator it(&sheet); !it.end(); ++it) {
        HalfEdge* h = (*it)->halfedge();
        std::vector<HalfEdge*> ring{h, h->he_next(), h->he_prev()};
        for (HalfEdge* x : ring) scale = std::max(scale, std::fabs(w.at({x->source()->id(), x->target()->id()})[0]));
        Point sum = sumAlong(w, ring);
        worst = std::max(worst, std::fabs(sum[0]) + std::fabs(sum[1]));
    }
    EXPECT_LT(worst, 1e-6 * scale);

    Solid uv;
    ASSERT_TRUE(uv.read("pants_wuv.m"));
    const double distortion = gen::conformalDistortion(uv);
    EXPECT_GE(distortion, 1.0);
    EXPECT_LE(distortion, 1.1);
}

namespace {

// A one-form on the edges of a mesh with the given real part on every edge.
ComplexOneForm* constantForm(Solid& s, double re)
{
    ComplexOneForm* f = new ComplexOneForm(s.numEdges());
    for (SolidEdgeIterator it(&s); !it.end(); ++it)
        f->insert(s.edgeVertex1(*it)->id(), s.edgeVertex2(*it)->id(), Point(re, 0, 0));
    return f;
}

}  // namespace

// Too few usable period rows or dependent rows: the square selection is
// dumped to pM2.fm, no canonical form is made and the uv step writes nothing.
TEST(CanonicalForm, SingularPeriodsTakeTheDumpPath)
{
    struct Case {
        const char* name;
        double first, second;
    };
    Solid mesh;
    ASSERT_TRUE(gen::pants(300).build(mesh));
    std::vector<Loop> loops = boundaryLoops(mesh);
    ASSERT_EQ(loops.size(), 3u);
    for (const Case& c : {Case{"dependent", 1.0, 2.0}, Case{"zero row", 1.0, 0.0}}) {
        std::remove("pM2.fm");
        GSurfParam param;
        mesh.copy(param.fxbdMesh());
        param.AddOneForm(constantForm(mesh, c.first));
        param.AddOneForm(constantForm(mesh, c.second));
        param.SetName("single.m");
        EXPECT_FALSE(param.CanonicalHolomorphicOneFormComputation()) << c.name;
        EXPECT_EQ(param.canonicalForm(), nullptr);
        EXPECT_FALSE(exists("single_CanonHOF.fm"));
        std::ifstream dump("pM2.fm");
        int rows = 0, cols = 0;
        dump >> rows >> cols;
        EXPECT_EQ(rows, 2) << c.name;
        EXPECT_EQ(cols, 2) << c.name;
        double q[4];
        for (double& x : q) dump >> x;
        EXPECT_TRUE(dump) << c.name;
        EXPECT_GT(q[0], 0) << c.name;
        if (c.second == 0.0) {
            EXPECT_EQ(q[2], 0) << c.name;
            EXPECT_EQ(q[3], 0) << c.name;
        } else {
            EXPECT_DOUBLE_EQ(q[2], 2 * q[0]) << c.name;
        }
        EXPECT_FALSE(param.CanonicalConformalParameterization());
        EXPECT_FALSE(exists("single_cuv.fm"));
    }
}

// A vertex where two boundary fans meet: the loop walk stops instead of
// running on.
TEST(CanonicalForm, BrokenBoundaryLoopStops)
{
    Solid bowtie;
    std::istringstream in("Vertex 1 0 0 0\nVertex 2 1 0 0\nVertex 3 0 1 0\nVertex 4 -1 0 0\nVertex 5 0 -1 0\n"
                          "Face 1 1 2 3\nFace 2 1 4 5\n");
    ASSERT_TRUE(bowtie.read(in, "bowtie"));
    GSurfParam param;
    bowtie.copy(param.fxbdMesh());
    param.AddOneForm(constantForm(bowtie, 1.0));
    param.SetName("bowtie");
    EXPECT_FALSE(param.CanonicalHolomorphicOneFormComputation());
    EXPECT_EQ(param.canonicalForm(), nullptr);
}

// The loop left out is the one reaching highest along z, or along y in the
// two y variants; the other two get real period 1.
TEST(CanonicalForm, RankingAxisPicksTheDroppedLoop)
{
    writeFile("rank.m", gen::pants(1500).text());
    auto topLoop = [](std::vector<Loop>& loops, int axis) {
        size_t top = 0;
        for (size_t i = 1; i < loops.size(); ++i)
            if (loops[i].top[axis] > loops[top].top[axis]) top = i;
        return top;
    };
    // One basis, then each canonical step on it: the twin driver (y), the
    // plain step (z) and the AD step (y).
    Solid mesh;
    ASSERT_TRUE(mesh.read("rank.m"));
    TwinVentParam param(&mesh);
    EXPECT_TRUE(param.StepbyStep("rank.m"));
    std::vector<Loop> loops = boundaryLoops(param.fxbdMesh());
    ASSERT_EQ(loops.size(), 3u);
    ASSERT_NE(topLoop(loops, 1), topLoop(loops, 2));  // the fixture tells the axes apart
    for (int variant = 0; variant < 3; ++variant) {
        if (variant == 1) {
            ASSERT_TRUE(param.CanonicalHolomorphicOneFormComputation());
        } else if (variant == 2) {
            ASSERT_TRUE(param.ADCanonicalHolomorphicOneFormComputation());
        }
        ASSERT_NE(param.canonicalForm(), nullptr) << variant;
        auto w = along(*param.canonicalForm());
        const size_t top = topLoop(loops, variant == 1 ? 2 : 1);
        for (size_t i = 0; i < loops.size(); ++i)
            EXPECT_NEAR(sumAlong(w, loops[i].edges)[0], i == top ? -2.0 : 1.0, 1e-6) << variant << " " << i;
    }
}

#include "NonGenusZero/GSurfParam.h"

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
    static void SetUpTestSuite()
    {
        writeFile("pants.m", gen::pants(10000).text());
        writeFile("pants_ad.m", gen::pants(10000).text());
    }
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

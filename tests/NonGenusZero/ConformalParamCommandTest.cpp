#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Core/ComplexOneForm.h"
#include "quorin/CommandIO.h"
#include "quorin/Commands.h"
#include "tests/NonGenusZero/SurfaceGen.h"

using namespace Teskel;

namespace {

bool exists(const std::string& path) { return std::ifstream(path).good(); }

void run(void (*cmd)(int, char**), std::vector<std::string> args)
{
    args.insert(args.begin(), "quorin");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    cmd(int(args.size()), argv.data());
}

// Sum of the real part along every boundary loop of the mesh.
std::vector<double> boundaryPeriods(Solid& s, ComplexOneForm& form, std::vector<double>* tops = nullptr)
{
    std::map<std::pair<int, int>, double> w;
    for (int k = 0; k < form.GetSize(); ++k) {
        w[{form[k].m_id[0], form[k].m_id[1]}] = form[k].m_w[0];
        w[{form[k].m_id[1], form[k].m_id[0]}] = -form[k].m_w[0];
    }
    std::map<int, HalfEdge*> from;
    for (SolidEdgeIterator it(&s); !it.end(); ++it)
        if (s.isBoundary(*it)) {
            HalfEdge* h = (*it)->m_halfedge[0] ? (*it)->m_halfedge[0] : (*it)->m_halfedge[1];
            from[h->source()->id()] = h;
        }
    std::vector<double> periods;
    while (!from.empty()) {
        double sum = 0, top = -1e300;
        for (HalfEdge* h = from.begin()->second; h;) {
            from.erase(h->source()->id());
            sum += w.at({h->source()->id(), h->target()->id()});
            top = std::max(top, h->target()->point()[2]);
            auto it = from.find(h->target()->id());
            h = it == from.end() ? nullptr : it->second;
        }
        periods.push_back(sum);
        if (tops) tops->push_back(top);
    }
    return periods;
}

}  // namespace

// A closed genus-two surface cut along its two handle loops: a sphere with
// four holes, whose double has genus three. Run through the command with a
// path without ".", and the canonical step again from the written files.
TEST(ConformalParamCommand, GenusTwoSurfaceThroughFiles)
{
    std::ofstream("g2") << gen::genusTwo(2000).text();
    run(cmdConformalParam, {"-conformalparam", "g2"});
    for (const char* f : {"g2_fxbd.m", "g2_holo0.fm", "g2_holo5.fm", "g2_CanonHOF.fm", "g2_cuv.fm", "g2_wuv.m"})
        EXPECT_TRUE(exists(f)) << f;
    EXPECT_FALSE(exists("g2_holo6.fm"));

    Solid sheet;
    ASSERT_TRUE(sheet.read("g2_fxbd.m"));
    ComplexOneForm canon;
    ASSERT_TRUE(canon.read("g2_CanonHOF.fm", &sheet));
    ASSERT_EQ(canon.GetSize(), sheet.numEdges());
    std::vector<double> tops;
    std::vector<double> periods = boundaryPeriods(sheet, canon, &tops);
    ASSERT_EQ(periods.size(), 4u);
    const size_t top = std::max_element(tops.begin(), tops.end()) - tops.begin();
    for (size_t i = 0; i < periods.size(); ++i) EXPECT_NEAR(periods[i], i == top ? -3.0 : 1.0, 1e-3) << i;

    // Corner files: three corners per face, each naming a vertex and a face
    // of the sheet; the uv mesh carries the same corners.
    ComplexOneForm cuv;
    ASSERT_TRUE(cuv.read("g2_cuv.fm"));
    ASSERT_EQ(cuv.GetSize(), 3 * sheet.numFaces());
    for (int k = 0; k < cuv.GetSize(); ++k) {
        Face* f = sheet.idFace(cuv[k].m_id[1]);
        Vertex* v = sheet.idVertex(cuv[k].m_id[0]);
        ASSERT_TRUE(f && v && f->include_vertex(v)) << k;
    }
    Solid uv;
    ASSERT_TRUE(uv.read("g2_wuv.m"));
    int corners = 0;
    for (SolidFaceIterator it(&uv); !it.end(); ++it) {
        HalfEdge* h = (*it)->halfedge();
        for (int k = 0; k < 3; ++k, h = h->he_next()) corners += h->string().rfind("uv=(", 0) == 0;
    }
    EXPECT_EQ(corners, 3 * sheet.numFaces());

    // The canonical step alone from the basis files gives the same form (up
    // to the six digits of the files).
    std::vector<std::string> args{"-conformalparamtest", "g2_fxbd.m", "6"};
    for (int i = 0; i < 6; ++i) args.push_back("g2_holo" + std::to_string(i) + ".fm");
    run(cmdConformalParamTest, args);
    ComplexOneForm again;
    ASSERT_TRUE(again.read("g2_fxbd_CanonHOF.fm", &sheet));
    ASSERT_EQ(again.GetSize(), canon.GetSize());
    double worst = 0, scale = 0;
    for (int k = 0; k < canon.GetSize(); ++k) {
        EXPECT_EQ(again[k].m_id[0], canon[k].m_id[0]);
        worst = std::max(worst, std::fabs(again[k].m_w[0] - canon[k].m_w[0]));
        scale = std::max(scale, std::fabs(canon[k].m_w[0]));
    }
    EXPECT_LT(worst, 1e-3 * scale);
}

TEST(ConformalParamCommand, Failures)
{
    // "pM2.fm" has a fixed name: look for it in a folder no other test uses.
    struct OwnFolder {
        OwnFolder() {
            ::mkdir("failures", 0755);
            if (::chdir("failures") != 0) std::abort();
        }
        ~OwnFolder() {
            if (::chdir("..") != 0) std::abort();
        }
    } folder;
    // Closed surface without sharp edges: nothing to double, nothing written,
    // and the run fails.
    std::ofstream("ball.m") << gen::cubeSphere(4).text();
    std::remove("pM2.fm");
    EXPECT_THROW(run(cmdConformalParam, {"-conformalparam", "ball.m"}), CommandError);
    EXPECT_FALSE(exists("ball_fxbd.m"));
    EXPECT_FALSE(exists("pM2.fm"));

    // More one-forms announced than given.
    std::ofstream("p.m") << gen::pants(300).text();
    EXPECT_THROW(run(cmdConformalParamTest, {"-conformalparamtest", "p.m", "2", "p_holo0.fm"}), CommandError);
    // An input that cannot be read.
    EXPECT_THROW(run(cmdYConformalParam, {"-yconformalparam", "missing.m"}), CommandError);
}

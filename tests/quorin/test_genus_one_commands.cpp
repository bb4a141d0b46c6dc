/*
 * End-to-end tests of the genus-one commands. Each test writes a cylinder or torus mesh built by
 * paramfix, runs quorin on it and reads the result back as a Solid. A result counts as good when V
 * - E + F is 1 and its distortion is at most 1.05; some tests also check the conformal modulus or
 * the annulus radius ratio against values from R and H. Bad face ids, one-forms naming missing
 * edges and meshes without boundary must fail without writing output. The last test calls
 * HoloHippoParam::Integration directly on two separate triangles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "../conformal/ParamFixtures.h"
#include "../conformal/UVMeasure.h"
#include "Core/CCSolid.h"
#include "Core/ComplexOneForm.h"
#include "RunProgram.h"
#include "conformal/HoloHippoParam.h"
#include "quorin/OneFormTools.h"

using namespace Teskel;

namespace {

bool exists(const std::string& path) { return std::ifstream(path).good(); }

// The radius and height of the test cylinder, which also fix the expected modulus and radius
// ratio.
const double R = 1.0, H = 2.0;

void writeCylinder(const std::string& path, bool withDuv = false)
{
    Solid s;
    paramfix::cylinder(48, 24, R, H).build(s);
    if (withDuv)
        paramfix::putDuv(s, [](Vertex* a, Vertex* b) {
            return Point(paramfix::angleStep(a->point(), b->point()), b->point()[2] - a->point()[2], 0);
        });
    s.write(path.c_str());
}

}  // namespace

TEST(QuorinGenusOne, GenusOneParameterizationOfACylinder)
{
    writeCylinder("go_cyl.m");
    RunResult r = runProgram(QUORIN_BIN, {"-GenusOneParameterization", "10", "0", "go_cyl.m", "go_out.m"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(exists("go_out_vis.m"));
    Solid m;
    ASSERT_TRUE(m.read("go_out.m"));
    // V - E + F = 1 means the output is one piece with a single boundary, like a disk.
    ASSERT_EQ(m.numVertices() - m.numEdges() + m.numFaces(), 1);
    paramfix::Measure q = paramfix::measure(m, H);
    EXPECT_LE(q.distortion, 1.05);
    // H / (2 pi R) = 2 / (2 pi), about 0.318, with a 2% tolerance.
    EXPECT_NEAR(q.modulus, H / (2 * M_PI * R), 0.02 * H / (2 * M_PI * R));
}

TEST(QuorinGenusOne, GenusOneToAnnulus)
{
    writeCylinder("ga_cyl.m");
    RunResult r = runProgram(QUORIN_BIN, {"-genusone2annulus", "ga_cyl.m", "ga_ring.m"});
    ASSERT_EQ(r.status, 0) << r.err;
    Solid a;
    ASSERT_TRUE(a.read("ga_ring_0.m"));
    EXPECT_TRUE(exists("ga_ring_1.m"));
    double lo = 1e300, hi = 0;
    for (SolidVertexIterator it(&a); !it.end(); ++it) {
        const double rad = Trait::getUV((*it)->string()).norm();
        lo = std::min(lo, rad);
        hi = std::max(hi, rad);
    }
    // The modulus above gives a radius ratio of exp(2 pi * H / (2 pi R)) = exp(H / R) = e^2, about
    // 7.39.
    EXPECT_NEAR(hi / lo, std::exp(H / R), 0.03 * std::exp(H / R));
}

TEST(QuorinGenusOne, ContinueFromAGivenOneForm)
{
    Solid s;
    paramfix::cylinder(32, 12, R, 1.0).build(s);
    OBGOneSurfParam param(&s);
    ASSERT_TRUE(param.OneToProjection("unused"));
    param.FxbdMesh()->write("gc_fxbd.m");
    ASSERT_TRUE(param.CanonCF()->write("gc_canon.fm"));
    RunResult r = runProgram(QUORIN_BIN,
                             {"-ContGenusOneParameterization", "4", "0", "gc_fxbd.m", "gc_canon.fm", "gc_out.m"});
    ASSERT_EQ(r.status, 0) << r.err;
    Solid m;
    ASSERT_TRUE(m.read("gc_out.m"));
    EXPECT_LE(paramfix::measure(m, 1.0).distortion, 1.05);

    // A form whose items name no edge of the mesh is refused.
    ComplexOneForm bad(1);
    // The edge 1-9999 is not in the mesh; the run must fail, name 9999 and write no output.
    bad.insert(1, 9999, Point(1, 0, 0));
    ASSERT_TRUE(bad.write("gc_bad.fm"));
    r = runProgram(QUORIN_BIN, {"-ContGenusOneParameterization", "4", "0", "gc_fxbd.m", "gc_bad.fm", "gc_bad.m"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("9999"), std::string::npos) << r.err;
    EXPECT_FALSE(exists("gc_bad.m"));
}

TEST(QuorinGenusOne, LocatedStartFaces)
{
    writeCylinder("gl_cyl.m", true);
    // The face with all three edges marked for -cylinderparam.
    Solid marked;
    ASSERT_TRUE(marked.read("gl_cyl.m"));
    // Marks all three edges of face 30 as "sharp", giving -cylinderparam its start face.
    for (FaceEdgeIterator e(marked.idFace(30)); !e.end(); ++e) (*e)->string() = "sharp";
    marked.write("gl_marked.m");

    const std::vector<std::vector<std::string>> runs = {
        {"-hippoparam", "L", "gl_cyl.m", "gl_hippo.m"},
        {"-HippoParamLoadCOF", "left", "gl_cyl.m", "gl_cofL.m"},
        {"-HippoParamLoadCOF", "R", "gl_cyl.m", "gl_cofR.m"},
        {"-cylinderparam", "gl_marked.m", "gl_cylp.m"},
    };
    for (const auto& args : runs) {
        RunResult r = runProgram(QUORIN_BIN, args);
        ASSERT_EQ(r.status, 0) << args[0] << ": " << r.err;
        Solid m;
        ASSERT_TRUE(m.read(args.back()));
        EXPECT_EQ(m.numVertices() - m.numEdges() + m.numFaces(), 1) << args[0];
        EXPECT_LE(paramfix::measure(m, H).distortion, 1.05) << args[0];
    }
    // Left and right start on opposite sides of the tube.
    EXPECT_NE(readText("gl_cofL.m"), readText("gl_cofR.m"));
}

TEST(QuorinGenusOne, TopBottomSeparationGivesTwoPieces)
{
    writeCylinder("gt_cyl.m", true);
    RunResult r = runProgram(QUORIN_BIN, {"-HippoParamLoadCOFTopBotSep", "gt_cyl.m", "gt_out.m"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Unlike -GenusOneParameterization, this command writes no _vis file.
    EXPECT_FALSE(exists("gt_out_vis.m"));
    Solid m;
    ASSERT_TRUE(m.read("gt_out.m"));
    CCSolid cc(&m);
    cc.genCC();
    // The top and bottom separation must leave exactly two connected pieces.
    EXPECT_EQ(cc.ccNum(), 2);
    EXPECT_LE(paramfix::measure(m, H).distortion, 1.05);
}

TEST(QuorinGenusOne, BadInputsAreRefused)
{
    Solid c;
    paramfix::cylinder(12, 4, R, 1.0).build(c);
    c.write("gn_cyl.m");
    RunResult bad = runProgram(QUORIN_BIN, {"-GenusOneParameterization", "5000", "0", "gn_cyl.m", "gn_face.m"});
    EXPECT_NE(bad.status, 0);
    // The mesh has no face 5000, and the error text must say so.
    EXPECT_NE(bad.err.find("no face 5000"), std::string::npos) << bad.err;
    EXPECT_FALSE(exists("gn_face.m"));


    Solid t;
    paramfix::torus(8, 6).build(t);
    t.write("gn_torus.m");
    // A torus has no boundary, so both commands must refuse it and write neither output name.
    for (const char* sw : {"-genusone2annulus", "-cylinderparam"}) {
        RunResult r = runProgram(QUORIN_BIN, {sw, "gn_torus.m", "gn_out.m"});
        EXPECT_NE(r.status, 0) << sw;
        EXPECT_NE(r.err.find("no boundary"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(exists("gn_out.m"));
    EXPECT_FALSE(exists("gn_out_0.m"));
}

TEST(HoloHippoParam, IntegrationGivesEachPieceItsOwnOrigin)
{
    // Two separate triangles; the edge 12-13 is named by no item.
    paramfix::MeshData m = paramfix::triangle();
    m.verts[11] = Point(5, 0, 0);
    m.verts[12] = Point(6, 0, 0);
    m.verts[13] = Point(5, 1, 0);
    // Vertices 11-13 and this face form a second triangle, not joined to the first.
    m.faces.push_back({11, 12, 13});
    Solid s;
    m.build(s);
    s.idVertex(3)->string() = "duv=(9 9)";
    ComplexOneForm f(4);
    f.insert(2, 1, Point(-1, 0, 0));  // from 2 to 1: 1 -> 2 adds (1, 0)
    f.insert(1, 3, Point(0, 1, 0));
    // The items from vertex 11 give 12 at (2, 0) and 13 at (0, 3), with 11 as its own origin at
    // (0, 0).
    f.insert(11, 12, Point(2, 0, 0));
    f.insert(11, 13, Point(0, 3, 0));
    HoloHippoParam::Integration(&s, &f);
    struct Case {
        int v;
        const char* uv;
    } cases[] = {{1, "0.000000 0.000000"}, {2, "1.000000 0.000000"}, {11, "0.000000 0.000000"},
                 {12, "2.000000 0.000000"}, {13, "0.000000 3.000000"}};
    for (auto& c : cases) EXPECT_EQ(Trait::getTraitValue(s.idVertex(c.v)->string(), "uv"), c.uv) << c.v;
    // A string holding "duv=(" counts as holding uv and is left alone.
    EXPECT_EQ(s.idVertex(3)->string(), "duv=(9 9)");
    // Integration must leave no trait attached to any edge.
    for (SolidEdgeIterator it(&s); !it.end(); ++it) EXPECT_EQ((*it)->m_trait, nullptr);

    ComplexOneForm g(1);
    g.insert(1, 12, Point(1, 0, 0));
    // Vertices 1 and 12 share no edge, so the item is refused, and the edges still carry no trait
    // afterwards.
    EXPECT_THROW(HoloHippoParam::Integration(&s, &g), std::invalid_argument);
    for (SolidEdgeIterator it(&s); !it.end(); ++it) EXPECT_EQ((*it)->m_trait, nullptr);
}

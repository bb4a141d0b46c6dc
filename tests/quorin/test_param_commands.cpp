/*
 * Runs the quorin executable at QUORIN_BIN through runProgram and checks its exit status, error
 * text and output files, feeding one command's output into the next. writeCylinder puts a cylinder
 * with duv on its edges, and its one-form, on disk as the common input. Failing commands are
 * expected to exit nonzero with a message and leave no output files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>

#include "../conformal/ParamFixtures.h"
#include "Core/ComplexOneForm.h"
#include "RunProgram.h"
#include "quorin/OneFormTools.h"

using namespace Teskel;

namespace {

bool exists(const std::string& path) { return std::ifstream(path).good(); }

// The duv of an edge: the angular step around the axis and the height change from a to b.
Point cylinderForm(Vertex* a, Vertex* b)
{
    return Point(paramfix::angleStep(a->point(), b->point()), b->point()[2] - a->point()[2], 0);
}

// A cylinder with "duv" on its edges, written as <name>.m, and its duv
// one-form as <name>.fm.
void writeCylinder(const std::string& name)
{
    Solid s;
    paramfix::cylinder(12, 4, 1.0, 2.0).build(s);
    paramfix::putDuv(s, cylinderForm);
    s.write((name + ".m").c_str());
    std::unique_ptr<ComplexOneForm> f(DuvOneForm(&s));
    // ASSERT here returns only from this helper; a failed write is reported but the test goes on.
    ASSERT_TRUE(f->write((name + ".fm").c_str()));
}

int sharpEdges(Solid& s)
{
    int n = 0;
    for (SolidEdgeIterator it(&s); !it.end(); ++it) n += (*it)->string().find("sharp") != std::string::npos;
    return n;
}

}  // namespace

TEST(QuorinParamCommands, SliceTraceAndIntegrate)
{
    writeCylinder("pc_cyl");
    RunResult r = runProgram(QUORIN_BIN, {"-tracing", "3", "0", "pc_cyl.m", "pc_cyl.fm", "pc_traced.m", "pc_traced.fm"});
    ASSERT_EQ(r.status, 0) << r.err;
    Solid traced;
    ASSERT_TRUE(traced.read("pc_traced.m"));
    EXPECT_GE(sharpEdges(traced), 4);

    r = runProgram(QUORIN_BIN, {"-slicesharpedges", "pc_traced.m", "pc_sliced.m"});
    ASSERT_EQ(r.status, 0) << r.err;
    Solid sliced;
    ASSERT_TRUE(sliced.read("pc_sliced.m"));
    EXPECT_GT(sliced.numVertices(), traced.numVertices());
    // A cylinder has V − E + F = 0; cutting it open along the traced sharp edges gives a disk,
    // with value 1, and doubles the vertices on the cut.
    EXPECT_EQ(sliced.numVertices() - sliced.numEdges() + sliced.numFaces(), 1);
    EXPECT_NE(sliced.idVertex(1)->string().find("sfather=("), std::string::npos);

    ComplexOneForm tf;
    ASSERT_TRUE(tf.read("pc_traced.fm"));
    EXPECT_EQ(tf.GetSize(), traced.numEdges());

    r = runProgram(QUORIN_BIN, {"-integration", "pc_cyl.m", "pc_cyl.fm"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(exists("pc_cyl_corneruv.fm"));
    EXPECT_TRUE(exists("pc_cyl_visuv.m"));

    r = runProgram(QUORIN_BIN, {"-cuv2uv", "pc_cyl_visuv.m", "pc_cyl_uv.m"});
    ASSERT_EQ(r.status, 0) << r.err;
    Solid uv;
    ASSERT_TRUE(uv.read("pc_cyl_uv.m"));
    for (SolidVertexIterator it(&uv); !it.end(); ++it)
        EXPECT_FALSE(Trait::getTraitValue((*it)->string(), "uv").empty()) << (*it)->id();
}

TEST(QuorinParamCommands, PostTracerAndCanonicalForm)
{
    writeCylinder("pc_pt");
    RunResult r = runProgram(QUORIN_BIN, {"-posttracer", "pc_pt.m", "pc_pt_clean.m"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(exists("pc_pt_clean.m"));

    // Following the usage line the second path is the input one-form.
    const std::string before = readFile("pc_pt.fm");
    // With four paths the second is read as the one-form: the command fails, names pc_pt.fm in its
    // error, leaves that file byte for byte and writes no mesh.
    r = runProgram(QUORIN_BIN, {"-posttracer", "pc_pt.m", "pc_pt.fm", "pc_out.m", "pc_out.fm"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("pc_pt.fm"), std::string::npos) << r.err;
    EXPECT_EQ(readFile("pc_pt.fm"), before);
    EXPECT_FALSE(exists("pc_out.m"));

    r = runProgram(QUORIN_BIN, {"-CanonicalHoloOneForm", "pc_pt.m", "pc_pt.m", "pc_canon.m", "pc_canon.fm"});
    ASSERT_EQ(r.status, 0) << r.err;
    ComplexOneForm f;
    ASSERT_TRUE(f.read("pc_canon.fm"));
    Solid canon;
    ASSERT_TRUE(canon.read("pc_canon.m"));
    EXPECT_EQ(f.GetSize(), canon.numEdges());
    double du = 0, dv = 0;
    GetDuv(canon.idEdge(1, 2)->string(), du, dv);
    // The mesh's form is summed with itself, so edge (1,2)'s dv doubles to 2 × (2.0/4).
    EXPECT_NEAR(dv, 2 * (2.0 / 4), 1e-6);
}

TEST(QuorinParamCommands, BadInputsFailWithAMessageAndNoOutput)
{
    writeCylinder("pc_bad");
    // Each case must fail on its own input; the last loop then checks that none of their outputs,
    // including an integration stem taken from the missing mesh, was created.
    const std::vector<std::vector<std::string>> cases = {
        {"-tracing", "9999", "0", "pc_bad.m", "pc_bad.fm", "pc_o1.m", "pc_o1.fm"},      // no such face
        {"-tracing", "3", "0", "pc_bad.m", "pc_missing.fm", "pc_o2.m", "pc_o2.fm"},     // unreadable one-form
        {"-integration", "pc_missing.m", "pc_bad.fm"},                           // unreadable mesh
        {"-slicesharpedges", "pc_missing.m", "pc_o3.m"},
    };
    for (const auto& args : cases) {
        RunResult r = runProgram(QUORIN_BIN, args);
        EXPECT_NE(r.status, 0) << args[0] << " " << args[1];
        EXPECT_FALSE(r.err.empty()) << args[0];
    }
    for (const char* f : {"pc_o1.m", "pc_o1.fm", "pc_o2.m", "pc_o3.m", "pc_missing_corneruv.fm"}) EXPECT_FALSE(exists(f)) << f;
}

/*
 * Tests OBGOneSurfParam on generated cylinders and a torus. Each test builds a Solid from a
 * fixture and calls OneToProjection before anything else. Only then does it ask for a disk cut
 * (OneFromTracer) or an annulus (Parameter2Annulus), and it reads the written meshes back from
 * disk to check them. The cylinder check uses paramfix::measure against the modulus H / (2πR), and
 * the annulus check compares the rim radius ratio with exp(H/R). A closed torus must be refused,
 * after which the later calls throw std::logic_error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "ParamFixtures.h"
#include "UVMeasure.h"
#include "conformal/OBGOneSurfParam.h"

using namespace Teskel;

namespace {

// Reads a whole file into one string so two written meshes can be compared as text.
std::string readMeshText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

TEST(GenusOne, CylinderParameterizationIsConformalWithTheRightModulus)
{
    // With R = 1 and H = 2 the target modulus is 2 / (2π) ≈ 0.318: height across the cut disk over
    // its period.
    const double R = 1.0, H = 2.0;
    Solid s;
    paramfix::cylinder(48, 24, R, H).build(s);
    OBGOneSurfParam param(&s);
    ASSERT_TRUE(param.OneToProjection("unused"));
    ASSERT_NE(param.CanonCF(), nullptr);
    // The canonical form holds one entry per edge of the mesh FxbdMesh returns.
    EXPECT_EQ(param.CanonCF()->GetSize(), param.FxbdMesh()->numEdges());

    bool cut = false;
    // Both trace directions are tried; a direction whose output is not a disk is skipped, but the
    // final check needs at least one to cut.
    for (int dir = 0; dir < 2; ++dir) {
        const std::string out = "g1_cyl_" + std::to_string(dir) + ".m";
        ASSERT_TRUE(param.OneFromTracer(dir, 10, out.c_str()));
        Solid m;
        ASSERT_TRUE(m.read(out));
        // V - E + F is 1 for a disk, while an uncut cylinder gives 0.
        if (m.numVertices() - m.numEdges() + m.numFaces() != 1) continue;  // not cut into a disk
        cut = true;
        paramfix::Measure r = paramfix::measure(m, H);
        std::cout << "dir " << dir << " distortion " << r.distortion << " modulus " << r.modulus << " want "
                  << H / (2 * M_PI * R) << std::endl;
        EXPECT_LE(r.distortion, 1.05);
        // The tolerance is 2% of the target, about 0.0064 for 0.318.
        EXPECT_NEAR(r.modulus, H / (2 * M_PI * R), 0.02 * H / (2 * M_PI * R));
    }
    EXPECT_TRUE(cut);
}

TEST(GenusOne, AnnulusRadiiFollowTheModulus)
{
    // For H = 1.5 and R = 1 the rim radius ratio should be exp(1.5) ≈ 4.48, with a 3% tolerance of
    // about 0.13.
    const double R = 1.0, H = 1.5;
    Solid s;
    paramfix::cylinder(48, 18, R, H).build(s);
    OBGOneSurfParam param(&s);
    ASSERT_TRUE(param.OneToProjection("unused"));
    // The annuli are read back below under the names g1_ann_0.m and g1_ann_1.m, not under the name
    // passed here.
    ASSERT_TRUE(param.Parameter2Annulus("g1_ann.out.m"));
    double ratio[2];
    for (int k = 0; k < 2; ++k) {
        Solid a;
        ASSERT_TRUE(a.read("g1_ann_" + std::to_string(k) + ".m"));
        double rb = 0, rt = 0;
        int nb = 0, nt = 0;
        for (SolidVertexIterator it(&a); !it.end(); ++it) {
            const double r = Trait::getUV((*it)->string()).norm();
            if (std::fabs((*it)->point()[2]) < 1e-9) rb += r, ++nb;
            if (std::fabs((*it)->point()[2] - H) < 1e-9) rt += r, ++nt;
        }
        // Larger mean radius over smaller, so either rim may map inside. Rims are picked by z = 0
        // and z = H, within 1e-9.
        ratio[k] = std::max(rb / nb, rt / nt) / std::min(rb / nb, rt / nt);
        // Each rim is a circle: every rim vertex has the rim's radius.
        for (SolidVertexIterator it(&a); !it.end(); ++it) {
            if (std::fabs((*it)->point()[2]) > 1e-9) continue;
            EXPECT_NEAR(Trait::getUV((*it)->string()).norm(), rb / nb, 1e-3 * rb / nb);
        }
    }
    EXPECT_NEAR(ratio[0], std::exp(H / R), 0.03 * std::exp(H / R));
    // Both annuli must give the same ratio, within 0.1%.
    EXPECT_NEAR(ratio[1], ratio[0], 1e-3 * ratio[0]);
}

TEST(GenusOne, NoBoundaryOrNoFormIsRefused)
{
    Solid closed;
    paramfix::torus(8, 6).build(closed);
    OBGOneSurfParam param(&closed);
    // A torus has no boundary, so projection fails and no canonical form is built.
    EXPECT_FALSE(param.OneToProjection("unused"));
    EXPECT_EQ(param.CanonCF(), nullptr);
    EXPECT_THROW(param.OneFromTracer(0, 1, "g1_none.m"), std::logic_error);
    EXPECT_THROW(param.Parameter2Annulus("g1_none.m"), std::logic_error);
}

TEST(GenusOne, OutputNamesAndKeptVertexKeys)
{
    Solid s;
    paramfix::cylinder(16, 6, 1.0, 1.0).build(s);
    // Vertices 3 and 4 get strings so the output can be checked for a kept rgb key and a kept uv
    // value. Output vertices are matched to them through sfather.
    s.idVertex(3)->string() = "rgb=(1 0 0)";
    s.idVertex(4)->string() = "uv=(7 8)";
    OBGOneSurfParam param(&s);
    ASSERT_TRUE(param.OneToProjection("unused"));
    // Removing the file first proves the later read finds a file written by this run;
    // OneFromTracer writes it beside the named output.
    std::remove("result_fxbd_vis.m");
    ASSERT_TRUE(param.OneFromTracer(0, 5, "g1plain"));
    Solid out, vis;
    ASSERT_TRUE(out.read("g1plain"));
    ASSERT_TRUE(vis.read("result_fxbd_vis.m"));
    EXPECT_EQ(out.numVertices(), vis.numVertices());
    bool sawRgb = false;
    for (SolidVertexIterator it(&out); !it.end(); ++it) {
        const std::string& str = (*it)->string();
        EXPECT_NE(str.find("sfather=("), std::string::npos);
        EXPECT_NE(str.find("uv=("), std::string::npos);
        if (Trait::getTraitValue(str, "sfather") == "3") {
            sawRgb = true;
            EXPECT_NE(str.find("rgb=(1 0 0)"), std::string::npos);
        }
        if (Trait::getTraitValue(str, "sfather") == "4") {
            // The uv already on vertex 4 survives instead of being replaced.
            EXPECT_EQ(Trait::getTraitValue(str, "uv"), "7 8");
        }
    }
    EXPECT_TRUE(sawRgb);
    // The canonical form and the mesh are untouched: a second run works alike.
    ASSERT_TRUE(param.OneFromTracer(0, 5, "g1plain2.m"));
    // Identical text from a second run shows that OneFromTracer alters neither the stored form nor
    // the input mesh.
    EXPECT_EQ(readMeshText("g1plain"), readMeshText("g1plain2.m"));
}

TEST(GenusOne, NormalizeUVWithoutAJumpAndUnknownTopologyMode)
{
    Solid s;
    paramfix::triangle().build(s);
    ComplexOneForm corners(3);
    // Every corner of face 1 gets the same value (0.5, 0.5) under index 1. With no jump,
    // NormalizeUV returns 0 and leaves period at 1.
    for (FaceHalfedgeIterator h(s.idFace(1)); !h.end(); ++h) corners.insert((*h)->target()->id(), 1, Point(0.5, 0.5, 0));
    OBGOneSurfParam param;
    double period = 1.0;
    EXPECT_EQ(param.NormalizeUV(&s, &corners, period), 0);
    EXPECT_EQ(period, 1.0);
    Array<OrientedCycle>* loops = nullptr;
    Array<OneForm>* forms = nullptr;
    // Mode 3 returns 0 and allocates an empty loop array, which the caller must delete along with
    // forms.
    EXPECT_EQ(param.topology(&s, loops, forms, 3), 0);
    EXPECT_EQ(loops->GetSize(), 0);
    delete loops;
    delete forms;
}

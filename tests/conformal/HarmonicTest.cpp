/*
 * Tests the harmonic projection of closed one-forms by CGHarmonic, and Cochain's conjugation and
 * conversion of forms to face vectors. The helpers move values between edge traits and forms:
 * dualForms copies Topology's dual closed forms out, setForm loads a list into HarmonicEdgeTrait,
 * and formOf builds a OneForm from a function of an edge's two vertices. The tests index lists and
 * forms by the order of SolidEdgeIterator over an unchanged mesh.
 */
#include "conformal/CGHarmonic.h"
#include "conformal/Cochain.h"
#include "conformal/Topology.h"
#include "Core/ComplexOneForm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Fixtures.h"

using namespace Teskel;

namespace {

Face* firstFace(Solid& s) { return *SolidFaceIterator(&s); }

// Dual closed forms of the homology basis, copied out edge by edge.
std::vector<std::vector<double>> dualForms(Solid& s)
{
    // Faces are sorted and homology computed before cohomology is run for each loop k. Each call
    // overwrites TopologyEdgeTrait::m_w, so the values are copied out before the next call, and
    // the printed output is captured and dropped.
    std::vector<std::vector<double>> forms;
    Topology t(&s, firstFace(s));
    t.sortFaces();
    t.homology();
    for (int k = 0; k < t.m_loops.size(); ++k) {
        testing::internal::CaptureStdout();
        t.cohomology(k);
        testing::internal::GetCapturedStdout();
        std::vector<double> w;
        for (SolidEdgeIterator it(&s); !it.end(); ++it) w.push_back(trait<TopologyEdgeTrait>(*it).m_w);
        forms.push_back(w);
    }
    return forms;
}

// w needs at least one value per edge, in edge-iteration order.
void setForm(Solid& s, const std::vector<double>& w)
{
    size_t i = 0;
    for (SolidEdgeIterator it(&s); !it.end(); ++it) trait<HarmonicEdgeTrait>(*it).m_w = w[i++];
}

// Sums the form around each face with valueAlong on each half-edge. A closed form gives 0 on every
// face, so the largest absolute sum measures how far closedness is lost.
double largestFaceSum(Solid& s)
{
    double worst = 0;
    for (SolidFaceIterator it(&s); !it.end(); ++it) {
        HalfEdge* h = (*it)->halfedge();
        double c = 0;
        for (int k = 0; k < 3; ++k, h = h->he_next()) c += valueAlong(h, trait<HarmonicEdgeTrait>(h->edge()).m_w);
        worst = std::fmax(worst, std::fabs(c));
    }
    return worst;
}

// Each edge is added as the id of edgeVertex1, the id of edgeVertex2 and value(a, b), so the value
// is the form along that direction.
std::unique_ptr<OneForm> formOf(Solid& s, std::function<double(Vertex*, Vertex*)> value)
{
    auto f = std::make_unique<OneForm>(&s);
    for (SolidEdgeIterator it(&s); !it.end(); ++it) {
        Vertex* a = s.edgeVertex1(*it);
        Vertex* b = s.edgeVertex2(*it);
        f->add(a->id(), b->id(), value(a, b));
    }
    return f;
}

}  // namespace

// For a torus and a genus-two surface, each dual form stays closed after conjugate_gradient, with
// face sums below 1e-9. Its largest divergence drops at least 100000-fold, and the solver prints
// at least one line.
TEST(CGHarmonic, ClosedFormsBecomeHarmonic)
{
    for (auto mesh : {fixtures::torus(16, 8), fixtures::genusTwo()}) {
        Solid s;
        mesh.build(s);
        auto forms = dualForms(s);
        ASSERT_FALSE(forms.empty());
        CGHarmonic cg(&s);
        for (const auto& w : forms) {
            setForm(s, w);
            const double before = cg.maxDivergence();
            testing::internal::CaptureStdout();
            cg.conjugate_gradient(1e-12);
            const std::string out = testing::internal::GetCapturedStdout();
            EXPECT_FALSE(out.empty());  // the first energy line
            EXPECT_LT(largestFaceSum(s), 1e-9);
            EXPECT_LT(cg.maxDivergence(), 1e-5 * before);
        }
    }
}

TEST(CGHarmonic, ExactFormVanishesAndZeroFormIsQuiet)
{
    Solid s;
    fixtures::torus(12, 6).build(s);
    CGHarmonic cg(&s);
    testing::internal::CaptureStdout();
    // A fresh CGHarmonic holds the zero form, which needs no iteration and prints nothing.
    cg.conjugate_gradient(1e-7);  // the zero form: no iteration, no output
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(cg.iterations(), 0);
    std::vector<double> w;
    for (SolidEdgeIterator it(&s); !it.end(); ++it)
        w.push_back(s.edgeVertex2(*it)->point()[0] - s.edgeVertex1(*it)->point()[0]);
    setForm(s, w);
    testing::internal::CaptureStdout();
    cg.conjugate_gradient(1e-14);
    testing::internal::GetCapturedStdout();
    for (SolidEdgeIterator it(&s); !it.end(); ++it) EXPECT_NEAR(trait<HarmonicEdgeTrait>(*it).m_w, 0.0, 1e-5);
}

TEST(CGHarmonic, InputsAndDegenerateFaces)
{
    Solid open;
    fixtures::square(4).build(open);
    // CGHarmonic needs a closed mesh: the open square throws TopologyException from the
    // constructor.
    EXPECT_THROW(CGHarmonic cg(&open), TopologyException);

    Solid s;
    fixtures::torus(8, 4).build(s);
    SolidEdgeIterator first(&s);
    (*first)->string() = "sharp w=(0.5)";
    // Squash one face to a segment: its corners must not reach the weights.
    Face* f = firstFace(s);
    HalfEdge* h = f->halfedge();
    const Point a = h->target()->point(), b = h->he_next()->target()->point();
    // Moving the third corner to the midpoint of the other two leaves the face without area. The
    // constructor reports this on stderr and keeps every weight finite.
    h->he_next()->he_next()->target()->point() = (a + b) * 0.5;
    testing::internal::CaptureStderr();
    CGHarmonic cg(&s);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("without area"), std::string::npos);
    // The first edge's attribute w=(0.5) becomes its starting m_w.
    EXPECT_EQ(trait<HarmonicEdgeTrait>(*first).m_w, 0.5);
    for (SolidEdgeIterator it(&s); !it.end(); ++it)
        EXPECT_TRUE(std::isfinite(trait<HarmonicEdgeTrait>(*it).m_weight));
}

TEST(Cochain, ConjugationOnPlanarGrid)
{
    Solid s;
    fixtures::square(4).build(s);
    auto dx = formOf(s, [](Vertex* a, Vertex* b) { return b->point()[0] - a->point()[0]; });
    auto dy = formOf(s, [](Vertex* a, Vertex* b) { return b->point()[1] - a->point()[1]; });
    Array<OneForm> forms, conj;
    forms.Add(dx.get());
    forms.Add(dy.get());
    auto c0 = std::make_unique<OneForm>(&s), c1 = std::make_unique<OneForm>(&s);
    conj.Add(c0.get());
    conj.Add(c1.get());
    Cochain ch(&s);
    // On the flat grid, conjugation turns dx into dy and dy into -dx edge for edge, and the edge
    // ids are kept.
    ch.conjugate(forms, conj);
    for (int i = 0; i < dx->m_size; ++i) {
        EXPECT_NEAR(c0->m_ws[i].m_w, dy->m_ws[i].m_w, 1e-9);
        EXPECT_NEAR(c1->m_ws[i].m_w, -dx->m_ws[i].m_w, 1e-9);
        EXPECT_EQ(c0->m_ws[i].m_id[0], dx->m_ws[i].m_id[0]);
    }
}

TEST(Cochain, RefusesBadForms)
{
    Solid s;
    fixtures::square(2).build(s);
    Cochain ch(&s);
    // A single form makes the wedge matrix [0]: singular, reported.
    auto dx = formOf(s, [](Vertex* a, Vertex* b) { return b->point()[0] - a->point()[0]; });
    auto out = std::make_unique<OneForm>(&s);
    Array<OneForm> one, res;
    one.Add(dx.get());
    res.Add(out.get());
    EXPECT_THROW(ch.conjugate(one, res), std::domain_error);
    // The failed call leaves the output form unfilled, with m_idx still 0.
    EXPECT_EQ(out->m_idx, 0);

    // Not closed: one edge value changed.
    dx->m_ws[0].m_w += 1.0;
    VectorField field(s.numFaces());
    // After the change, a face sum is no longer zero, so the conversion throws std::domain_error.
    EXPECT_THROW(ch.OneForm2VectorField(*dx, field), std::domain_error);
    dx->m_ws[0].m_w -= 1.0;
    // Ids listed against the edge's direction.
    std::swap(dx->m_ws[1].m_id[0], dx->m_ws[1].m_id[1]);
    VectorField field2(s.numFaces());
    // The stored ids now run against the edge's direction, and the conversion throws
    // TopologyException.
    EXPECT_THROW(ch.OneForm2VectorField(*dx, field2), TopologyException);
}

TEST(Cochain, FaceVectorOfRightTriangle)
{
    Solid s;
    fixtures::triangle().build(s);
    Cochain ch(&s);
    // 1 along 1 -> 2, -1 along 2 -> 3, 0 along 3 -> 1.
    auto w = formOf(s, [](Vertex* a, Vertex* b) {
        // p joins the two ids, such as 12 for 1 -> 2, so each direction gets its own value.
        const int p = a->id() * 10 + b->id();
        return p == 12 ? 1.0 : p == 21 ? -1.0 : p == 23 ? -1.0 : p == 32 ? 1.0 : 0.0;
    });
    VectorField field(1);
    ch.OneForm2VectorField(*w, field);
    // The values are those of the function x at (0,0), (1,0) and (0,1): 1 along 1 -> 2 and -1
    // along 2 -> 3. The face vector is therefore its gradient, (1, 0, 0).
    EXPECT_NEAR(field.m_nodes[0].m_v[0], 1.0, 1e-12);
    EXPECT_NEAR(field.m_nodes[0].m_v[1], 0.0, 1e-12);
    EXPECT_EQ(field.m_nodes[0].m_v[2], 0.0);
}

TEST(Cochain, HolomorphicBasisOfTorus)
{
    Solid s;
    fixtures::torus(16, 8).build(s);
    auto duals = dualForms(s);
    ASSERT_EQ(duals.size(), 2u);
    std::vector<std::unique_ptr<OneForm>> harmonic;
    {
        CGHarmonic cg(&s);
        for (const auto& w : duals) {
            setForm(s, w);
            testing::internal::CaptureStdout();
            cg.conjugate_gradient(1e-10);
            testing::internal::GetCapturedStdout();
            // A zero form from formOf has one entry per edge in iteration order, and its values
            // are then copied from HarmonicEdgeTrait.
            harmonic.push_back(formOf(s, [](Vertex*, Vertex*) { return 0.0; }));
            int i = 0;
            for (SolidEdgeIterator it(&s); !it.end(); ++it) harmonic.back()->m_ws[i++].m_w = trait<HarmonicEdgeTrait>(*it).m_w;
        }
    }
    Array<OneForm> forms;
    for (auto& f : harmonic) forms.Add(f.get());
    ComplexOneForm z0(s.numEdges()), z1(s.numEdges());
    Array<ComplexOneForm> holo;
    holo.Add(&z0);
    holo.Add(&z1);
    Cochain ch(&s);
    ch.conjugate(forms, holo);
    // filled() counts the edges given a value, which here is all of them.
    ASSERT_EQ(z0.filled(), s.numEdges());
    for (int i = 0; i < s.numEdges(); ++i) {
        // Component 0 of z0 equals the first harmonic form, component 1 is finite, and component 2
        // of z1 is 0.
        EXPECT_EQ(z0[i].m_w[0], harmonic[0]->m_ws[i].m_w);
        EXPECT_TRUE(std::isfinite(z0[i].m_w[1]));
        EXPECT_EQ(z1[i].m_w[2], 0.0);
    }
}

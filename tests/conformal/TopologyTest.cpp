/*
 * Checks the Topology class on closed and open surfaces. Built with a start face, it sorts the
 * faces from there and computes homology loops, each paired with an extra half-edge. For each loop
 * it then solves a closed one-form on the edges. The closedness check and the graph edge's node
 * index are also tested on bad input.
 */
#include "conformal/Topology.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Fixtures.h"

using namespace Teskel;

namespace {

// Returns the first face in the solid's iteration order, which serves as the start face.
Face* firstFace(Solid& s)
{
    SolidFaceIterator it(&s);
    return *it;
}

double sumAlong(DList<HalfEdge>& loop)
{
    double s = 0;
    for (DListIterator<HalfEdge> it(loop); !it.end(); ++it)
        s += valueAlong(*it, trait<TopologyEdgeTrait>((*it)->edge()).m_w);
    return s;
}

// Largest face sum, the start face left out (it closes only on a closed
// surface, where the sums of all other faces force it).
double largestFaceSum(Solid& s, Face* start)
{
    double worst = 0;
    for (SolidFaceIterator it(&s); !it.end(); ++it) {
        if (*it == start) continue;
        HalfEdge* h = (*it)->halfedge();
        double c = 0;
        for (int k = 0; k < 3; ++k, h = h->he_next())
            c += valueAlong(h, trait<TopologyEdgeTrait>(h->edge()).m_w);
        worst = std::fmax(worst, std::fabs(c));
    }
    return worst;
}

}  // namespace

TEST(Topology, HomologyBasisAndDualForms)
{
    struct Case {
        const char* name;
        fixtures::MeshData mesh;
        int loops;
        bool closed;
    };
    // The expected loop counts are 2g for the closed torus and genus-two surfaces. For these open
    // ones they equal the boundary count: 1 for the disk and the triangle, 2 for the annulus, 3
    // for the pants.
    const Case cases[] = {
        {"torus", fixtures::torus(10, 6), 2, true},
        {"genus two", fixtures::genusTwo(), 4, true},
        {"disk", fixtures::square(4), 1, false},
        {"annulus", fixtures::annulus(10, 3), 2, false},
        {"pants", fixtures::pants(), 3, false},
        {"triangle", fixtures::triangle(), 1, false},
    };
    for (const Case& c : cases) {
        Solid s;
        c.mesh.build(s);
        Topology t(&s, firstFace(s));
        t.sortFaces();
        EXPECT_EQ(t.m_faces.Size(), s.numFaces()) << c.name;
        EXPECT_EQ(t.m_faces.first(), firstFace(s)) << c.name;
        t.homology();
        ASSERT_EQ(t.m_loops.size(), c.loops) << c.name;
        ASSERT_EQ(t.m_extra_halfedges.size(), c.loops) << c.name;
        std::vector<DList<HalfEdge>*> loops;
        for (ListNode<DList<HalfEdge>>* n = t.m_loops.head(); n; n = n->next()) loops.push_back(n->data());
        ListNode<HalfEdge>* x = t.m_extra_halfedges.head();
        for (DList<HalfEdge>* l : loops) {
            EXPECT_TRUE(fixtures::closedChain(*l)) << c.name;
            EXPECT_NE(l->find(x->data()), nullptr) << c.name;
            x = x->next();
        }
        for (int k = 0; k < c.loops; ++k) {
            // stdout is captured only to keep cohomology's printing out of the test log.
            testing::internal::CaptureStdout();
            t.cohomology(k);
            testing::internal::GetCapturedStdout();
            // Closed surfaces pass a null start face, so every face sum is checked.
            EXPECT_LT(largestFaceSum(s, c.closed ? nullptr : firstFace(s)), 1e-10) << c.name;
            // The periods must form the dual basis: 1 on loop k and 0 on every other loop.
            for (int j = 0; j < c.loops; ++j)
                EXPECT_NEAR(sumAlong(*loops[j]), j == k ? 1.0 : 0.0, 1e-10) << c.name << " " << k << j;
        }
    }
}

TEST(Topology, CutLoopOfTorusAndSphere)
{
    Solid torus;
    fixtures::torus(8, 5).build(torus);
    Topology t(&torus, firstFace(torus));
    t.sortFaces();
    // Every cut edge lies on the loop with both half-edges.
    int count = 0;
    for (DListIterator<HalfEdge> it(t.m_boundary); !it.end(); ++it, ++count) {
        EXPECT_NE(t.m_boundary.find((*it)->he_sym()), nullptr);
        EXPECT_TRUE(trait<TopologyEdgeTrait>((*it)->edge()).m_sharp);
    }
    // A count above zero shows that the torus gets a cut at all.
    EXPECT_GT(count, 0);

    Solid sphere;
    fixtures::tetrahedron().build(sphere);
    Topology st(&sphere, firstFace(sphere));
    st.sortFaces();
    st.homology();
    // A tetrahedron is a sphere: it has no cut and no loops, so any cohomology index is out of
    // range.
    EXPECT_TRUE(st.m_boundary.empty());
    EXPECT_EQ(st.m_loops.size(), 0);
    EXPECT_THROW(st.cohomology(0), std::out_of_range);
}

TEST(Topology, ClosednessTestRejectsNonFiniteForms)
{
    Solid s;
    fixtures::torus(6, 4).build(s);
    Topology t(&s, firstFace(s));
    testing::internal::CaptureStdout();
    EXPECT_NO_THROW(t.test_form_closedness());
    // Each value overwrites m_w on the same first edge. Even 1e-10 breaks closedness, as do NaN
    // and infinity, and each must raise std::domain_error.
    for (double bad : {1e-10, double(NAN), double(INFINITY)}) {
        SolidEdgeIterator it(&s);
        trait<TopologyEdgeTrait>(*it).m_w = bad;
        EXPECT_THROW(t.test_form_closedness(), std::domain_error) << bad;
    }
    testing::internal::GetCapturedStdout();
}

TEST(Graph, NodeIndexIsChecked)
{
    // An edge built from a single null argument returns null for node 1 and throws for index 2.
    GraphEdge<Vertex*, Edge*> e(nullptr);
    EXPECT_THROW(e.node(2), std::out_of_range);
    EXPECT_EQ(e.node(1), nullptr);
}

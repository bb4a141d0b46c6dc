/*
 * Checks the symmetric topology of the double of a surface with boundary. TDSolid builds the
 * double, and each of its vertices gets a FatherTrait. A SymmetricTopology on the double then
 * sorts faces, finds mirror-paired homology loops and solves for dual closed one-forms. The traits
 * are attached before the SymmetricTopology is made and removed after its scope ends.
 */
#include "conformal/SymmetricTopology.h"
#include "conformal/TDSolid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Fixtures.h"
#include "NonGenusZero/ParamTraits.h"

using namespace Teskel;

namespace {

// Hangs a FatherTrait naming the single-sheet vertex on every vertex of the
// double, as the callers of the symmetric homology do.
void attachFathers(Solid& d)
{
    for (SolidVertexIterator it(&d); !it.end(); ++it)
        add_trait(*it, new FatherTrait(trait<DoublingVertexTrait>(*it).m_father));
}

// Removes the FatherTrait that attachFathers added to each vertex.
void detachFathers(Solid& d)
{
    for (SolidVertexIterator it(&d); !it.end(); ++it) del_trait(*it, pTrait<FatherTrait>(*it));
}

// Sums the m_w values around a loop, each read in its half-edge's direction by valueAlong.
double sumAlong(DList<HalfEdge>& loop)
{
    double s = 0;
    for (DListIterator<HalfEdge> it(loop); !it.end(); ++it)
        s += valueAlong(*it, trait<SymmetricTopologyEdgeTrait>((*it)->edge()).m_w);
    return s;
}

}  // namespace

TEST(SymmetricTopology, MirrorPairedLoopsOnDoubles)
{
    struct Case {
        const char* name;
        fixtures::MeshData sheet;
        int loops;  // 4g + 2b - 2
    };
    fixtures::MeshData holedTorus = fixtures::grid(8, 6, true, true, [](double i, double j) {
        const double a = 2 * M_PI * i / 8, b = 2 * M_PI * j / 6;
        return Point((3 + std::cos(b)) * std::cos(a), (3 + std::cos(b)) * std::sin(a), std::sin(b));
    }, [](int i, int j) { return i == 3 && j == 2; });
    // Applying 4g + 2b - 2: disk 0, annulus 2, pants with three boundaries 4, torus with one hole
    // 4 + 2 - 2 = 4.
    const Case cases[] = {
        {"disk", fixtures::square(4), 0},
        {"annulus", fixtures::annulus(10, 3), 2},
        {"pants", fixtures::pants(), 4},
        {"holed torus", holedTorus, 4},
    };
    for (const Case& c : cases) {
        TDSolid td;
        c.sheet.build(td);
        ASSERT_TRUE(td.doubling()) << c.name;
        Solid& d = td.m_double;
        attachFathers(d);
        {
            SymmetricTopology st(&d);
            st.sortFaces();
            ASSERT_EQ(st.m_faces.Size(), d.numFaces()) << c.name;
            // Face sorting starts at m_face and places its mirror face second.
            EXPECT_EQ(st.m_faces.first(), st.m_face) << c.name;
            EXPECT_EQ(st.m_faces.m_head->m_next->m_data, trait<SymmetricTopologyFaceTrait>(st.m_face).m_dual);
            // The cut boundary must be closed under mirroring: for each half-edge on it, the
            // half-edge of the mirror edge that lies in the mirror face must be on it too.
            for (DListIterator<HalfEdge> it(st.m_boundary); !it.end(); ++it) {
                HalfEdge* h = *it;
                Edge* me = trait<SymmetricTopologyEdgeTrait>(h->edge()).m_dual;
                Face* mf = trait<SymmetricTopologyFaceTrait>(h->face()).m_dual;
                HalfEdge* m = me->m_halfedge[0]->face() == mf ? me->m_halfedge[0] : me->m_halfedge[1];
                EXPECT_NE(st.m_boundary.find(m), nullptr) << c.name;
            }
            st.homology();
            // Each loop must be a closed chain with a null m_solid and contain its matching extra
            // half-edge, and afterwards no edge may stay marked sharp.
            ASSERT_EQ(st.m_loops.size(), c.loops) << c.name;
            std::vector<OrientedCycle*> loops;
            ListNode<HalfEdge>* x = st.m_extra_halfedges.head();
            for (ListNode<OrientedCycle>* n = st.m_loops.head(); n; n = n->next(), x = x->next()) {
                loops.push_back(n->data());
                EXPECT_TRUE(fixtures::closedChain(n->data()->m_loop)) << c.name;
                EXPECT_EQ(n->data()->m_solid, nullptr);
                EXPECT_NE(n->data()->m_loop.find(x->data()), nullptr) << c.name;
            }
            for (SolidEdgeIterator it(&d); !it.end(); ++it)
                EXPECT_FALSE(trait<SymmetricTopologyEdgeTrait>(*it).m_sharp);
            for (int k = 0; k < c.loops; ++k) {
                // cohomology(k) must give a closed form, summing to zero around every face, whose
                // integral is 1 on loop k and 0 on every other loop.
                st.cohomology(k);
                for (SolidFaceIterator it(&d); !it.end(); ++it) {
                    HalfEdge* h = (*it)->halfedge();
                    double sum = 0;
                    for (int i = 0; i < 3; ++i, h = h->he_next())
                        sum += valueAlong(h, trait<SymmetricTopologyEdgeTrait>(h->edge()).m_w);
                    ASSERT_NEAR(sum, 0.0, 1e-10) << c.name;
                }
                for (int j = 0; j < c.loops; ++j)
                    EXPECT_NEAR(sumAlong(loops[j]->m_loop), j == k ? 1.0 : 0.0, 1e-10) << c.name << k << j;
            }
        }
        detachFathers(d);
    }
}

TEST(SymmetricTopology, LoopSearchAndBadInput)
{
    TDSolid td;
    fixtures::annulus(8, 2).build(td);
    ASSERT_TRUE(td.doubling());
    attachFathers(td.m_double);
    {
        SymmetricTopology st(&td.m_double);
        st.sortFaces();
        List<Edge> empty;
        // A non-null marker shows that detect_loop resets the cycle to null when given no edges.
        OrientedCycle* c = reinterpret_cast<OrientedCycle*>(1);
        EXPECT_FALSE(st.detect_loop(empty, st.m_boundary.first(), c));
        EXPECT_EQ(c, nullptr);
        st.homology();
        // The annulus double has two loops, so index 2 fails the assertion on the loop count.
        EXPECT_DEATH(st.cohomology(2), "id < m_loops.size");
    }
    detachFathers(td.m_double);

    // A tetrahedron with one face removed, each vertex carrying a FatherTrait that names itself,
    // makes the constructor throw std::out_of_range.
    Solid three;
    fixtures::MeshData m = fixtures::tetrahedron();
    m.faces.pop_back();
    m.build(three);
    for (SolidVertexIterator it(&three); !it.end(); ++it) add_trait(*it, new FatherTrait((*it)->id()));
    EXPECT_THROW(SymmetricTopology st(&three), std::out_of_range);
}

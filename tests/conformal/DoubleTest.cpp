/*
 * Checks TDSolid::doubling, which joins two copies of a mesh with boundary along that boundary
 * into the closed mesh m_double. A closed torus is left alone. A triangle, an annulus and a square
 * with two holes become closed surfaces whose boundary count and genus MeshChecker confirms. The
 * diagonal of a single square cell, which joins two boundary vertices, is split before doubling.
 */
#include "conformal/MeshChecker.h"
#include "conformal/TDSolid.h"

#include <gtest/gtest.h>

#include "Fixtures.h"

using namespace Teskel;

// Without a boundary, doubling returns false, leaves m_double empty and attaches no
// DoublingVertexTrait.
TEST(TDSolid, ClosedSheetIsNotDoubled)
{
    TDSolid td;
    fixtures::torus(6, 4).build(td);
    EXPECT_FALSE(td.doubling());
    EXPECT_EQ(td.m_double.numVertices(), 0);
    for (SolidVertexIterator it(&td); !it.end(); ++it)
        EXPECT_EQ(pTrait<DoublingVertexTrait>(*it), nullptr);
}

TEST(TDSolid, TriangleAndAnnulusDoubles)
{
    TDSolid tri;
    fixtures::triangle().build(tri);
    ASSERT_TRUE(tri.doubling());
    Solid& d = tri.m_double;
    // All three corners lie on the boundary, so each appears once. Their ids here are twice the
    // source ids, so 1, 2, 3 become 2, 4, 6.
    EXPECT_EQ(d.numVertices(), 3);
    EXPECT_NE(d.idVertex(2), nullptr);
    EXPECT_NE(d.idVertex(6), nullptr);
    EXPECT_EQ(d.numFaces(), 2);
    for (SolidEdgeIterator it(&d); !it.end(); ++it) EXPECT_FALSE((*it)->boundary());
    // The front face is made from 6, 2, 4 (the triangle walks 3, 1, 2), so it
    // walks 4, 6, 2; the back face runs the other way.
    HalfEdge* f = d.idFace(1)->halfedge();
    EXPECT_EQ(f->target()->id(), 4);
    EXPECT_EQ(f->he_next()->target()->id(), 6);
    HalfEdge* h = d.idFace(2)->halfedge();
    EXPECT_EQ(h->target()->id(), 6);
    EXPECT_EQ(h->he_next()->target()->id(), 4);
    // Each double vertex's attribute text gains dfather with its source id.
    EXPECT_EQ(d.idVertex(4)->string(), "dfather=(2)");

    TDSolid ann;
    fixtures::annulus(12, 3).build(ann);
    // The annulus grid has 12 columns of 4 vertices, with 24 on the two rims and 24 inside. The
    // double thus has 2 * 24 + 24 = 72 vertices.
    const int interior = 12 * 2, rim = 12 * 2;
    ann.idVertex(6)->string() = "uv=(0 0)";  // vertex (1, 1) = 1 + 4 + 1 is interior
    ASSERT_TRUE(ann.doubling());
    EXPECT_EQ(ann.m_double.numVertices(), 2 * interior + rim);
    EXPECT_EQ(ann.m_double.numFaces(), 2 * ann.numFaces());
    // An interior vertex has two copies, with ids 12 and 13 for vertex 6, and each keeps the
    // source's text.
    EXPECT_EQ(ann.m_double.idVertex(12)->string(), "uv=(0 0) dfather=(6)");
    EXPECT_EQ(ann.m_double.idVertex(13)->string(), "uv=(0 0) dfather=(6)");
    MeshChecker mc;
    mc.Initialize(&ann.m_double);
    // Two annuli glued along both rims make a torus: no boundary and genus 1. Three boundary loops
    // in the two-holed square give genus 2.
    EXPECT_EQ(mc.m_b, 0);
    EXPECT_EQ(mc.m_genus, 1);

    TDSolid pants;
    fixtures::pants().build(pants);
    ASSERT_TRUE(pants.doubling());
    MeshChecker pc;
    pc.Initialize(&pants.m_double);
    EXPECT_EQ(pc.m_b, 0);
    EXPECT_EQ(pc.m_genus, 2);
}

TEST(TDSolid, InteriorEdgeBetweenBoundaryVerticesIsSplit)
{
    // One square cell of two triangles: the diagonal joins two boundary
    // vertices and is split at its midpoint before doubling.
    TDSolid td;
    fixtures::square(1).build(td);
    ASSERT_TRUE(td.doubling());
    // The split adds vertex 5 at (0.5, 0.5, 0) and turns the 2 faces into 4.
    EXPECT_EQ(td.numVertices(), 5);
    EXPECT_EQ(td.numFaces(), 4);
    Vertex* mid = td.idVertex(5);
    ASSERT_NE(mid, nullptr);
    EXPECT_FALSE(mid->boundary());
    EXPECT_EQ(mid->point(), Point(0.5, 0.5, 0.0));
    // Only the midpoint is interior, so the double has the 4 boundary vertices once and vertex 5
    // twice. Its 8 faces close into a surface of genus 0.
    EXPECT_EQ(td.m_double.numVertices(), 4 + 2);
    EXPECT_EQ(td.m_double.numFaces(), 8);
    MeshChecker mc;
    mc.Initialize(&td.m_double);
    EXPECT_EQ(mc.m_b, 0);
    EXPECT_EQ(mc.m_genus, 0);
}

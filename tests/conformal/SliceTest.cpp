/*
 * Checks the mesh census and the cutting of meshes along marked edges. MeshChecker is initialised
 * on a built Solid. It then reports the boundary count, the genus, a type code, the boundary
 * cycles and the trait keys found in vertex, edge and face strings. WSolid wraps a source Solid,
 * and split() cuts it along edges whose string carries the sharp key. wsolid() then returns the
 * cut mesh, whose vertices name their source vertex in an sfather trait.
 */
#include "conformal/MeshChecker.h"
#include "conformal/WSolid.h"

#include <gtest/gtest.h>

#include <string>

#include "Fixtures.h"

using namespace Teskel;

namespace {

// Returns the integer value of the key in the vertex string, or -1 when the key is absent.
int fatherOf(Vertex* v, const char* key)
{
    std::string value = Trait::getTraitValue(v->string(), key);
    return value.empty() ? -1 : std::stoi(value);
}

}  // namespace

TEST(MeshChecker, CensusOfSmallSurfaces)
{
    struct Case {
        const char* name;
        fixtures::MeshData mesh;
        int b, genus, type;
    };
    // map insert skips ids that are already present, so the second tetrahedron joins as a separate
    // component only where its ids differ from the first.
    fixtures::MeshData spheres = fixtures::tetrahedron();
    fixtures::MeshData second = fixtures::tetrahedron(10);
    spheres.verts.insert(second.verts.begin(), second.verts.end());
    spheres.faces.insert(spheres.faces.end(), second.faces.begin(), second.faces.end());
    // The last argument picks cell (3, 2), and the case below expects the result to have one
    // boundary.
    fixtures::MeshData holed = fixtures::grid(8, 6, true, true, [](double i, double j) {
        return Point(i, j, 0.0);
    }, [](int i, int j) { return i == 3 && j == 2; });
    // Each case lists boundary count, genus and type; the two disconnected spheres expect -1 for
    // both genus and type.
    const Case cases[] = {
        {"tetrahedron", fixtures::tetrahedron(), 0, 0, 1},
        {"triangle", fixtures::triangle(), 1, 0, 0},
        {"annulus", fixtures::annulus(12, 3), 2, 0, 0},
        {"pants", fixtures::pants(), 3, 0, 0},
        {"torus", fixtures::torus(8, 6), 0, 1, 3},
        {"holed torus", holed, 1, 1, 2},
        {"two spheres", spheres, 0, -1, -1},
    };
    for (const Case& c : cases) {
        Solid s;
        c.mesh.build(s);
        MeshChecker mc;
        mc.Initialize(&s);
        EXPECT_EQ(mc.m_b, c.b) << c.name;
        EXPECT_EQ(mc.m_genus, c.genus) << c.name;
        EXPECT_EQ(mc.m_type, c.type) << c.name;
        EXPECT_EQ(mc.boundaryCycles().size(), c.b) << c.name;
        // Every boundary cycle must be a closed chain of half-edges.
        for (ListNode<OrientedCycle>* n = mc.boundaryCycles().head(); n; n = n->next())
            EXPECT_TRUE(fixtures::closedChain(n->data()->m_loop)) << c.name;
    }
}

TEST(MeshChecker, TriangleLoopAndKeys)
{
    Solid s;
    fixtures::triangle().build(s);
    // Keys are collected once each, in the order first seen, so vertex 2 repeating uv and sharp
    // adds nothing. The result is two vertex keys, one edge key and none on faces.
    s.idVertex(1)->string() = "uv=(0 0) sharp";
    s.idVertex(2)->string() = "sharp uv=(1 1)";
    s.idEdge(1, 2)->string() = "sharp";
    MeshChecker mc;
    mc.Initialize(&s);
    ASSERT_EQ(mc.m_cycles.size(), 1);
    DList<HalfEdge>& loop = mc.m_cycles.first()->m_loop;
    // The triangle's one boundary loop starts at the half-edge from 1 to 2 and then reaches 3.
    ASSERT_EQ(loop.Size(), 3);
    HalfEdge* h = loop.first();
    EXPECT_EQ(h->source()->id(), 1);
    EXPECT_EQ(h->target()->id(), 2);
    EXPECT_EQ(loop.m_head->m_next->m_data->target()->id(), 3);
    ASSERT_EQ(mc.m_vkeys.size(), 2);
    EXPECT_EQ(*mc.m_vkeys.first(), "uv");
    EXPECT_EQ(*mc.m_vkeys.head()->next()->data(), "sharp");
    EXPECT_EQ(mc.m_ekeys.size(), 1);
    EXPECT_EQ(mc.m_fkeys.size(), 0);
}

TEST(WSolid, TorusCutAlongMeridianAndLongitude)
{
    Solid s;
    fixtures::torus(24, 12).build(s);
    // Vertex (i, j) has id 1 + 12 i + j: mark the circle i = 0 and the circle j = 0.
    for (int j = 0; j < 12; ++j) s.idEdge(1 + j, 1 + (j + 1) % 12)->string() = "sharp";
    // This walks the circle j = 0; the sharp key here follows another trait in the same string.
    for (int i = 0; i < 24; ++i) s.idEdge(1 + 12 * i, 1 + 12 * ((i + 1) % 24))->string() = "rgb=(1 0 0) sharp";
    WSolid w(&s);
    w.split();
    Solid* cut = w.wsolid();
    // Cutting both circles opens the torus into a 25 x 13 grid with the same faces. The result is
    // a disk whose one boundary has 2 x (24 + 12) = 72 half-edges.
    EXPECT_EQ(cut->numVertices(), 25 * 13);
    EXPECT_EQ(cut->numFaces(), s.numFaces());
    MeshChecker mc;
    mc.Initialize(cut);
    ASSERT_EQ(mc.m_b, 1);
    EXPECT_EQ(mc.m_cycles.first()->m_loop.Size(), 72);
    EXPECT_EQ(mc.m_genus, 0);
    // Every cut vertex points back through sfather to a source vertex at the same position.
    for (SolidVertexIterator it(cut); !it.end(); ++it) {
        Vertex* v = *it;
        Vertex* src = s.idVertex(fatherOf(v, "sfather"));
        ASSERT_NE(src, nullptr);
        EXPECT_EQ(v->point(), src->point());
    }
}

TEST(WSolid, WithoutCutsOnlyRenumbers)
{
    for (bool open : {false, true}) {
        Solid s;
        fixtures::MeshData m = open ? fixtures::square(3) : fixtures::torus(6, 4);
        // Source ids 10, 20, 30, ... and face ids with gaps.
        fixtures::MeshData spaced;
        // Ids multiplied by 10 show that the cut numbers its vertices 1, 2, 3, ... in source
        // iteration order.
        for (auto& v : m.verts) spaced.verts[10 * v.first] = v.second;
        for (auto& f : m.faces) spaced.faces.push_back({10 * f[0], 10 * f[1], 10 * f[2]});
        spaced.build(s);
        s.idVertex(10)->string() = "rgb=(1 0 0) sfather=(7) uv=(0.5 0.5)";
        s.idVertex(20)->string() = "uv=(0 0)";
        WSolid w(&s);
        w.split();
        Solid* cut = w.wsolid();
        ASSERT_EQ(cut->numVertices(), s.numVertices());
        EXPECT_EQ(cut->numFaces(), s.numFaces());
        // An existing sfather value is replaced in place by the source id, and a missing one is
        // appended at the end of the string.
        EXPECT_EQ(cut->idVertex(1)->string(), "rgb=(1 0 0) sfather=(10) uv=(0.5 0.5)");
        EXPECT_EQ(cut->idVertex(2)->string(), "uv=(0 0) sfather=(20)");
        EXPECT_EQ(cut->idVertex(3)->string(), "sfather=(30)");
        int k = 1;
        for (SolidVertexIterator it(&s); !it.end(); ++it, ++k) {
            Vertex* c = cut->idVertex(k);
            EXPECT_EQ(fatherOf(c, "sfather"), (*it)->id());
            // Without sharp edges, the vertex order and the boundary flags carry over unchanged.
            EXPECT_EQ(c->boundary(), (*it)->boundary());
        }
        Face* f1 = cut->idFace(1);
        ASSERT_NE(f1, nullptr);
        // Created from the source corners listed from the source face's own
        // half-edge, so the new face's own half-edge targets the last of them.
        HalfEdge* src = s.idFace(1)->halfedge();
        EXPECT_EQ(fatherOf(f1->halfedge()->he_next()->target(), "sfather"), src->target()->id());
        EXPECT_EQ(fatherOf(f1->halfedge()->target(), "sfather"), src->he_prev()->target()->id());
    }
}

TEST(WSolid, SharpMarksAndPartialCuts)
{
    Solid s;
    fixtures::torus(8, 6).build(s);
    // A chain of two sharp edges 1-2-3 ending inside: only vertex 2 splits.
    s.idEdge(1, 2)->string() = "sharp";
    s.idEdge(2, 3)->string() = "sharp";
    s.idEdge(3, 4)->string() = "sharp=(1)";
    // Neither sharp=(1) nor Sharp marks an edge, so vertex 4, which touches both, has topovalence
    // 0, while vertex 2 on two plain sharp edges has 2.
    s.idEdge(4, 5)->string() = "Sharp";
    WSolid w(&s);
    EXPECT_EQ(w.topovalence(s.idVertex(1)), 1);
    EXPECT_EQ(w.topovalence(s.idVertex(2)), 2);
    EXPECT_EQ(w.topovalence(s.idVertex(4)), 0);
    w.split();
    EXPECT_EQ(w.wsolid()->numVertices(), s.numVertices() + 1);
    MeshChecker mc;
    mc.Initialize(w.wsolid());
    EXPECT_EQ(mc.m_b, 1);
    // The slit's one boundary loop runs along both sides of the two sharp edges: 4 half-edges.
    EXPECT_EQ(mc.m_cycles.first()->m_loop.Size(), 4);

    // A boundary vertex with one sharp interior edge gives two vertices.
    Solid sq;
    fixtures::square(2).build(sq);
    // Vertex (i, j) = 1 + 3 i + j; edge from boundary vertex 2 to centre 5.
    sq.idEdge(2, 5)->string() = "sharp";
    WSolid ws(&sq);
    ws.split();
    // A single sharp edge that reaches the boundary is enough to split its boundary vertex in two.
    EXPECT_EQ(ws.wsolid()->numVertices(), sq.numVertices() + 1);
}


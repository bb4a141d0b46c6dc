/*
 * Tests CCSolid's split of a Solid into connected components, and the MeshSort comparators, on
 * small meshes built with the fixture helpers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Core/CCSolid.h"
#include "Core/MeshSort.h"
#include "MeshFixtures.h"

using namespace Teskel;
using fixture::addFace;
using fixture::addVertex;

TEST(CCSolid, ComponentsInOrderOfLowestFaceId) {
    Solid s;
    // Piece A: two triangles, faces 5 and 30. Piece B: a tetrahedron, faces
    // 1..4 over vertices 1..4. Piece C: one triangle, face 10.
    for (int i = 21; i <= 24; ++i) addVertex(s, i, i, 0);
    addFace(s, 30, 21, 22, 23);
    addFace(s, 5, 21, 23, 24);
    s.idEdge(21, 23)->string() = "sharp";
    fixture::tetrahedron(s);
    for (int i = 11; i <= 13; ++i) addVertex(s, i, 0, i);
    addFace(s, 10, 11, 12, 13);
    s.labelBoundaryEdges();

    // Components are numbered by their lowest face id: the tetrahedron (face 1), then piece A
    // (face 5), then piece C (face 10).
    CCSolid cc(&s);
    EXPECT_EQ(cc.ccNum(), 3);
    ASSERT_TRUE(cc.genCC());
    Solid* a = cc.ccMesh(0);
    Solid* b = cc.ccMesh(1);
    Solid* c = cc.ccMesh(2);
    EXPECT_EQ(a->numFaces(), 4);
    EXPECT_NE(a->idFace(1), nullptr);
    EXPECT_EQ(b->numFaces(), 2);
    EXPECT_NE(b->idFace(30), nullptr);
    EXPECT_EQ(c->numFaces(), 1);
    EXPECT_EQ(c->idVertex(12)->point(), Point(0, 12, 0));
    // Boundary labels and the "sharp" string of the source mesh are not carried into the
    // component.
    for (SolidVertexIterator it(b); !it.end(); ++it) EXPECT_FALSE((*it)->boundary());
    EXPECT_EQ(b->idEdge(21, 23)->string(), "");
    // An index past the last component throws std::out_of_range.
    EXPECT_THROW(cc.ccMesh(3), std::out_of_range);
}

TEST(CCSolid, TrianglesMeetingAtAVertexAreSeparate) {
    Solid s;
    addVertex(s, 1, 0, 0);
    addVertex(s, 2, 1, 0);
    addVertex(s, 3, 0, 1);
    addVertex(s, 4, -1, 0);
    addVertex(s, 5, 0, -1);
    addFace(s, 1, 1, 2, 3);
    addFace(s, 2, 1, 4, 5);
    // Two triangles that share only vertex 1 form two components, each with its own copy of that
    // vertex.
    CCSolid first(&s);
    CCSolid cc(&s);  // a second search on the same mesh uses the newer marks
    EXPECT_EQ(cc.ccNum(), 2);
    EXPECT_NE(cc.ccMesh(0)->idVertex(1), nullptr);
    EXPECT_NE(cc.ccMesh(1)->idVertex(1), nullptr);

    Solid empty;
    CCSolid none(&empty);
    EXPECT_EQ(none.ccNum(), 0);
    EXPECT_TRUE(none.genCC());
}

TEST(MeshSort, Comparators) {
    std::vector<MeshSort> r{{7, 3}, {8, 1}, {9, 2}};
    // CompMesh orders by the second value ascending, CompMeshRev descending.
    std::sort(r.begin(), r.end(), CompMesh());
    EXPECT_EQ(r[0].mind, 8);
    EXPECT_EQ(r[2].mind, 7);
    std::sort(r.begin(), r.end(), CompMeshRev());
    EXPECT_EQ(r[0].mind, 7);
    EXPECT_EQ(r[2].mind, 8);
}

/*
 * Exercises SolidDelegate's local edits on grid, torus and tetrahedron fixtures: edge split, edge
 * collapse, the collapsable check and face removal. Each test counts vertices, edges and faces
 * before and after an edit. It then requires meshProblem to report no broken half-edge link. It
 * also requires euler to give 1 for an open grid or 0 for a torus.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Core/EditVertexTrait.h"
#include "MeshCheck.h"
#include "MeshFixtures.h"

using namespace Teskel;
using fixture::euler;
using fixture::meshProblem;

TEST(EdgeSplit, InteriorEdge) {
    Solid s;
    fixture::grid(s, 3, 3, false);  // vertices 1..9, faces 1..8
    // In the 3x3 grid, square (5,6,9,8) is cut into faces 7 = (5,6,9) and 8 = (5,9,8), so 5-9 is
    // their shared diagonal.
    Edge* e = s.idEdge(5, 9);
    ASSERT_FALSE(s.isBoundary(e));
    e->string() = "sharp";
    s.edgeFace1(e)->string() = "rgb=(1 0 0)";
    s.idEdge(5, 6)->string() = "w=(2)";
    int V = s.numVertices(), E = s.numEdges(), F = s.numFaces();
    SolidDelegate d;
    Vertex* m = d.edgeSplit(&s, e);
    EXPECT_EQ(m->id(), 10);
    EXPECT_FALSE(m->boundary());
    // The test expects the new vertex's point at the origin, not at the edge's midpoint.
    EXPECT_EQ(m->point(), Point(0, 0, 0));
    // Faces 7 and 8 become four faces around the new vertex, so faces +2. Edges are +3 because 5-9
    // goes and spokes to 5, 6, 8 and 9 arrive. V - E + F stays 10 - 19 + 10 = 1.
    EXPECT_EQ(s.numVertices(), V + 1);
    EXPECT_EQ(s.numEdges(), E + 3);
    EXPECT_EQ(s.numFaces(), F + 2);
    // New faces take ids 9 to 12, after the grid's eight.
    for (int id = 9; id <= 12; ++id) EXPECT_NE(s.idFace(id), nullptr) << id;
    EXPECT_EQ(s.idEdge(5, 9), nullptr);
    EXPECT_EQ(s.idEdge(5, 6)->string(), "w=(2)");
    // The rgb string of a replaced face is not carried into the new faces, while untouched edge
    // 5-6 keeps its string.
    for (SolidFaceIterator it(&s); !it.end(); ++it) EXPECT_EQ((*it)->string(), "");
    EXPECT_EQ(meshProblem(s), "");
    EXPECT_EQ(euler(s), 1);
}

TEST(EdgeSplit, BoundaryEdge) {
    Solid s;
    fixture::grid(s, 3, 3, false);
    int V = s.numVertices(), E = s.numEdges(), F = s.numFaces();
    // Boundary edge 1-2 has only face 1 = (1,2,5), so one face becomes two and edges 1-m, m-2 and
    // m-5 replace 1-2.
    Vertex* m = s.edgeSplit(s.idEdge(1, 2));
    EXPECT_TRUE(m->boundary());
    EXPECT_EQ(s.numVertices(), V + 1);
    EXPECT_EQ(s.numEdges(), E + 2);
    EXPECT_EQ(s.numFaces(), F + 1);
    EXPECT_TRUE(s.isBoundary(s.idEdge(1, m->id())));
    EXPECT_TRUE(s.isBoundary(s.idEdge(2, m->id())));
    EXPECT_EQ(meshProblem(s), "");
}

TEST(EdgeCollapse, InteriorEdgeOfClosedMesh) {
    Solid s;
    fixture::grid(s, 6, 6, true);
    int V = s.numVertices(), E = s.numEdges(), F = s.numFaces();
    SolidDelegate d;
    Edge* e = s.idEdge(8, 15);  // a diagonal: 8 stays, 15 goes
    ASSERT_TRUE(d.collapsable(&s, e));
    d.collapseEdge(&s, e);
    // On the torus, V - E + F = 36 - 108 + 72 = 0, and losing one vertex, three edges and two
    // faces keeps it at 0.
    EXPECT_EQ(s.numVertices(), V - 1);
    EXPECT_EQ(s.numEdges(), E - 3);
    EXPECT_EQ(s.numFaces(), F - 2);
    EXPECT_EQ(s.idVertex(15), nullptr);
    EXPECT_NE(s.idEdge(8, 21), nullptr);  // 15's edge to 21 now ends at 8
    EXPECT_EQ(meshProblem(s), "");
    EXPECT_EQ(euler(s), 0);
}

TEST(EdgeCollapse, BoundaryEdge) {
    Solid s;
    fixture::grid(s, 4, 4, false);
    int V = s.numVertices(), E = s.numEdges(), F = s.numFaces();
    SolidDelegate d;
    // 2-3 lies on the bottom row of the 4x4 grid, so it has one face and the collapse removes one
    // face and two edges.
    Edge* e = s.idEdge(2, 3);
    ASSERT_TRUE(d.collapsable(&s, e));
    d.collapseEdge(&s, e);
    EXPECT_EQ(s.numVertices(), V - 1);
    EXPECT_EQ(s.numEdges(), E - 2);
    EXPECT_EQ(s.numFaces(), F - 1);
    EXPECT_EQ(meshProblem(s), "");
    EXPECT_EQ(euler(s), 1);
}

TEST(EdgeCollapse, RefusedCollapses) {
    SolidDelegate d;
    Solid grid;
    fixture::grid(grid, 3, 3, false);
    // Interior edge between two boundary vertices.
    EXPECT_FALSE(d.collapsable(&grid, grid.idEdge(2, 6)));
    // Every edge of a tetrahedron: the collapse would fold two faces together.
    Solid tet;
    fixture::tetrahedron(tet);
    for (SolidEdgeIterator it(&tet); !it.end(); ++it) EXPECT_FALSE(d.collapsable(&tet, *it));
    // An edge whose ends share a third neighbour (a 3x3 torus is full of them).
    Solid small;
    fixture::grid(small, 3, 3, true);
    EXPECT_FALSE(d.collapsable(&small, small.idEdge(1, 2)));
}

TEST(Destroy, ChecksStayActive) {
    Solid s;
    fixture::grid(s, 2, 2, false);
    SolidDelegate d;
    // Destroying a vertex or an edge that face half-edges still use must end the process with a
    // message mentioning halfedge; EXPECT_DEATH fails if the call returns.
    EXPECT_DEATH(d.destroyVertex(&s, s.idVertex(1)), "halfedge");
    EXPECT_DEATH(d.destroyEdge(&s, s.idEdge(1, 2)), "halfedge");
}

TEST(RemoveHalfedge, TwinMovesToSlotZeroAndLastFreesEdge) {
    Solid s;
    fixture::grid(s, 2, 2, false);  // faces (1,2,4) and (1,4,3)
    for (SolidVertexIterator it(&s); !it.end(); ++it) {
        // Every vertex gets an EditVertexTrait filled from the mesh before any removeFace2 call.
        auto* t = new EditVertexTrait;
        add_trait(*it, t);
        t->fill(s, *it);
    }
    SolidDelegate d;
    Edge* diag = s.idEdge(1, 4);
    // Face 2 = (1,4,3) holds half-edge 1->4; corner returns the half-edge of that face ending at
    // vertex 4.
    HalfEdge* survivor = s.corner(s.idVertex(4), s.idFace(2));  // 1->4 in face 2
    d.removeFace2(&s, s.idFace(1));
    // Removing face 1 drops 4->1 from the diagonal and leaves the survivor in slot 0. Face 1's
    // other two edges lose their only half-edge and are freed, leaving 3 of 5 edges. Vertex 4 is
    // repointed to a half-edge that is still in a face.
    EXPECT_EQ(diag->halfedge(0), survivor);
    EXPECT_EQ(diag->halfedge(1), nullptr);
    EXPECT_EQ(s.numEdges(), 3);
    EXPECT_EQ(s.idVertex(4)->halfedge(), survivor);
    // Removing the last face frees every edge; vertices stay, with no half-edge, until
    // removeDanglingVertices deletes them.
    d.removeFace2(&s, s.idFace(2));
    EXPECT_EQ(s.numEdges(), 0);
    EXPECT_EQ(s.numFaces(), 0);
    EXPECT_EQ(s.idVertex(1)->halfedge(), nullptr);
    s.removeDanglingVertices();
    EXPECT_EQ(s.numVertices(), 0);
}

TEST(RemoveFace2, OpensAHoleAndRepointsVertices) {
    Solid s;
    fixture::grid(s, 5, 5, true);
    for (SolidVertexIterator it(&s); !it.end(); ++it) {
        auto* t = new EditVertexTrait;
        add_trait(*it, t);
        t->fill(s, *it);
    }
    SolidDelegate d;
    // Two faces around vertex 7, then everything around vertex 13.
    d.removeFace2(&s, s.idFace(1));
    d.removeFace2(&s, s.idFace(2));
    // Faces around 13 are gathered first and removed afterwards, so no removal happens while the
    // face iterator walks the mesh.
    std::vector<Face*> around;
    for (SolidFaceIterator it(&s); !it.end(); ++it)
        if ((*it)->include_vertex(s.idVertex(13))) around.push_back(*it);
    for (Face* f : around) d.removeFace2(&s, f);
    s.labelBoundaryEdges();
    s.removeDanglingVertices();
    EXPECT_EQ(s.idVertex(13), nullptr);
    // Faces 1 = (1,2,7) and 2 = (1,7,6) do not touch vertex 13, which lies in six torus faces, so
    // 50 - 2 - 6 remain.
    EXPECT_EQ(s.numFaces(), 50 - 2 - 6);
    EXPECT_EQ(meshProblem(s), "");
    // A null face must be ignored.
    d.removeFace2(&s, nullptr);
}

// Many edits in a row keep a closed torus a torus and an open grid a disk.
TEST(EdgeCollapse, RepeatedSplitsAndCollapsesKeepTheSurface) {
    for (bool torus : {true, false}) {
        Solid s;
        fixture::grid(s, 10, 10, torus);
        SolidDelegate d;
        // A fixed seed makes the picked edges the same on every run.
        std::mt19937 rng(3);
        int collapses = 0;
        for (int round = 0; round < 60; ++round) {
            std::vector<Edge*> edges;
            for (SolidEdgeIterator it(&s); !it.end(); ++it) edges.push_back(*it);
            Edge* e = edges[rng() % edges.size()];
            // Every third round splits; the other rounds collapse only when collapsable allows it.
            if (round % 3 == 0) {
                d.edgeSplit(&s, e);
            } else if (d.collapsable(&s, e)) {
                d.collapseEdge(&s, e);
                ++collapses;
            }
            s.labelBoundaryEdges();  // editing leaves relabelling to the caller
            ASSERT_EQ(meshProblem(s), "") << "round " << round;
            ASSERT_EQ(euler(s), torus ? 0 : 1) << "round " << round;
        }
        // More than 15 of the 40 collapse attempts must go through, so the checks run on a mesh
        // that was really reshaped.
        EXPECT_GT(collapses, 15);
    }
}

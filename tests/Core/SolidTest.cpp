/*
 * Unit tests for Solid's mesh model and helpers: Point arithmetic, exception messages and face
 * creation under the manifold checks. They also cover face, vertex-neighbourhood and whole-mesh
 * iterators, normals, copying and per-element trait lists. Meshes are built by hand with addVertex
 * and addFace or taken from the fan fixture. Failures are caught as TopologyException and compared
 * by message. Several tests fix orderings, such as interior edges keeping slot 0 from the smaller
 * id and mesh iterators walking by id.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "MeshFixtures.h"

using namespace Teskel;
using fixture::addFace;
using fixture::addVertex;

namespace {

// Runs f and returns the message of the TopologyException it throws.
template <class F>
std::string topologyMessage(F f) {
    try {
        f();
    } catch (const TopologyException& e) {
        return e.msg;
    }
    return "<no throw>";
}

std::vector<int> ids(std::vector<Vertex*> vs) {
    std::vector<int> out;
    for (Vertex* v : vs) out.push_back(v->id());
    return out;
}

// Unit square 1 (0,0), 2 (1,0), 3 (1,1), 4 (0,1) split along diagonal 1-3 into faces (1,2,3) and
// (1,3,4), giving five edges.
void twoTriangles(Solid& s) {
    for (int i = 1; i <= 4; ++i) addVertex(s, i, i == 2 || i == 3, i >= 3);
    addFace(s, 1, 1, 2, 3);
    addFace(s, 2, 1, 3, 4);
}

// A member-less trait type, used as a trait that is not a FaceNormalTrait.
class OtherTrait : public Trait {};

}  // namespace

TEST(Point, IndexAndArithmetic) {
    Point p(1, 2, 3);
    EXPECT_EQ(p[2], 3);
    EXPECT_EQ(p(0), 1);
    // Both [] and () reject indices outside 0..2 with std::out_of_range, on mutable and const
    // points alike.
    for (int bad : {3, -1}) {
        try {
            p[bad] = 0;
            FAIL();
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "invalid index for point coordinates");
        }
        const Point& c = p;
        EXPECT_THROW(c(bad), std::out_of_range);
    }
    EXPECT_EQ(Point(1, 0, 0) ^ Point(0, 1, 0), Point(0, 0, 1));
    EXPECT_DOUBLE_EQ(Point(3, 4, 0).norm(), 5);
    // Rotating the x axis by pi/2 about z lands on the y axis.
    Point r = Point(1, 0, 0).rotate(M_PI / 2, Point(0, 0, 1));
    EXPECT_NEAR(r[1], 1, 1e-12);
    EXPECT_NEAR(Point(1, 0, 0).angleBetween(Point(0, 2, 0)), M_PI / 2, 1e-12);
}

TEST(Exceptions, MessagesPrintedOnStandardOutput) {
    testing::internal::CaptureStdout();
    // Calling what() prints each message on standard output, in call order.
    TopologyException().what();
    FException().what();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "failed to satisfy the manifold constraints\nfailed to open file\n");
}

TEST(Solid, EmptyMeshHasNothingToWalk) {
    Solid s;
    EXPECT_EQ(s.numVertices() + s.numEdges() + s.numFaces(), 0);
    EXPECT_TRUE(SolidVertexIterator(&s).end());
    EXPECT_TRUE(SolidEdgeIterator(&s).end());
    SolidFaceIterator fi(&s);
    EXPECT_TRUE(fi.end());
    // Advancing an iterator already at its end throws with message "iterators".
    EXPECT_EQ(topologyMessage([&] { ++fi; }), "iterators");
}

TEST(Solid, CreateFaceSlotRuleAndThirdFace) {
    Solid s;
    twoTriangles(s);
    EXPECT_EQ(s.numEdges(), 5);
    Edge* e13 = s.idEdge(3, 1);
    ASSERT_EQ(e13, s.idEdge(1, 3));
    EXPECT_FALSE(s.isBoundary(e13));
    // 1-3 lies in both faces, so slot 0 runs from the smaller id 1 and edgeVertex1 returns vertex
    // 1.
    EXPECT_EQ(s.edgeVertex1(e13)->id(), 1);
    EXPECT_EQ(s.edgeVertex2(e13)->id(), 3);
    EXPECT_EQ(e13->vertex(0), 1);
    EXPECT_EQ(e13->vertex(1), 3);
    Edge* e12 = s.idEdge(1, 2);
    EXPECT_TRUE(s.isBoundary(e12));
    // 1-2 has only face 1, so asking for a second face throws.
    EXPECT_EQ(topologyMessage([&] { s.edgeFace2(e12); }), "failed to satisfy the manifold constraints");
    EXPECT_EQ(s.idEdge(2, 4), nullptr);
    s.labelBoundaryEdges();
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(s.idVertex(i)->boundary());

    addVertex(s, 5, 0, 0, 1);
    // Face (1,3,5) would add a third face to edge 1-3 and is refused.
    EXPECT_EQ(topologyMessage([&] { addFace(s, 3, 1, 3, 5); }),
              "failed to satisfy the manifold constraints");
}

TEST(Solid, CornerFaceWalksAndLookups) {
    Solid s;
    for (int i = 1; i <= 3; ++i) addVertex(s, i, i, 0);
    Face* f = addFace(s, 7, 1, 2, 3);
    // The face's half-edge ends at its last listed vertex, so walks start at 3: vertices 3, 1, 2
    // and half-edges 2->3, 3->1, 1->2.
    EXPECT_EQ(s.corner(s.idVertex(3), f), f->halfedge());
    EXPECT_EQ(s.idFace(7), f);
    EXPECT_EQ(s.idFace(8), nullptr);

    std::vector<Vertex*> vs;
    for (FaceVertexIterator it(f); !it.end(); ++it) vs.push_back(*it);
    EXPECT_EQ(ids(vs), (std::vector<int>{3, 1, 2}));
    std::vector<Edge*> es;
    for (FaceEdgeIterator it(f); !it.end(); ++it) es.push_back(*it);
    EXPECT_EQ(es, (std::vector<Edge*>{s.idEdge(2, 3), s.idEdge(1, 3), s.idEdge(1, 2)}));
    int n = 0;
    FaceHalfedgeIterator hi(f);
    for (; !hi.end(); ++hi) ++n;
    EXPECT_EQ(n, 3);
    EXPECT_EQ(topologyMessage([&] { ++hi; }), "iterators");

    HalfEdge* h = s.idHalfedge(2, 3);
    EXPECT_EQ(h, f->halfedge());
    // Only direction 2->3 exists in this face, so 3->2 throws, as does pair 1-5, which has no
    // edge.
    EXPECT_EQ(topologyMessage([&] { s.idHalfedge(3, 2); }), "failed to satisfy the manifold constraints");
    EXPECT_EQ(topologyMessage([&] { s.idHalfedge(1, 5); }), "failed to satisfy the manifold constraints");
}

TEST(Solid, RemoveDanglingVertices) {
    Solid s;
    twoTriangles(s);
    addVertex(s, 9, 5, 5);
    EXPECT_EQ(s.numVertices(), 5);
    // Vertex 9 is in no face and is deleted; the four face vertices stay.
    s.removeDanglingVertices();
    EXPECT_EQ(s.numVertices(), 4);
    EXPECT_EQ(s.idVertex(9), nullptr);
}

TEST(Solid, NeighbourWalkInteriorAndBoundary) {
    Solid closed;
    fixture::fan(closed, 6, true);
    Vertex* c = closed.idVertex(1);
    EXPECT_FALSE(c->boundary());
    std::vector<Vertex*> ring;
    for (VertexVertexIterator it(c); !it.end(); ++it) ring.push_back(*it);
    ASSERT_EQ(ring.size(), 6u);
    EXPECT_EQ(std::set<Vertex*>(ring.begin(), ring.end()).size(), 6u);
    // The walk ends at the source of the centre's own incoming half-edge.
    EXPECT_EQ(ring.back(), c->halfedge()->source());
    // Counter-clockwise: consecutive neighbours share a face with the centre.
    for (size_t i = 0; i + 1 < ring.size(); ++i)
        EXPECT_TRUE(closed.vertexEdge(ring[i], ring[i + 1])->coface(c));

    // Outgoing fan: k-1 steps from most clockwise to most counter-clockwise.
    HalfEdge* h = c->most_clw_out_halfedge();
    int steps = 0;
    while (h != c->most_ccw_out_halfedge()) {
        h = h->ccw_rotate_about_source();
        ++steps;
    }
    // Six outgoing half-edges take 6 - 1 = 5 counter-clockwise rotations from the first to the
    // last.
    EXPECT_EQ(steps, 5);

    Solid open;
    // Open fan of 2: faces (1,2,3) and (1,3,4) over a half circle, so centre 1 is on the boundary.
    fixture::fan(open, 2, false);
    Vertex* b = open.idVertex(1);
    EXPECT_TRUE(b->boundary());
    std::vector<Vertex*> nb;
    for (VertexVertexIterator it(b); !it.end(); ++it) nb.push_back(*it);
    EXPECT_EQ(ids(nb), (std::vector<int>{2, 3, 4}));

    HalfEdge* in = b->most_ccw_in_halfedge();
    EXPECT_EQ(b->halfedge(), in);
    // 4->1 in face 2 has no twin, which makes it the most counter-clockwise incoming half-edge.
    EXPECT_EQ(in->he_sym(), nullptr);
    EXPECT_EQ(in->source()->id(), 4);
    HalfEdge* clw = b->most_clw_in_halfedge();
    EXPECT_EQ(b->halfedge(), clw);
    EXPECT_EQ(clw->source()->id(), 3);  // 3->1 of face 1, whose next edge is the boundary
    EXPECT_EQ(b->most_clw_out_halfedge()->target()->id(), 2);
    EXPECT_EQ(b->most_ccw_out_halfedge()->target()->id(), 3);
    // Stepping counter-clockwise past that twinless half-edge throws.
    EXPECT_EQ(topologyMessage([&] { open.vertexNextCcwInHalfEdge(in); }),
              "failed to satisfy the manifold constraints");
}

TEST(Solid, NormalsFlatSquareAndForeignTraits) {
    Solid s;
    addVertex(s, 1, 0, 0);
    addVertex(s, 2, 1, 0);
    addVertex(s, 3, 1, 1);
    addVertex(s, 4, 0, 1);
    Face* f1 = addFace(s, 1, 1, 2, 3);
    addFace(s, 2, 1, 3, 4);
    // A face that already carries another trait still gets its own normal.
    add_trait(f1, new OtherTrait);
    s.UpdateNormals();
    for (SolidVertexIterator it(&s); !it.end(); ++it) EXPECT_EQ((*it)->normal(), Point(0, 0, 1));
    EXPECT_EQ(trait<FaceNormalTrait>(f1).m_normal, Point(0, 0, 1));
    EXPECT_EQ(f1->norm(), Point(0, 0, 1));
    s.UpdateNormals();  // reuses the traits
    int normals = 0;
    for (Trait* t = f1->trait(); t; t = t->next()) normals += dynamic_cast<FaceNormalTrait*>(t) != nullptr;
    // Walking the whole trait list finds exactly one FaceNormalTrait after two updates.
    EXPECT_EQ(normals, 1);
    EXPECT_EQ(trait<FaceNormalTrait>(f1).m_normal, Point(0, 0, 1));
}

TEST(Solid, CopyRotatesFacesAndDropsEdgeStrings) {
    Solid s;
    for (int i = 1; i <= 3; ++i) addVertex(s, i, i, i * i);
    Face* f = addFace(s, 7, 1, 2, 3);
    f->string() = "rgb=(1 0 0)";
    s.idVertex(2)->string() = "uv=(1 2)";
    s.idEdge(1, 2)->string() = "sharp";
    f->halfedge()->string() = "uv=(0 0)";
    s.labelBoundaryEdges();
    Solid d;
    s.copy(d);
    EXPECT_EQ(d.numVertices(), 3);
    EXPECT_EQ(d.numEdges(), 3);
    Face* g = d.idFace(7);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->string(), "rgb=(1 0 0)");
    std::vector<Vertex*> vs;
    for (FaceVertexIterator it(g); !it.end(); ++it) vs.push_back(*it);
    // The source walk would give 3 1 2; the copy's face comes out rotated once more, as 2 3 1.
    EXPECT_EQ(ids(vs), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(d.idVertex(2)->string(), "uv=(1 2)");
    // addVertex set y to i*i, so vertex 3 sits at (3, 9, 0).
    EXPECT_EQ(d.idVertex(3)->point(), Point(3, 9, 0));
    EXPECT_TRUE(d.idVertex(1)->boundary());
    // Face and vertex strings are copied, while edge and corner strings come out empty.
    EXPECT_EQ(d.idEdge(1, 2)->string(), "");
    for (FaceHalfedgeIterator it(g); !it.end(); ++it) EXPECT_EQ((*it)->string(), "");
}

TEST(Elements, EdgeGeometry) {
    Solid s;
    addVertex(s, 4, 0, 0);
    addVertex(s, 9, 1, 0);
    addVertex(s, 5, 0, 1);
    addFace(s, 1, 9, 4, 5);
    Edge* e = s.idEdge(9, 4);
    // vertex(0) and vertex(1) give the smaller and larger id, whatever order the face lists them
    // in.
    EXPECT_EQ(e->vertex(0), 4);
    EXPECT_EQ(e->vertex(1), 9);
    Vertex* far = s.idVertex(5);
    // 5 is not an end of this edge, so other_vertex returns null.
    EXPECT_EQ(e->other_vertex(far), nullptr);
    // Slot 0 (the only half-edge) runs 9 -> 4 here: S = (1,0,0), T = (0,0,0).
    double t1, t2;
    e->crosspoint(Point(1, 0, 0), 2, t1, t2);
    EXPECT_EQ(t1, 2);
    EXPECT_EQ(t2, 2);
    // A sphere the edge's line misses yields -1 for both parameters.
    e->crosspoint(Point(0, 5, 0), 1, t1, t2);
    EXPECT_EQ(t1, -1);
    EXPECT_EQ(t2, -1);
    // The values fit points S + t(T - S): for centre (-1,0,0) and radius 1, (2 - t)^2 = 1 gives t
    // = 1 and 3, returned as t1 = 3, t2 = 1.
    e->crosspoint(Point(-1, 0, 0), 1, t1, t2);
    EXPECT_DOUBLE_EQ(t1, 3);
    EXPECT_DOUBLE_EQ(t2, 1);
    EXPECT_TRUE(e->on_sphere(Point(0, 0, 0), 1));
    EXPECT_FALSE(e->on_sphere(Point(5, 5, 5), 1));
    EXPECT_TRUE(e->coface(far));
    // 9-4 and 4-5 meet at vertex 4.
    EXPECT_EQ(e->conjunction(s.idEdge(4, 5))->id(), 4);
    EXPECT_DOUBLE_EQ(s.edgeLength(e), 1);
}

TEST(Elements, TraitListNewestFirst) {
    Vertex v;
    auto* a = new OtherTrait;
    auto* b = new OtherTrait;
    add_trait(&v, a);
    add_trait(&v, b);
    // The newest trait is found first.
    EXPECT_EQ(&trait<OtherTrait>(&v), b);
    EXPECT_EQ(pTrait<FaceNormalTrait>(&v), nullptr);
    // For an absent type, pTrait returns null while trait throws std::bad_cast.
    EXPECT_THROW(trait<FaceNormalTrait>(&v), std::bad_cast);
    Vertex w;
    del_trait(&w, b);  // not w's: nothing happens
    EXPECT_EQ(v.trait(), b);
    del_trait(&v, b);
    EXPECT_EQ(pTrait<OtherTrait>(&v), a);
    // Clearing from the head leaves v with no trait.
    Trait::clear(v.trait());
    EXPECT_EQ(v.trait(), nullptr);
}

TEST(Solid, MeshIteratorsWalkInIdAndKeyOrder) {
    Solid s;
    for (int id : {9, 3, 7, 1}) addVertex(s, id, id, 0);
    addFace(s, 20, 9, 3, 7);
    addFace(s, 4, 1, 7, 3);
    std::vector<int> vs, fs;
    SolidVertexIterator vi(&s);
    for (; !vi.end(); ++vi) vs.push_back((*vi)->id());
    // Vertices come out by ascending id, not in insertion order 9, 3, 7, 1.
    EXPECT_EQ(vs, (std::vector<int>{1, 3, 7, 9}));
    vi.reset();
    EXPECT_EQ((*vi)->id(), 1);
    for (SolidFaceIterator fi(&s); !fi.end(); ++fi) fs.push_back(fi.value()->id());
    EXPECT_EQ(fs, (std::vector<int>{4, 20}));
    std::vector<std::pair<int, int>> es;
    for (SolidEdgeIterator ei(&s); !ei.end(); ++ei) es.push_back({(*ei)->vertex(0), (*ei)->vertex(1)});
    // Edges come out sorted by their (smaller id, larger id) pair.
    EXPECT_EQ(es, (std::vector<std::pair<int, int>>{{1, 3}, {1, 7}, {3, 7}, {3, 9}, {7, 9}}));
}

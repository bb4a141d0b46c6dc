/*
 * Builds the same tetrahedron twice, once through SolidDelegate with explicit vertex and face ids
 * and once through SolidBuilder, and requires byte-identical written output. It also checks that
 * the builder rejects a face that would overload an edge or that names an unknown vertex.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "Core/SolidBuilder.h"
#include "Core/SolidDelegate.h"

using namespace Teskel;

namespace {

// Captures Solid::write into a string so two meshes can be compared as text.
std::string written(Solid& s) {
    std::ostringstream os;
    s.write(os);
    return os.str();
}

// The builder must give the mesh the id-based creation gives.
TEST(SolidBuilder, SameMeshAsIdBasedCreation) {
    const int faces[][3] = {{1, 2, 3}, {1, 3, 4}, {1, 4, 2}, {2, 4, 3}};  // tetrahedron
    Solid a, b;
    SolidBuilder builder(b);
    SolidDelegate delegate;
    // Id 100000 is far beyond the others, so both paths must cope with sparse vertex ids.
    for (int id : {1, 2, 3, 4, 100000}) {  // one sparse id
        delegate.createVertex(&a, id)->point() = Point(id, id % 3, 0);
        builder.createVertex(id)->point() = Point(id, id % 3, 0);
    }
    int fid = 1;
    for (auto& f : faces) {
        int ids[3] = {f[0], f[1], f[2]};
        delegate.createFace(&a, ids, fid);
        builder.createFace(ids, fid++);
    }
    int far[3] = {1, 2, 100000};
    // Faces 1-2-3 and 1-4-2 already use edge 1-2; a third face on that edge must throw.
    EXPECT_THROW(builder.createFace(far, 9), TopologyException);  // third face on edge 1-2
    int missing[3] = {1, 2, 7};
    // Vertex 7 was never created, so this face must throw as well.
    EXPECT_THROW(builder.createFace(missing, 9), TopologyException);
    // Boundary labels are assigned on both solids before writing, so both outputs carry the same
    // labels.
    a.labelBoundaryEdges();
    b.labelBoundaryEdges();
    EXPECT_EQ(written(a), written(b));
    EXPECT_EQ(b.numEdges(), 6);
    // The edge between vertices 2 and 4 is found the same way whatever order the ids or vertices
    // are given in.
    EXPECT_EQ(b.idEdge(4, 2), b.vertexEdge(b.idVertex(2), b.idVertex(4)));
}

}  // namespace

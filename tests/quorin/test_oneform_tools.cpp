/*
 * Exercises the one-form tools on meshes built by the paramfix fixtures: reading duv pairs from
 * edge strings, summing two meshes' forms, marking sharp edges, copying corner uv to vertices,
 * collapsing short edges, tracing, integrating and splitting a cut mesh into pieces. Edge values
 * come from putDuv and become a ComplexOneForm through DuvOneForm when a tool needs one. Several
 * tools write files into the working directory, which the tests read back. Bad input is expected
 * to throw std::invalid_argument before any file is written or the mesh is changed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "../conformal/ParamFixtures.h"
#include "Core/ComplexOneForm.h"
#include "quorin/OneFormTools.h"

using namespace Teskel;

namespace {

// True when the file can be opened for reading.
bool exists(const std::string& path) { return std::ifstream(path).good(); }

std::string slurp(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Counts edges whose string contains "sharp" anywhere; each bool adds as 0 or 1.
int countSharp(Solid& s)
{
    int n = 0;
    for (SolidEdgeIterator it(&s); !it.end(); ++it) n += (*it)->string().find("sharp") != std::string::npos;
    return n;
}

}  // namespace

TEST(OneFormTools, GetDuvFindsTheTokenAnywhere)
{
    for (const char* s : {"duv=(1.5 2)", "sharp duv=(1.5 2)", "w=(3) duv=(1.5 2) rgb=(1 0 0)"}) {
        double du = 0, dv = 0;
        GetDuv(s, du, dv);
        EXPECT_EQ(du, 1.5) << s;
        EXPECT_EQ(dv, 2.0) << s;
    }
    // Numbers that do not parse leave both outputs as they were.
    double du = 7, dv = 8;
    GetDuv("duv=(x y)", du, dv);
    EXPECT_EQ(du, 7);
    EXPECT_EQ(dv, 8);
    // A string with no duv token ends the process with status 255 and this message on stderr.
    EXPECT_EXIT(GetDuv("sharp", du, dv), ::testing::ExitedWithCode(255), "Error: edge attribute error");
}

TEST(OneFormTools, CanonicalHoloOneFormSumsTwoMeshes)
{
    Solid a, b;
    paramfix::triangle().build(a);
    paramfix::triangle().build(b);
    paramfix::putDuv(a, [](Vertex*, Vertex*) { return Point(0.5, 0, 0); });
    paramfix::putDuv(b, [](Vertex*, Vertex*) { return Point(0.25, 1, 0); });
    a.idEdge(1, 2)->string() = "sharp duv=(1 2)";
    b.idEdge(1, 2)->string() = "duv=(3 4)";
    // Per edge the sums are (1,2) + (3,4) = (4,6) and (0.5,0) + (0.25,1) = (0.75,1); the result
    // string holds only the duv, so a's sharp mark is gone.
    CanonicalHoloOneForm(&a, &b, "ot_canon.fm");
    EXPECT_EQ(a.idEdge(1, 2)->string(), "duv=(4 6)");
    EXPECT_EQ(a.idEdge(2, 3)->string(), "duv=(0.75 1)");
    // After a Size count, the file lists one line per edge, by its two vertex ids with the smaller
    // first.
    EXPECT_EQ(slurp("ot_canon.fm"),
              "ClassName Canonical Holomorphic One Form\nSize 3\nEdge 1 2 (4 6)\nEdge 1 3 (0.75 1)\nEdge 2 3 (0.75 1)\n");
    ComplexOneForm f;
    ASSERT_TRUE(f.read("ot_canon.fm"));
    EXPECT_EQ(f[0].m_w, Point(4, 6, 0));

    // An edge missing from the second mesh: nothing is changed or written.
    Solid c;
    paramfix::MeshData other = paramfix::triangle();
    other.verts[4] = Point(1, 1, 0);
    other.faces = {{1, 2, 4}};
    other.build(c);
    paramfix::putDuv(c, [](Vertex*, Vertex*) { return Point(1, 1, 0); });
    // c's triangle (1,2,4) lacks a's edges (1,3) and (2,3), so the call throws; a still holds the
    // (4,6) left by the first call.
    EXPECT_THROW(CanonicalHoloOneForm(&a, &c, "ot_canon2.fm"), std::invalid_argument);
    EXPECT_FALSE(exists("ot_canon2.fm"));
    EXPECT_EQ(a.idEdge(1, 2)->string(), "duv=(4 6)");
}

TEST(OneFormTools, ShaprEdgeVertexMarksEveryEdgeAtTheVertex)
{
    // Grid 3 x 3: vertex 1 is a boundary corner with 3 edges (two boundary
    // edges and a diagonal), vertex 6 an interior vertex of valence six.
    struct Case {
        int vertex, edges;
    } cases[] = {{1, 3}, {6, 6}, {4, 2}};
    for (auto& c : cases) {
        Solid s;
        paramfix::square(3).build(s);
        s.idEdge(1, 2)->string() = "rgb=(1 0 0)";
        // Each edge at the vertex ends with exactly "sharp", replacing what it held, as the rgb on
        // edge (1,2) shows for vertex 1; vertex 4 has only two edges.
        ShaprEdgeVertex(c.vertex, &s);
        EXPECT_EQ(countSharp(s), c.edges) << "vertex " << c.vertex;
        for (SolidEdgeIterator it(&s); !it.end(); ++it)
            if ((*it)->include_vertex(s.idVertex(c.vertex))) {
                EXPECT_EQ((*it)->string(), "sharp");
            }
    }
    Solid s;
    paramfix::square(3).build(s);
    // An unknown vertex id throws.
    EXPECT_THROW(ShaprEdgeVertex(99, &s), std::invalid_argument);
}

TEST(OneFormTools, CUV2UVTakesTheLastCornerAndReportsMissingOnes)
{
    Solid s;
    paramfix::square(1).build(s);  // faces (1,3,4) and (1,4,2)
    for (SolidFaceIterator it(&s); !it.end(); ++it)
        for (FaceHalfedgeIterator h(*it); !h.end(); ++h) {
            char buf[64];
            // Each corner's uv names its vertex and its face, so the value a vertex ends with
            // shows which corner was copied: "4 1" is vertex 4's corner in face 1.
            std::snprintf(buf, sizeof buf, "uv=(%d %d)", (*h)->target()->id(), (*it)->id());
            (*h)->string() = buf;
        }
    // Vertex 3 appears only in face 1, so clearing this corner leaves it with no uv at all and
    // triggers the stderr report.
    s.corner(s.idVertex(3), s.idFace(1))->string() = "";
    ::testing::internal::CaptureStderr();
    CUV2UV(&s);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "No UV attribut found! 3\n");
    // Vertex 4 has a corner in both faces: edge (1,4) reaches it in face 2,
    // the later edge (3,4) in face 1, which wins.
    EXPECT_EQ(Trait::getTraitValue(s.idVertex(4)->string(), "uv"), "4 1");
    EXPECT_EQ(Trait::getTraitValue(s.idVertex(3)->string(), "uv"), "");
}

TEST(OneFormTools, PostTracerCollapsesOnlyCollapsableShortEdges)
{
    // Grid 4 x 4 with vertex 7 next to 12 and 9 next to 14, plus a lone
    // triangle with a short edge that cannot be collapsed.
    paramfix::MeshData m = paramfix::square(4);
    m.verts[7] = Point(2 - 3e-6, 1, 0);
    m.verts[9] = Point(2 - 3e-6, 3, 0);
    m.verts[100] = Point(10, 0, 0);
    m.verts[101] = Point(10 + 1e-6, 0, 0);
    m.verts[102] = Point(10, 1, 0);
    m.faces.push_back({100, 101, 102});
    Solid s;
    m.build(s);
    ::testing::internal::CaptureStdout();
    PostTracer(&s);
    // Only the two grid edges are collapsed, each announced as "remove edge a b"; the lone
    // triangle's 1e-6 edge is kept, so a short length alone is not enough.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "remove edge 7 12\nremove edge 9 14\n");
    EXPECT_NE(s.idEdge(100, 101), nullptr);

    Solid clean;
    paramfix::square(2).build(clean);
    ::testing::internal::CaptureStdout();
    PostTracer(&clean);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // square(2) has 3 × 3 vertices: 6 horizontal, 6 vertical and 4 diagonal edges make 16, none
    // short, so nothing is removed.
    EXPECT_EQ(clean.numEdges(), 16);
}

TEST(OneFormTools, TTracingWritesTheCutMeshAndItsForm)
{
    Solid s;
    paramfix::cylinder(12, 4, 1.0, 2.0).build(s);
    paramfix::putDuv(s, [](Vertex* a, Vertex* b) {
        return Point(paramfix::angleStep(a->point(), b->point()), b->point()[2] - a->point()[2], 0);
    });
    std::unique_ptr<ComplexOneForm> form(DuvOneForm(&s));
    ASSERT_EQ(form->GetSize(), s.numEdges());

    // Face 999 does not exist; the call throws before the output mesh is written.
    EXPECT_THROW(TTracing(&s, form.get(), 999, 0, "ot_bad.m", "ot_bad.fm"), std::invalid_argument);
    EXPECT_FALSE(exists("ot_bad.m"));

    // A valid face returns 1 and writes a cut mesh with at least four sharp edges, plus a form
    // with one item per edge of that mesh.
    EXPECT_EQ(TTracing(&s, form.get(), 3, 0, "ot_traced.m", "ot_traced.fm"), 1);
    Solid t;
    ASSERT_TRUE(t.read("ot_traced.m"));
    EXPECT_GE(countSharp(t), 4);
    ComplexOneForm out;
    ASSERT_TRUE(out.read("ot_traced.fm"));
    EXPECT_EQ(out.GetSize(), t.numEdges());

    // A form item naming a pair that is no edge.
    ComplexOneForm wrong(1);
    wrong.insert(1, 999, Point(1, 0, 0));
    Solid u;
    paramfix::cylinder(12, 4, 1.0, 2.0).build(u);
    EXPECT_THROW(TTracing(&u, &wrong, 3, 0, "ot_bad.m", "ot_bad.fm"), std::invalid_argument);
    EXPECT_FALSE(exists("ot_bad.m"));
}

TEST(OneFormTools, TIntegrationWritesCornerUVUnderTheStem)
{
    Solid s;
    paramfix::disk(8, 3).build(s);
    paramfix::putDuv(s, [](Vertex* a, Vertex* b) { return b->point() - a->point(); });
    std::unique_ptr<ComplexOneForm> form(DuvOneForm(&s));
    // The output names keep the input path up to its first dot: ot_disk.input.m gives
    // ot_disk_visuv.m and ot_disk_corneruv.fm.
    TIntegration(&s, form.get(), "ot_disk.input.m");
    Solid out;
    ASSERT_TRUE(out.read("ot_disk_visuv.m"));
    ComplexOneForm corners;
    ASSERT_TRUE(corners.read("ot_disk_corneruv.fm"));
    EXPECT_EQ(corners.GetSize(), 3 * s.numFaces());
    // duv equals b − a, so integrating from vertex 1 must give each corner the position of its
    // vertex relative to vertex 1.
    const Point o = s.idVertex(1)->point();
    for (int i = 0; i < corners.GetSize(); ++i) {
        Point want = s.idVertex(corners[i].m_id[0])->point() - o;
        EXPECT_NEAR(corners[i].m_w[0], want[0], 1e-5);
        EXPECT_NEAR(corners[i].m_w[1], want[1], 1e-5);
    }
    // Corner strings carry the uv.
    for (SolidFaceIterator it(&out); !it.end(); ++it)
        for (FaceHalfedgeIterator h(*it); !h.end(); ++h) EXPECT_NE((*h)->string().find("uv=("), std::string::npos);

    // A form of another mesh is refused before anything is written.
    Solid other;
    paramfix::square(3).build(other);
    EXPECT_THROW(TIntegration(&other, form.get(), "ot_other.m"), std::invalid_argument);
    // The disk's form does not fit the square grid's edges, so the call throws and no corner file
    // appears.
    EXPECT_FALSE(exists("ot_other_corneruv.fm"));
}

TEST(OneFormTools, GenCCWritesPiecesLargestFirst)
{
    Solid s;
    paramfix::square(4).build(s);
    // Cut along the column x = 1: pieces of 10 and 20 vertices.
    for (int j = 0; j < 4; ++j) s.idEdge(6 + j, 7 + j)->string() = "sharp";
    ::testing::internal::CaptureStdout();
    // The 5 vertices on the cut belong to both pieces, so 10 + 20 = 25 + 5 for the 5 × 5 grid.
    GenCC(&s, "ot_piece");
    // Each piece is announced as "Mesh i" before the file names follow; index 0 is the larger
    // piece.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Mesh 0\nMesh 1\not_piece_0.m\not_piece_1.m\n");
    Solid big, small;
    ASSERT_TRUE(big.read("ot_piece_0.m"));
    ASSERT_TRUE(small.read("ot_piece_1.m"));
    EXPECT_EQ(big.numVertices(), 20);
    EXPECT_EQ(small.numVertices(), 10);
}

/*
 * Reads and writes the duv and uv tokens kept in edge and half-edge strings: it parses one edge's
 * duv, sums two meshes' duv into a one-form file, marks the edges around a vertex and moves corner
 * uv onto vertices. File text is built whole in memory, then written to a temporary file that is
 * renamed over the target.
 */
#include "quorin/OneFormTools.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "Core/Trait.h"

namespace Teskel {

// From the first "duv=(", the text up to the first ")" is scanned for two numbers; "duv=(0.5 -2)"
// gives du 0.5 and dv -2, while "duv=(3)" sets du to 3 and keeps dv.
void GetDuv(std::string str, double& du, double& dv)
{
    const size_t at = str.find("duv=(");
    if (at == std::string::npos) {
        std::cerr << "Error: edge attribute error\n";
        std::exit(-1);
    }
    const std::string rest = str.substr(at);
    const size_t open = rest.find('(');
    const size_t close = rest.find(')');
    std::string inner = close == std::string::npos || close < open ? rest.substr(open + 1)
                                                                   : rest.substr(open + 1, close - open - 1);
    double a = du, b = dv;
    const int n = std::sscanf(inner.c_str(), "%lf %lf", &a, &b);
    if (n >= 1) du = a;
    if (n >= 2) dv = b;
}

namespace {

std::string format(const char* fmt, int a, int b, double x, double y)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, a, b, x, y);
    return buf;
}

}  // namespace

void CanonicalHoloOneForm(Solid* first, Solid* second, const char* path)
{
    struct Sum {
        Edge* edge;
        double du, dv;
    };
    std::vector<Sum> sums;
    // All sums are gathered before any edge string changes, so an edge missing from second throws
    // with first still untouched.
    for (SolidEdgeIterator it(first); !it.end(); ++it) {
        Edge* e = *it;
        Edge* o = second->idEdge(e->vertex(0), e->vertex(1));
        if (!o)
            throw std::invalid_argument("the second mesh has no edge " + std::to_string(e->vertex(0)) + " " +
                                        std::to_string(e->vertex(1)));
        double du1 = 0, dv1 = 0, du2 = 0, dv2 = 0;
        GetDuv(e->string(), du1, dv1);
        GetDuv(o->string(), du2, dv2);
        sums.push_back({e, du1 + du2, dv1 + dv2});
    }
    std::string text = "ClassName Canonical Holomorphic One Form\n";
    text += "Size " + std::to_string(first->numEdges()) + "\n";
    for (const Sum& s : sums) {
        text += format("Edge %d %d (%g %g)\n", s.edge->vertex(0), s.edge->vertex(1), s.du, s.dv);
        char buf[96];
        std::snprintf(buf, sizeof buf, "duv=(%g %g)", s.du, s.dv);
        // The whole edge string is replaced, dropping any other token it held; duv=(1 2) plus
        // duv=(0.5 -1) becomes duv=(1.5 1).
        s.edge->string() = buf;
    }
    writeTextFile(path, text);
}

void ShaprEdgeVertex(int id, Solid* mesh)
{
    Vertex* v = mesh->idVertex(id);
    if (!v) throw std::invalid_argument("no vertex " + std::to_string(id) + " in the mesh");
    if (!v->halfedge()) return;
    // An interior vertex's fan closes, so the walk stops at the most counter-clockwise outgoing
    // half-edge; on the boundary, last is null and the walk runs until rotation yields null.
    HalfEdge* last = v->boundary() ? nullptr : v->most_ccw_out_halfedge();
    for (HalfEdge* h = v->most_clw_out_halfedge(); h;) {
        h->edge()->string() = "sharp";
        if (h == last) return;
        HalfEdge* n = h->ccw_rotate_about_source();
        if (!n) break;
        h = n;
    }
    // The outgoing fan of a boundary vertex misses one boundary edge, which is reached here
    // through the most counter-clockwise incoming half-edge.
    if (v->boundary()) v->most_ccw_in_halfedge()->edge()->string() = "sharp";
}

void CUV2UV(Solid* mesh)
{
    for (SolidEdgeIterator it(mesh); !it.end(); ++it) {
        Edge* e = *it;
        for (int i = 0; i < 2; ++i) {
            HalfEdge* h = e->m_halfedge[i];
            // A boundary edge has one null half-edge, which is skipped here.
            if (!h) continue;
            std::string value = Trait::getTraitValue(h->string(), "uv");
            if (value.empty()) std::cerr << "No UV attribut found! " << h->target()->id() << std::endl;
            Trait::updateTraitString(h->target()->string(), "uv", value);
        }
    }
}

void writeTextFile(const std::string& path, const std::string& text)
{
    const std::string tmp = path + ".partial";
    {
        std::ofstream out(tmp, std::ios::trunc | std::ios::binary);
        if (out) out << text;
        if (!out || !out.flush()) {
            std::remove(tmp.c_str());
            throw std::runtime_error("cannot write " + path);
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace Teskel

/*
 * Traces level lines of an edge one-form across a triangle mesh. Each TracerEdgeTrait holds two
 * form values parsed from its text; value picks one by tDir and signs it by half-edge direction.
 * enterVertex sweeps the faces around a vertex and traces each face not yet visited. trace finds
 * where the level through a point meets the face's sides. It records edges to split, vertices the
 * line passes through, and segments that end at a vertex.
 */
#include "conformal/Tracer.h"

#include <cstdio>
#include <ostream>
#include <stdexcept>
#include <string>

namespace Teskel {

Barry::Barry(Point* p, Point& q) : Point(0.0, 0.0, 0.0)
{
    // Coordinate i is the signed area q forms with the other two corners divided by the full area;
    // q at p[0] gives (1, 0, 0). m is twice the area.
    Point n = (p[1] - p[0]) ^ (p[2] - p[0]);
    const double m = n.norm();
    if (m < 1e-10) throw std::domain_error("area must be >1e-10");
    Point u = n / m;
    for (int i = 0; i < 3; ++i) {
        const Point& a = p[(i + 1) % 3];
        const Point& b = p[(i + 2) % 3];
        (*this)[i] = (u * ((q - a) ^ (q - b))) / m;
    }
}

void TracerEdgeTrait::read()
{
    std::vector<std::string> pieces(1);
    for (char c : m_string) {
        if (c == '=' || c == '\n' || c == '\r')
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    // Text "sharp duv=(0.5 1)" splits into "sharp duv" and "(0.5 1)", giving m_duv = (0.5, 1). A
    // later duv wins, and one that fails to parse changes nothing.
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        // A key follows a blank or starts the text.
        const std::string& k = pieces[i];
        const size_t b = k.find_last_of(' ');
        if ((b == std::string::npos ? k : k.substr(b + 1)) != "duv") continue;
        float du = 0.0f, dv = 0.0f;
        if (std::sscanf(pieces[i + 1].c_str(), "(%f %f)", &du, &dv) == 2) {
            m_duv[0] = du;
            m_duv[1] = dv;
        }
    }
}

Tracer::Tracer(Solid* solid, int dir) : m_solid(solid), tDir(dir)
{
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it) add_trait(*it, new TracerEdgeTrait);
    for (SolidFaceIterator it(m_solid); !it.end(); ++it) add_trait(*it, new TracerFaceTrait);
}

Tracer::~Tracer()
{
    if (m_solid) {
        for (SolidEdgeIterator it(m_solid); !it.end(); ++it) del_trait(*it, pTrait<TracerEdgeTrait>(*it));
        for (SolidFaceIterator it(m_solid); !it.end(); ++it) del_trait(*it, pTrait<TracerFaceTrait>(*it));
    }
    m_solid = nullptr;
    m_split_edges.clear();
}

double Tracer::value(HalfEdge* h)
{
    Edge* e = h->edge();
    const double w = trait<TracerEdgeTrait>(e).m_duv[tDir % 2];
    return e->m_halfedge[0] == h ? w : -w;
}

namespace {

// A crossing this close to a corner (as a fraction of the side) is taken at
// the corner: splitting there would leave an edge of next to no length.
const double kSnap = 1e-6;

}  // namespace

void Tracer::trace(Face* f, Point& p)
{
    HalfEdge* h[3];
    h[0] = f->halfedge();
    h[1] = h[0]->he_next();
    h[2] = h[1]->he_next();
    Point P[3];
    for (int k = 0; k < 3; ++k) P[k] = h[k]->source()->point();
    double fv[3];
    // Corner values come from integrating around the face from P[0], which is fixed at 0. L
    // interpolates them at p, so the line traced is the level set through p.
    fv[0] = 0.0;
    fv[1] = value(h[0]);
    fv[2] = fv[1] + value(h[1]);
    Barry b(P, p);
    const double L = b[0] * fv[0] + b[1] * fv[1] + b[2] * fv[2];

    std::vector<Hit> hits;
    auto addHit = [&](Hit x) {
        // A line through a corner reaches it from both sides that touch it, so the duplicate hit
        // is dropped; a vertex enters m_pendingVertices only once.
        for (const Hit& y : hits)
            if (y.edge == x.edge && y.vertex == x.vertex) return;
        hits.push_back(x);
    };
    auto snap = [&](Vertex* v) {
        addHit(Hit{nullptr, v});
        for (Vertex* s : m_snapped)
            if (s == v) return;
        m_snapped.push_back(v);
        m_pendingVertices.push_back(v);
    };

    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        if ((fv[i] - L) * (fv[j] - L) > 0) continue;
        Vertex* vi = h[i]->source();
        Vertex* vj = h[i]->target();
        if (fv[i] == fv[j]) {
            // The side lies on the line: its ends are on it, nothing to split.
            snap(vi);
            snap(vj);
            continue;
        }
        // E is the fraction from P[i] towards P[j]: values 0 and 2 with L = 0.5 give E = 0.25 and
        // a crossing at P[i]*0.75 + P[j]*0.25.
        const double E = (L - fv[i]) / (fv[j] - fv[i]);
        if (E <= kSnap) {
            snap(vi);
            continue;
        }
        if (E >= 1.0 - kSnap) {
            snap(vj);
            continue;
        }
        Edge* e = h[i]->edge();
        addHit(Hit{e, nullptr});
        TracerEdgeTrait& t = trait<TracerEdgeTrait>(e);
        // An edge already marked was crossed from its other face; the hit still counts here.
        if (t.m_sharp) continue;
        t.m_sharp = true;
        m_split_edges.Append(e);
        t.m_cross = P[j] * E + P[i] * (1.0 - E);
        // m_ratio is measured from the source of the edge's first half-edge, so it is flipped when
        // the side runs the other way.
        if (e->m_halfedge[0] == h[i])
            t.m_ratio = E;
        else if (e->m_halfedge[1] == h[i])
            t.m_ratio = 1.0 - E;
        else
            throw std::logic_error("halfedge--edge relationship check fail");
    }
    // A piece of the line that ends at a vertex is marked after the cut
    // (pieces between two crossed edges are found from the new vertices).
    if (hits.size() == 2 && (hits[0].vertex || hits[1].vertex)) m_segments.push_back({hits[0], hits[1]});
}

void Tracer::enterVertex(Vertex* v)
{
    if (!v->halfedge()) return;
    Point p = v->point();
    // The fan of an interior vertex is a cycle, so the sweep stops at the most ccw out half-edge;
    // at a boundary vertex, the sweep ends when the rotation returns null.
    HalfEdge* last = v->boundary() ? nullptr : v->most_ccw_out_halfedge();
    for (HalfEdge* h = v->most_clw_out_halfedge(); h;) {
        TracerFaceTrait& ft = trait<TracerFaceTrait>(h->face());
        if (!ft.m_visited) {
            ft.m_visited = true;
            trace(h->face(), p);
        }
        if (h == last) break;
        h = h->ccw_rotate_about_source();
    }
}

void Tracer::save(std::ostream& os)
{
    for (SolidVertexIterator it(m_solid); !it.end(); ++it) {
        Vertex* v = *it;
        os << "Vertex " << v->id() << " " << v->point()[0] << " " << v->point()[1] << " " << v->point()[2]
           << std::endl;
    }
    for (SolidFaceIterator it(m_solid); !it.end(); ++it) {
        Face* f = *it;
        os << "Face " << f->id() << " ";
        HalfEdge* h = f->halfedge();
        do {
            os << h->target()->id() << " ";
            h = h->he_next();
        } while (h != f->halfedge());
        os << std::endl;
    }
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it) {
        Edge* e = *it;
        TracerEdgeTrait& t = trait<TracerEdgeTrait>(e);
        os << "Edge " << m_solid->edgeVertex1(e)->id() << " " << m_solid->edgeVertex2(e)->id() << " "
           << (t.m_sharp ? "{sharp duv=(" : "{duv=(") << t.m_duv[0] << " " << t.m_duv[1] << ")}" << std::endl;
    }
}

}  // namespace Teskel

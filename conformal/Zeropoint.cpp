/*
 * Looks for zeros of a one-form given per edge as "duv". conformal_factor sets each edge's ratio
 * of value length to edge length. It averages that ratio over each vertex's edges into lambda,
 * rescales lambda to [0,1] and stores it as a grey colour. zeropoint then keeps the interior
 * vertices with lambda below 0.1 around which the form winds at least twice on the ring of
 * vertices at graph distance level. It finds those rings with distance_transform and ring, which
 * share m_reached. The constructor adds the traits and the destructor removes them; the output
 * methods write vertices and faces as text.
 */
#include "conformal/Zeropoint.h"

#include <cmath>
#include <cstdio>
#include <deque>
#include <ostream>

#include "Core/Parser.h"

namespace Teskel {

// Only tokens keyed "duv" are used; a value that does not parse as two numbers leaves m_duv as it
// was, and a later "duv" token overrides an earlier one.
void ZeropointEdgeTrait::read() {
    Parser parser(m_string);
    for (ListIterator<Token> it(parser.tokens()); !it.end(); ++it) {
        Token* t = *it;
        if (t->m_key != "duv") continue;
        float u = 0, v = 0;
        if (std::sscanf(t->m_value.c_str(), "(%f %f)", &u, &v) == 2) {
            m_duv[0] = u;
            m_duv[1] = v;
        }
    }
}

Zeropoint::Zeropoint(Solid* solid) : m_solid(solid) {
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it) add_trait(*it, new ZeropointEdgeTrait);
    for (SolidVertexIterator it(m_solid); !it.end(); ++it) add_trait(*it, new ZeropointVertexTrait);
}

Zeropoint::~Zeropoint() {
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it) {
        Edge* e = *it;
        del_trait(e, pTrait<ZeropointEdgeTrait>(e));
    }
    for (SolidVertexIterator it(m_solid); !it.end(); ++it) {
        Vertex* v = *it;
        del_trait(v, pTrait<ZeropointVertexTrait>(v));
    }
    m_zeros.clear();
}

namespace {

// Calls f on every edge at v once: the outgoing half-edges from the most
// clockwise one, counter-clockwise, and at a boundary vertex the edge of the
// most counter-clockwise incoming half-edge.
template <class F>
void forEachEdgeAt(Vertex* v, F f) {
    // Hands f each edge with its far end; the rotation stops on returning to start or at null.
    HalfEdge* start = v->most_clw_out_halfedge();
    HalfEdge* he = start;
    do {
        f(he->m_edge, he->target());
        he = he->ccw_rotate_about_source();
    } while (he && he != start);
    if (v->m_boundary) {
        HalfEdge* in = v->most_ccw_in_halfedge();
        f(in->m_edge, in->source());
    }
}

// The one-form value along a half-edge.
Point halfedgeValue(HalfEdge* he) {
    // The stored value runs along the first half-edge, so the second one reads it negated.
    Point& d = trait<ZeropointEdgeTrait>(he->m_edge).m_duv;
    return he->m_edge->m_halfedge[0] == he ? d : -d;
}

}  // namespace

void Zeropoint::conformal_factor() {
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it) {
        Edge* e = *it;
        ZeropointEdgeTrait& t = trait<ZeropointEdgeTrait>(e);
        const double len = (m_solid->edgeVertex1(e)->m_point - m_solid->edgeVertex2(e)->m_point).norm();
        t.m_factor = t.m_duv.norm() / len;
    }
    double lmin = 1e10, lmax = -1e10;
    for (SolidVertexIterator it(m_solid); !it.end(); ++it) {
        Vertex* v = *it;
        double sum = 0;
        int n = 0;
        forEachEdgeAt(v, [&](Edge* e, Vertex*) {
            sum += trait<ZeropointEdgeTrait>(e).m_factor;
            ++n;
        });
        double& l = trait<ZeropointVertexTrait>(v).m_lambda;
        l = sum / n;
        if (l < lmin) lmin = l;
        if (l > lmax) lmax = l;
    }
    for (SolidVertexIterator it(m_solid); !it.end(); ++it) {
        ZeropointVertexTrait& t = trait<ZeropointVertexTrait>(*it);
        // Min-max scaling: with lmin 2 and lmax 6, a lambda of 3 becomes 0.25.
        t.m_lambda = (t.m_lambda - lmin) / (lmax - lmin);
        t.m_rgb = Point(t.m_lambda, t.m_lambda, t.m_lambda);
    }
}

// Breadth-first over edges: vertices one past depth still get a distance and join m_reached but
// are not expanded, so distances up to depth+1 are set.
void Zeropoint::distance_transform(Vertex* v, int depth) {
    // Only the vertices the previous transform reached can differ from -1.
    for (Vertex* w : m_reached) trait<ZeropointVertexTrait>(w).m_distance = -1;
    m_reached.clear();

    trait<ZeropointVertexTrait>(v).m_distance = 0;
    m_reached.push_back(v);
    std::deque<Vertex*> queue{v};
    while (!queue.empty()) {
        Vertex* w = queue.front();
        queue.pop_front();
        const int dw = trait<ZeropointVertexTrait>(w).m_distance;
        forEachEdgeAt(w, [&](Edge*, Vertex* x) {
            int& dx = trait<ZeropointVertexTrait>(x).m_distance;
            if (dx >= 0) return;
            dx = dw + 1;
            m_reached.push_back(x);
            if (dx <= depth) queue.push_back(x);
        });
    }
}

int Zeropoint::winding_number(DList<HalfEdge>& ring) {
    DListNode<HalfEdge>* head = ring.head();
    if (!head) return 0;
    // The signed turn from each value to the next, the full angle in
    // (-pi, pi]: a closed chain sums to a whole number of turns.
    double sum = 0;
    DListNode<HalfEdge>* n = head;
    do {
        const Point a = halfedgeValue(n->m_data);
        const Point b = halfedgeValue(n->m_next->m_data);
        // atan2 of the cross and dot products gives the signed angle between consecutive values.
        // Four values (1,0), (0,1), (-1,0), (0,-1) each turn pi/2 and sum to one full turn.
        sum += std::atan2(a[0] * b[1] - a[1] * b[0], a[0] * b[0] + a[1] * b[1]);
        n = n->m_next;
    } while (n != head);
    const double fullTurn = 2.0 * std::acos(-1.0);
    return static_cast<int>(std::lround(sum / fullTurn));
}

bool Zeropoint::ring(Vertex* c, int level, DList<HalfEdge>& out) {
    distance_transform(c, level + 1);

    // The first edge in key order with both ends on the ring: only edges at
    // reached vertices can qualify.
    Edge* first = nullptr;
    // Picking the smallest key makes the ring's starting edge independent of the order of
    // m_reached.
    for (Vertex* w : m_reached) {
        if (trait<ZeropointVertexTrait>(w).m_distance != level) continue;
        forEachEdgeAt(w, [&](Edge* e, Vertex* x) {
            if (trait<ZeropointVertexTrait>(x).m_distance != level) return;
            if (!first || e->key < first->key) first = e;
        });
    }
    if (!first) return false;

    auto onRing = [&](Vertex* x) { return trait<ZeropointVertexTrait>(x).m_distance == level; };
    HalfEdge* s = first->m_halfedge[0];
    HalfEdge* d = s;
    out.Append(s);
    // A closed ring comes back to s; the bound only guards against a walk
    // that never does.
    const long limit = 2L * m_solid->numEdges() + 1;
    for (long step = 0; step < limit; ++step) {
        // From d's target, rotates clockwise starting at the next half-edge of d's face until a
        // half-edge reaches a ring vertex or is d's twin. At a dead end the walk turns back; null
        // means the boundary was hit.
        HalfEdge* e = d->m_next;
        while (e && !(e == d->he_sym() || onRing(e->target()))) e = e->clw_rotate_about_source();
        if (!e) return false;
        if (e == s) return true;
        out.Append(e);
        d = e;
    }
    return false;
}

void Zeropoint::zeropoint(int level) {
    conformal_factor();
    std::vector<Vertex*> candidates;
    for (SolidVertexIterator it(m_solid); !it.end(); ++it) {
        Vertex* v = *it;
        if (!v->m_boundary && trait<ZeropointVertexTrait>(v).m_lambda < 0.1) candidates.push_back(v);
    }
    // Candidates are collected first because every ring call rewrites the distances.
    for (Vertex* c : candidates) {
        DList<HalfEdge> r;
        if (!ring(c, level, r)) continue;
        // Around a zero the direction turns at least twice, whichever way
        // the ring happens to be walked.
        if (std::abs(winding_number(r)) < 2) continue;
        trait<ZeropointVertexTrait>(c).m_rgb = Point(1, 0, 0);
        m_zeros.Append(c);
    }
}

void Zeropoint::writeFaces(std::ostream& os) {
    for (SolidFaceIterator it(m_solid); !it.end(); ++it) {
        Face* f = *it;
        os << "Face " << f->m_id << " ";
        HalfEdge* he = f->m_halfedge;
        do {
            os << he->target()->m_id << " ";
            he = he->m_next;
        } while (he != f->m_halfedge);
        os << "\n";
    }
}

namespace {

void writeColouredVertices(Solid* solid, std::ostream& os, bool markLow) {
    for (SolidVertexIterator it(solid); !it.end(); ++it) {
        Vertex* v = *it;
        const Point& rgb = trait<ZeropointVertexTrait>(v).m_rgb;
        float r = static_cast<float>(rgb[0]), g = static_cast<float>(rgb[1]),
              b = static_cast<float>(rgb[2]);
        // In the conformal-factor view, vertices whose red channel is below 0.1 (grey lambda below
        // 0.1) are shown red like the zeros.
        if (markLow && r < 0.1f) {
            r = 1;
            g = 0;
            b = 0;
        }
        const Point& p = v->m_point;
        os << "Vertex " << v->m_id << " " << p[0] << " " << p[1] << " " << p[2] << " {rgb=(" << r
           << " " << g << " " << b << ")}\n";
    }
}

}  // namespace

void Zeropoint::color_encode_conformal_factor(std::ostream& os) {
    writeColouredVertices(m_solid, os, true);
    writeFaces(os);
}

void Zeropoint::save(std::ostream& os) {
    writeColouredVertices(m_solid, os, false);
    writeFaces(os);
}

void Zeropoint::color_encode_distance(std::ostream& os) {
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it) {
        Edge* e = *it;
        // An edge counts as sharp when both ends have the same distance, which includes two
        // unreached ends at -1; those edges are written afterwards as sharp Edge lines.
        trait<ZeropointEdgeTrait>(e).m_sharp =
            trait<ZeropointVertexTrait>(m_solid->edgeVertex1(e)).m_distance ==
            trait<ZeropointVertexTrait>(m_solid->edgeVertex2(e)).m_distance;
    }
    for (SolidVertexIterator it(m_solid); !it.end(); ++it) {
        Vertex* v = *it;
        const Point& p = v->m_point;
        os << "Vertex " << v->m_id << " " << p[0] << " " << p[1] << " " << p[2] << "\n";
    }
    writeFaces(os);
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it) {
        Edge* e = *it;
        if (!trait<ZeropointEdgeTrait>(e).m_sharp) continue;
        os << "Edge " << m_solid->edgeVertex1(e)->m_id << " " << m_solid->edgeVertex2(e)->m_id
           << "{sharp}\n";
    }
}

}  // namespace Teskel

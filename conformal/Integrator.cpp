/*
 * Integrates edge one-forms over a mesh that a WSolid slicer has cut open. Construction attaches
 * to each edge of the target mesh a trait parsed from the edge's text, and a trait to each of its
 * half-edges. The destructor removes both. Both integrate methods use walk, a breadth-first pass
 * over the sliced mesh that reaches each wedge once and sets its coordinates from its predecessor
 * plus the signed target edge value. IntegrateHolomorphicForm expects split_domain to have run,
 * while IntegrateHarmonicForm slices by itself. save and write print the result.
 */
#include "conformal/Integrator.h"

#include <cstdio>
#include <deque>
#include <iostream>
#include <string>

#include "Core/Parser.h"

namespace Teskel {

namespace {

// The neighbours of v, counter-clockwise from its most clockwise outgoing
// half-edge; a boundary vertex ends with the source of its most
// counter-clockwise incoming half-edge. Every edge at v is crossed once.
template <class F>
void eachNeighbour(Vertex* v, F f)
{
    if (!v->halfedge()) return;
    HalfEdge* h = v->most_clw_out_halfedge();
    // An interior vertex's fan closes, so the rotation stops at the most counter-clockwise
    // outgoing half-edge instead of circling forever.
    HalfEdge* last = v->boundary() ? nullptr : v->most_ccw_out_halfedge();
    while (h) {
        f(h->target());
        if (h == last) return;
        HalfEdge* n = h->ccw_rotate_about_source();
        if (!n) {
            // The boundary edge on the counter-clockwise side has no outgoing half-edge at v, so
            // its far end is reached through the incoming half-edge.
            if (v->boundary()) f(v->most_ccw_in_halfedge()->source());
            return;
        }
        h = n;
    }
}

}  // namespace

void IntegratorEdgeTrait::read()
{
    Parser parser(m_string);
    // Only "duv" tokens count, and a later one overrides an earlier one. A value that does not
    // scan as two floats leaves m_duv unchanged; m_w is not read here.
    for (ListNode<Token>* n = parser.tokens().head(); n; n = n->next()) {
        Token* t = n->data();
        if (t->m_key != "duv") continue;
        float du = 0.0f, dv = 0.0f;
        if (std::sscanf(t->m_value.c_str(), "(%f %f)", &du, &dv) == 2) {
            m_duv[0] = du;
            m_duv[1] = dv;
        }
    }
}

Integrator::Integrator() : m_solid(nullptr), m_target(nullptr) {}

// The trait text is copied from the edge's own string before parsing. Half-edge traits receive
// their string but are not parsed.
Integrator::Integrator(Solid* solid, Solid* target) : m_solid(solid), m_target(target), m_slicer(solid)
{
    for (SolidEdgeIterator it(m_target); !it.end(); ++it) {
        Edge* e = *it;
        IntegratorEdgeTrait* t = new IntegratorEdgeTrait;
        t->string() = e->string();
        t->read();
        add_trait(e, t);
    }
    for (SolidEdgeIterator it(m_target); !it.end(); ++it) {
        Edge* e = *it;
        for (int i = 0; i < 2; ++i)
            if (e->m_halfedge[i]) {
                IntegratorHalfEdgeTrait* t = new IntegratorHalfEdgeTrait;
                t->string() = e->m_halfedge[i]->string();
                add_trait(e->m_halfedge[i], t);
            }
    }
}

Integrator::~Integrator()
{
    // A default-constructed Integrator attached no traits, so there is nothing to remove.
    if (!m_target) return;
    for (SolidEdgeIterator it(m_target); !it.end(); ++it) {
        Edge* e = *it;
        del_trait(e, pTrait<IntegratorEdgeTrait>(e));
        for (int i = 0; i < 2; ++i)
            if (e->m_halfedge[i]) del_trait(e->m_halfedge[i], pTrait<IntegratorHalfEdgeTrait>(e->m_halfedge[i]));
    }
}

void Integrator::split_domain() { m_slicer.split(); }

// Breadth-first walk of the sliced mesh from start. For every vertex w first
// reached from v, step(v's wedge, w's wedge, edge trait of the target edge,
// sign) fixes w's coordinates; sign is -1 when the step runs against the
// edge's first half-edge.
template <class Step>
void Integrator::walk(Vertex* start, Step step, const char* what)
{
    std::deque<Vertex*> queue;
    // The start wedge keeps whatever coordinates the caller gave it; every other wedge is derived
    // from it.
    trait<WedgeVertexTrait>(start).m_visited = true;
    queue.push_back(start);
    while (!queue.empty()) {
        Vertex* v = queue.front();
        queue.pop_front();
        Wedge* wv = trait<WedgeVertexTrait>(v).m_wedge;
        eachNeighbour(v, [&](Vertex* w) {
            WedgeVertexTrait& tw = trait<WedgeVertexTrait>(w);
            if (tw.m_visited) return;
            tw.m_visited = true;
            queue.push_back(w);
            // Wedges are matched to the target by the id of the vertex they belong to, so cut
            // copies of one vertex map to the same target vertex.
            Vertex* a = m_target->idVertex(wv->vertex()->id());
            Vertex* b = m_target->idVertex(tw.m_wedge->vertex()->id());
            Edge* e = (a && b) ? m_target->vertexEdge(a, b) : nullptr;
            if (!e) throw TopologyException("integration: the value mesh has no edge between the two vertices");
            double sign;
            // a is the vertex being stepped from. If it is not an end of the edge at all, the
            // exception carries the caller's message.
            if (m_target->edgeVertex1(e) == a)
                sign = 1.0;
            else if (m_target->edgeVertex2(e) == a)
                sign = -1.0;
            else
                throw TopologyException(what);
            step(wv, tw.m_wedge, trait<IntegratorEdgeTrait>(e), sign);
        });
    }
}

void Integrator::IntegrateHolomorphicForm()
{
    Solid* ws = m_slicer.wsolid();
    // Visited flags are cleared and all wedges zeroed so that the walk starts from the origin; no
    // slicing happens here.
    for (SolidVertexIterator it(ws); !it.end(); ++it) {
        WedgeVertexTrait& t = trait<WedgeVertexTrait>(*it);
        t.m_visited = false;
        t.m_wedge->uv() = Point();
    }
    SolidVertexIterator first(ws);
    if (first.end()) return;
    walk(*first,
         [](Wedge* from, Wedge* to, IntegratorEdgeTrait& et, double sign) {
             to->uv() = from->uv() + et.m_duv * sign;
         },
         "iterator");

    // Each half-edge of m_solid passes its wedge's coordinates to the target corner with the same
    // target vertex id and face id.
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it) {
        Edge* e = *it;
        for (int i = 0; i < 2; ++i) {
            HalfEdge* h = e->m_halfedge[i];
            if (!h) continue;
            Wedge* w = trait<WedgeHalfEdgeTrait>(h).m_wedge;
            Vertex* tv = m_target->idVertex(h->target()->id());
            Face* tf = m_target->idFace(h->face()->id());
            HalfEdge* c = (tv && tf) ? m_target->corner(tv, tf) : nullptr;
            if (!c) throw TopologyException("integration: the value mesh has no matching corner");
            trait<IntegratorHalfEdgeTrait>(c).m_uv = w->uv();
        }
    }
}

void Integrator::IntegrateHarmonicForm()
{
    m_slicer.split();
    Solid* ws = m_slicer.wsolid();
    SolidVertexIterator first(ws);
    if (first.end()) return;
    // Only the start wedge is zeroed here before the walk.
    WedgeVertexTrait& t = trait<WedgeVertexTrait>(*first);
    t.m_wedge->uv() = Point();
    walk(*first,
         [](Wedge* from, Wedge* to, IntegratorEdgeTrait& et, double sign) {
             // Only the first coordinate moves, by the edge's m_w.
             to->uv() = from->uv() + Point(et.m_w * sign, 0.0, 0.0);
         },
         "Iterator");
}

void Integrator::save(std::ostream& os)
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
    // One lo and hi span both u and v of every wedge, so both axes share one scale and keep their
    // ratio. For example, u in [0, 2] and v in [1, 3] give lo 0 and range 3, so (2, 3) is written
    // as (0.667, 1).
    double lo = 1e10, hi = -1e10;
    for (SolidVertexIterator it(m_slicer.wsolid()); !it.end(); ++it) {
        Point& uv = trait<WedgeVertexTrait>(*it).m_wedge->uv();
        for (int k = 0; k < 2; ++k) {
            if (uv[k] < lo) lo = uv[k];
            if (uv[k] > hi) hi = uv[k];
        }
    }
    // All coordinates equal: write them at 0 rather than dividing by zero.
    const double range = hi > lo ? hi - lo : 1.0;
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it) {
        Edge* e = *it;
        for (int i = 0; i < 2; ++i) {
            HalfEdge* h = e->m_halfedge[i];
            if (!h) continue;
            Point& uv = trait<WedgeHalfEdgeTrait>(h).m_wedge->uv();
            os << "Corner " << h->target()->id() << " " << h->face()->id() << " {uv=(" << (uv[0] - lo) / range
               << " " << (uv[1] - lo) / range << ")}" << std::endl;
        }
    }
}

void Integrator::write(std::ostream& os)
{
    Solid* ws = m_slicer.wsolid();
    // The Euler characteristic V − E + F of the sliced mesh goes to standard output.
    std::cout << ws->numVertices() + ws->numFaces() - ws->numEdges() << std::endl;
    for (SolidVertexIterator it(ws); !it.end(); ++it) {
        Vertex* v = *it;
        Point& uv = trait<WedgeVertexTrait>(v).m_wedge->uv();
        os << "Vertex " << v->id() << " " << v->point()[0] << " " << v->point()[1] << " " << v->point()[2]
           << " {uv=(" << uv[0] << " " << uv[1] << ")}" << std::endl;
    }
    for (SolidFaceIterator it(ws); !it.end(); ++it) {
        Face* f = *it;
        os << "Face " << f->id() << " ";
        HalfEdge* h = f->halfedge();
        do {
            os << h->target()->id() << " ";
            h = h->he_next();
        } while (h != f->halfedge());
        os << std::endl;
    }
}

}  // namespace Teskel

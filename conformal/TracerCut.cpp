// The walk along the level line and the cut of the mesh along it.
#include <deque>
#include <map>

#include "Core/SolidDelegate.h"
#include "conformal/Tracer.h"

namespace Teskel {

namespace {

// Outgoing half-edges of v, counter-clockwise from the most clockwise one,
// and for a boundary vertex its most counter-clockwise incoming half-edge
// last: one half-edge on every edge at v.
std::vector<HalfEdge*> edgesAround(Vertex* v)
{
    // Empty for an isolated vertex. At an interior vertex the rotation stops at the most
    // counter-clockwise outgoing half-edge. At a boundary vertex last stays null, so the loop runs
    // until the rotation gives null; the incoming boundary half-edge is then added for the one
    // edge no outgoing half-edge reaches.
    std::vector<HalfEdge*> out;
    if (!v->halfedge()) return out;
    HalfEdge* last = v->boundary() ? nullptr : v->most_ccw_out_halfedge();
    for (HalfEdge* h = v->most_clw_out_halfedge(); h;) {
        out.push_back(h);
        if (h == last) return out;
        HalfEdge* n = h->ccw_rotate_about_source();
        if (!n) break;
        h = n;
    }
    if (v->boundary()) out.push_back(v->most_ccw_in_halfedge());
    return out;
}

// The target of the next half-edge, which in a triangle is the corner off h's edge; null for an
// absent half-edge.
Vertex* opposite(HalfEdge* h) { return h ? h->he_next()->target() : nullptr; }

}  // namespace

void Tracer::trace(Face* start)
{
    m_split_edges.clear();
    m_snapped.clear();
    m_pendingVertices.clear();
    m_segments.clear();

    // Centroid of the start face (dividing by three for a triangle); the face is flagged so the
    // walk never enters it again.
    Point c;
    for (FaceVertexIterator it(start); !it.end(); ++it) c += (*it)->point();
    c /= 3.0;
    trait<TracerFaceTrait>(start).m_visited = true;

    // The walk queue holds crossed edges and the vertices the line runs
    // through, first in first out.
    std::deque<Hit> queue;
    // Queues only the nodes appended since the last call, with seen holding the last one queued,
    // so each crossed edge is queued once while trace keeps appending to the same list.
    auto collect = [&](ListNode<Edge>*& seen) {
        ListNode<Edge>* n = seen ? seen->next() : m_split_edges.head();
        for (; n; n = n->next()) {
            queue.push_back(Hit{n->data(), nullptr});
            seen = n;
        }
        for (Vertex* v : m_pendingVertices) queue.push_back(Hit{nullptr, v});
        m_pendingVertices.clear();
    };
    ListNode<Edge>* seen = nullptr;
    trace(start, c);
    collect(seen);
    while (!queue.empty()) {
        Hit x = queue.front();
        queue.pop_front();
        if (x.vertex) {
            enterVertex(x.vertex);
        } else {
            Edge* e = x.edge;
            Point p = trait<TracerEdgeTrait>(e).m_cross;
            // A crossed edge leads into the faces on both its sides; the visited flag keeps the
            // walk from turning back.
            for (int i = 0; i < 2; ++i) {
                HalfEdge* h = e->m_halfedge[i];
                if (!h) continue;
                TracerFaceTrait& ft = trait<TracerFaceTrait>(h->face());
                if (ft.m_visited) continue;
                ft.m_visited = true;
                trace(h->face(), p);
            }
        }
        collect(seen);
    }
    // Emptied because cut refills it with the edges it marks sharp.
    m_split_edges.clear();
    cut();
}

void Tracer::cut()
{
    SolidDelegate delegate;
    // Crossed edges are gathered before any split, since splitting changes the edge set being
    // iterated.
    std::vector<Edge*> crossed;
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it)
        if (trait<TracerEdgeTrait>(*it).m_sharp) crossed.push_back(*it);

    std::vector<std::pair<Edge*, Vertex*>> splits;
    for (Edge* e : crossed) {
        Vertex* A = m_solid->edgeVertex1(e);
        Vertex* B = m_solid->edgeVertex2(e);
        TracerEdgeTrait& et = trait<TracerEdgeTrait>(e);
        const Point c = et.m_cross;
        const Point d = et.m_duv;
        const double t = et.m_ratio;
        // Opposite corners are read before the split rebuilds the faces; afterwards e serves only
        // as the key markSegments matches to its new vertex.
        Vertex* a1 = opposite(e->m_halfedge[0]);
        Vertex* a2 = opposite(e->m_halfedge[1]);

        for (int i = 0; i < 2; ++i)
            if (e->m_halfedge[i]) del_trait(e->m_halfedge[i]->face(), pTrait<TracerFaceTrait>(e->m_halfedge[i]->face()));
        del_trait(e, pTrait<TracerEdgeTrait>(e));

        Vertex* w = delegate.edgeSplit(m_solid, e);
        w->point() = c;
        splits.push_back({e, w});
        for (HalfEdge* h : edgesAround(w)) add_trait(h->edge(), new TracerEdgeTrait);
        for (HalfEdge* h : edgesAround(w))
            if (h->face()->include_vertex(w) && !pTrait<TracerFaceTrait>(h->face()))
                add_trait(h->face(), new TracerFaceTrait);

        Edge* H = m_solid->vertexEdge(A, w);
        Edge* G = m_solid->vertexEdge(w, B);
        // H gets the fraction t of d and G the rest, each negated when stored against the A-to-B
        // direction: d=(2,0), t=0.25 gives (0.5,0) and (1.5,0).
        trait<TracerEdgeTrait>(H).m_duv = m_solid->edgeVertex1(H) == A ? d * t : d * -t;
        trait<TracerEdgeTrait>(G).m_duv = m_solid->edgeVertex2(G) == B ? d * (1.0 - t) : d * -(1.0 - t);
        for (Vertex* a : {a1, a2}) {
            if (!a) continue;
            Edge* n = m_solid->vertexEdge(w, a);
            HalfEdge* h = n->m_halfedge[0];
            // Values around a face sum to zero, so the new edge, stored along h, gets minus the
            // signed values of the other two sides of h's face.
            Point sum = trait<TracerEdgeTrait>(h->he_next()->edge()).m_duv * (h->he_next()->edge()->m_halfedge[0] == h->he_next() ? 1.0 : -1.0) +
                        trait<TracerEdgeTrait>(h->he_prev()->edge()).m_duv * (h->he_prev()->edge()->m_halfedge[0] == h->he_prev() ? 1.0 : -1.0);
            trait<TracerEdgeTrait>(n).m_duv = -sum;
        }
    }

    // The sharp flag doubles as the duplicate test; the word is added to the edge text as a
    // blank-separated token.
    auto mark = [&](Edge* e) {
        TracerEdgeTrait& t = trait<TracerEdgeTrait>(e);
        if (t.m_sharp) return;
        t.m_sharp = true;
        std::string& s = e->string();
        if (!s.empty()) s += ' ';
        s += "sharp";
        m_split_edges.Append(e);
    };
    std::map<Vertex*, bool> isNew;
    for (auto& s : splits) isNew[s.second] = true;
    // An edge joining two new vertices runs across a face between two crossings, so it lies on the
    // line.
    for (auto& s : splits)
        for (HalfEdge* h : edgesAround(s.second)) {
            Vertex* o = h->source() == s.second ? h->target() : h->source();
            if (isNew.count(o)) mark(h->edge());
        }
    markSegments(m_segments, splits);
}

// Pieces of the line that end at a vertex the line runs through: the edge
// joining their two ends lies on the line.
void Tracer::markSegments(std::vector<std::pair<Hit, Hit>>& segs, std::vector<std::pair<Edge*, Vertex*>>& splits)
{
    std::map<Edge*, Vertex*> at;
    for (auto& s : splits) at[s.first] = s.second;
    for (auto& sg : segs) {
        Vertex* ends[2];
        const Hit* hs[2] = {&sg.first, &sg.second};
        for (int k = 0; k < 2; ++k) {
            // An end is the vertex the line runs through, or else the vertex made when that edge
            // was split; an edge not split gives no end and the piece is skipped.
            ends[k] = hs[k]->vertex;
            if (!ends[k]) {
                auto f = at.find(hs[k]->edge);
                ends[k] = f == at.end() ? nullptr : f->second;
            }
        }
        if (!ends[0] || !ends[1] || ends[0] == ends[1]) continue;
        Edge* e = m_solid->vertexEdge(ends[0], ends[1]);
        if (!e) continue;
        TracerEdgeTrait& t = trait<TracerEdgeTrait>(e);
        if (t.m_sharp) continue;
        t.m_sharp = true;
        std::string& s = e->string();
        if (!s.empty()) s += ' ';
        s += "sharp";
        m_split_edges.Append(e);
    }
}

}  // namespace Teskel

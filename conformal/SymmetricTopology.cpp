/*
 * Builds symmetric topology for a mesh whose faces come in mirror pairs. duality pairs faces
 * consecutively in iteration order, matching their vertices by FatherTrait father and their edges
 * by mapped ends. sortFaces grows a domain breadth first from a face pair across a fold edge, one
 * mirror pair at a time, tracks its outline as a ring of half-edges, and fills m_faces and
 * m_boundary. homology splits boundary edges into a forest and loop-closing half-edges with their
 * cycles; cohomology(id) builds an edge form from one of them. Every phase reuses m_sharp for its
 * own purpose, so they run in this order.
 */
#include "conformal/SymmetricTopology.h"
#include "conformal/TraitLookup.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "NonGenusZero/ParamTraits.h"

namespace Teskel {

namespace {

// Shorthands for this class's traits on each element; the constructor gives every element one.
SymmetricTopologyEdgeTrait& et(Edge* e) { return headTrait<SymmetricTopologyEdgeTrait>(e); }
SymmetricTopologyFaceTrait& ft(Face* f) { return headTrait<SymmetricTopologyFaceTrait>(f); }
SymmetricTopologyVertexTrait& vt(Vertex* v) { return headTrait<SymmetricTopologyVertexTrait>(v); }

// Prints the failed condition to stderr and aborts; it never returns.
[[noreturn]] void assertionFailed(const char* cond, const char* function)
{
    std::fprintf(stderr, "SymmetricTopology: %s: assertion failed: %s\n", function, cond);
    std::abort();
}

}  // namespace

// A default object has no mesh, and the destructor then skips trait removal.
SymmetricTopology::SymmetricTopology() : m_solid(nullptr), m_face(nullptr), m_ringHead(nullptr), m_generation(0) {}

SymmetricTopology::SymmetricTopology(Solid* solid)
    : m_solid(solid), m_face(nullptr), m_ringHead(nullptr), m_generation(0)
{
    for (SolidFaceIterator it(m_solid); !it.end(); ++it) add_trait(*it, new SymmetricTopologyFaceTrait);
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it) add_trait(*it, new SymmetricTopologyEdgeTrait);
    for (SolidVertexIterator it(m_solid); !it.end(); ++it) add_trait(*it, new SymmetricTopologyVertexTrait);
    // duality needs the traits added just above and reads each vertex's FatherTrait, which must
    // already be on the mesh.
    duality(m_solid);
}

SymmetricTopology::~SymmetricTopology()
{
    if (m_solid) {
        for (SolidVertexIterator it(m_solid); !it.end(); ++it)
            del_trait(*it, pTrait<SymmetricTopologyVertexTrait>(*it));
        for (SolidEdgeIterator it(m_solid); !it.end(); ++it)
            del_trait(*it, pTrait<SymmetricTopologyEdgeTrait>(*it));
        for (SolidFaceIterator it(m_solid); !it.end(); ++it)
            del_trait(*it, pTrait<SymmetricTopologyFaceTrait>(*it));
    }
    // Each cycle in m_loops is allocated with new by search or homology and is owned here.
    for (ListNode<OrientedCycle>* n = m_loops.head(); n; n = n->next()) delete n->data();
    m_loops.clear();
    m_boundary.clear();
    m_extra_halfedges.clear();
    m_faces.clear();
}

void SymmetricTopology::duality(Solid* solid)
{
    // All dual links are reset first, so a vertex or edge left unmatched reads null.
    for (SolidVertexIterator it(solid); !it.end(); ++it) vt(*it).m_dual = nullptr;
    std::vector<Face*> faces;
    for (SolidFaceIterator it(solid); !it.end(); ++it) {
        ft(*it).m_dual = nullptr;
        faces.push_back(*it);
    }
    for (SolidEdgeIterator it(solid); !it.end(); ++it) et(*it).m_dual = nullptr;
    if (faces.empty()) return;
    if (faces.size() == 1) throw std::out_of_range("invalid index");
    // Faces pair as 0-1, 2-3 and so on; an odd count throws after the pairs before it are linked.
    // Example: five faces link 0-1 and 2-3, then throw at 4.
    for (size_t k = 0; k < faces.size(); k += 2) {
        if (k + 1 >= faces.size()) throw std::out_of_range("invalid index");
        Face* f = faces[k];
        Face* g = faces[k + 1];
        ft(f).m_dual = g;
        ft(g).m_dual = f;
        HalfEdge* fh[3] = {f->halfedge(), f->halfedge()->he_next(), f->halfedge()->he_next()->he_next()};
        HalfEdge* gh[3] = {g->halfedge(), g->halfedge()->he_next(), g->halfedge()->he_next()->he_next()};
        for (HalfEdge* h : fh) {
            Vertex* v = h->target();
            // A vertex already matched through an earlier pair keeps its first dual.
            if (vt(v).m_dual) continue;
            const int father = headTrait<FatherTrait>(v).m_father;
            for (HalfEdge* k2 : gh) {
                Vertex* w = k2->target();
                // The first vertex of g with the same father becomes the dual, in both directions.
                if (headTrait<FatherTrait>(w).m_father == father) {
                    vt(v).m_dual = w;
                    vt(w).m_dual = v;
                    break;
                }
            }
        }
        for (HalfEdge* h : fh) {
            Edge* e = h->edge();
            if (et(e).m_dual) continue;
            // e's ends are sent through the vertex duals; the edge of g with exactly those ends,
            // in either order, becomes e's dual.
            Vertex* a1 = vt(solid->edgeVertex1(e)).m_dual;
            Vertex* a2 = vt(solid->edgeVertex2(e)).m_dual;
            for (HalfEdge* k2 : gh) {
                Edge* e2 = k2->edge();
                Vertex* b1 = solid->edgeVertex1(e2);
                Vertex* b2 = solid->edgeVertex2(e2);
                if ((a1 == b1 && a2 == b2) || (a1 == b2 && a2 == b1)) {
                    et(e).m_dual = e2;
                    et(e2).m_dual = e;
                    break;
                }
            }
        }
    }
}

HalfEdge*& SymmetricTopology::ring(HalfEdge* h)
{
    // Each edge holds one ring slot per half-edge: slot 0 for m_halfedge[0], slot 1 for the other.
    // The returned reference lets callers relink the ring.
    return et(h->edge()).m_ring[h->edge()->m_halfedge[0] == h ? 0 : 1];
}

// The half-edge of h's mirror edge that lies in the mirror of h's face.
HalfEdge* SymmetricTopology::mirror(HalfEdge* h)
{
    Edge* d = et(h->edge()).m_dual;
    Face* g = ft(h->face()).m_dual;
    if (!d || !g) return nullptr;
    // Picks whichever half-edge of the dual edge lies in g, and otherwise falls back to
    // m_halfedge[1].
    return d->m_halfedge[0] && d->m_halfedge[0]->face() == g ? d->m_halfedge[0] : d->m_halfedge[1];
}

void SymmetricTopology::_initialize_fundamental_domain(List<Face>& queue)
{
    Edge* fold = nullptr;
    // The first edge in iteration order whose two faces mirror each other becomes the fold the
    // domain starts from.
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it) {
        Edge* e = *it;
        if (e->m_halfedge[0] && e->m_halfedge[1] &&
            ft(e->m_halfedge[0]->face()).m_dual == e->m_halfedge[1]->face()) {
            fold = e;
            break;
        }
    }
    if (!fold) throw TopologyException("no edge between a face and its mirror");
    HalfEdge* h0 = fold->m_halfedge[0];
    HalfEdge* h1 = fold->m_halfedge[1];
    Face* f0 = h0->face();
    Face* f1 = h1->face();
    m_face = f0;
    ft(f0).m_visited = true;
    ft(f1).m_visited = true;
    m_faces.Append(f0);
    m_faces.Append(f1);
    // With triangle faces, the fold's two faces leave four other half-edges as the domain's
    // outline. Linking them cyclically forms the ring, and flagging their edges sharp marks them
    // as outline.
    HalfEdge* loop[4] = {h0->he_next(), h0->he_prev(), h1->he_next(), h1->he_prev()};
    for (int i = 0; i < 4; ++i) {
        ring(loop[i]) = loop[(i + 1) % 4];
        et(loop[i]->edge()).m_sharp = true;
    }
    m_ringHead = loop[0];
    // Only f0's neighbours are enqueued. Marking each neighbour's mirror visited keeps mirrors,
    // f1's neighbours among them, out of the queue, so only one face per mirror pair is queued.
    HalfEdge* h = f0->halfedge();
    do {
        HalfEdge* s = h->he_sym();
        if (s && !ft(s->face()).m_visited) {
            Face* n = s->face();
            ft(n).m_visited = true;
            queue.Append(n);
            if (Face* m = ft(n).m_dual) ft(m).m_visited = true;
        }
        h = h->he_next();
    } while (h != f0->halfedge());
}

void SymmetricTopology::_merge_loop(HalfEdge* h)
{
    HalfEdge* t = h->he_sym();
    HalfEdge* before = h->he_prev();
    HalfEdge* after = h->he_next();
    // h's sym t is on the ring. After t the ring now runs h, after, before, then what followed t,
    // so t and h sit side by side going both ways over h's edge. h's edge leaves the outline and
    // f's other two edges join it.
    HalfEdge* rest = ring(t);
    ring(t) = h;
    ring(h) = after;
    ring(after) = before;
    ring(before) = rest;
    et(after->edge()).m_sharp = true;
    et(before->edge()).m_sharp = true;
    et(h->edge()).m_sharp = false;
}

void SymmetricTopology::sortFaces()
{
    List<Face> queue;
    _initialize_fundamental_domain(queue);
    std::vector<Face*> order;
    while (!queue.empty()) {
        Face* f = queue.first();
        queue.remove(queue.head());
        Face* g = ft(f).m_dual;
        order.push_back(f);
        order.push_back(g);
        // attach ends up as the last half-edge of f, in he_next order, whose edge is on the
        // outline.
        HalfEdge* attach = nullptr;
        HalfEdge* h = f->halfedge();
        do {
            if (et(h->edge()).m_sharp) attach = h;
            HalfEdge* s = h->he_sym();
            if (s && !ft(s->face()).m_visited) {
                Face* n = s->face();
                ft(n).m_visited = true;
                queue.Append(n);
                if (Face* m = ft(n).m_dual) ft(m).m_visited = true;
            }
            h = h->he_next();
        } while (h != f->halfedge());
        // The mirror face g is merged the same way through the mirror half-edge, which keeps the
        // outline symmetric.
        HalfEdge* mirrored = mirror(attach);
        _merge_loop(attach);
        _merge_loop(mirrored);
    }
    // m_faces ends as f0, f1, then each dequeued face followed by its mirror.
    for (Face* f : order) m_faces.Append(f);
    std::vector<HalfEdge*> seq;
    HalfEdge* h = m_ringHead;
    // Reads the ring once from m_ringHead, then clears every slot it visited.
    do {
        seq.push_back(h);
        h = ring(h);
    } while (h != m_ringHead);
    for (HalfEdge* x : seq) ring(x) = nullptr;
    // The sequence still holds the back-and-forth pairs left by _merge_loop; the result of
    // pruneSpikes becomes m_boundary.
    std::vector<HalfEdge*> cut = pruneSpikes(seq, [](HalfEdge*) {});
    appendAll(m_boundary, cut);
    // All sharp flags are cleared so homology starts with no flagged edges.
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it) et(*it).m_sharp = false;
}

// Breadth-first search from h's target to h's source over the edges whose
// m_sharp is set; on success a new cycle h, then the path back to h's source.
bool SymmetricTopology::search(HalfEdge* h, OrientedCycle*& cycle)
{
    cycle = nullptr;
    Vertex* u = h->target();
    Vertex* w = h->source();
    // A fresh generation number replaces clearing every mark: a vertex counts as seen only if its
    // mark equals the current number.
    ++m_generation;
    std::vector<Vertex*> queue{u};
    vt(u).m_mark = m_generation;
    bool found = false;
    for (size_t qi = 0; qi < queue.size(); ++qi) {
        Vertex* v = queue[qi];
        if (v == w) {
            found = true;
            break;
        }
        // Visits v's outgoing half-edges from the most clockwise one, rotating ccw; an interior
        // vertex stops at the most ccw one, a boundary vertex when rotation yields null.
        HalfEdge* end = v->boundary() ? nullptr : v->most_ccw_out_halfedge();
        for (HalfEdge* o = v->most_clw_out_halfedge(); o;) {
            Edge* e = o->edge();
            if (et(e).m_sharp) {
                Vertex* x = o->target();
                if (vt(x).m_mark != m_generation) {
                    vt(x).m_mark = m_generation;
                    vt(x).m_parent = v;
                    queue.push_back(x);
                }
            }
            if (o == end) break;
            o = o->ccw_rotate_about_source();
        }
    }
    if (!found) return false;
    cycle = new OrientedCycle;
    cycle->m_loop.Append(h);
    std::vector<HalfEdge*> path;
    // Follows parents from w back to u, taking the half-edge of each tree edge that leaves the
    // parent. The list is then reversed, so the cycle runs h (w to u) and on from u back to w.
    for (Vertex* v = w; v != u;) {
        Vertex* p = vt(v).m_parent;
        Edge* e = m_solid->vertexEdge(p, v);
        path.push_back(e->m_halfedge[0]->source() == p ? e->m_halfedge[0] : e->m_halfedge[1]);
        v = p;
    }
    for (size_t i = path.size(); i-- > 0;) cycle->m_loop.Append(path[i]);
    return true;
}

bool SymmetricTopology::detect_loop(List<Edge>& forest, HalfEdge* h, OrientedCycle*& cycle)
{
    // Boundary edges are unflagged and forest edges flagged, so the search runs only over the
    // forest; afterwards the forest flags are cleared and the boundary flags stay off.
    for (DListIterator<HalfEdge> it(m_boundary); !it.end(); ++it) et((*it)->edge()).m_sharp = false;
    for (ListNode<Edge>* n = forest.head(); n; n = n->next()) et(n->data()).m_sharp = true;
    const bool found = search(h, cycle);
    for (ListNode<Edge>* n = forest.head(); n; n = n->next()) et(n->data()).m_sharp = false;
    return found;
}

int SymmetricTopology::findSet(Vertex* v)
{
    SymmetricTopologyVertexTrait& t = vt(v);
    // A vertex gets its own singleton set the first time it is looked up. The loop halves the
    // path: with m_sets = [1, 2, 2], looking up set 0 sets m_sets[0] to 2 and returns 2.
    if (t.m_set < 0) {
        t.m_set = int(m_sets.size());
        m_sets.push_back(t.m_set);
    }
    int x = t.m_set;
    while (m_sets[x] != x) {
        m_sets[x] = m_sets[m_sets[x]];
        x = m_sets[x];
    }
    return x;
}

void SymmetricTopology::homology()
{
    std::vector<Edge*> candidates;
    // Each distinct edge on m_boundary becomes a candidate once; m_candidate filters out edges
    // that appear there twice.
    for (DListIterator<HalfEdge> it(m_boundary); !it.end(); ++it) {
        Edge* e = (*it)->edge();
        if (et(e).m_candidate) continue;
        et(e).m_candidate = true;
        candidates.push_back(e);
    }
    for (DListIterator<HalfEdge> it(m_boundary); !it.end(); ++it) et((*it)->edge()).m_sharp = false;

    // The forest is kept as the set of flagged edges and, for the quick
    // connectivity test, a union-find over its vertices. The search of the
    // unique forest path only runs when the two ends are connected.
    std::vector<Edge*> forest;
    auto addToForest = [&](Edge* e) {
        forest.push_back(e);
        et(e).m_sharp = true;
        int a = findSet(e->m_halfedge[0]->source()), b = findSet(e->m_halfedge[0]->target());
        if (a != b) m_sets[a] = b;
    };
    auto closes = [&](HalfEdge* h, OrientedCycle*& c) {
        c = nullptr;
        if (findSet(h->source()) != findSet(h->target())) return false;
        return search(h, c);
    };
    for (Edge* e : candidates) {
        // Clearing the dual's flag means each mirror pair of edges is decided once, from whichever
        // edge is met first.
        if (!et(e).m_candidate) continue;
        et(e).m_candidate = false;
        Edge* d = et(e).m_dual;
        if (d) et(d).m_candidate = false;
        HalfEdge* b = e->m_halfedge[0];
        HalfEdge* m = mirror(b);
        OrientedCycle* c = nullptr;
        // b closes a cycle only if its ends already lie in one forest component. The search then
        // finds the forest path, and b becomes an extra half-edge with that cycle.
        if (closes(b, c)) {
            m_extra_halfedges.Append(b);
            m_loops.Append(c);
            // An edge that is its own mirror gets one entry. Otherwise the mirror half-edge and
            // the mirrored cycle, listed in reverse, are added too, so each extra half-edge has
            // exactly one loop.
            if (d != e) {
                m_extra_halfedges.Append(m);
                std::vector<HalfEdge*> mirrored;
                for (DListIterator<HalfEdge> it(c->m_loop); !it.end(); ++it) mirrored.push_back(mirror(*it));
                OrientedCycle* mc = new OrientedCycle;
                for (size_t i = mirrored.size(); i-- > 0;) mc->m_loop.Append(mirrored[i]);
                m_loops.Append(mc);
            }
        } else {
            // An edge that closes no cycle joins the forest; its mirror is then tested on its own,
            // because adding e may have joined the mirror's ends.
            addToForest(e);
            if (d != e) {
                OrientedCycle* c2 = nullptr;
                if (closes(m, c2)) {
                    m_extra_halfedges.Append(m);
                    m_loops.Append(c2);
                } else {
                    addToForest(d);
                }
            }
        }
    }
    // All per-run state is reset so a second call starts with empty sets and flags.
    for (Edge* e : forest) et(e).m_sharp = false;
    for (Edge* e : candidates) et(e).m_candidate = false;
    for (SolidVertexIterator it(m_solid); !it.end(); ++it) vt(*it).m_set = -1;
    m_sets.clear();
}

void SymmetricTopology::cohomology(int id)
{
    // homology appends one extra half-edge per loop, so id indexes both lists.
    if (!(id < m_loops.size() && id >= 0)) assertionFailed("id < m_loops.size() && id >= 0", "cohomology");
    // Boundary edges become the fixed edges, with value 0; every other edge starts open.
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it) et(*it).m_sharp = false;
    for (DListIterator<HalfEdge> it(m_boundary); !it.end(); ++it) {
        SymmetricTopologyEdgeTrait& t = et((*it)->edge());
        t.m_sharp = true;
        t.m_w = 0.0;
    }
    ListNode<HalfEdge>* xn = m_extra_halfedges.head();
    for (int i = 0; i < id; ++i) xn = xn->next();
    HalfEdge* x = xn->data();
    // The chosen half-edge's edge gets 1 when x is m_halfedge[0] and -1 otherwise, and it stays
    // fixed.
    et(x->edge()).m_w = x->edge()->m_halfedge[0] == x ? 1.0 : -1.0;
    if (!m_faces.m_head) return;
    // Faces are visited from the tail of m_faces back towards the head; the head face itself is
    // left out.
    for (DListNode<Face>* n = m_faces.m_head->m_prev; n != m_faces.m_head; n = n->m_prev) {
        Face* f = n->m_data;
        HalfEdge* hs[3] = {f->halfedge(), f->halfedge()->he_next(), f->halfedge()->he_next()->he_next()};
        double s = 0.0;
        int open = 0;
        for (HalfEdge* h : hs) {
            SymmetricTopologyEdgeTrait& t = et(h->edge());
            // s sums the fixed edges of f as seen along its half-edges, and open counts the rest.
            if (t.m_sharp) s += valueAlong(h, t.m_w);
            else ++open;
        }
        if (open == 0) continue;
        for (HalfEdge* h : hs) {
            SymmetricTopologyEdgeTrait& t = et(h->edge());
            if (t.m_sharp) continue;
            t.m_sharp = true;
            // The open edges share -s equally, each value passed through valueAlong for its
            // half-edge, and they become fixed for later faces. Example: s = 1 with two open edges
            // gives each -0.5 before conversion; a face with all three open gets 0 on each.
            t.m_w = open == 3 ? 0.0 : valueAlong(h, -s / open);
        }
    }
}

void SymmetricTopology::test_form_closedness()
{
    for (SolidFaceIterator it(m_solid); !it.end(); ++it) {
        Face* f = *it;
        double w = 0.0, a = 0.0;
        HalfEdge* h = f->halfedge();
        do {
            const double v = et(h->edge()).m_w;
            w += valueAlong(h, v);
            a += std::fabs(v);
            h = h->he_next();
        } while (h != f->halfedge());
        // Prints each face's total absolute value and signed sum.
        std::cout << a << " " << w << "\n";
        // The negated test also fails on NaN; output is flushed before abort so every printed line
        // appears.
        if (!(std::fabs(w) < 1e-10)) {
            std::cout.flush();
            assertionFailed("fabs( w ) < 1e-10", "test_form_closedness");
        }
    }
    std::cout.flush();
}

void SymmetricTopology::save(std::ostream& os)
{
    // Writes the mesh as Vertex and Face lines, each face listed by the target of its half-edge
    // and of the next two.
    for (SolidVertexIterator it(m_solid); !it.end(); ++it) {
        Vertex* v = *it;
        os << "Vertex " << v->id() << " " << v->point()[0] << " " << v->point()[1] << " "
           << v->point()[2] << "\n";
    }
    for (SolidFaceIterator it(m_solid); !it.end(); ++it) {
        Face* f = *it;
        HalfEdge* h = f->halfedge();
        os << "Face " << f->id() << " " << h->target()->id() << " " << h->he_next()->target()->id()
           << " " << h->he_next()->he_next()->target()->id() << " \n";
    }
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it) {
        Edge* e = *it;
        // Only edges currently flagged sharp are written, so the Edge lines depend on which phase
        // ran last.
        if (!et(e).m_sharp) continue;
        os << "Edge " << m_solid->edgeVertex1(e)->id() << " " << m_solid->edgeVertex2(e)->id()
           << " {sharp }\n";
    }
}

}  // namespace Teskel

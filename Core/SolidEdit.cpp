// Structural editing of a mesh: edge split, edge collapse and its test, the
// checked element destructors, and the delegate's removal operations.
#include <algorithm>
#include <vector>

#include "Core/EditVertexTrait.h"
#include "Core/Solid.h"
#include "Core/SolidDelegate.h"

namespace Teskel {

namespace {

// Takes he out of its edge's slots; a surviving half-edge moves to slot 0.
void detach(HalfEdge* he) {
    // A half-edge with no edge has nothing to detach.
    Edge* e = he->m_edge;
    if (!e) return;
    if (e->m_halfedge[0] == he) {
        // Slot 0 stays filled while the edge has any half-edge; destroyHalfEdge and removeHalfedge
        // rely on an empty slot 0 meaning the edge is empty.
        e->m_halfedge[0] = e->m_halfedge[1];
        e->m_halfedge[1] = nullptr;
    } else if (e->m_halfedge[1] == he) {
        e->m_halfedge[1] = nullptr;
    }
}

// Slot 0 of an interior edge runs from the smaller id to the larger.
void orientSlots(Edge* e) {
    HalfEdge* s = e->m_halfedge[0];
    // Only a two-sided edge is reordered; a boundary edge's lone half-edge stays in slot 0
    // whatever its direction.
    if (s && e->m_halfedge[1] && s->target()->m_id < s->source()->m_id) std::swap(e->m_halfedge[0], e->m_halfedge[1]);
}

// Incoming half-edges of v, counter-clockwise from the most clockwise one;
// a half-edge without twin before the last step throws.
std::vector<HalfEdge*> incoming(Solid& s, Vertex* v) {
    // The walk stops at the most counter-clockwise half-edge, or when it wraps back to start
    // around an interior vertex.
    std::vector<HalfEdge*> out;
    HalfEdge* start = s.vertexMostClwInHalfEdge(v);
    HalfEdge* last = s.vertexMostCcwInHalfEdge(v);
    for (HalfEdge* h = start;;) {
        out.push_back(h);
        if (h == last) break;
        h = s.vertexNextCcwInHalfEdge(h);
        if (h == start) break;
    }
    return out;
}

// Neighbours of v counter-clockwise; at a boundary vertex the source of its
// most counter-clockwise incoming half-edge comes last.
std::vector<Vertex*> neighbours(Vertex* v) {
    std::vector<Vertex*> out;
    HalfEdge* start = v->most_clw_out_halfedge();
    // At a boundary the rotation ends on null; at an interior vertex it returns to start.
    for (HalfEdge* h = start; h;) {
        out.push_back(h->target());
        h = h->ccw_rotate_about_source();
        if (h == start) break;
    }
    // The last neighbour of a boundary vertex is reachable only through an incoming half-edge,
    // because no outgoing one points at it.
    if (v->m_boundary) out.push_back(v->most_ccw_in_halfedge()->source());
    return out;
}

// True when any half-edge lies on a face other than f1 and f2; f2 may be null.
bool hasOtherFace(const std::vector<HalfEdge*>& hs, Face* f1, Face* f2) {
    for (HalfEdge* h : hs)
        if (h->m_face != f1 && h->m_face != f2) return true;
    return false;
}

void freeHalfEdge(HalfEdge* h) {
    // The trait is cleared before the half-edge is freed.
    Trait::clear(h->m_trait);
    delete h;
}

// Moves the end of he at gone to keep; the first half-edge that now ends at
// keep becomes keep's incoming one when it has none.
void moveEnd(HalfEdge* he, Vertex* gone, Vertex* keep) {
    if (he->m_vertex == gone) he->m_vertex = keep;
    if (he->m_prev && he->m_prev->m_vertex == gone) he->m_prev->m_vertex = keep;
    // keep may have lost its incoming half-edge in step 3 of collapseEdgeVertex.
    if (!keep->m_halfedge && he->m_vertex == keep) keep->m_halfedge = he;
}

}  // namespace

// The new vertex gets id maxV+1, and each side of e becomes two faces with the next face ids. For
// example, with maxF = 10, an interior edge yields faces 11 and 12 from slot 0's face, then 13 and
// 14 from slot 1's.
Vertex* Solid::edgeSplit(Edge* e) {
    int maxV = maxVertexId();
    int maxF = maxFaceId();
    Vertex* m = createVertex(maxV + 1);
    m->m_boundary = e->m_halfedge[1] == nullptr;
    // e leaves the edge tree before any face is rebuilt, and is freed only after the loop.
    m_edges.remove(e);

    // Both slots are copied first, because detaching changes them.
    HalfEdge* sides[2] = {e->m_halfedge[0], e->m_halfedge[1]};
    std::vector<Face*> made;
    for (HalfEdge* h : sides) {
        if (!h) continue;
        Face* f = h->m_face;
        Vertex* s = h->source();
        Vertex* t = h->target();
        // a is the vertex opposite e in this face.
        Vertex* a = h->m_next->target();
        m_faces.remove(f);
        Trait::clear(f->m_trait);
        delete f;
        HalfEdge* three[3] = {h, h->m_next, h->m_prev};
        // Detaching leaves edges (t,a) and (a,s) holding only their other side's half-edge, in
        // slot 0.
        for (HalfEdge* x : three) detach(x);
        for (HalfEdge* x : three) freeHalfEdge(x);
        // The old face (s,t,a) splits into (m,t,a) and (m,a,s), with the same orientation.
        Vertex* f1[3] = {m, t, a};
        Vertex* f2[3] = {m, a, s};
        made.push_back(createFaceOn(f1, maxF + 1));
        made.push_back(createFaceOn(f2, maxF + 2));
        maxF += 2;
    }
    for (Face* f : made) {
        HalfEdge* h = f->m_halfedge;
        // Slot order is restored only after all new faces exist, so that interior edges have both
        // slots filled.
        for (int i = 0; i < 3; ++i, h = h->m_next) orientSlots(h->m_edge);
    }
    Trait::clear(e->m_trait);
    delete e;
    return m;
}

void Solid::destroyVertex(Vertex* vertex) {
    TESKEL_CHECK(vertex->halfedge() == nullptr);
    TESKEL_CHECK(vertex->trait() == nullptr);
    m_verts.remove(vertex);
    delete vertex;
}

void Solid::destroyEdge(Edge* edge) {
    TESKEL_CHECK(edge->halfedge(0) == nullptr && edge->halfedge(1) == nullptr);
    TESKEL_CHECK(edge->trait() == nullptr);
    m_edges.remove(edge);
    delete edge;
}

void Solid::destroyHalfEdge(HalfEdge* he) {
    TESKEL_CHECK(he->target()->halfedge() != he);
    TESKEL_CHECK(he->trait() == nullptr);
    Edge* e = he->m_edge;
    detach(he);
    // After detach, an empty slot 0 means no half-edge is left, so the edge is destroyed too.
    if (e && !e->m_halfedge[0]) destroyEdge(e);
    // The neighbours' links to he are cut so that nothing points at freed memory.
    if (he->m_prev) he->m_prev->m_next = nullptr;
    if (he->m_next) he->m_next->m_prev = nullptr;
    // The face's entry moves along the loop; after all three half-edges go it is null, which
    // destroyFace checks.
    if (he->m_face && he->m_face->m_halfedge == he) he->m_face->m_halfedge = he->m_next;
    delete he;
}

void Solid::destroyFace(Face* face) {
    TESKEL_CHECK(face->trait() == nullptr);
    HalfEdge* first = face->m_halfedge;
    // The three half-edges are gathered up front because destroyHalfEdge cuts the m_next links.
    HalfEdge* three[3] = {first, first ? first->m_next : nullptr, nullptr};
    if (three[1]) three[2] = three[1]->m_next;
    for (HalfEdge* he : three) {
        if (!he) continue;
        // The caller must first re-point any vertex whose incoming half-edge lies in this face, as
        // step 3 of collapseEdgeVertex does.
        TESKEL_CHECK(he->target()->halfedge() == nullptr || he->target()->halfedge()->face() != face);
        destroyHalfEdge(he);
    }
    TESKEL_CHECK(face->halfedge() == nullptr);
    m_faces.remove(face);
    delete face;
}

// The edge's first vertex survives.
void Solid::collapseEdge(Edge* e) { collapseEdgeVertex(e, edgeVertex1(e)); }

void Solid::collapseEdgeVertex(Edge* e, Vertex* keep) {
    Vertex* gone = e->other_vertex(keep);
    TESKEL_CHECK(gone != nullptr);
    // Slot 0 is read without a check; f2 is null when e is a boundary edge.
    Face* faces[2] = {e->m_halfedge[0]->m_face, e->m_halfedge[1] ? e->m_halfedge[1]->m_face : nullptr};
    Face* f1 = faces[0];
    Face* f2 = faces[1];

    // 1. The edges at gone outside the two faces will carry keep's id.
    std::vector<Edge*> rekey;
    // Collects edges at gone that lie on neither removed face, each only once.
    auto keepEdge = [&](Edge* x) {
        if (f1->include_edge(x) || (f2 && f2->include_edge(x))) return;
        if (std::find(rekey.begin(), rekey.end(), x) == rekey.end()) rekey.push_back(x);
    };
    {
        HalfEdge* start = gone->most_clw_out_halfedge();
        for (HalfEdge* h = start; h;) {
            keepEdge(h->m_edge);
            h = h->ccw_rotate_about_source();
            if (h == start) break;
        }
        if (gone->m_boundary) keepEdge(gone->most_ccw_in_halfedge()->m_edge);
    }

    // 2. Per face: the twins across its edges (keep, z) and (gone, z).
    struct Pair {
        HalfEdge* ha;
        HalfEdge* hb;
    };
    std::vector<Pair> pairs;
    for (Face* f : faces) {
        if (!f) continue;
        HalfEdge* h = f->m_halfedge;
        HalfEdge* eh = nullptr;
        for (int i = 0; i < 3; ++i, h = h->m_next)
            if (h->m_edge == e) eh = h;
        // z is the vertex of f opposite e.
        Vertex* z = eh->m_next->target();
        Pair p{nullptr, nullptr};
        h = f->m_halfedge;
        for (int i = 0; i < 3; ++i, h = h->m_next) {
            EdgeKey k = h->m_edge->key;
            // The twins lie outside f and are null across a boundary; step 5 glues hb onto ha's
            // edge.
            if (k == EdgeKey(keep->m_id, z->m_id)) p.ha = h->he_sym();
            if (k == EdgeKey(gone->m_id, z->m_id)) p.hb = h->he_sym();
        }
        pairs.push_back(p);
    }

    // 3. Vertices whose incoming half-edge is about to go get another one.
    std::vector<Vertex*> isolated;
    for (Face* f : faces) {
        if (!f) continue;
        HalfEdge* hs[3] = {f->m_halfedge, f->m_halfedge->m_next, f->m_halfedge->m_prev};
        for (HalfEdge* h : hs) {
            Vertex* v = h->target();
            // Only vertices whose incoming half-edge lies in a removed face need a new one.
            if (v->m_halfedge != h) continue;
            HalfEdge* found = nullptr;
            for (HalfEdge* c : incoming(*this, v))
                if (c->m_face != f1 && c->m_face != f2) {
                    found = c;
                    break;
                }
            v->m_halfedge = found;
            // A vertex with no incoming half-edge outside f1 and f2 will be left without faces.
            if (!found) isolated.push_back(v);
        }
    }

    // 4. The faces go, with their half-edges, e and any edge left empty.
    destroyFace(f1);
    if (f2) destroyFace(f2);

    // 5. Glue the two sides of each removed face.
    for (const Pair& p : pairs) {
        if (p.ha && p.hb) {
            Edge* old = p.hb->m_edge;
            Edge* target = p.ha->m_edge;
            detach(p.hb);
            (target->m_halfedge[0] ? target->m_halfedge[1] : target->m_halfedge[0]) = p.hb;
            p.hb->m_edge = target;
            moveEnd(p.hb, gone, keep);
            orientSlots(target);
            // old has now lost both its half-edges, so destroyEdge's checks hold.
            destroyEdge(old);
        } else if (p.ha) {
            // ha's edge keeps ha alone.
        } else {
            // Only hb exists, so edge (gone,z) survives alone and must be re-keyed like gone's
            // other edges.
            TESKEL_CHECK(p.ha == nullptr && p.hb != nullptr);
            if (std::find(rekey.begin(), rekey.end(), p.hb->m_edge) == rekey.end()) rekey.push_back(p.hb->m_edge);
        }
    }

    // 6. Re-key gone's remaining edges to keep.
    for (Edge* x : rekey) {
        m_edges.remove(x);
        // The end of x that is not gone.
        int other = x->key.m_s == gone->m_id ? x->key.m_t : x->key.m_s;
        x->key = EdgeKey(keep->m_id, other);
        // The tree must not already hold an edge between keep and that end.
        TESKEL_CHECK(m_edges.find(x) == nullptr);
        m_edges.insert(x);
        // Each half-edge of x that ends at gone is moved to keep.
        for (HalfEdge* h : x->m_halfedge)
            if (h) moveEnd(h, gone, keep);
        orientSlots(x);
    }

    // 7. gone and the vertices left without faces are freed.
    gone->m_halfedge = nullptr;
    destroyVertex(gone);
    // Seeding with gone and keep means neither is freed again, and keep is never freed.
    std::vector<Vertex*> freed{gone, keep};
    for (Vertex* v : isolated) {
        if (std::find(freed.begin(), freed.end(), v) != freed.end()) continue;
        freed.push_back(v);
        destroyVertex(v);
    }
}

bool Solid::collapsable(HalfEdge* h) {
    Vertex* t = h->target();
    Vertex* s = h->source();
    Face* f1 = h->m_face;
    HalfEdge* g = h->he_sym();
    Face* f2 = g ? g->m_face : nullptr;
    Vertex* a = h->m_next->target();
    Vertex* b = g ? g->m_next->target() : nullptr;

    // The two ends together must keep some face besides f1 and f2.
    std::vector<HalfEdge*> st = incoming(*this, t);
    std::vector<HalfEdge*> ss = incoming(*this, s);
    st.insert(st.end(), ss.begin(), ss.end());
    if (!hasOtherFace(st, f1, f2)) return false;
    // Each opposite vertex must also keep a face of its own.
    if (!hasOtherFace(incoming(*this, a), f1, f2)) return false;
    if (g && !hasOtherFace(incoming(*this, b), f1, f2)) return false;
    // An interior edge whose two ends both lie on the boundary is refused.
    if (!(h->m_edge->boundary() || !s->m_boundary || !t->m_boundary)) return false;

    std::vector<Vertex*> ns = neighbours(s), nt = neighbours(t);
    // A shared neighbour other than a or b would give two edges between keep and that vertex after
    // merging.
    for (Vertex* x : ns) {
        if (x == a || x == b) continue;
        if (std::find(nt.begin(), nt.end(), x) != nt.end()) return false;
    }
    // Across an interior edge, an interior opposite vertex with only three
    // neighbours closes a tetrahedron: the collapse would fold its two
    // remaining faces onto each other.
    if (g) {
        for (Vertex* x : {a, b})
            if (!x->m_boundary && neighbours(x).size() <= 3) return false;
    }
    return true;
}

void SolidDelegate::removeEdge(Solid* s, Edge* e) {
    for (int id : {e->key.m_s, e->key.m_t}) {
        Vertex* v = s->idVertex(id);
        // An end with no incoming half-edge left is freed along with its trait.
        if (v && !v->m_halfedge) {
            s->m_verts.remove(v);
            Trait::clear(v->m_trait);
            delete v;
        }
    }
    s->m_edges.remove(e);
}

void SolidDelegate::removeFace(Solid* s, Face* f) {
    HalfEdge* first = f->m_halfedge;
    // For each corner whose target lists this half-edge as its incoming one, every edge in the
    // tree is scanned for another half-edge ending there; the cost grows with the number of edges.
    HalfEdge* order[3] = {first->m_next, first->m_next->m_next, first};
    for (HalfEdge* he : order) {
        Vertex* v = he->target();
        if (v->m_halfedge != he) continue;
        HalfEdge* found = nullptr;
        for (AVL::TreeIterator<Edge> it(s->m_edges); !it.end() && !found; ++it)
            for (HalfEdge* c : (*it)->m_halfedge)
                if (c && c != he && c->target() == v) {
                    found = c;
                    break;
                }
        v->m_halfedge = found;
    }
    HalfEdge* three[3] = {first, first->m_next, first->m_next->m_next};
    for (HalfEdge* he : three) {
        Edge* e = he->m_edge;
        // On a two-sided edge only this half-edge goes; a one-sided edge is freed, together with
        // any end vertices left without a half-edge.
        if (e->m_halfedge[1]) {
            detach(he);
            freeHalfEdge(he);
        } else {
            // Slot 0 is emptied before removeEdge so that the edge is treated as unused.
            e->m_halfedge[0] = nullptr;
            removeEdge(s, e);
            Trait::clear(e->m_trait);
            delete e;
            freeHalfEdge(he);
        }
    }
    // f stays allocated; the caller owns it.
    f->m_halfedge = nullptr;
    s->m_faces.remove(f);
}

void SolidDelegate::removeHalfedge(Solid* s, HalfEdge* he) {
    Edge* e = he->m_edge;
    // he must sit in one of its edge's slots.
    if (!e || (e->m_halfedge[0] != he && e->m_halfedge[1] != he)) throw TopologyException("SolidDelegate");
    detach(he);
    if (he->m_face && he->m_face->m_halfedge == he) he->m_face->m_halfedge = nullptr;
    // A removed half-edge no longer counts in its target's incoming list.
    if (he->m_vertex)
        if (EditVertexTrait* t = pTrait<EditVertexTrait>(he->m_vertex)) t->m_halfedges->Delete(he);
    Trait::clear(he->m_trait);
    // The edge goes with its last half-edge.
    if (!e->m_halfedge[0]) {
        Trait::clear(e->m_trait);
        s->m_edges.remove(e);
        delete e;
    }
    delete he;
}

void SolidDelegate::removeFace2(Solid* s, Face* f) {
    if (!f) return;
    std::vector<HalfEdge*> hs;
    HalfEdge* h = f->m_halfedge;
    // Follows the loop until it returns to the first half-edge, or stops at a broken link.
    do {
        hs.push_back(h);
        h = h->m_next;
    } while (h && h != f->m_halfedge);
    for (HalfEdge* x : hs) {
        Vertex* v = x->target();
        if (v->m_halfedge != x) continue;
        // trait<> is used here without a check, so every corner vertex must carry an
        // EditVertexTrait.
        EditVertexTrait& t = trait<EditVertexTrait>(v);
        HalfEdge* found = nullptr;
        for (ListIterator<HalfEdge> it(t.m_halfedges); !it.end(); ++it)
            if (*it != x) {
                found = *it;
                break;
            }
        // The vertex takes the first other listed incoming half-edge, or null if it has none.
        v->m_halfedge = found;
    }
    // Re-pointing finishes before any half-edge is removed.
    for (HalfEdge* x : hs) removeHalfedge(s, x);
    s->m_faces.remove(f);
    Trait::clear(f->m_trait);
    delete f;
}

}  // namespace Teskel

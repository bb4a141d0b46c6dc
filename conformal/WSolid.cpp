/*
 * Builds a copy of a mesh cut open along its sharp edges. The constructor gives every edge a trait
 * read from its "sharp" token and each half-edge a trait for its wedge. construct groups each
 * vertex's incoming half-edges into wedges bounded by sharp or boundary edges and records each
 * half-edge's wedge. convert then makes one vertex of m_wsolid per wedge and rebuilds each face
 * from its corners' wedge vertices, so faces on the two sides of a sharp edge no longer share
 * vertices. split runs the two steps in that order; Wedge navigation depends on the half-edge
 * traits construct fills.
 */
#include "conformal/WSolid.h"
#include "conformal/TraitLookup.h"

#include <cstdio>
#include <ostream>
#include <stdexcept>
#include <string>

#include "Core/SolidDelegate.h"

namespace Teskel {

namespace {

// An interior edge marked sharp; boundary edges never count as sharp here.
bool sharpEdge(Edge* e)
{
    // Both half-edges are required, so a boundary edge carrying a sharp token still reads as not
    // sharp.
    return e->m_halfedge[0] && e->m_halfedge[1] && headTrait<WedgeEdgeTrait>(e).m_sharp;
}

bool cutEdge(Edge* e) { return e->boundary() || sharpEdge(e); }

// Null until construct records the half-edge's wedge.
Wedge* wedgeOf(HalfEdge* corner) { return headTrait<WedgeHalfEdgeTrait>(corner).m_wedge; }

// Puts "sfather=(id)" into a vertex string: replaces an existing token of
// that key in place, otherwise appends it after one blank.
void putFatherToken(std::string& s, const std::string& token)
{
    // Replaces the text from "sfather" up to the next blank or line end: "a sfather=(3) b" with
    // "sfather=(7)" gives "a sfather=(7) b".
    const size_t p = s.find("sfather");
    if (p != std::string::npos) {
        const size_t q = s.find_first_of(" \r\n", p);
        s = s.substr(0, p) + token + (q == std::string::npos ? std::string() : s.substr(q));
        return;
    }
    if (!s.empty()) s += ' ';
    s += token;
}

}  // namespace

void WedgeEdgeTrait::read()
{
    const std::string& s = m_string;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\n')) ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\n') ++j;
        // Only an exact token counts; "sharpen" or "nonsharp" leave the flag unset.
        if (j > i && s.compare(i, j - i, "sharp") == 0 && j - i == 5) m_sharp = true;
        i = j;
    }
}

void WedgeVertexTrait::write()
{
    char buf[1024];
    std::snprintf(buf, sizeof buf, "sfather=(%d)", m_father);
    // Appends rather than replaces; convert merges this text into the vertex string through
    // putFatherToken.
    m_string += buf;
}

Wedge::Wedge()
    : m_solid(nullptr), m_vertex(nullptr), m_mostCcw(nullptr), m_mostClw(nullptr), m_next(nullptr),
      m_prev(nullptr), m_wvertex(nullptr)
{
}

Wedge::Wedge(Solid* s, HalfEdge* h)
    : m_solid(s), m_vertex(h->target()), m_mostCcw(nullptr), m_mostClw(nullptr), m_next(nullptr),
      m_prev(nullptr), m_wvertex(nullptr)
{
    Vertex* v = m_vertex;
    Edge* e = h->edge();
    // Reached for a vertex with no cut edges: the wedge runs from the most counter-clockwise
    // incoming half-edge round to the one in the face across its edge, covering the whole star.
    if (e->m_halfedge[0] && e->m_halfedge[1] && !headTrait<WedgeEdgeTrait>(e).m_sharp) {
        // The single wedge of a vertex without cut edges: its whole star.
        m_mostCcw = s->vertexMostCcwInHalfEdge(v);
        m_mostClw = m_mostCcw->he_sym()->he_prev();
        return;
    }
    // At a boundary vertex only the most counter-clockwise incoming boundary half-edge may start a
    // wedge.
    if (e->boundary() && e->m_halfedge[0] != s->vertexMostCcwInHalfEdge(v))
        throw TopologyException("solid constraint check fail");
    m_mostCcw = e->m_halfedge[0]->target() == v ? e->m_halfedge[0] : e->m_halfedge[1];
    HalfEdge* c = m_mostCcw;
    // Rotates clockwise from the incoming half-edge on h's edge and stops before a sharp edge or
    // where the rotation ends at the boundary. The half-edge on that sharp edge starts the next
    // wedge.
    for (;;) {
        HalfEdge* n = c->clw_rotate_about_target();
        if (!n || headTrait<WedgeEdgeTrait>(n->edge()).m_sharp) break;
        c = n;
    }
    m_mostClw = c;
}

HalfEdge* Wedge::ClwHalfEdge(HalfEdge* c)
{
    if (c == m_mostClw) return nullptr;
    return c->clw_rotate_about_target();
}

// The counter-clockwise step goes through the twin; null at the wedge's start or across a
// boundary.
HalfEdge* Wedge::CcwHalfEdge(HalfEdge* c)
{
    if (c == m_mostCcw) return nullptr;
    HalfEdge* t = c->he_sym();
    return t ? t->he_prev() : nullptr;
}

// True when the wedge does not close round the vertex, i.e. it is bounded by cuts.
bool Wedge::half() { return m_mostClw->clw_rotate_about_target() != m_mostCcw; }

bool Wedge::in(HalfEdge* h)
{
    for (HalfEdge* c = m_mostCcw; c;) {
        // Compares h against the corner of each face of the wedge at the vertex, from m_mostCcw
        // clockwise to m_mostClw.
        if (m_solid->corner(c->target(), c->face()) == h) return true;
        if (c == m_mostClw) break;
        c = c->clw_rotate_about_target();
    }
    return false;
}

bool Wedge::boundary() { return headTrait<WedgeEdgeTrait>(m_mostCcw->edge()).m_sharp; }

// The wedge holding the corner at m_mostCcw's source in the same face.
Wedge* Wedge::mostCcwWedge() { return wedgeOf(m_mostCcw->he_prev()); }

Wedge* Wedge::mostClwWedge()
{
    // With a sharp first edge it takes the wedge at the vertex after this one in m_mostClw's face,
    // otherwise the one at m_mostClw's source.
    if (headTrait<WedgeEdgeTrait>(m_mostCcw->edge()).m_sharp) return wedgeOf(m_mostClw->he_next());
    return wedgeOf(m_mostClw->he_prev());
}

Wedge* Wedge::ClwWedge(Wedge* w)
{
    Edge* e = m_solid->vertexEdge(m_vertex, w->m_vertex);
    if (!e) throw TopologyException("specified edge not in solid");
    HalfEdge* h = e->m_halfedge[0]->target() == m_vertex ? e->m_halfedge[0] : e->m_halfedge[1];
    HalfEdge* t = m_mostClw->clw_rotate_about_target();
    // t == m_mostCcw means the wedge closes the full circle, so only m_mostClw ends it. In an open
    // wedge the half-edge just past the end gives null, and m_mostClw gives the wedge at the next
    // vertex of its face.
    if (t == m_mostCcw) {
        if (h == m_mostClw) return nullptr;
    } else {
        if (h == t) return nullptr;
        if (h == m_mostClw) return wedgeOf(m_mostClw->he_next());
    }
    // Otherwise it steps clockwise and returns the wedge at the source of that half-edge, the next
    // neighbour clockwise.
    HalfEdge* n = h ? h->clw_rotate_about_target() : nullptr;
    if (!n) throw TopologyException("solid constraint check fail");
    return wedgeOf(n->he_prev());
}

WSolid::WSolid() : m_solid(nullptr) {}

WSolid::WSolid(Solid* solid) : m_solid(solid)
{
    // One pass: each edge gets its trait (reading the sharp mark) and its
    // half-edges theirs.
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it) {
        Edge* e = *it;
        WedgeEdgeTrait* t = new WedgeEdgeTrait;
        add_trait(e, t);
        // The edge text is copied into the trait before read, which parses only the trait's own
        // copy.
        t->string() = e->string();
        t->read();
        for (int i = 0; i < 2; ++i)
            if (e->m_halfedge[i]) add_trait(e->m_halfedge[i], new WedgeHalfEdgeTrait);
    }
}

WSolid::~WSolid()
{
    // Source traits are removed only when a source mesh was given; the wedges are deleted in every
    // case.
    if (m_solid) {
        for (SolidEdgeIterator it(m_solid); !it.end(); ++it) {
            Edge* e = *it;
            del_trait(e, pTrait<WedgeEdgeTrait>(e));
            for (int i = 0; i < 2; ++i)
                if (e->m_halfedge[i])
                    del_trait(e->m_halfedge[i], pTrait<WedgeHalfEdgeTrait>(e->m_halfedge[i]));
        }
        for (SolidVertexIterator it(&m_wsolid); !it.end(); ++it)
            del_trait(*it, pTrait<WedgeVertexTrait>(*it));
    }
    for (ListNode<Wedge>* n = m_wedges.head(); n; n = n->next()) delete n->data();
    m_wedges.clear();
}

// Counts cut edges at v, either boundary or sharp, plus the incoming boundary edge the outgoing
// rotation misses. An interior vertex with two sharp edges gives 2; a boundary vertex without
// sharp edges also gives 2; only an interior vertex with no sharp edge gives 0.
int WSolid::topovalence(Vertex* v)
{
    if (!v->halfedge()) return 0;
    int valence = 0;
    HalfEdge* end = v->boundary() ? nullptr : v->most_ccw_out_halfedge();
    for (HalfEdge* h = v->most_clw_out_halfedge(); h;) {
        Edge* e = h->edge();
        if (e->boundary() || headTrait<WedgeEdgeTrait>(e).m_sharp) ++valence;
        if (h == end) break;
        h = h->ccw_rotate_about_source();
    }
    if (v->boundary()) ++valence;  // the incoming boundary edge
    return valence;
}

void WSolid::split()
{
    construct();
    convert();
}

void WSolid::construct()
{
    for (SolidVertexIterator it(m_solid); !it.end(); ++it) {
        Vertex* v = *it;
        Wedge* first = nullptr;
        auto build = [&](HalfEdge* c) {
            Wedge* w = new Wedge(m_solid, c);
            m_wedges.Append(w);
            for (HalfEdge* k = w->m_mostCcw;; k = k->clw_rotate_about_target()) {
                headTrait<WedgeHalfEdgeTrait>(k).m_wedge = w;
                if (k == w->m_mostClw) break;
            }
            return w;
        };
        // A vertex with no cut gets one wedge over its whole star, left out of any ring.
        if (topovalence(v) == 0) {
            HalfEdge* h = m_solid->vertexMostCcwInHalfEdge(v);
            if (!h) throw TopologyException("can't find mostCcwHalfedge");
            build(h);
            continue;
        }
        HalfEdge* s = m_solid->vertexMostCcwInHalfEdge(v);
        while (s->edge()->m_halfedge[1] && !sharpEdge(s->edge())) s = s->clw_rotate_about_target();
        HalfEdge* c = s;
        // Each cut edge met clockwise starts a wedge, linked into a circular list in that order
        // with first->m_prev the newest. The walk ends at the boundary or back at s.
        do {
            if (cutEdge(c->edge())) {
                Wedge* w = build(c);
                if (!first) {
                    first = w;
                    w->m_next = w->m_prev = w;
                } else {
                    w->m_prev = first->m_prev;
                    w->m_next = first;
                    first->m_prev->m_next = w;
                    first->m_prev = w;
                }
            }
            c = c->clw_rotate_about_target();
        } while (c && c != s);
    }
}

void WSolid::convert()
{
    SolidDelegate delegate;
    // New vertex ids count from 1 in wedge order; each copies its source's text and point, with
    // the father token set to the source id.
    int n = 1;
    for (ListNode<Wedge>* node = m_wedges.head(); node; node = node->next()) {
        Wedge* w = node->data();
        Vertex* src = w->m_vertex;
        Vertex* v = delegate.createVertex(&m_wsolid, n++);
        v->string() = src->string();
        v->point() = src->point();
        w->m_wvertex = v;
        WedgeVertexTrait* t = new WedgeVertexTrait;
        t->m_wedge = w;
        t->m_father = src->id();
        add_trait(v, t);
        t->write();
        putFatherToken(v->string(), t->string());
    }
    int m = 1;
    for (SolidFaceIterator it(m_solid); !it.end(); ++it) {
        Face* f = *it;
        int ids[3];
        int k = 0;
        HalfEdge* h = f->halfedge();
        // Each corner's wedge vertex becomes a corner of the new face; only the first three ids
        // are passed to createFace.
        do {
            Wedge* w = wedgeOf(h);
            if (!w) throw std::domain_error("failed to access wedge by wedgeHalfedgetrait");
            if (k < 3) ids[k] = w->m_wvertex->id();
            ++k;
            h = h->he_next();
        } while (h != f->halfedge());
        Face* nf = delegate.createFace(&m_wsolid, ids, m++);
        nf->string() = f->string();
    }
    // Each sharp edge now appears as two boundary edges, so the ends of every boundary edge of the
    // new mesh are flagged before the edges are labelled.
    for (SolidEdgeIterator it(&m_wsolid); !it.end(); ++it) {
        Edge* e = *it;
        if (e->boundary()) {
            HalfEdge* h = e->m_halfedge[0] ? e->m_halfedge[0] : e->m_halfedge[1];
            h->source()->boundary() = true;
            h->target()->boundary() = true;
        }
    }
    m_wsolid.labelBoundaryEdges();
}

void WSolid::save(std::ostream& os)
{
    for (SolidVertexIterator it(&m_wsolid); !it.end(); ++it) {
        Vertex* v = *it;
        // The father written is the source vertex's id, reached through the vertex's wedge.
        os << "Vertex " << v->id() << " " << v->point()[0] << " " << v->point()[1] << " "
           << v->point()[2] << " {father=" << headTrait<WedgeVertexTrait>(v).m_wedge->vertex()->id()
           << "}" << std::endl;
    }
    for (SolidFaceIterator it(&m_wsolid); !it.end(); ++it) {
        Face* f = *it;
        os << "Face " << f->id() << " ";
        HalfEdge* h = f->halfedge();
        do {
            os << h->target()->id() << " ";
            h = h->he_next();
        } while (h != f->halfedge());
        os << "\n";
    }
}

}  // namespace Teskel

/*
 * Cuts a connected triangle mesh open into a disk, reads a homology basis from the cut, and builds
 * a one-form for a chosen basis loop whose sum around faces is zero. sortFaces grows the disk
 * breadth-first from m_face, holding its border as a ring of half-edges in a temporary Growth. It
 * leaves the face order in m_faces and the cut in m_boundary and in the edges' m_sharp. homology
 * turns the cut into a graph and keeps one loop and one extra half-edge per non-tree edge.
 * cohomology(k) uses both and spreads values over m_faces in reverse order.
 */
#include "conformal/Topology.h"
#include "conformal/TraitLookup.h"

#include <cmath>
#include <iostream>
#include <stdexcept>
#include <unordered_map>

namespace Teskel {

// A negative size gives an empty array while m_size keeps its value, so add throws at once because
// m_idx 0 is not below it.
OneForm::OneForm(int size) : m_ws(new OneFormNode[size > 0 ? size : 0]()), m_size(size), m_idx(0) {}

OneForm::OneForm(Solid* mesh) : OneForm(mesh->numEdges()) {}

OneForm::~OneForm() { delete[] m_ws; }

void OneForm::add(int id1, int id2, double w)
{
    if (m_idx >= m_size) throw std::out_of_range("one-form is full");
    m_ws[m_idx].m_id[0] = id1;
    m_ws[m_idx].m_id[1] = id2;
    m_ws[m_idx].m_w = w;
    ++m_idx;
}

namespace {

TopologyEdgeTrait& et(Edge* e) { return headTrait<TopologyEdgeTrait>(e); }
TopologyFaceTrait& ft(Face* f) { return headTrait<TopologyFaceTrait>(f); }

}  // namespace

struct Topology::Growth {
    explicit Growth(Solid* mesh) : slots(mesh), visited(slots.numFaces(), 0), sharp(3 * slots.numFaces(), 0),
                                   next(3 * slots.numFaces(), nullptr) {}
    MeshSlots slots;
    std::vector<char> visited;    // per face
    std::vector<char> sharp;      // per half-edge, kept equal on both halves of an edge
    std::vector<HalfEdge*> next;  // successor on the growing loop, per half-edge

    bool isSharp(HalfEdge* h) const { return sharp[slots.slot(h)]; }
    void setSharp(HalfEdge* h, bool v)
    {
        sharp[slots.slot(h)] = v;
        if (HalfEdge* t = h->he_sym()) sharp[slots.slot(t)] = v;
    }
    HalfEdge*& ring(HalfEdge* h) { return next[slots.slot(h)]; }
    char& seen(Face* f) { return visited[slots.slot(f)]; }
};

Topology::Topology() : m_solid(nullptr), m_face(nullptr), m_growth(nullptr) {}

Topology::Topology(Solid* solid, Face* face) : m_solid(solid), m_face(face), m_growth(nullptr)
{
    for (SolidFaceIterator it(m_solid); !it.end(); ++it) add_trait(*it, new TopologyFaceTrait);
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it) add_trait(*it, new TopologyEdgeTrait);
}

Topology::~Topology()
{
    delete m_growth;
    if (m_solid) {
        for (SolidFaceIterator it(m_solid); !it.end(); ++it)
            del_trait(*it, pTrait<TopologyFaceTrait>(*it));
        for (SolidEdgeIterator it(m_solid); !it.end(); ++it)
            del_trait(*it, pTrait<TopologyEdgeTrait>(*it));
    }
    for (ListNode<DList<HalfEdge>>* n = m_loops.head(); n; n = n->next()) delete n->data();
    m_loops.clear();
    m_boundary.clear();
    m_extra_halfedges.clear();
    m_faces.clear();
}

void Topology::_merge_loop(HalfEdge* h)
{
    if (!m_growth) throw std::logic_error("the disk is joined face by face only while sortFaces runs");
    Growth& g = *m_growth;
    HalfEdge* t = h->he_sym();
    HalfEdge* before = h->he_prev();
    HalfEdge* after = h->he_next();
    // The loop is held as successor links while it grows: t, h, after(h),
    // before(h), then what followed t.
    HalfEdge* rest = g.ring(t);
    // Worked through with h = a→b in the new face: t = b→a ends at a, h starts at a, after = b→c,
    // before = c→a, and rest started at a, so the chain stays connected. t and h now sit side by
    // side as twins, and pruneSpikes removes them later.
    g.ring(t) = h;
    g.ring(h) = after;
    g.ring(after) = before;
    g.ring(before) = rest;
    // The other two sides of the face join the border and the shared edge becomes interior;
    // setSharp marks both halves of an edge.
    g.setSharp(after, true);
    g.setSharp(before, true);
    g.setSharp(h, false);
}

void Topology::sortFaces()
{
    delete m_growth;
    m_growth = new Growth(m_solid);
    Growth& g = *m_growth;
    // Sharp marks and visited flags already on the traits are carried into the growth, where a
    // sharp side can be chosen as an attach point.
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it)
        if (et(*it).m_sharp) g.setSharp((*it)->m_halfedge[0] ? (*it)->m_halfedge[0] : (*it)->m_halfedge[1], true);
    for (int i = 0; i < g.slots.numFaces(); ++i) g.visited[i] = ft(g.slots.face(i)).m_visited;

    Face* start = m_face;
    g.seen(start) = true;
    std::vector<Face*> order{start};
    std::vector<Face*> queue;
    HalfEdge* h0 = start->halfedge();
    HalfEdge* h = h0;
    do {
        g.setSharp(h, true);
        h = h->he_next();
    } while (h != h0);
    h = h0;
    do {
        g.ring(h) = h->he_next();
        HalfEdge* s = h->he_sym();
        if (s && !g.seen(s->face())) {
            g.seen(s->face()) = true;
            queue.push_back(s->face());
        }
        h = h->he_next();
    } while (h != h0);

    // queue grows while it is read, so this is breadth-first; a face is marked seen when it is
    // queued, so it is never queued twice.
    for (size_t qi = 0; qi < queue.size(); ++qi) {
        Face* f = queue[qi];
        order.push_back(f);
        HalfEdge* attach = nullptr;
        HalfEdge* first = f->halfedge();
        h = first;
        do {
            // When several sides are sharp, the last one found is joined and the others remain cut
            // edges.
            if (g.isSharp(h)) attach = h;
            HalfEdge* s = h->he_sym();
            if (s && !g.seen(s->face())) {
                g.seen(s->face()) = true;
                queue.push_back(s->face());
            }
            h = h->he_next();
        } while (h != first);
        _merge_loop(attach);
    }
    appendAll(m_faces, order);

    std::vector<HalfEdge*> seq;
    seq.reserve(2 * queue.size() + 3);
    // h0 never leaves the ring, because a merge keeps t and only relinks what follows it, so
    // walking from h0 covers the whole border.
    h = h0;
    do {
        seq.push_back(h);
        h = g.ring(h);
    } while (h != h0);
    // Adjacent twin pairs are edges that the disk has on both sides; removing them and clearing
    // their marks leaves the cut.
    std::vector<HalfEdge*> cut = pruneSpikes(seq, [&g](HalfEdge* x) { g.setSharp(x, false); });
    appendAll(m_boundary, cut);

    // Results go back to the traits before the growth state is freed; after that, _merge_loop
    // throws again.
    for (int i = 0; i < g.slots.numFaces(); ++i) ft(g.slots.face(i)).m_visited = g.visited[i];
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it) {
        Edge* e = *it;
        HalfEdge* x = e->m_halfedge[0] ? e->m_halfedge[0] : e->m_halfedge[1];
        if (x) et(e).m_sharp = g.isSharp(x);
    }
    delete m_growth;
    m_growth = nullptr;
}

void Topology::make_loop_consistent(DList<HalfEdge>& loop)
{
    if (!loop.m_head || loop.m_head->m_next == loop.m_head) return;
    DListNode<HalfEdge>* n = loop.m_head;
    do {
        DListNode<HalfEdge>* m = n->m_next;
        HalfEdge* p = n->m_data;
        HalfEdge* q = m->m_data;
        // Neighbours that share a target or a source run against each other, so the later one is
        // replaced by its twin. Its data changes, so it is taken out of m_tree and put back. The
        // flipped value is then compared with the next element.
        if (p->target() == q->target() || p->source() == q->source()) {
            HalfEdge* twin = q->he_sym();
            if (twin) {
                loop.m_tree.remove(m);
                m->m_data = twin;
                loop.m_tree.insert(m);
            }
        }
        n = m;
    } while (n != loop.m_head);
    HalfEdge* head = loop.m_head->m_data;
    // A chain that runs backwards is rebuilt as the head followed by the rest read through m_prev.
    // For example, a→b, c→a, b→c becomes a→b, b→c, c→a.
    if (head->target() != loop.m_head->m_next->m_data->source()) {
        std::vector<HalfEdge*> rest;
        for (DListNode<HalfEdge>* k = loop.m_head->m_prev; k != loop.m_head; k = k->m_prev)
            rest.push_back(k->m_data);
        loop.clear();
        loop.Append(head);
        for (HalfEdge* x : rest) loop.Append(x);
    }
}

void Topology::homology()
{
    typedef Graph<Vertex*, Edge*> G;
    G graph;
    std::unordered_map<Edge*, G::Edge*> edgeOf;
    std::unordered_map<Vertex*, G::Node*> nodeOf;
    std::vector<HalfEdge*> cut;
    for (DListNode<HalfEdge>* n = m_boundary.m_head; n;) {
        cut.push_back(n->m_data);
        n = n->m_next;
        if (n == m_boundary.m_head) break;
    }
    for (HalfEdge* h : cut) {
        Edge* e = h->edge();
        // An edge met again through its other half adds no graph edge, so one graph edge is made
        // per mesh edge.
        if (edgeOf.count(e)) continue;
        edgeOf[e] = graph.addEdge(e);
        Vertex* v[2] = {m_solid->edgeVertex1(e), m_solid->edgeVertex2(e)};
        for (Vertex* x : v)
            if (!nodeOf.count(x)) nodeOf[x] = graph.addNode(x);
    }
    for (HalfEdge* h : cut) {
        Edge* e = h->edge();
        G::Edge* ge = edgeOf[e];
        if (ge->node(0) && ge->node(1)) continue;
        ge->node(0) = nodeOf[m_solid->edgeVertex1(e)];
        ge->node(1) = nodeOf[m_solid->edgeVertex2(e)];
        ge->node(0)->m_edges.Append(ge);
        ge->node(1)->m_edges.Append(ge);
    }
    graph.spanningTree();
    graph.loops();

    ListNode<DList<G::Edge>>* ln = graph.m_loop.head();
    ListNode<G::Edge>* xn = graph.m_extra_edges.head();
    // The i-th loop is paired with the i-th extra edge; if one list outlasts the other, the code
    // throws.
    for (; ln && xn; ln = ln->next(), xn = xn->next()) {
        DList<HalfEdge>* loop = new DList<HalfEdge>;
        DList<G::Edge>* gl = ln->data();
        DListNode<G::Edge>* k = gl->m_head;
        do {
            loop->Append(k->m_data->m_data->m_halfedge[0]);
            k = k->m_next;
        } while (k != gl->m_head);
        make_loop_consistent(*loop);
        m_loops.Append(loop);
        Edge* x = xn->data()->m_data;
        // The extra half-edge kept is whichever half of that edge the oriented loop contains, with
        // the first half tried first.
        m_extra_halfedges.Append(loop->find(x->m_halfedge[0]) ? x->m_halfedge[0] : x->m_halfedge[1]);
    }
    if (ln) throw std::out_of_range("invalid index for m_extra_edges of graph");
    if (xn) throw std::out_of_range("invalid index for m_loop of graph");
}

void Topology::cohomology(int k)
{
    if (k < 0 || k >= m_loops.size()) throw std::out_of_range("index out of range");
    // The form is rebuilt from scratch: only cut edges start as known, with value 0.
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it) et(*it).m_sharp = false;
    for (DListIterator<HalfEdge> it(m_boundary); !it.end(); ++it) {
        TopologyEdgeTrait& t = et((*it)->edge());
        t.m_sharp = true;
        t.m_w = 0.0;
    }
    ListNode<HalfEdge>* xn = m_extra_halfedges.head();
    for (int i = 0; i < k; ++i) xn = xn->next();
    HalfEdge* x = xn->data();
    // If x is the edge's second half, the stored value is -1, so valueAlong(x) is still 1.
    et(x->edge()).m_w = x->edge()->m_halfedge[0] == x ? 1.0 : -1.0;

    bool closed = true;
    if (m_faces.m_head) {
        // The walk runs from the last face grown back towards the head and stops before the start
        // face.
        for (DListNode<Face>* n = m_faces.m_head->m_prev; n != m_faces.m_head; n = n->m_prev) {
            Face* f = n->m_data;
            HalfEdge* hs[3] = {f->halfedge(), f->halfedge()->he_next(), f->halfedge()->he_next()->he_next()};
            double s = 0.0;
            int open = 0;
            for (HalfEdge* h : hs) {
                TopologyEdgeTrait& t = et(h->edge());
                if (t.m_sharp) s += valueAlong(h, t.m_w);
                else ++open;
            }
            if (open == 0) continue;
            // Open sides share what makes the face sum zero. With s = 1 and two open sides, each
            // gets -0.5 along the face. With three open sides, each is set to 0. Sides that are
            // set become known for later faces.
            const double share = open == 3 ? 0.0 : -s / open;
            for (HalfEdge* h : hs) {
                TopologyEdgeTrait& t = et(h->edge());
                if (t.m_sharp) continue;
                t.m_sharp = true;
                t.m_w = open == 3 ? 0.0 : valueAlong(h, share);
            }
        }
    }
    // The face sums are checked only on a mesh with no boundary edge; closed also serves as the
    // flag for this scan.
    for (SolidEdgeIterator it(m_solid); !it.end() && closed; ++it) closed = !(*it)->boundary();
    if (closed) test_form_closedness();
}

void Topology::test_form_closedness()
{
    for (SolidFaceIterator it(m_solid); !it.end(); ++it) {
        Face* f = *it;
        double c = 0.0, a = 0.0;
        HalfEdge* h = f->halfedge();
        do {
            const double w = et(h->edge()).m_w;
            c += valueAlong(h, w);
            a += std::fabs(w);
            h = h->he_next();
        } while (h != f->halfedge());
        std::cout << a << " " << c << "\n";
        // A non-finite sum fails as well.
        if (!(std::fabs(c) < 1e-10)) {
            std::cout.flush();
            throw std::domain_error("too big error value");
        }
    }
    std::cout.flush();
}

void Topology::labelLoop(int k)
{
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it) et(*it).m_sharp = false;
    // A k of -1 selects the cut; an index past the last loop returns with every mark cleared.
    DList<HalfEdge>* loop = &m_boundary;
    if (k != -1) {
        ListNode<DList<HalfEdge>>* n = m_loops.head();
        for (int i = 0; i < k && n; ++i) n = n->next();
        if (!n) return;
        loop = n->data();
    }
    for (DListIterator<HalfEdge> it(*loop); !it.end(); ++it) et((*it)->edge()).m_sharp = true;
}

void Topology::save(std::ostream& os)
{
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
        TopologyEdgeTrait& t = et(e);
        os << "Edge " << m_solid->edgeVertex1(e)->id() << " " << m_solid->edgeVertex2(e)->id() << " "
           << (t.m_sharp ? "{sharp w=(" : "{w=(") << t.m_w << ")}\n";
    }
}

}  // namespace Teskel

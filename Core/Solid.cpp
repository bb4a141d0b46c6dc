/*
 * Builds and queries a triangle half-edge mesh held in three trees: vertices and faces by id, and
 * edges by an EdgeKey of two vertex ids. A face is built from three existing vertices.
 * createFaceOn links a cycle of three half-edges, then attach hangs each one on its Edge, which
 * createEdge finds or makes, with at most two half-edges per edge. Lookups search the trees with
 * stack probe elements; half-edge lookups throw TopologyException on a miss. Normals, copying and
 * boundary labelling walk the trees in key order.
 */
#include "Core/Solid.h"

#include <vector>

namespace Teskel {

Solid::Solid() {}

Solid::~Solid() { clear(); }

// Half-edges have no tree of their own. Each is freed through its face's three-link cycle, so each
// is freed exactly once.
void Solid::clear() {
    for (AVL::TreeIterator<Vertex> it(m_verts); !it.end(); ++it) {
        Vertex* v = *it;
        Trait::clear(v->m_trait);
        delete v;
    }
    for (AVL::TreeIterator<Face> it(m_faces); !it.end(); ++it) {
        Face* f = *it;
        if (HalfEdge* first = f->m_halfedge) {
            // Collected first: the cycle is walked through the half-edges
            // being freed.
            HalfEdge* hs[3] = {first->m_next, first->m_next ? first->m_next->m_next : nullptr, first};
            for (HalfEdge* h : hs) {
                if (!h) continue;
                Trait::clear(h->m_trait);
                delete h;
            }
        }
        Trait::clear(f->m_trait);
        delete f;
    }
    for (AVL::TreeIterator<Edge> it(m_edges); !it.end(); ++it) {
        Edge* e = *it;
        Trait::clear(e->m_trait);
        delete e;
    }
    m_faces.clear();
    m_verts.clear();
    m_edges.clear();
}

// A stack Vertex with only the id set serves as the search key.
Vertex* Solid::idVertex(int id) {
    Vertex probe;
    probe.m_id = id;
    return m_verts.find(&probe);
}

Face* Solid::idFace(int id) {
    Face probe;
    probe.m_id = id;
    return m_faces.find(&probe);
}

// A probe Edge with only its key set searches the edge tree.
Edge* Solid::idEdge(int id0, int id1) {
    Edge probe;
    probe.key = EdgeKey(id0, id1);
    return m_edges.find(&probe);
}

Edge* Solid::vertexEdge(Vertex* v0, Vertex* v1) { return idEdge(v0->m_id, v1->m_id); }

// Checks both slots for the half-edge running from src to tgt. A missing edge throws, and so does
// an edge whose half-edges all run the other way.
HalfEdge* Solid::idHalfedge(int srcId, int tgtId) {
    Edge* e = idEdge(srcId, tgtId);
    if (!e) throw TopologyException();
    for (HalfEdge* h : e->m_halfedge)
        if (h && h->source()->m_id == srcId && h->target()->m_id == tgtId) return h;
    throw TopologyException();
}

HalfEdge* Solid::vertexHalfedge(Vertex* src, Vertex* tgt) { return idHalfedge(src->m_id, tgt->m_id); }

HalfEdge* Solid::corner(Vertex* v, Face* f) {
    HalfEdge* h = f->m_halfedge;
    for (int i = 0; i < 3; ++i, h = h->m_next)
        if (h->m_vertex == v) return h;
    return nullptr;
}

// attach always fills slot 0 first, so only an edge with no face throws here.
Vertex* Solid::edgeVertex1(Edge* e) {
    if (!e->m_halfedge[0]) throw TopologyException();
    return e->m_halfedge[0]->source();
}

Vertex* Solid::edgeVertex2(Edge* e) {
    if (!e->m_halfedge[0]) throw TopologyException();
    return e->m_halfedge[0]->target();
}

Face* Solid::edgeFace1(Edge* e) {
    if (!e->m_halfedge[0]) throw TopologyException();
    return e->m_halfedge[0]->m_face;
}

// Slot 1 is empty on a boundary edge, so asking for its second face throws.
Face* Solid::edgeFace2(Edge* e) {
    if (!e->m_halfedge[1]) throw TopologyException();
    return e->m_halfedge[1]->m_face;
}

double Solid::edgeLength(Edge* e) { return (edgeVertex1(e)->m_point - edgeVertex2(e)->m_point).norm(); }

// Throws when he has no twin, i.e. on a boundary half-edge.
HalfEdge* Solid::vertexNextCcwInHalfEdge(HalfEdge* he) {
    if (!he->he_sym()) throw TopologyException();
    return he->ccw_rotate_about_target();
}

HalfEdge* Solid::vertexNextClwOutHalfEdge(HalfEdge* he) {
    if (!he->he_sym()) throw TopologyException();
    return he->clw_rotate_about_source();
}

// Unlike createEdge, this does not look for an existing element with the id.
Vertex* Solid::createVertex(int id) {
    Vertex* v = new Vertex;
    v->m_id = id;
    m_verts.insert(v);
    return v;
}

// Returns the existing edge when one is present, so the faces on both sides of an edge share one
// Edge.
Edge* Solid::createEdge(int id0, int id1) {
    if (Edge* e = idEdge(id0, id1)) return e;
    Edge* e = new Edge;
    e->key = EdgeKey(id0, id1);
    m_edges.insert(e);
    return e;
}

Face* Solid::createFace(int id) {
    Face* f = new Face;
    f->m_id = id;
    m_faces.insert(f);
    return f;
}

// All three ids are resolved before anything is allocated, so a bad id throws while the mesh is
// still unchanged.
Face* Solid::createFace(int v[3], int id) {
    Vertex* vs[3];
    for (int i = 0; i < 3; ++i) {
        vs[i] = idVertex(v[i]);
        // A face over a missing vertex would leave dangling links behind.
        if (!vs[i]) throw TopologyException("face names a vertex that does not exist");
    }
    return createFaceOn(vs, id);
}

// The first half-edge takes slot 0. A second one is placed so that slot 0 runs from the smaller id
// to the larger: if slot 0 holds 7->3 and he runs 3->7, the two swap. A third half-edge on one
// edge throws.
void Solid::attach(HalfEdge* he, Edge* e) {
    if (!e->m_halfedge[0]) {
        e->m_halfedge[0] = he;
    } else {
        if (e->m_halfedge[1]) throw TopologyException();
        HalfEdge* s = e->m_halfedge[0];
        // Keep slot 0 running from the smaller id to the larger.
        if (s->target()->m_id < s->source()->m_id) {
            e->m_halfedge[0] = he;
            e->m_halfedge[1] = s;
        } else {
            e->m_halfedge[1] = he;
        }
    }
    he->m_edge = e;
}

// m_vertex is the target, so h[i] ends at v[i]. Each vertex's stored half-edge becomes the
// half-edge entering it in this face.
Face* Solid::createFaceOn(Vertex* v[3], int id, Edge* const* es) {
    Face* f = createFace(id);
    HalfEdge* h[3];
    for (int i = 0; i < 3; ++i) {
        h[i] = new HalfEdge;
        h[i]->m_vertex = v[i];
        h[i]->m_face = f;
        v[i]->m_halfedge = h[i];
    }
    for (int i = 0; i < 3; ++i) {
        h[i]->m_prev = h[(i + 2) % 3];
        h[i]->m_next = h[(i + 1) % 3];
    }
    // The face starts at h[2], so walks from m_halfedge visit c, a, b for a face created from (a,
    // b, c).
    f->m_halfedge = h[2];
    // h0 runs c->a, h1 a->b, h2 b->c.
    attach(h[0], es ? es[0] : createEdge(v[0]->m_id, v[2]->m_id));
    attach(h[1], es ? es[1] : createEdge(v[1]->m_id, v[0]->m_id));
    attach(h[2], es ? es[2] : createEdge(v[2]->m_id, v[1]->m_id));
    return f;
}

// An edge with only slot 0 filled lies on the boundary. Edges with no half-edge at all are
// skipped.
void Solid::labelBoundaryEdges() {
    for (AVL::TreeIterator<Edge> it(m_edges); !it.end(); ++it) {
        Edge* e = *it;
        if (e->m_halfedge[1] || !e->m_halfedge[0]) continue;
        e->m_halfedge[0]->source()->m_boundary = true;
        e->m_halfedge[0]->target()->m_boundary = true;
    }
}

// The vertices are collected first so the tree is not changed while it is walked. A vertex counts
// as dangling when no face has set its m_halfedge.
void Solid::removeDanglingVertices() {
    std::vector<Vertex*> gone;
    for (AVL::TreeIterator<Vertex> it(m_verts); !it.end(); ++it)
        if (!(*it)->m_halfedge) gone.push_back(*it);
    for (Vertex* v : gone) {
        m_verts.remove(v);
        Trait::clear(v->m_trait);
        delete v;
    }
}

void Solid::UpdateNormals() {
    _FaceNormal(this);
    _VertexNormal(this);
}

// The normal is (p1 - p0) x (p2 - p0) scaled to unit length. For example, corners (0,0,0),
// (1,0,0), (0,1,0) give (0,0,1).
void Solid::_FaceNormal(Solid* mesh) {
    for (AVL::TreeIterator<Face> it(mesh->m_faces); !it.end(); ++it) {
        Face* f = *it;
        HalfEdge* h = f->m_halfedge;
        const Point& p0 = h->target()->m_point;
        const Point& p1 = h->m_next->target()->m_point;
        const Point& p2 = h->m_next->m_next->target()->m_point;
        Point n = (p1 - p0) ^ (p2 - p0);
        // Finds the face's own normal trait among any others, or adds one.
        FaceNormalTrait* t = pTrait<FaceNormalTrait>(f);
        if (!t) {
            t = new FaceNormalTrait;
            add_trait(f, t);
        }
        t->m_normal = n / n.norm();
    }
}

// Each face adds its unnormalised cross product to its three corners. The weight is one over the
// product of the squared lengths of the two edges meeting at that corner. For example, h0's target
// is where e0 ends and e1 leaves, so it gets 1/(l0 l1); h2's target gets 1/(l0 l2). Each sum is
// then scaled to unit length.
void Solid::_VertexNormal(Solid*) {
    for (AVL::TreeIterator<Face> it(m_faces); !it.end(); ++it) {
        HalfEdge* h0 = (*it)->m_halfedge;
        HalfEdge* h1 = h0->m_next;
        HalfEdge* h2 = h0->m_prev;
        Point e0 = h0->target()->m_point - h0->source()->m_point;
        Point e1 = h1->target()->m_point - h1->source()->m_point;
        Point e2 = h2->target()->m_point - h2->source()->m_point;
        Point n = e0 ^ e1;
        double l0 = e0.norm2(), l1 = e1.norm2(), l2 = e2.norm2();
        h0->target()->m_normal += n / (l0 * l1);
        h1->target()->m_normal += n / (l1 * l2);
        h2->target()->m_normal += n / (l0 * l2);
    }
    for (AVL::TreeIterator<Vertex> it(m_verts); !it.end(); ++it) {
        Vertex* v = *it;
        v->m_normal /= v->m_normal.norm();
    }
}

// Vertices are copied first because createFace needs their ids. Reading targets from m_halfedge
// gives c, a, b for a face made as (a, b, c): a rotation that keeps the orientation. Boundary
// flags are relabelled once all the faces exist.
void Solid::copy(Solid& dst) {
    for (AVL::TreeIterator<Vertex> it(m_verts); !it.end(); ++it) {
        Vertex* v = *it;
        Vertex* w = dst.createVertex(v->m_id);
        w->m_point = v->m_point;
        w->m_string = v->m_string;
        w->m_boundary = v->m_boundary;
    }
    for (AVL::TreeIterator<Face> it(m_faces); !it.end(); ++it) {
        Face* f = *it;
        HalfEdge* h = f->m_halfedge;
        int ids[3] = {h->target()->m_id, h->m_next->target()->m_id, h->m_next->m_next->target()->m_id};
        Face* g = dst.createFace(ids, f->m_id);
        g->m_string = f->m_string;
    }
    dst.labelBoundaryEdges();
}

// The rightmost tree node holds the largest id; an empty mesh gives -1.
int Solid::maxVertexId() {
    AVL::Node<Vertex>* n = m_verts.root;
    if (!n) return -1;
    while (n->right) n = n->right;
    return n->data->m_id;
}

int Solid::maxFaceId() {
    AVL::Node<Face>* n = m_faces.root;
    if (!n) return -1;
    while (n->right) n = n->right;
    return n->data->m_id;
}

// Starts at the vertex's most clockwise outgoing half-edge.
VertexVertexIterator::VertexVertexIterator(Vertex* v) : m_vertex(v), m_halfedge(v->most_clw_out_halfedge()) {}

// An interior vertex stops after its most counter-clockwise outgoing half-edge. A boundary vertex
// rotates counter-clockwise until rotation yields null. It then takes one last step to the most
// counter-clockwise incoming half-edge, whose source value() reports, and stops after that.
void VertexVertexIterator::operator++() {
    if (!m_halfedge) throw TopologyException("iterators");
    if (!m_vertex->m_boundary) {
        if (m_halfedge == m_vertex->most_ccw_out_halfedge())
            m_halfedge = nullptr;
        else
            m_halfedge = m_halfedge->ccw_rotate_about_source();
        return;
    }
    if (m_halfedge == m_vertex->most_ccw_in_halfedge()) {
        m_halfedge = nullptr;
        return;
    }
    HalfEdge* next = m_halfedge->ccw_rotate_about_source();
    m_halfedge = next ? next : m_vertex->most_ccw_in_halfedge();
}

}  // namespace Teskel

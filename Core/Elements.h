#ifndef TESKEL_CORE_ELEMENTS_H
#define TESKEL_CORE_ELEMENTS_H

#include <functional>
#include <iosfwd>
#include <string>

#include "Core/Check.h"
#include "Core/Point.h"
#include "Core/BlockPool.h"
#include "Core/Trait.h"

// The four elements of the half-edge triangle mesh. They are created, linked
// and freed by Solid only; algorithms read and walk them through the
// operations here.
namespace Teskel {

class HalfEdge;
class Edge;
class Face;

class Vertex {
public:
    Vertex() : m_id(0), m_halfedge(nullptr), m_boundary(false), m_trait(nullptr) {}
    Vertex(const Vertex&) = delete;
    TESKEL_BLOCK_POOLED(Vertex)
    Vertex& operator=(const Vertex&) = delete;

    Point& point() { return m_point; }
    Point& normal() { return m_normal; }
    HalfEdge*& halfedge() { return m_halfedge; }
    Trait*& trait() { return m_trait; }
    int& id() { return m_id; }
    int id() const { return m_id; }
    bool& boundary() { return m_boundary; }
    std::string& string() { return m_string; }

    // The fans of incoming and outgoing half-edges. On a boundary vertex the
    // two incoming-fan operations move m_halfedge to the fan's end.
    HalfEdge* most_ccw_in_halfedge();
    HalfEdge* most_clw_in_halfedge();
    HalfEdge* most_ccw_out_halfedge();
    HalfEdge* most_clw_out_halfedge();

    // Tree order: by id, an equal id placed before.
    bool operator==(const Vertex& o) const { return m_id == o.m_id; }
    bool operator<(const Vertex& o) const { return m_id <= o.m_id; }

    int m_id;
    Point m_point;
    Point m_normal;
    HalfEdge* m_halfedge;
    bool m_boundary;
    std::string m_string;
    Trait* m_trait;
};

class EdgeKey {
public:
    EdgeKey() : m_s(0), m_t(0) {}
    EdgeKey(int a, int b) : m_s(a < b ? a : b), m_t(a < b ? b : a) {}
    int& s() { return m_s; }
    int& t() { return m_t; }
    int s() const { return m_s; }
    int t() const { return m_t; }
    bool operator<(const EdgeKey& o) const { return m_s < o.m_s || (m_s == o.m_s && m_t < o.m_t); }
    bool operator<=(const EdgeKey& o) const { return !(o < *this); }
    bool operator==(const EdgeKey& o) const { return m_s == o.m_s && m_t == o.m_t; }
    bool operator!=(const EdgeKey& o) const { return !(*this == o); }

    int m_s;
    int m_t;
};

class HalfEdge {
public:
    HalfEdge()
        : m_edge(nullptr), m_face(nullptr), m_vertex(nullptr), m_prev(nullptr), m_next(nullptr),
          m_trait(nullptr) {}
    HalfEdge(const HalfEdge&) = delete;
    TESKEL_BLOCK_POOLED(HalfEdge)
    HalfEdge& operator=(const HalfEdge&) = delete;

    Edge*& edge() { return m_edge; }
    Face*& face() { return m_face; }
    Vertex*& vertex() { return m_vertex; }
    Vertex*& target() { return m_vertex; }
    Vertex*& source() { return m_prev->m_vertex; }
    HalfEdge*& he_prev() { return m_prev; }
    HalfEdge*& he_next() { return m_next; }
    inline HalfEdge*& he_sym();
    Trait*& trait() { return m_trait; }
    std::string& string() { return m_string; }

    // Rotations about the target or source; null past the boundary.
    HalfEdge* clw_rotate_about_target() { return m_next->he_sym(); }
    HalfEdge* ccw_rotate_about_target() {
        HalfEdge* s = he_sym();
        return s ? s->m_prev : nullptr;
    }
    HalfEdge* ccw_rotate_about_source() { return m_prev->he_sym(); }
    HalfEdge* clw_rotate_about_source() {
        HalfEdge* s = he_sym();
        return s ? s->m_next : nullptr;
    }

    Edge* m_edge;
    Face* m_face;
    Vertex* m_vertex;
    HalfEdge* m_prev;
    HalfEdge* m_next;
    std::string m_string;
    Trait* m_trait;
};

class Edge {
public:
    Edge() : m_halfedge{nullptr, nullptr}, m_trait(nullptr) {}
    Edge(const Edge&) = delete;
    TESKEL_BLOCK_POOLED(Edge)
    Edge& operator=(const Edge&) = delete;

    HalfEdge*& halfedge(int i) {
        TESKEL_CHECK(i >= 0 && i < 2);
        return m_halfedge[i];
    }
    int& vertex(int i) {
        TESKEL_CHECK(i >= 0 && i < 2);
        return i == 0 ? key.m_s : key.m_t;
    }
    Trait*& trait() { return m_trait; }
    std::string& string() { return m_string; }
    EdgeKey& ekey() { return key; }

    // The slot of the half-edge that is not he.
    HalfEdge*& other(HalfEdge* he) { return m_halfedge[0] == he ? m_halfedge[1] : m_halfedge[0]; }
    bool boundary() const { return (m_halfedge[0] == nullptr) != (m_halfedge[1] == nullptr); }

    // S and T below are the source and target of slot 0.
    Vertex* other_vertex(Vertex* v);
    void get_vertices(Vertex*& a, Vertex*& b);
    double length();
    bool coface(Vertex* v);
    bool coface(Edge* e);
    Vertex* conjunction(Edge* e);
    bool on_sphere(const Point& c, double r);
    void crosspoint(const Point& c, double r, double& t1, double& t2);
    // True when v is one of the two ends (compared by id against the key).
    bool include_vertex(Vertex* v) const { return v && (v->m_id == key.m_s || v->m_id == key.m_t); }

    bool operator==(const Edge& o) const { return key == o.key; }
    bool operator<(const Edge& o) const { return key < o.key; }

    HalfEdge* m_halfedge[2];
    EdgeKey key;
    std::string m_string;
    Trait* m_trait;
};

inline HalfEdge*& HalfEdge::he_sym() { return m_edge->other(this); }

class Face {
public:
    Face() : m_id(0), m_halfedge(nullptr), m_trait(nullptr) {}
    Face(const Face&) = delete;
    TESKEL_BLOCK_POOLED(Face)
    Face& operator=(const Face&) = delete;

    HalfEdge*& halfedge() { return m_halfedge; }
    Trait*& trait() { return m_trait; }
    int& id() { return m_id; }
    int id() const { return m_id; }
    std::string& string() { return m_string; }

    bool include_vertex(Vertex* v) {
        return m_halfedge->m_vertex == v || m_halfedge->m_prev->m_vertex == v ||
               m_halfedge->m_next->m_vertex == v;
    }
    bool include_edge(Edge* e) {
        return m_halfedge->m_edge == e || m_halfedge->m_next->m_edge == e ||
               m_halfedge->m_prev->m_edge == e;
    }
    // Unit normal; a degenerate face gives non-finite components.
    Point norm();

    bool operator==(const Face& o) const { return m_id == o.m_id; }
    bool operator<(const Face& o) const { return m_id <= o.m_id; }

    int m_id;
    HalfEdge* m_halfedge;
    std::string m_string;
    Trait* m_trait;
};

std::ostream& operator<<(std::ostream& os, const Face& f);
std::ostream& operator<<(std::ostream& os, const Vertex& v);

// Queue tie-breaks by id, so orders never depend on memory addresses.
inline bool tieBefore(const Vertex* a, const Vertex* b) {
    if (a->m_id != b->m_id) return a->m_id < b->m_id;
    return std::less<const Vertex*>()(a, b);
}
inline bool tieBefore(const Face* a, const Face* b) {
    if (a->m_id != b->m_id) return a->m_id < b->m_id;
    return std::less<const Face*>()(a, b);
}
inline bool tieBefore(const Edge* a, const Edge* b) {
    if (a->key != b->key) return a->key < b->key;
    return std::less<const Edge*>()(a, b);
}

}  // namespace Teskel

#endif

/*
 * Implements the fan walks and geometric queries of mesh vertices, edges and faces on top of the
 * half-edge links. The fan walks rotate half-edges about a vertex until a null twin marks the
 * boundary. Edge queries take their ends from the half-edge in slot 0.
 */
#include "Core/Elements.h"

#include <cmath>
#include <ostream>

namespace Teskel {

// The boundary rotations stop at the fan's end; they also stop when they come
// back to where they started, so a vertex whose boundary flag does not match
// the mesh cannot hang the walk.
HalfEdge* Vertex::most_ccw_in_halfedge() {
    if (!m_halfedge) return nullptr;  // a vertex in no face has no fan
    if (!m_boundary) return m_halfedge;
    HalfEdge* start = m_halfedge;
    for (HalfEdge* he = m_halfedge->ccw_rotate_about_target(); he && he != start;
         he = he->ccw_rotate_about_target())
        m_halfedge = he;
    return m_halfedge;
}

HalfEdge* Vertex::most_clw_in_halfedge() {
    if (!m_halfedge) return nullptr;  // a vertex in no face has no fan
    // A closed fan is a ring, so the half-edge counter-clockwise next to m_halfedge is taken as
    // the most clockwise one.
    if (!m_boundary) return m_halfedge->ccw_rotate_about_target();
    HalfEdge* start = m_halfedge;
    for (HalfEdge* he = m_halfedge->clw_rotate_about_target(); he && he != start;
         he = he->clw_rotate_about_target())
        m_halfedge = he;
    return m_halfedge;
}

HalfEdge* Vertex::most_ccw_out_halfedge() {
    if (!m_halfedge) return nullptr;  // a vertex in no face has no fan
    if (!m_boundary) return m_halfedge->he_sym();
    // m_halfedge points into the vertex, so its next half-edge leaves the vertex and starts the
    // walk. Unlike the incoming walks, this walk leaves m_halfedge unchanged.
    HalfEdge* start = m_halfedge->m_next;
    HalfEdge* he = start;
    for (HalfEdge* n = he->ccw_rotate_about_source(); n && n != start; n = n->ccw_rotate_about_source())
        he = n;
    return he;
}

HalfEdge* Vertex::most_clw_out_halfedge() {
    if (!m_halfedge) return nullptr;  // a vertex in no face has no fan
    if (!m_boundary) {
        HalfEdge* s = m_halfedge->he_sym();
        return s ? s->ccw_rotate_about_source() : nullptr;
    }
    HalfEdge* start = m_halfedge->m_next;
    HalfEdge* he = start;
    for (HalfEdge* n = he->clw_rotate_about_source(); n && n != start; n = n->clw_rotate_about_source())
        he = n;
    return he;
}

Vertex* Edge::other_vertex(Vertex* v) {
    HalfEdge* h = m_halfedge[0];
    Vertex* s = h->source();
    Vertex* t = h->target();
    if (v == t) return s;
    if (v == s) return t;
    return nullptr;
}

void Edge::get_vertices(Vertex*& a, Vertex*& b) {
    TESKEL_CHECK(m_halfedge[0] != nullptr);
    a = m_halfedge[0]->source();
    b = m_halfedge[0]->target();
    TESKEL_CHECK(a != nullptr && b != nullptr);
}

double Edge::length() {
    HalfEdge* h = m_halfedge[0];
    return (h->target()->m_point - h->source()->m_point).norm();
}

bool Edge::coface(Vertex* v) {
    if (m_halfedge[0]->m_face->include_vertex(v)) return true;
    return m_halfedge[1] && m_halfedge[1]->m_face->include_vertex(v);
}

bool Edge::coface(Edge* e) {
    for (int i = 0; i < 2; ++i) {
        if (!m_halfedge[i]) continue;
        for (int j = 0; j < 2; ++j)
            if (e->m_halfedge[j] && m_halfedge[i]->m_face == e->m_halfedge[j]->m_face) return true;
    }
    return false;
}

Vertex* Edge::conjunction(Edge* e) {
    Vertex* s = m_halfedge[0]->source();
    Vertex* t = m_halfedge[0]->target();
    // Shared ends are found by comparing ids with e's key, and s wins when both ends match.
    if (s->m_id == e->key.m_s || s->m_id == e->key.m_t) return s;
    if (t->m_id == e->key.m_s || t->m_id == e->key.m_t) return t;
    return nullptr;
}

bool Edge::on_sphere(const Point& c, double r) {
    const Point& s = m_halfedge[0]->source()->m_point;
    const Point& t = m_halfedge[0]->target()->m_point;
    // True when the ends lie on opposite sides of the sphere or on it. With c at the origin and r
    // 1, ends at distances 0.5 and 2 give -0.5 * 1 <= 0.
    return ((s - c).norm() - r) * ((t - c).norm() - r) <= 0;
}

void Edge::crosspoint(const Point& c, double r, double& t1, double& t2) {
    const Point& s = m_halfedge[0]->source()->m_point;
    const Point& t = m_halfedge[0]->target()->m_point;
    double d = (c - s).norm();
    if (d < 1e-15) {
        t1 = t2 = r;
        return;
    }
    // t1 and t2 are distances from s, toward t, where the line meets the sphere. They are the
    // roots of t² - 2 d cosa t + d² - r² = 0. For example, s (-2,0,0), t (2,0,0), c at the origin
    // and r 1 give d 2, cosa 1 and q 1, so t1 is 3 and t2 is 1.
    double cosa = ((t - s) * (c - s)) / (t - s).norm() / d;
    double disc = r * r - d * d + cosa * cosa * d * d;
    if (disc < 0) {
        // -1 in both marks a line that misses the sphere.
        t1 = t2 = -1;
        return;
    }
    double q = std::sqrt(std::fabs(r * r + (cosa * cosa * d * d - d * d)));
    t1 = d * cosa + q;
    t2 = d * cosa - q;
}

Point Face::norm() {
    HalfEdge* h = m_halfedge;
    const Point& p0 = h->source()->m_point;
    const Point& p1 = h->target()->m_point;
    const Point& p2 = h->m_next->target()->m_point;
    // The normal follows the half-edge loop order by the right-hand rule.
    Point n = (p1 - p0) ^ (p2 - p1);
    return n / n.norm();
}

std::ostream& operator<<(std::ostream& os, const Face& f) { return os << "Face " << f.m_id << "\n"; }
std::ostream& operator<<(std::ostream& os, const Vertex& v) { return os << "Vertex " << v.m_id << "\n"; }

}  // namespace Teskel

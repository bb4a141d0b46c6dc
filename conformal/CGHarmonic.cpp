/*
 * Makes a closed one-form harmonic: given values w on edges and cotangent weights k, it finds a
 * vertex function f that minimises the sum of k·(w + f(v2) − f(v1))² by conjugate gradient, then
 * adds the differences of f to w. The constructor attaches vertex, edge and face traits, computes
 * edge lengths, face areas and weights, and flattens them into index arrays with a compressed
 * per-vertex adjacency, so the solver touches only arrays. load copies m_w and m_f from the traits
 * into the arrays and store copies the results back, so callers set those traits before calling
 * energy, maxDivergence or conjugate_gradient. The destructor removes the traits.
 */
#include "conformal/CGHarmonic.h"
#include "conformal/TraitLookup.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "Core/Parser.h"

namespace Teskel {

void HarmonicEdgeTrait::read()
{
    // Only the key "w" is used, and its value must have the form "(number)"; for example
    // "w=(0.25)" sets 0.25, while anything else leaves m_w unchanged.
    Parser p(m_string);
    for (ListNode<Token>* n = p.m_tokens.head(); n; n = n->next()) {
        if (n->data()->m_key != "w") continue;
        float v;
        if (std::sscanf(n->data()->m_value.c_str(), "(%f)", &v) == 1) m_w = v;
    }
}

CGHarmonic::CGHarmonic() : m_solid(nullptr), m_iterations(0) {}

// Vertices and edges are numbered in iterator order, so m_index equals the position in m_verts,
// m_edges and the arrays.
CGHarmonic::CGHarmonic(Solid* solid) : m_solid(solid), m_iterations(0)
{
    int n = 0;
    for (SolidVertexIterator it(m_solid); !it.end(); ++it) {
        HarmonicVertexTrait* t = new HarmonicVertexTrait;
        t->m_index = n++;
        add_trait(*it, t);
        m_verts.push_back(*it);
    }
    n = 0;
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it) {
        HarmonicEdgeTrait* t = new HarmonicEdgeTrait;
        t->m_index = n++;
        add_trait(*it, t);
        m_edges.push_back(*it);
    }
    for (Edge* e : m_edges) {
        HarmonicEdgeTrait& t = headTrait<HarmonicEdgeTrait>(e);
        // The edge's attribute string is copied into the trait before read, so a w value stored on
        // the edge is picked up.
        t.string() = e->string();
        t.read();
    }
    for (SolidFaceIterator it(m_solid); !it.end(); ++it) add_trait(*it, new HarmonicFaceTrait);
    for (Edge* e : m_edges) {
        // The length can come from either halfedge; an edge with neither is skipped here but
        // throws in the weight loop below.
        HalfEdge* h = e->m_halfedge[0] ? e->m_halfedge[0] : e->m_halfedge[1];
        if (!h) continue;
        headTrait<HarmonicEdgeTrait>(e).m_length = (h->source()->point() - h->target()->point()).norm();
    }
    for (SolidFaceIterator it(m_solid); !it.end(); ++it) {
        HalfEdge* h = (*it)->halfedge();
        const Point p0 = h->target()->point(), p1 = h->he_next()->target()->point(),
                    p2 = h->he_next()->he_next()->target()->point();
        // Half the norm of the cross product is the triangle area; only the first three corners of
        // the face are used.
        headTrait<HarmonicFaceTrait>(*it).m_area = 0.5 * ((p2 - p0) ^ (p1 - p0)).norm();
    }
    int degenerate = 0;
    auto term = [&](HalfEdge* h, double c) {
        const double a = headTrait<HarmonicEdgeTrait>(h->he_next()->edge()).m_length;
        const double b = headTrait<HarmonicEdgeTrait>(h->he_prev()->edge()).m_length;
        const double A = headTrait<HarmonicFaceTrait>(h->face()).m_area;
        // For halfedge h with length c and the other two sides a and b of its face,
        // (a²+b²−c²)/(2A) equals twice the cotangent of the angle opposite c. For an equilateral
        // face with side 1 this is 1/(2·√3/4) ≈ 1.155, and for a right angle it is 0.
        const double v = (a * a + b * b - c * c) / A * 0.5;
        // A face of zero area has no defined angles: it adds nothing.
        if (!(A > 0.0) || !std::isfinite(v)) {
            ++degenerate;
            return 0.0;
        }
        return v;
    };
    for (Edge* e : m_edges) {
        HarmonicEdgeTrait& t = headTrait<HarmonicEdgeTrait>(e);
        t.m_weight = 0.0;
        const double c = t.m_length;
        // Both halfedges are required, so an edge on a boundary throws; the weights assume every
        // edge has a face on each side.
        if (!e->m_halfedge[0]) throw TopologyException("CGHarmonic1");
        t.m_weight += term(e->m_halfedge[0], c);
        if (!e->m_halfedge[1]) throw TopologyException("CGHarmonic2");
        t.m_weight += term(e->m_halfedge[1], c);
    }
    // The count is of corners left out, summed over both sides of every edge.
    if (degenerate)
        std::cerr << "CGHarmonic: " << degenerate << " corners of faces without area left out of the weights"
                  << std::endl;

    // Compact arrays for the iteration.
    const size_t V = m_verts.size(), E = m_edges.size();
    m_v1.resize(E);
    m_v2.resize(E);
    m_k.resize(E);
    m_w.resize(E);
    for (size_t i = 0; i < E; ++i) {
        Edge* e = m_edges[i];
        // w on edge i is measured from m_v1[i] to m_v2[i].
        m_v1[i] = headTrait<HarmonicVertexTrait>(m_solid->edgeVertex1(e)).m_index;
        m_v2[i] = headTrait<HarmonicVertexTrait>(m_solid->edgeVertex2(e)).m_index;
        m_k[i] = headTrait<HarmonicEdgeTrait>(e).m_weight;
    }
    // Compressed adjacency: the entries of vertex vi fill the range [m_start[vi], m_start[vi+1]),
    // so m_start ends up with V + 1 values.
    m_start.assign(1, 0);
    for (size_t vi = 0; vi < V; ++vi) {
        Vertex* v = m_verts[vi];
        if (v->halfedge()) {
            // For an interior vertex the walk turns counter-clockwise from the most clockwise
            // outgoing halfedge until it has recorded the most counter-clockwise one. For a
            // boundary vertex end starts as null; when rotation runs out, the walk jumps to the
            // most counter-clockwise incoming halfedge and makes it end, which adds the one
            // incident edge that has no outgoing halfedge at v.
            HalfEdge* end = v->boundary() ? nullptr : v->most_ccw_out_halfedge();
            HalfEdge* h = v->most_clw_out_halfedge();
            while (h) {
                const int ei = headTrait<HarmonicEdgeTrait>(h->edge()).m_index;
                // The sign is +1 when vi is the edge's first vertex and −1 otherwise, and the
                // neighbour is the edge's other end.
                const bool first = m_v1[ei] == int(vi);
                m_edge.push_back(ei);
                m_nbr.push_back(first ? m_v2[ei] : m_v1[ei]);
                // The weight is copied into each slot so that laplacian reads it in order
                // alongside the neighbour.
                m_nk.push_back(m_k[ei]);
                m_sign.push_back(first ? 1 : -1);
                if (h == end) break;
                HalfEdge* next = h->ccw_rotate_about_source();
                if (!next && v->boundary()) {
                    h = v->most_ccw_in_halfedge();
                    end = h;
                    continue;
                }
                h = next;
            }
        }
        // A vertex without a halfedge gets an empty range.
        m_start.push_back(int(m_nbr.size()));
    }
    m_f.assign(V, 0.0);
    m_r.assign(V, 0.0);
    m_d.assign(V, 0.0);
    m_p.assign(V, 0.0);
}

CGHarmonic::~CGHarmonic()
{
    if (!m_solid) return;
    // Runs only for an object built on a solid; the default constructor leaves m_solid null.
    for (SolidVertexIterator it(m_solid); !it.end(); ++it) del_trait(*it, pTrait<HarmonicVertexTrait>(*it));
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it) del_trait(*it, pTrait<HarmonicEdgeTrait>(*it));
    for (SolidFaceIterator it(m_solid); !it.end(); ++it) del_trait(*it, pTrait<HarmonicFaceTrait>(*it));
}

void CGHarmonic::load()
{
    for (size_t i = 0; i < m_edges.size(); ++i) m_w[i] = headTrait<HarmonicEdgeTrait>(m_edges[i]).m_w;
    for (size_t i = 0; i < m_verts.size(); ++i) m_f[i] = headTrait<HarmonicVertexTrait>(m_verts[i]).m_f;
}

void CGHarmonic::store()
{
    for (size_t i = 0; i < m_edges.size(); ++i) headTrait<HarmonicEdgeTrait>(m_edges[i]).m_w = m_w[i];
    for (size_t i = 0; i < m_verts.size(); ++i) {
        HarmonicVertexTrait& t = headTrait<HarmonicVertexTrait>(m_verts[i]);
        t.m_f = m_f[i];
        t.m_residual = m_r[i];
        t.m_direction = m_d[i];
        t.m_product = m_p[i];
    }
}

double CGHarmonic::arrayEnergy() const
{
    double E = 0.0;
    for (size_t i = 0; i < m_k.size(); ++i) {
        // d is the corrected form on the edge, w + f(v2) − f(v1).
        const double d = m_w[i] + m_f[m_v2[i]] - m_f[m_v1[i]];
        E += m_k[i] * d * d;
    }
    return E;
}

double CGHarmonic::energy()
{
    if (!m_solid) return 0.0;
    load();
    return arrayEnergy();
}

void CGHarmonic::divergence(std::vector<double>& r) const
{
    // r[v] sums sign·k·d over the edges at v, which is half the negative gradient of arrayEnergy
    // with respect to f(v); conjugate_gradient uses it as the residual.
    r.assign(m_f.size(), 0.0);
    for (size_t v = 0; v + 1 < m_start.size(); ++v) {
        double s = 0.0;
        for (int j = m_start[v]; j < m_start[v + 1]; ++j) {
            const int e = m_edge[j];
            s += m_sign[j] * m_k[e] * (m_w[e] + m_f[m_v2[e]] - m_f[m_v1[e]]);
        }
        r[v] = s;
    }
}

double CGHarmonic::maxDivergence()
{
    if (!m_solid) return 0.0;
    load();
    double worst = 0.0;
    for (size_t v = 0; v + 1 < m_start.size(); ++v) {
        double s = 0.0;
        // Only w enters the sum, not f, so this measures the divergence of the stored form alone.
        for (int j = m_start[v]; j < m_start[v + 1]; ++j) s += m_sign[j] * m_k[m_edge[j]] * m_w[m_edge[j]];
        worst = std::fmax(worst, std::fabs(s));
    }
    return worst;
}

void CGHarmonic::laplacian(const std::vector<double>& x, std::vector<double>& y) const
{
    const size_t V = m_f.size();
    for (size_t v = 0; v < V; ++v) {
        double s = 0.0;
        const double xv = x[v];
        // y = Lx, with L(v,v) the sum of the incident weights and L(v,u) = −k; this is half the
        // Hessian of arrayEnergy.
        for (int j = m_start[v]; j < m_start[v + 1]; ++j) s += m_nk[j] * (xv - x[m_nbr[j]]);
        y[v] = s;
    }
}

// A cap of 2V + 100; for example, V = 10,000 gives 20,100 iterations.
int CGHarmonic::maxIterations() const { return 2 * int(m_f.size()) + 100; }

void CGHarmonic::conjugate_gradient(double tol)
{
    if (!m_solid) return;
    load();
    const size_t V = m_f.size();
    // Eprev starts at 0, so the loop runs unless the starting energy is already within tol of
    // zero.
    double Ecur = arrayEnergy();
    divergence(m_r);
    double rr = 0.0;
    for (size_t v = 0; v < V; ++v) {
        m_d[v] = m_r[v];
        rr += m_r[v] * m_r[v];
    }
    double Eprev = 0.0;
    int i = 0;
    const int cap = maxIterations();
    // Stops on the change in energy between iterations, not on the size of the residual.
    while (std::fabs(Eprev - Ecur) > tol) {
        if (i >= cap) {
            std::cerr << "CGHarmonic: no convergence after " << i << " iterations (energy change "
                      << std::fabs(Eprev - Ecur) << ")" << std::endl;
            break;
        }
        laplacian(m_d, m_p);
        double pAp = 0.0;
        for (size_t v = 0; v < V; ++v) pAp += m_d[v] * m_p[v];
        // alpha can be infinite or NaN when pAp is zero, which the next test catches before alpha
        // is used.
        const double alpha = rr / pAp;
        if (pAp == 0.0 || !std::isfinite(alpha)) {
            // A vanishing residual: the values are already harmonic. The
            // step counts as an iteration that changes nothing.
            if (i % 100 == 0) std::cout << Ecur << std::endl;
            ++i;
            break;
        }
        double rrNew = 0.0;
        for (size_t v = 0; v < V; ++v) {
            m_f[v] += alpha * m_d[v];
            m_r[v] -= alpha * m_p[v];
            rrNew += m_r[v] * m_r[v];
        }
        const double Enew = arrayEnergy();
        if (i % 100 == 0) std::cout << Enew << std::endl;
        // beta = rrNew/rr makes the new search direction conjugate to the previous ones.
        const double beta = rrNew / rr;
        for (size_t v = 0; v < V; ++v) m_d[v] = m_r[v] + beta * m_d[v];
        ++i;
        Eprev = Ecur;
        Ecur = Enew;
        rr = rrNew;
    }
    // The count includes a final step that changed nothing.
    m_iterations = i;
    bool finite = true;
    for (size_t e = 0; e < m_w.size(); ++e) {
        // The form becomes w + df. store also writes f back, so a repeated solve starts from m_f
        // zeroed on the traits, as the benchmark does before each solve.
        m_w[e] += m_f[m_v2[e]] - m_f[m_v1[e]];
        if (!std::isfinite(m_w[e])) finite = false;
    }
    // The results are stored before the throw, so the traits hold them even when they are not
    // finite.
    store();
    if (!finite) throw std::domain_error("CGHarmonic: the harmonic one-form is not finite");
}

// Writes the mesh as .m text; each face lists the targets of its halfedges in order, and each edge
// carries w in the "w=(…)" form that read parses.
void CGHarmonic::save(std::ostream& os)
{
    for (SolidVertexIterator it(m_solid); !it.end(); ++it) {
        Vertex* v = *it;
        os << "Vertex " << v->id() << " " << v->point()[0] << " " << v->point()[1] << " " << v->point()[2]
           << "\n";
    }
    for (SolidFaceIterator it(m_solid); !it.end(); ++it) {
        Face* f = *it;
        os << "Face " << f->id() << " ";
        HalfEdge* h = f->halfedge();
        do {
            os << h->target()->id() << " ";
            h = h->he_next();
        } while (h != f->halfedge());
        os << "\n";
    }
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it) {
        Edge* e = *it;
        os << "Edge " << m_solid->edgeVertex1(e)->id() << " " << m_solid->edgeVertex2(e)->id() << " {w=("
           << headTrait<HarmonicEdgeTrait>(e).m_w << ")}\n";
    }
}

}  // namespace Teskel

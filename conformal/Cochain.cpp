/*
 * Turns each edge one-form on a triangle mesh into one vector per face, the gradient of the linear
 * function that integrates it there, and writes each form's conjugate as a combination of the
 * forms from area-weighted wedge and wedge-star products of those fields. Face areas and unit
 * normals sit in traits that the constructor adds and the destructor removes; OneForm2VectorField
 * loads a form into the edge traits before converting the faces.
 */
#include "conformal/Cochain.h"
#include "conformal/TraitLookup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "Core/ComplexOneForm.h"
#include "Core/Parser.h"
#include "conformal/GaussElim.h"

namespace Teskel {

// Only a value written as "(number)" is taken; a later "w" token overwrites an earlier one, and an
// unparsable value leaves m_w unchanged.
void CochainEdgeTrait::read()
{
    Parser p(m_string);
    for (ListNode<Token>* n = p.m_tokens.head(); n; n = n->next()) {
        if (n->data()->m_key != "w") continue;
        float v;
        if (std::sscanf(n->data()->m_value.c_str(), "(%f)", &v) == 1) m_w = v;
    }
}

Cochain::Cochain() : m_solid(nullptr) {}

Cochain::Cochain(Solid* solid) : m_solid(solid)
{
    // The edge and face lists keep the iterators' order, which the index fast paths of
    // OneForm2VectorField and faceTrait rely on.
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it) {
        add_trait(*it, new CochainEdgeTrait);
        m_edges.push_back(*it);
    }
    for (SolidFaceIterator it(m_solid); !it.end(); ++it) {
        CochainFaceTrait* t = new CochainFaceTrait;
        add_trait(*it, t);
        m_faces.push_back(*it);
        m_faceTraits.push_back(t);
    }
    for (size_t i = 0; i < m_faces.size(); ++i) {
        HalfEdge* h = m_faces[i]->halfedge();
        const Point p0 = h->target()->point(), p1 = h->he_next()->target()->point(),
                    p2 = h->he_next()->he_next()->target()->point();
        const Point n = (p1 - p0) ^ (p2 - p0);
        const double len = n.norm();
        m_faceTraits[i]->m_area = 0.5 * len;
        // A face without area gets no normal and, below, no vector.
        m_faceTraits[i]->m_normal = len > 0.0 ? n / len : Point();
    }
}

Cochain::~Cochain()
{
    if (!m_solid) return;
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it) del_trait(*it, pTrait<CochainEdgeTrait>(*it));
    for (SolidFaceIterator it(m_solid); !it.end(); ++it) del_trait(*it, pTrait<CochainFaceTrait>(*it));
}

void Cochain::_convert(Face* f)
{
    HalfEdge* h[3] = {f->halfedge(), f->halfedge()->he_next(), f->halfedge()->he_next()->he_next()};
    Point P[3];
    double w[3];
    for (int i = 0; i < 3; ++i) {
        P[i] = h[i]->source()->point();
        // w[i] is the value along h[i], from P[i] to P[(i + 1) % 3]; a closed form sums to zero
        // round the face, and the negated test also throws on NaN.
        w[i] = valueAlong(h[i], headTrait<CochainEdgeTrait>(h[i]->edge()).m_w);
    }
    if (!(std::fabs(w[0] + w[1] + w[2]) < 1e-5)) throw std::domain_error("too big error value");
    CochainFaceTrait& t = headTrait<CochainFaceTrait>(f);
    const double A = t.m_area;
    if (!(A > 0.0)) {
        t.m_vector = Point();
        return;
    }
    // Integrating from P[0] gives the corner potentials 0, w0 and w0 + w1.
    const double fv[3] = {0.0, w[0], w[0] + w[1]};
    Point V;
    // Each term is fv[i] times 4A^2 times the gradient of corner i's hat function; for (0,0),
    // (1,0), (0,1), 4A^2 = 1 and the i = 0 factor is (-1, -1), the gradient of 1 - x - y.
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        V += ((P[k] - P[i]) * ((P[j] - P[k]) * (P[i] - P[j])) + (P[j] - P[i]) * ((P[k] - P[j]) * (P[i] - P[k]))) *
             fv[i];
    }
    t.m_vector = V / (4.0 * A * A);
}

void Cochain::OneForm2VectorField(OneForm& form, VectorField& field)
{
    // Forms list their edges in ascending key, the mesh's own order: match
    // by position and look up by ids only where that fails.
    for (int i = 0; i < form.m_size; ++i) {
        const OneFormNode& node = form.m_ws[i];
        Edge* e = i < int(m_edges.size()) ? m_edges[i] : nullptr;
        if (!e || e->key.m_s != std::min(node.m_id[0], node.m_id[1]) ||
            e->key.m_t != std::max(node.m_id[0], node.m_id[1]))
            e = m_solid->idEdge(node.m_id[0], node.m_id[1]);
        if (!e) throw TopologyException("cochain");
        // The form's first id must be the edge's first vertex, since the sign of the value depends
        // on direction.
        if (m_solid->edgeVertex1(e)->id() != node.m_id[0] || m_solid->edgeVertex2(e)->id() != node.m_id[1])
            throw TopologyException("cochain");
        headTrait<CochainEdgeTrait>(e).m_w = node.m_w;
    }
    for (size_t i = 0; i < m_faces.size(); ++i) {
        _convert(m_faces[i]);
        // Vectors are appended after m_idx, so each form needs a fresh field with room for every
        // face.
        if (field.m_idx >= field.m_size) throw std::out_of_range("vector field is full");
        field.m_nodes[field.m_idx].m_fid = m_faces[i]->id();
        field.m_nodes[field.m_idx].m_v = m_faceTraits[i]->m_vector;
        ++field.m_idx;
    }
}

CochainFaceTrait* Cochain::faceTrait(int index, int fid)
{
    if (index < int(m_faces.size()) && m_faces[index]->id() == fid) return m_faceTraits[index];
    return &headTrait<CochainFaceTrait>(m_solid->idFace(fid));
}

double Cochain::wedge(VectorField& x, VectorField& y)
{
    double s = 0.0;
    // Both fields must list the same faces in the same order; swapping x and y negates every term,
    // so a field wedged with itself gives 0.
    for (int i = 0; i < x.m_idx; ++i) {
        CochainFaceTrait* t = faceTrait(i, x.m_nodes[i].m_fid);
        s += ((x.m_nodes[i].m_v ^ y.m_nodes[i].m_v) * t->m_normal) * t->m_area;
    }
    return s;
}

double Cochain::wedge_star(VectorField& x, VectorField& y)
{
    double s = 0.0;
    for (int i = 0; i < x.m_idx; ++i) {
        CochainFaceTrait* t = faceTrait(i, x.m_nodes[i].m_fid);
        // With unit n this term is x.y - (x.n)(y.n), which is x.y for in-plane vectors, so the sum
        // is the area-weighted inner product.
        s += ((x.m_nodes[i].m_v ^ (t->m_normal ^ y.m_nodes[i].m_v)) * t->m_normal) * t->m_area;
    }
    return s;
}

void Cochain::conjugate(Array<OneForm>& forms, Array<OneForm>& conjugates)
{
    const int n = forms.GetSize();
    std::vector<VectorField*> fields;
    struct Cleanup {
        std::vector<VectorField*>& f;
        ~Cleanup()
        {
            for (VectorField* v : f) delete v;
        }
    } cleanup{fields};
    for (int j = 0; j < n; ++j) {
        fields.push_back(new VectorField(m_solid->numFaces()));
        OneForm2VectorField(*forms.GetAt(j), *fields.back());
    }
    if (n == 0) return;
    double** M = matrix(n + 1, n + 1);
    double** LU = matrix(n + 1, n + 1);
    std::vector<double> x(n + 1, 0.0), b(n + 1, 0.0);
    // M is antisymmetric with a zero diagonal, so in exact arithmetic it is singular whenever n is
    // odd.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) M[i + 1][j + 1] = wedge(*fields[i], *fields[j]);
    for (int k = 0; k < n; ++k) {
        for (int l = 0; l < n; ++l) b[l + 1] = wedge_star(*fields[k], *fields[l]);
        // x makes the wedge of each form l with the sum of x[f] times form f equal the wedge-star
        // of forms k and l, the property the conjugate of form k must have.
        if (!gausselim(x.data(), M, b.data(), n, LU)) {
            delete_matrix(M, n + 1, n + 1);
            delete_matrix(LU, n + 1, n + 1);
            throw std::domain_error("singular wedge product matrix: the forms are not a basis");
        }
        OneForm* c = conjugates.GetAt(k);
        OneForm* first = forms.GetAt(0);
        // Entry m of every form is taken to be the same edge, named by the ids of form 0.
        for (int m = 0; m < c->m_size; ++m) {
            double v = 0.0;
            for (int f = 0; f < n; ++f) v += forms.GetAt(f)->m_ws[m].m_w * x[f + 1];
            c->add(first->m_ws[m].m_id[0], first->m_ws[m].m_id[1], v);
        }
    }
    delete_matrix(M, n + 1, n + 1);
    delete_matrix(LU, n + 1, n + 1);
}

void Cochain::conjugate(Array<OneForm>& forms, Array<ComplexOneForm>& holo)
{
    const int n = forms.GetSize();
    std::vector<std::unique_ptr<OneForm>> temps;
    Array<OneForm> conj;
    for (int j = 0; j < n; ++j) {
        temps.emplace_back(new OneForm(m_solid->numEdges()));
        conj.Add(temps.back().get());
    }
    conjugate(forms, conj);
    for (int j = 0; j < n; ++j) {
        OneForm* w = forms.GetAt(j);
        OneForm* c = conj.GetAt(j);
        ComplexOneForm* z = holo.GetAt(j);
        // Entry m of the conjugate is paired with entry m of form j, so both must describe the
        // same edge.
        for (int m = 0; m < w->m_size; ++m)
            z->insert(w->m_ws[m].m_id[0], w->m_ws[m].m_id[1], Point(w->m_ws[m].m_w, c->m_ws[m].m_w, 0.0));
    }
}

}  // namespace Teskel

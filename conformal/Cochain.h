// Hodge conjugation of harmonic one-forms on a closed mesh: every form is
// turned into a piecewise-constant vector field, and the conjugate of each is
// expressed in the basis of the forms through the wedge and wedge-star
// products.
#ifndef TESKEL_CONFORMAL_COCHAIN_H
#define TESKEL_CONFORMAL_COCHAIN_H

#include <vector>

#include "Core/Array.h"
#include "Core/Solid.h"
#include "Core/BlockPool.h"
#include "conformal/Topology.h"

namespace Teskel {

class ComplexOneForm;

struct VectorFieldNode {
    int m_fid;
    Point m_v;
};

// One vector per face, in ascending face id.
class VectorField {
public:
    explicit VectorField(int size) : m_nodes(new VectorFieldNode[size > 0 ? size : 0]()), m_size(size), m_idx(0) {}
    ~VectorField() { delete[] m_nodes; }
    VectorField(const VectorField&) = delete;
    VectorField& operator=(const VectorField&) = delete;

    VectorFieldNode* m_nodes;
    int m_size;
    int m_idx;
};

class CochainEdgeTrait : public Trait {
public:
    TESKEL_BLOCK_POOLED(CochainEdgeTrait)
    CochainEdgeTrait() : m_w(0.0) {}
    ~CochainEdgeTrait() override {}
    // Reads the value of a "w" token (single precision) into m_w.
    void read() override;
    double m_w;
};

class CochainFaceTrait : public Trait {
public:
    TESKEL_BLOCK_POOLED(CochainFaceTrait)
    CochainFaceTrait() : m_area(0.0) {}
    ~CochainFaceTrait() override {}
    double m_area;
    Point m_normal;
    Point m_vector;
};

class Cochain {
public:
    Cochain();
    explicit Cochain(Solid* solid);
    ~Cochain();
    Cochain(const Cochain&) = delete;
    Cochain& operator=(const Cochain&) = delete;

    // Complex form j receives (form j, its conjugate) on every edge. Throws
    // std::domain_error when the wedge-product matrix of the forms is
    // singular (a single form, or dependent forms).
    void conjugate(Array<OneForm>& forms, Array<ComplexOneForm>& holo);
    // One-form k receives the conjugate of form k in the basis of the forms.
    void conjugate(Array<OneForm>& forms, Array<OneForm>& conjugates);
    void OneForm2VectorField(OneForm& form, VectorField& field);
    double wedge(VectorField& x, VectorField& y);
    double wedge_star(VectorField& x, VectorField& y);
    void _convert(Face* f);

    Solid* m_solid;

private:
    // Faces in ascending id with their traits, edges in ascending key.
    std::vector<Face*> m_faces;
    std::vector<CochainFaceTrait*> m_faceTraits;
    std::vector<Edge*> m_edges;
    CochainFaceTrait* faceTrait(int index, int fid);
};

}  // namespace Teskel

#endif

// Harmonic representative of a closed one-form on a closed mesh: w' = w + df
// with f minimising the cotangent-weighted energy, by unpreconditioned
// conjugate gradient on the vertex values.
#ifndef TESKEL_CONFORMAL_CGHARMONIC_H
#define TESKEL_CONFORMAL_CGHARMONIC_H

#include <iosfwd>
#include <vector>

#include "Core/Solid.h"
#include "Core/BlockPool.h"

namespace Teskel {

class HarmonicVertexTrait : public Trait {
public:
    TESKEL_BLOCK_POOLED(HarmonicVertexTrait)
    HarmonicVertexTrait() : m_f(0.0), m_residual(0.0), m_direction(0.0), m_product(0.0), m_index(0) {}
    ~HarmonicVertexTrait() override {}
    double m_f;
    double m_residual;
    double m_direction;
    double m_product;
    int m_index;  // position in the solver's arrays
};

class HarmonicEdgeTrait : public Trait {
public:
    TESKEL_BLOCK_POOLED(HarmonicEdgeTrait)
    HarmonicEdgeTrait() : m_weight(0.0), m_w(0.0), m_length(0.0), m_index(0) {}
    ~HarmonicEdgeTrait() override {}
    // Reads the value of a "w" token (single precision) into m_w.
    void read() override;
    double m_weight;
    double m_w;
    double m_length;
    int m_index;
};

class HarmonicFaceTrait : public Trait {
public:
    TESKEL_BLOCK_POOLED(HarmonicFaceTrait)
    HarmonicFaceTrait() : m_area(0.0) {}
    ~HarmonicFaceTrait() override {}
    double m_area;
};

class CGHarmonic {
public:
    CGHarmonic();
    explicit CGHarmonic(Solid* solid);
    ~CGHarmonic();
    CGHarmonic(const CGHarmonic&) = delete;
    CGHarmonic& operator=(const CGHarmonic&) = delete;

    // Energy of the values now in the traits.
    double energy();
    // Makes the one-form in the edge traits harmonic. Throws
    // std::domain_error when the result would not be finite.
    void conjugate_gradient(double tol);
    void save(std::ostream& os);

    // Largest |cotangent-weighted divergence| at a vertex of the one-form
    // now in the edge traits.
    double maxDivergence();
    // Iterations of the last conjugate_gradient call.
    int iterations() const { return m_iterations; }
    // One product of the weighted Laplacian with the vertex values in x.
    void laplacian(const std::vector<double>& x, std::vector<double>& y) const;
    int numVertices() const { return int(m_f.size()); }

    Solid* m_solid;

private:
    void load();
    void store();
    double arrayEnergy() const;
    void divergence(std::vector<double>& r) const;
    int maxIterations() const;

    // Vertices in ascending id, edges in ascending key.
    std::vector<Vertex*> m_verts;
    std::vector<Edge*> m_edges;
    std::vector<int> m_v1, m_v2;   // edge ends (indices of edgeVertex1 / edgeVertex2)
    std::vector<double> m_k;       // edge weights
    std::vector<double> m_w;       // edge values
    // Incident edges of every vertex, in rotation order: offsets, neighbour
    // vertex, weight, edge index and sign (+1 when the vertex is the edge's
    // first vertex).
    std::vector<int> m_start, m_nbr, m_edge;
    std::vector<double> m_nk;
    std::vector<signed char> m_sign;
    std::vector<double> m_f, m_r, m_d, m_p;
    int m_iterations;
};

}  // namespace Teskel

#endif

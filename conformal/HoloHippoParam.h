// Genus-one parameterization of a hippocampus surface from a given
// holomorphic one-form: cut once (inherited) or twice and integrate piece by
// piece.
#ifndef TESKEL_CONFORMAL_HOLOHIPPOPARAM_H
#define TESKEL_CONFORMAL_HOLOHIPPOPARAM_H

#include <vector>

#include "conformal/OBGOneSurfParam.h"

namespace Teskel {

class HoloHippoParam : public OBGOneSurfParam {
public:
    // The surface serves as the fixed-boundary mesh; it stays the caller's.
    explicit HoloHippoParam(Solid* mesh);
    ~HoloHippoParam() {}

    // Keeps a copy of the form as the canonical form.
    void LoadCanonCF(ComplexOneForm form);
    // Integrates the form breadth first over up to two pieces of the mesh
    // (each from its smallest vertex) and appends "uv" to every vertex
    // string that has none. Items naming no edge: std::invalid_argument.
    static void Integration(Solid* mesh, ComplexOneForm* form);
    // Traces from faces[0], then from the face of smallest x sum of the
    // once-cut surface (or faces[1] when given), cuts twice, integrates and
    // writes the mesh to path.
    bool OneFromTracerTwice(int dir, std::vector<int> faces, const char* path);
};

}  // namespace Teskel

#endif

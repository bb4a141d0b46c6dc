// Canonical conformal parameterization of a surface that, once cut open along
// its edges marked "sharp", has several boundary loops. One object per run
// carries the state of four steps:
//   1. the output stem from the input path;
//   2. slice, double cover, harmonic and holomorphic basis carried back to the
//      single sheet ("_fxbd.m", "_holo<i>.fm");
//   3. the canonical holomorphic one-form from the inverse of the matrix of
//      real periods over the boundary loops ("_CanonHOF.fm", or "pM2.fm" in
//      the working directory when that matrix cannot be inverted);
//   4. a cut graph and the integration of the canonical form to the uv of
//      every corner ("_cuv.fm", "_wuv.m").
#ifndef TESKEL_NONGENUSZERO_GSURFPARAM_H
#define TESKEL_NONGENUSZERO_GSURFPARAM_H

#include <string>
#include <vector>

#include "Core/Array.h"
#include "Core/ComplexOneForm.h"
#include "Core/Point.h"
#include "Core/Solid.h"
#include "Core/Trait.h"
#include "NonGenusZero/ParamTraits.h"
#include "conformal/TDSolid.h"

namespace Teskel {

// On an edge of the single sheet: the edge already belongs to a collected
// boundary loop.
class GetExclusiveCycleEdgeTrait : public Trait {
public:
    GetExclusiveCycleEdgeTrait() : m_visited(false) {}
    ~GetExclusiveCycleEdgeTrait() override {}
    bool m_visited;
};

// On an edge of the single sheet: the value of the basis form whose periods
// are being summed.
class IntCycleTrait : public Trait {
public:
    IntCycleTrait() {}
    ~IntCycleTrait() override {}
    Point m_value;
};

class GSurfParam {
public:
    GSurfParam();
    explicit GSurfParam(Solid* mesh);
    ~GSurfParam();
    GSurfParam(const GSurfParam&) = delete;
    GSurfParam& operator=(const GSurfParam&) = delete;

    // The stem every output is named from: the path cut at the first "." of
    // the file's own name.
    void SetName(const char* path);
    const std::string& name() const { return m_name; }

    // The four steps in order; the canonical step ranks the boundary loops by
    // z (ParameterizationStepbyStep) or y (ADParameterizationStepbyStep). A
    // step whose input the previous one could not make reports that on the
    // error stream and ends without output. Both return true.
    bool ParameterizationStepbyStep(const char* path);
    bool ADParameterizationStepbyStep(const char* path);

    // Step 2. False (nothing written) when there is no input mesh or the
    // sliced surface has no boundary.
    bool HolomorphicOneFormComputation();
    // Step 3, loops ranked by z or by y. False when no canonical form could
    // be built (the reason goes to the error stream).
    bool CanonicalHolomorphicOneFormComputation();
    bool ADCanonicalHolomorphicOneFormComputation();
    // Step 4. False when there is no canonical form or it does not fit the
    // single sheet.
    bool CanonicalConformalParameterization();

    // The single sheet (the fixed-boundary mesh) with its double cover.
    TDSolid& fxbdMesh() { return m_pDmesh; }
    // Appends a basis form; the object owns it from now on.
    void AddOneForm(ComplexOneForm* form);

    int numOneForms() const { return m_coForm.GetSize(); }
    ComplexOneForm* oneForm(int i) const { return m_coForm[i]; }
    // The canonical form, or null until step 3 succeeds.
    ComplexOneForm* canonicalForm() const { return m_pcanonCF; }
    // Conjugate-gradient iterations of each harmonic solve of step 2.
    const std::vector<int>& harmonicIterations() const { return m_cgIterations; }

protected:
    // Step 3 with the coordinate (1 = y, 2 = z) that ranks the loops.
    bool canonicalOneForm(int axis);

    Solid* m_mesh;
    std::string m_name;
    TDSolid m_pDmesh;
    Array<ComplexOneForm> m_coForm;
    ComplexOneForm* m_pcanonCF;
    std::vector<int> m_cgIterations;
};

// The same pipeline with the loops of the canonical step ranked by y.
class TwinVentParam : public GSurfParam {
public:
    explicit TwinVentParam(Solid* mesh) : GSurfParam(mesh) {}
    ~TwinVentParam() {}

    bool StepbyStep(const char* path);
    bool TwinCanonicalHolomorphicOneFormComputation();
};

}  // namespace Teskel

#endif

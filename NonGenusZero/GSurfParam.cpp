/*
 * Holds the pipeline state. The constructor stores the input mesh, and the destructor frees the
 * canonical form and every basis form handed over through AddOneForm. Each driver sets the name,
 * then runs the basis, canonical and parameterization steps in that order. The canonical variants
 * differ only in the axis they pass to canonicalOneForm.
 */
#include "NonGenusZero/GSurfParam.h"

#include "Core/OutputStem.h"

namespace Teskel {

GSurfParam::GSurfParam() : m_mesh(nullptr), m_pcanonCF(nullptr) {}

GSurfParam::GSurfParam(Solid* mesh) : m_mesh(mesh), m_pcanonCF(nullptr) {}

GSurfParam::~GSurfParam()
{
    delete m_pcanonCF;
    for (int i = 0; i < m_coForm.GetSize(); ++i) delete m_coForm[i];
}

// A null path is treated as an empty one.
void GSurfParam::SetName(const char* path) { m_name = outputStem(path ? path : ""); }

void GSurfParam::AddOneForm(ComplexOneForm* form) { m_coForm.Add(form); }

// The steps run in order whatever the previous one returned; each checks
// that its own input is there.
bool GSurfParam::ParameterizationStepbyStep(const char* path)
{
    // The name has to be set first, because every output file name is built from m_name.
    SetName(path);
    HolomorphicOneFormComputation();
    CanonicalHolomorphicOneFormComputation();
    CanonicalConformalParameterization();
    return true;
}

bool GSurfParam::ADParameterizationStepbyStep(const char* path)
{
    SetName(path);
    HolomorphicOneFormComputation();
    ADCanonicalHolomorphicOneFormComputation();
    CanonicalConformalParameterization();
    return true;
}

bool GSurfParam::CanonicalHolomorphicOneFormComputation() { return canonicalOneForm(2); }

bool GSurfParam::ADCanonicalHolomorphicOneFormComputation() { return canonicalOneForm(1); }

// Runs the same order as ADParameterizationStepbyStep, with the loops also ranked by axis 1.
bool TwinVentParam::StepbyStep(const char* path)
{
    SetName(path);
    HolomorphicOneFormComputation();
    TwinCanonicalHolomorphicOneFormComputation();
    CanonicalConformalParameterization();
    return true;
}

bool TwinVentParam::TwinCanonicalHolomorphicOneFormComputation() { return canonicalOneForm(1); }

}  // namespace Teskel

// Command blocks of the canonical conformal parameterization.

#include <cstdlib>
#include <string>

#include "Core/ComplexOneForm.h"
#include "NonGenusZero/GSurfParam.h"
#include "quorin/CommandIO.h"
#include "quorin/Commands.h"

namespace Teskel {

namespace {

// Each step-by-step run is followed by this check, which turns an absent canonical form into a
// CommandError naming the input.
void requireParameterization(const GSurfParam& param, const char* path) {
  if (!param.canonicalForm())
    throw CommandError(std::string("no conformal parameterization of ") + path);
}

}  // namespace

void cmdConformalParam(int, char** argv) {
  Solid m;
  readMesh(m, argv[2]);
  GSurfParam param(&m);
  param.ParameterizationStepbyStep(argv[2]);
  requireParameterization(param, argv[2]);
}

void cmdADConformalParam(int, char** argv) {
  Solid m;
  readMesh(m, argv[2]);
  GSurfParam param(&m);
  param.ADParameterizationStepbyStep(argv[2]);
  requireParameterization(param, argv[2]);
}

void cmdYConformalParam(int, char** argv) {
  Solid m;
  readMesh(m, argv[2]);
  TwinVentParam param(&m);
  param.StepbyStep(argv[2]);
  requireParameterization(param, argv[2]);
}

// input_mesh n one_form_1 .. one_form_n: the canonical step alone.
void cmdConformalParamTest(int argc, char** argv) {
  Solid m;
  readMesh(m, argv[2]);
  GSurfParam param;
  // atoi gives 0 for text that is not a number, so no one-form is read; a count above the files
  // given stops the command, and extra files are ignored.
  const int n = std::atoi(argv[3]);
  if (n > argc - 4)
    throw CommandError("-conformalparamtest: " + std::to_string(n) + " one-form files announced, " +
                       std::to_string(argc - 4) + " given");
  for (int i = 0; i < n; ++i) {
    // A form that fails to read is deleted here; one that reads is handed to param by pointer and
    // is not deleted here.
    ComplexOneForm* form = new ComplexOneForm;
    if (!form->read(argv[4 + i], &m)) {
      delete form;
      throw CommandError(std::string("cannot read one-form ") + argv[4 + i]);
    }
    param.AddOneForm(form);
  }
  m.copy(param.fxbdMesh());
  param.SetName(argv[2]);
  // Only the canonical step runs here, on the one-forms read above rather than forms computed from
  // the mesh.
  if (!param.CanonicalHolomorphicOneFormComputation())
    throw CommandError(std::string("no canonical one-form for ") + argv[2]);
}

}  // namespace Teskel

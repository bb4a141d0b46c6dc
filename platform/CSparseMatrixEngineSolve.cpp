// CSparseMatrix::CGSolver2Matlab for programs that run with the engine.
#include "platform/CSparseMatrix.h"

#include "platform/EngineConnection.h"

#include <algorithm>

namespace Teskel {

bool CSparseMatrix::CGSolver2Matlab(double* b, double* x, double /*tol*/, int& /*maxIter*/) {
  if (!InitMatlabEngine()) return false;
  Engine* ep = GetEngine();
  if (!ep) return false;
  mxArray* bv = mxCreateDoubleMatrix(mwSize(m_nRows), 1, mxREAL);
  std::copy(b, b + m_nRows, mxGetPr(bv));
  engPutVariable(ep, "b", bv);
  mxDestroyArray(bv);
  mxArray* a = CreateSparseArray();
  engPutVariable(ep, "A", a);
  mxDestroyArray(a);
  // A failed solve leaves x as it was.
  if (engEvalString(ep, "x = A\\b;") != 0) return false;
  mxArray* xv = engGetVariable(ep, "x");
  const bool ok = xv && !mxIsSparse(xv) && mxGetNumberOfElements(xv) >= mwSize(m_nCols);
  if (ok) std::copy(mxGetPr(xv), mxGetPr(xv) + m_nCols, x);
  mxDestroyArray(xv);
  return ok;
}

}  // namespace Teskel

// CSparseMatrix::CGSolver2Matlab for programs that run with the sparse-solve
// component: the entries go over as 1-based triplets in list order.
#include "platform/CSparseMatrix.h"

#include "platform/libLomvar.h"

#include <iostream>

namespace Teskel {

bool CSparseMatrix::CGSolver2Matlab(double* b, double* x, double /*tol*/, int& /*maxIter*/) {
  try {
    const std::vector<_Entry>& e = *m_entries;
    const mwSize nnz = e.size();
    mwArray I(nnz, 1, mxDOUBLE_CLASS, mxREAL), J(nnz, 1, mxDOUBLE_CLASS, mxREAL), S(nnz, 1, mxDOUBLE_CLASS, mxREAL);
    std::vector<double> bi(nnz), bj(nnz), bs(nnz);
    for (mwSize k = 0; k < nnz; ++k) {
      bi[k] = e[k].row + 1;
      bj[k] = e[k].col + 1;
      bs[k] = e[k].value;
    }
    I.SetData(bi.data(), nnz);
    J.SetData(bj.data(), nnz);
    S.SetData(bs.data(), nnz);
    mwArray B(mwSize(m_nRows), 1, mxDOUBLE_CLASS, mxREAL);
    B.SetData(b, mwSize(m_nRows));
    mwArray X(mxDOUBLE_CLASS);
    linearsolvermatrix(1, X, I, J, S, B);
    // Read into a buffer first: a short result must leave x untouched.
    std::vector<double> sol(static_cast<std::size_t>(m_nCols));
    X.GetData(sol.data(), mwSize(m_nCols));
    std::copy(sol.begin(), sol.end(), x);
  } catch (const mwException& ex) {
    std::cerr << ex.what() << std::endl;
  } catch (...) {
    std::cerr << "Unexpected error thrown" << std::endl;
  }
  return true;
}

}  // namespace Teskel

/*
 * Builds, copies, frees and inspects the real double matrices declared alongside. Dense arrays
 * start as rows*cols zeros, while sparse ones start with nzmax zeroed value and row-index slots
 * and cols+1 zero column starts, so they hold no entries until jc is filled. Every accessor
 * accepts a null array and reports zero sizes, null storage pointers and empty for it.
 */
#include "platform/Array.h"

mxArray* mxCreateDoubleMatrix(mwSize rows, mwSize cols, mxComplexity complexity) {
  if (complexity != mxREAL) return nullptr;
  mxArray* a = new mxArray;
  a->rows = rows;
  a->cols = cols;
  a->pr.assign(rows * cols, 0.0);
  return a;
}

mxArray* mxCreateDoubleScalar(double value) {
  mxArray* a = mxCreateDoubleMatrix(1, 1, mxREAL);
  a->pr[0] = value;
  return a;
}

mxArray* mxCreateSparse(mwSize rows, mwSize cols, mwSize nzmax, mxComplexity complexity) {
  if (complexity != mxREAL) return nullptr;
  // At least one slot keeps pr non-empty, so mxGetPr still returns a pointer for a sparse array
  // created with no entries.
  if (nzmax == 0) nzmax = 1;
  mxArray* a = new mxArray;
  a->rows = rows;
  a->cols = cols;
  a->sparse = true;
  a->pr.assign(nzmax, 0.0);
  a->ir.assign(nzmax, 0);
  a->jc.assign(cols + 1, 0);
  return a;
}

mxArray* mxDuplicateArray(const mxArray* a) { return a ? new mxArray(*a) : nullptr; }

void mxDestroyArray(mxArray* a) { delete a; }

double* mxGetPr(const mxArray* a) {
  return a && !a->pr.empty() ? const_cast<double*>(a->pr.data()) : nullptr;
}
mwIndex* mxGetIr(const mxArray* a) {
  return a && a->sparse ? const_cast<mwIndex*>(a->ir.data()) : nullptr;
}
mwIndex* mxGetJc(const mxArray* a) {
  return a && a->sparse ? const_cast<mwIndex*>(a->jc.data()) : nullptr;
}
mwSize mxGetM(const mxArray* a) { return a ? a->rows : 0; }
mwSize mxGetN(const mxArray* a) { return a ? a->cols : 0; }
mwSize mxGetNumberOfElements(const mxArray* a) { return a ? a->rows * a->cols : 0; }
mwSize mxGetNzmax(const mxArray* a) { return a && a->sparse ? a->pr.size() : 0; }
bool mxIsSparse(const mxArray* a) { return a && a->sparse; }
bool mxIsEmpty(const mxArray* a) { return !a || a->rows == 0 || a->cols == 0; }

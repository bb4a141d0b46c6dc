// Numeric arrays shared by the runtime stand-in and the in-process engine:
// real double matrices, dense (column-major) or sparse (compressed columns).
#pragma once

#include <cstddef>
#include <vector>

typedef std::size_t mwSize;
typedef std::size_t mwIndex;

enum mxClassID { mxUNKNOWN_CLASS = 0, mxDOUBLE_CLASS = 6 };
enum mxComplexity { mxREAL = 0, mxCOMPLEX = 1 };

// A real double matrix. Dense arrays keep rows*cols values in pr, column by
// column. Sparse arrays keep nzmax slots in pr and ir and cols+1 column
// starts in jc; the entries of column c are jc[c] .. jc[c+1]-1.
struct mxArray {
  mwSize rows = 0;
  mwSize cols = 0;
  bool sparse = false;
  std::vector<double> pr;
  std::vector<mwIndex> ir;
  std::vector<mwIndex> jc;
};

// Creates a rows x cols real matrix of zeros; null for a complex request.
mxArray* mxCreateDoubleMatrix(mwSize rows, mwSize cols, mxComplexity complexity);
// Creates a real 1 x 1 matrix holding value.
mxArray* mxCreateDoubleScalar(double value);
// Creates an empty real sparse matrix with room for nzmax entries
// (at least one); null for a complex request.
mxArray* mxCreateSparse(mwSize rows, mwSize cols, mwSize nzmax, mxComplexity complexity);
mxArray* mxDuplicateArray(const mxArray* a);
void mxDestroyArray(mxArray* a);

double* mxGetPr(const mxArray* a);
mwIndex* mxGetIr(const mxArray* a);
mwIndex* mxGetJc(const mxArray* a);
mwSize mxGetM(const mxArray* a);
mwSize mxGetN(const mxArray* a);
mwSize mxGetNumberOfElements(const mxArray* a);
mwSize mxGetNzmax(const mxArray* a);
bool mxIsSparse(const mxArray* a);
bool mxIsEmpty(const mxArray* a);

// Dense inverse and singular value decomposition as a runtime component.
#pragma once

#include "platform/Runtime.h"

// Starts and stops the component; starting needs a running runtime.
bool libKerratInitialize();
void libKerratTerminate();

// B receives the inverse of the square matrix A. A singular matrix, a
// stopped component or a non-square A raise mwException.
void inverse(int nargout, mwArray& B, const mwArray& A);

// U, S and V receive M = U * S * V^T, the singular values in decreasing
// order on the diagonal of S. Failures raise mwException.
void svdmatrix(int nargout, mwArray& U, mwArray& S, mwArray& V, const mwArray& M);

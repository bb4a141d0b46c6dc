// Sparse linear solve as a runtime component.
#pragma once

#include "platform/Runtime.h"

// Starts and stops the component; starting needs a running runtime.
bool libLomvarInitialize();
void libLomvarTerminate();

// X receives the solution of A x = B, where A is given by the 1-based row
// indices I, column indices J and values S (repeated places add up; the
// matrix has as many rows as B and as many columns as the largest column
// index). A singular system, a stopped component or bad indices raise
// mwException.
void linearsolvermatrix(int nargout, mwArray& X, const mwArray& I, const mwArray& J, const mwArray& S,
                        const mwArray& B);

// The two runtime components: dense inverse and SVD, sparse solve.
#include "platform/libKerrat.h"
#include "platform/libLomvar.h"

#include "platform/Numerics.h"
#include "platform/Services.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Set by a successful initialize and cleared by terminate; each entry point refuses to run while
// its component's flag is clear.
bool g_kerrat = false;
bool g_lomvar = false;

// Initialization needs the runtime already running and the service not disabled. On failure the
// reason is left as the last error and false is returned.
bool startComponent(bool& flag, const char* name) {
  if (!mclIsRunning()) {
    mclSetLastErrorMessage("The numeric runtime is not running.");
    return false;
  }
  if (Teskel::Numerics::serviceUnavailable(name)) {
    mclSetLastErrorMessage((std::string("The component ") + name + " is not available.").c_str());
    return false;
  }
  flag = true;
  return true;
}

// Every error of the entry points leaves this way, as the runtime's last error.
[[noreturn]] void fail(const std::string& text) {
  mclSetLastErrorMessage(text.c_str());
  mclRaiseLastError();
}

void requireRunning(bool flag, const char* component) {
  if (!mclIsRunning()) fail("The numeric runtime is not running.");
  if (!flag) fail(std::string("The component ") + component + " is not initialized.");
}

// Copies the column-major values unchanged; a sparse or missing array is rejected.
Teskel::Numerics::Dense toDense(const mwArray& a) {
  const mxArray* m = a.GetArray();
  if (!m || m->sparse) fail("Input must be a dense double matrix.");
  Teskel::Numerics::Dense d(m->rows, m->cols);
  d.data = m->pr;
  return d;
}

mxArray* toArray(const Teskel::Numerics::Dense& d) {
  mxArray* m = mclGetMatrix(d.rows, d.cols, mxDOUBLE_CLASS, mxREAL);
  if (!m) mclRaiseLastError();
  m->pr = d.data;
  return m;
}

// Asking for more outputs than the function has, or a negative count, is an error.
void checkOutputs(int nargout, int most) {
  if (nargout < 0 || nargout > most) fail("Too many output arguments.");
}

}  // namespace

bool libKerratInitialize() { return startComponent(g_kerrat, "kerrat"); }
void libKerratTerminate() { g_kerrat = false; }
bool libLomvarInitialize() { return startComponent(g_lomvar, "lomvar"); }
void libLomvarTerminate() { g_lomvar = false; }

void inverse(int nargout, mwArray& B, const mwArray& A) {
  requireRunning(g_kerrat, "libKerrat");
  checkOutputs(nargout, 1);
  // Numeric errors from the inverse are raised again as runtime errors with the same text.
  try {
    B.Assign(toArray(Teskel::Numerics::inverse(toDense(A))));
  } catch (const Teskel::Numerics::NumericError& e) {
    fail(e.what());
  }
}

void svdmatrix(int nargout, mwArray& U, mwArray& S, mwArray& V, const mwArray& M) {
  requireRunning(g_kerrat, "libKerrat");
  checkOutputs(nargout, 3);
  try {
    Teskel::Numerics::Dense u, s, v;
    Teskel::Numerics::svd(toDense(M), u, s, v);
    U.Assign(toArray(u));
    S.Assign(toArray(s));
    V.Assign(toArray(v));
  } catch (const Teskel::Numerics::NumericError& e) {
    fail(e.what());
  }
}

void linearsolvermatrix(int nargout, mwArray& X, const mwArray& I, const mwArray& J, const mwArray& S,
                        const mwArray& B) {
  requireRunning(g_lomvar, "libLomvar");
  checkOutputs(nargout, 1);
  const Teskel::Numerics::Dense i = toDense(I), j = toDense(J), s = toDense(S), b = toDense(B);
  const std::size_t nnz = s.data.size();
  if (i.data.size() != nnz || j.data.size() != nnz) fail("Vectors must be the same lengths.");
  Teskel::Numerics::Triplets t;
  // The system size starts at the length of B and grows to the largest row index, while the column
  // count is the largest column index.
  t.rows = b.data.size();
  t.cols = 0;
  t.row.resize(nnz);
  t.col.resize(nnz);
  t.value = s.data;
  for (std::size_t k = 0; k < nnz; ++k) {
    const double r = i.data[k], c = j.data[k];
    // Indices must be whole numbers from 1 to the int maximum; the negated test also rejects NaN,
    // which fails every comparison.
    if (!(r >= 1 && c >= 1 && r <= 2147483647.0 && c <= 2147483647.0) || r != std::floor(r) || c != std::floor(c))
      fail("Index into matrix must be a positive integer.");
    t.row[k] = int(r) - 1;
    t.col[k] = int(c) - 1;
    t.rows = std::max<std::size_t>(t.rows, std::size_t(r));
    t.cols = std::max<std::size_t>(t.cols, std::size_t(c));
  }
  // B is padded with zeros up to the row count: B of 3 values with a largest row index of 5 gives
  // [b1, b2, b3, 0, 0].
  std::vector<double> rhs(t.rows, 0.0);
  std::copy(b.data.begin(), b.data.end(), rhs.begin());
  try {
    const std::vector<double> x = Teskel::Numerics::solveSparse(t, rhs);
    Teskel::Numerics::Dense xd(x.size(), 1);
    xd.data = x;
    X.Assign(toArray(xd));
  } catch (const Teskel::Numerics::NumericError& e) {
    fail(e.what());
  }
}

/*
 * Narrows a bracket [xl, xh] by halving while keeping f(xl) <= y_desired < f(xh), and returns xl
 * once the bracket is one index wide or narrower than xtol.
 */
#include "Kr/BinarySearch.h"

#include "Kr/Kr.h"

namespace {

int kr_init = Kr_init();

int search_table(const float* ar, int xl, int xh, float y_desired) {
  for (;;) {
    assertx(xl<xh && ar[xl]<=y_desired && y_desired<ar[xh]);
    if (xh - xl == 1) return xl;
    int m = (xl + xh) / 2;
    // Equal values move xl up: with ar={0,1,2,3}, y=1.5 over [0,3] the search probes 1 then 2 and
    // returns 1.
    if (y_desired >= ar[m])
      xl = m;
    else
      xh = m;
  }
}

int search_function(const std::function<float(int)>& feval, int xl, int xh, float y_desired) {
  for (;;) {
    assertx(xl<xh && feval(xl)<=y_desired && y_desired<feval(xh));
    if (xh - xl == 1) return xl;
    int m = (xl + xh) / 2;
    if (y_desired >= feval(m))
      xl = m;
    else
      xh = m;
  }
}

}  // namespace

int DiscreteBinarySearch(const float* ar, int xl, int xh, float y_desired) {
  assertx(xl<xh);
  assertx(ar[xl]<=y_desired && y_desired<ar[xh]);
  return search_table(ar, xl, xh, y_desired);
}

int DiscreteBinarySearch(const std::function<float(int)>& feval, int xl, int xh, float y_desired) {
  // The endpoints are checked only by the assertion inside the loop.
  assertx(xl<xh);
  return search_function(feval, xl, xh, y_desired);
}

float ContinuousBinarySearch(const std::function<float(float)>& feval, float xl, float xh, float xtol,
                             float y_desired) {
  assertx(xl<xh);
  for (;;) {
    assertx(xl<xh && feval(xl)<=y_desired && y_desired<feval(xh));
    if (xtol > xh - xl) return xl;
    float m = (xl + xh) / 2.f;
    if (y_desired >= feval(m))
      xl = m;
    else
      xh = m;
  }
}

// Binary searches over non-decreasing tables and functions; each returns the
// lower end of a bracketing interval.
#pragma once

#include <functional>

// The index i in [xl, xh) with ar[i] <= y_desired < ar[i+1].
int DiscreteBinarySearch(const float* ar, int xl, int xh, float y_desired);
// The same over a non-decreasing function of the index.
int DiscreteBinarySearch(const std::function<float(int)>& feval, int xl, int xh, float y_desired);
// An x with f(x) <= y_desired < f(x + step), within xtol.
float ContinuousBinarySearch(const std::function<float(float)>& feval, float xl, float xh, float xtol,
                             float y_desired);

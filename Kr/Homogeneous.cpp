/*
 * Converts homogeneous 4-vectors back to points or vectors, checking the weight w, and scales a
 * point into weighted form.
 */
#include "Kr/Homogeneous.h"

#include <cmath>
#include <ostream>

#include "Kr/Kr.h"

namespace {
int kr_init = Kr_init();
}  // namespace

using std::abs;

// The result has weight f, so terms whose weights add up to 1 sum to something toPoint accepts,
// for example p*0.25f + q*0.75f.
Homogeneous operator*(const Point& p, float f) {
  return Homogeneous(p[0] * f, p[1] * f, p[2] * f, f);
}

Point toPoint(const Homogeneous& h) {
  const float TOLERANCE = Homogeneous::TOLERANCE;
  assertx(abs(h[3]-1.f)<TOLERANCE);
  return Point(h[0], h[1], h[2]);
}

Vector toVector(const Homogeneous& h) {
  const float TOLERANCE = Homogeneous::TOLERANCE;
  assertx(abs(h[3])<TOLERANCE);
  return Vector(h[0], h[1], h[2]);
}

std::ostream& operator<<(std::ostream& s, const Homogeneous& h) {
  return s << "Homogeneous(" << h[0] << "," << h[1] << "," << h[2] << ","
           << h[3] << ")\n";
}

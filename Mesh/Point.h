/*
 * Holds a 3-vector of doubles with componentwise add, subtract and negate, scaling by a scalar, a
 * dot product (operator*) and a cross product (operator^). Indexing is checked with CMESH_ASSERT.
 * In C++, ^ binds more loosely than + and ==, so a ^ b + c means a ^ (b + c); parenthesise cross
 * products.
 */
#ifndef TESKEL_MESH_POINT_H
#define TESKEL_MESH_POINT_H

#include <cmath>

#include "Mesh/MeshAssert.h"

namespace Teskel {

// A 3-vector of doubles.
class CPoint {
 public:
  CPoint() : v{0.0, 0.0, 0.0} {}
  CPoint(double x, double y, double z) : v{x, y, z} {}

  double& operator[](int i) {
    // The valid indexes are 0, 1 and 2.
    CMESH_ASSERT(0<=i && i<3);
    return v[i];
  }
  double operator[](int i) const {
    CMESH_ASSERT(0<=i && i<3);
    return v[i];
  }

  CPoint operator+(const CPoint& p) const { return CPoint(v[0] + p.v[0], v[1] + p.v[1], v[2] + p.v[2]); }
  CPoint operator-(const CPoint& p) const { return CPoint(v[0] - p.v[0], v[1] - p.v[1], v[2] - p.v[2]); }
  CPoint operator-() const { return CPoint(-v[0], -v[1], -v[2]); }
  CPoint operator*(double s) const { return CPoint(v[0] * s, v[1] * s, v[2] * s); }
  // The divisor is not checked; with IEEE doubles, s == 0 gives infinities or NaN.
  CPoint operator/(double s) const { return CPoint(v[0] / s, v[1] / s, v[2] / s); }
  CPoint& operator+=(const CPoint& p) {
    v[0] += p.v[0];
    v[1] += p.v[1];
    v[2] += p.v[2];
    return *this;
  }
  CPoint& operator-=(const CPoint& p) {
    v[0] -= p.v[0];
    v[1] -= p.v[1];
    v[2] -= p.v[2];
    return *this;
  }
  CPoint& operator*=(double s) {
    v[0] *= s;
    v[1] *= s;
    v[2] *= s;
    return *this;
  }
  CPoint& operator/=(double s) {
    v[0] /= s;
    v[1] /= s;
    v[2] /= s;
    return *this;
  }
  // Dot product.
  double operator*(const CPoint& p) const { return v[0] * p.v[0] + v[1] * p.v[1] + v[2] * p.v[2]; }
  // Cross product.
  CPoint operator^(const CPoint& p) const {
    // Right-handed: (1,0,0)^(0,1,0) = (0*0-0*1, 0*0-1*0, 1*1-0*0) = (0,0,1).
    return CPoint(v[1] * p.v[2] - v[2] * p.v[1], v[2] * p.v[0] - v[0] * p.v[2],
                  v[0] * p.v[1] - v[1] * p.v[0]);
  }
  // The squared length needs no square root; for (3,4,0), norm2 is 25 and norm is 5.
  double norm2() const { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }
  double norm() const { return std::sqrt(norm2()); }

  double v[3];
};

}  // namespace Teskel

#endif

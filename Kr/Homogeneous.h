// Homogeneous coordinates: the fourth coordinate carries the affine weight, so
// weighted sums of points can be formed and checked on the way back.
#pragma once

#include <iosfwd>

#include "Kr/Matrix4.h"

class Homogeneous {
 public:
  static constexpr float TOLERANCE = 1e-5f;
  Homogeneous() : _v(0.f, 0.f, 0.f, 0.f) {}
  Homogeneous(const Point& p) : _v(p[0], p[1], p[2], 1.f) {}
  Homogeneous(const Vector& v) : _v(v[0], v[1], v[2], 0.f) {}
  Homogeneous(float x, float y, float z, float w) : _v(x, y, z, w) {}
  Homogeneous(const Vector4& v) : _v(v) {}
  float& operator[](int i) { return _v[i]; }
  const float& operator[](int i) const { return _v[i]; }
  Homogeneous& operator+=(const Homogeneous& h) {
    _v += h._v;
    return *this;
  }
  const Vector4& vec() const { return _v; }

 private:
  Vector4 _v;
};

inline Homogeneous operator+(const Homogeneous& a, const Homogeneous& b) {
  return Homogeneous(a.vec() + b.vec());
}
inline Homogeneous operator-(const Homogeneous& a, const Homogeneous& b) {
  return Homogeneous(a.vec() - b.vec());
}
inline Homogeneous operator*(const Homogeneous& h, float f) {
  return Homogeneous(h.vec() * f);
}

// w must be within TOLERANCE of 1; the coordinates are not divided by w.
Point toPoint(const Homogeneous& h);
// w must be within TOLERANCE of 0.
Vector toVector(const Homogeneous& h);

std::ostream& operator<<(std::ostream& s, const Homogeneous& h);

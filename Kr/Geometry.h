// Single-precision points, vectors, parameter pairs and affine frames.
#pragma once

#include <iosfwd>

#include "Kr/Array.h"

class Frame;
class Homogeneous;

// Common storage of points and vectors; only those two are ever created.
class Affine {
 public:
  float& operator[](int i) { return _c[i]; }
  const float& operator[](int i) const { return _c[i]; }
  // Exact test; a component of -0 also counts as zero.
  int iszero() const { return !_c[0] && !_c[1] && !_c[2]; }

 protected:
  // The constructors are protected so only Vector and Point can be built; the default one, like
  // those of Vector, Point, UV and Frame, leaves the floats uninitialized.
  Affine() {}
  Affine(float x, float y, float z) {
    _c[0] = x;
    _c[1] = y;
    _c[2] = z;
  }
  float _c[3];
};

// Carries the free-vector operations; Point has only offsets by a Vector, and Point minus Point
// yields a Vector.
class Vector : public Affine {
 public:
  Vector() {}
  Vector(float x, float y, float z) : Affine(x, y, z) {}
  Vector operator-() const { return Vector(-_c[0], -_c[1], -_c[2]); }
  Vector& operator+=(const Vector& v) {
    _c[0] += v[0];
    _c[1] += v[1];
    _c[2] += v[2];
    return *this;
  }
  Vector& operator-=(const Vector& v) {
    _c[0] -= v[0];
    _c[1] -= v[1];
    _c[2] -= v[2];
    return *this;
  }
  Vector& operator*=(float f) {
    _c[0] *= f;
    _c[1] *= f;
    _c[2] *= f;
    return *this;
  }
  Vector& operator/=(float f) {
    _c[0] /= f;
    _c[1] /= f;
    _c[2] /= f;
    return *this;
  }
  Vector& operator*=(const Frame& f);
  // Returns 0 and leaves the vector unchanged when it is zero.
  int normalize();
};

class Point : public Affine {
 public:
  Point() {}
  Point(float x, float y, float z) : Affine(x, y, z) {}
  Point& operator+=(const Vector& v) {
    _c[0] += v[0];
    _c[1] += v[1];
    _c[2] += v[2];
    return *this;
  }
  Point& operator-=(const Vector& v) {
    _c[0] -= v[0];
    _c[1] -= v[1];
    _c[2] -= v[2];
    return *this;
  }
  Point& operator*=(const Frame& f);
};

// The two parameter (texture) coordinates of a corner.
class UV {
 public:
  UV() {}
  UV(float u, float v) {
    _c[0] = u;
    _c[1] = v;
  }
  float& operator[](int i) { return _c[i]; }
  const float& operator[](int i) const { return _c[i]; }

 private:
  float _c[2];
};

// Affine map as four rows: the images of the unit axes and the origin.
// Points are row vectors: p * f = x*v[0] + y*v[1] + z*v[2] + p.
class Frame {
 public:
  Frame() {}
  Frame(const Vector& v0, const Vector& v1, const Vector& v2, const Point& po)
      : p(po) {
    v[0] = v0;
    v[1] = v1;
    v[2] = v2;
  }
  // Indices 0 to 2 give the axis rows and 3 gives the origin.
  Affine& operator[](int i) { return i < 3 ? static_cast<Affine&>(v[i]) : p; }
  const Affine& operator[](int i) const {
    return i < 3 ? static_cast<const Affine&>(v[i]) : p;
  }
  Frame& operator*=(const Frame& f);
  void zero();
  void ident();
  int isident() const;
  void makerighthand();
  void transpose();
  int invert();
  Frame operator~() const;

  static Frame identity();
  static Frame translation(float x, float y, float z);
  static Frame translation(const Affine& a);
  static Frame scaling(float x, float y, float z);
  static Frame scaling(float s);
  static Frame rotation(int axis, float angle);

  Vector v[3];
  Point p;
};

// ---- arithmetic ----
inline Point operator+(const Point& p, const Vector& v) {
  return Point(p[0] + v[0], p[1] + v[1], p[2] + v[2]);
}
inline Point operator-(const Point& p, const Vector& v) {
  return Point(p[0] - v[0], p[1] - v[1], p[2] - v[2]);
}
inline Vector operator-(const Point& p1, const Point& p2) {
  return Vector(p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]);
}
inline Vector operator+(const Vector& a, const Vector& b) {
  return Vector(a[0] + b[0], a[1] + b[1], a[2] + b[2]);
}
inline Vector operator-(const Vector& a, const Vector& b) {
  return Vector(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}
inline Vector operator*(const Vector& v, float f) {
  return Vector(v[0] * f, v[1] * f, v[2] * f);
}
inline Vector operator*(float f, const Vector& v) { return v * f; }
inline Vector operator/(const Vector& v, float f) {
  return Vector(v[0] / f, v[1] / f, v[2] / f);
}
// Weighted point: (x*f, y*f, z*f, f); defined with the homogeneous type.
Homogeneous operator*(const Point& p, float f);

inline float dot(const Vector& a, const Vector& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline float mag2(const Vector& v) { return dot(v, v); }
float mag(const Vector& v);
// Treats p as an offset from the origin and dots it with v.
inline float pvdot(const Point& p, const Vector& v) {
  return p[0] * v[0] + p[1] * v[1] + p[2] * v[2];
}
inline float dist2(const Point& a, const Point& b) {
  float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return x * x + y * y + z * z;
}
float dist(const Point& a, const Point& b);
inline Vector cross(const Vector& a, const Vector& b) {
  return Vector(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                a[0] * b[1] - a[1] * b[0]);
}
inline Vector cross(const Point& p1, const Point& p2, const Point& p3) {
  // Cross product of the two edges from p1; its length is twice the triangle area, so area2
  // divides its square by 4: (0,0,0),(1,0,0),(0,1,0) gives 0.25, the square of 0.5.
  return cross(p2 - p1, p3 - p1);
}
inline float area2(const Point& p1, const Point& p2, const Point& p3) {
  return mag2(cross(p1, p2, p3)) * 0.25f;
}
// f*p1 + (1-f)*p2.
inline Point interp(const Point& p1, const Point& p2, float f) {
  // f=1 yields p1, not p2; f=0.25 between (0,0,0) and (4,0,0) gives (3,0,0).
  float g = 1.f - f;
  return Point(f * p1[0] + g * p2[0], f * p1[1] + g * p2[1],
               f * p1[2] + g * p2[2]);
}

int normalize(const Vector& v, Vector& vr);
Vector oknormalize(const Vector& v);

// Each returns -1, 0 or 1 by lexicographic order of the components; the eps forms treat components
// within eps as equal.
int compare(const Vector& a, const Vector& b);
int compare(const Point& a, const Point& b);
int compare(const UV& a, const UV& b);
int compare(const Vector& a, const Vector& b, float eps);
int compare(const Point& a, const Point& b, float eps);
int compare(const UV& a, const UV& b, float eps);

Point centroid(const Array<Point>& pa);
Vector OrthogonalVector(const Vector& v);
void VectorStandardDirection(Vector& v);

// ---- frames ----
Point operator*(const Point& p, const Frame& f);
Vector operator*(const Vector& v, const Frame& f);
// Transpose of the 3x3 part applied to v.
Vector operator*(const Frame& f, const Vector& v);
Frame operator*(const Frame& f1, const Frame& f2);
void transpose(const Frame& f, Frame& fo);
Frame transpose(const Frame& f);
// Inversion goes through the 4x4 matrix of the frame (Matrix4.cpp).
int invert(const Frame& f, Frame& fo);
Frame inverse(const Frame& f);

void FrameToEuclideanAngles(const Frame& f, float ang[3]);
void EuclideanAnglesToFrame(const float ang[3], Frame& f);
void FrameAimAt(Frame& f, const Vector& v);
void FrameMakeLevel(Frame& f);
void FrameMakeHoriz(Frame& f);

std::ostream& operator<<(std::ostream& s, const Affine& a);
std::ostream& operator<<(std::ostream& s, const Vector& v);
std::ostream& operator<<(std::ostream& s, const Point& p);
std::ostream& operator<<(std::ostream& s, const Frame& f);

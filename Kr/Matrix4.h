// Single-precision 4-vectors and 4x4 matrices; frames convert to and from
// their 4x4 matrix, through which they are inverted.
#pragma once

#include <iosfwd>

#include "Kr/Geometry.h"

class Matrix4;

class Vector4 {
 public:
  Vector4() {}
  Vector4(float a, float b, float c, float d) {
    _c[0] = a;
    _c[1] = b;
    _c[2] = c;
    _c[3] = d;
  }
  float& operator[](int i) { return _c[i]; }
  const float& operator[](int i) const { return _c[i]; }
  Vector4& operator+=(const Vector4& v);
  Vector4& operator-=(const Vector4& v);
  Vector4& operator*=(float f);
  Vector4& operator/=(float f);
  Vector4& operator*=(const Matrix4& m);

 private:
  float _c[4];
};

// Rows are Vector4s; row vectors multiply from the left (r[j] = sum v[i]m[i][j]).
class Matrix4 {
 public:
  Matrix4() {}
  Vector4& operator[](int i) { return _v[i]; }
  const Vector4& operator[](int i) const { return _v[i]; }
  void zero();
  void ident();
  Matrix4& operator*=(const Matrix4& m);
  void transpose();
  // Snaps a last column within 0.001 of (0,0,0,1) to exactly that.
  void fix();
  Matrix4 operator~() const;

 private:
  Vector4 _v[4];
};

Vector4 operator+(const Vector4& a, const Vector4& b);
Vector4 operator-(const Vector4& a, const Vector4& b);
Vector4 operator*(const Vector4& v, float f);
Vector4 operator*(const Vector4& v, const Matrix4& m);
Vector4 operator*(const Matrix4& m, const Vector4& v);
Matrix4 operator*(const Matrix4& a, const Matrix4& b);
Matrix4 transpose(const Matrix4& m);

// Gauss-Jordan inversion: 1 and mo = m^-1, or 0 (mo untouched) when a pivot is
// exactly zero. mo may be m.
int invert(const Matrix4& m, Matrix4& mo);
// The inverse; a singular matrix is fatal.
Matrix4 inverse(const Matrix4& m);

Matrix4 toMatrix4(const Frame& f);
// Frame of rows 0..2 (axes) and row 3 (origin); warns once when the last
// column is not (0,0,0,1).
Frame toFrame(const Matrix4& m);

std::ostream& operator<<(std::ostream& s, const Vector4& v);
std::ostream& operator<<(std::ostream& s, const Matrix4& m);

/*
 * Implements Vector4 and Matrix4 arithmetic, Gauss-Jordan inversion and the conversion between
 * Frame and Matrix4. Vectors are rows and multiply matrices from the left, so v*(a*b) applies a
 * first, then b. A frame is inverted by building its 4x4 matrix, inverting it and reading the
 * frame back with toFrame, which drops the last column.
 */
#include "Kr/Matrix4.h"

#include <cmath>
#include <iostream>

#include "Kr/Homogeneous.h"
#include "Kr/Kr.h"

namespace {
int kr_init = Kr_init();
// Reports the "File not optimized" warning during static initialisation.
int marker = f_optimize_this_file();
}  // namespace

Vector4& Vector4::operator+=(const Vector4& v) {
  for (int i = 0; i < 4; i++) _c[i] += v[i];
  return *this;
}

Vector4& Vector4::operator-=(const Vector4& v) {
  for (int i = 0; i < 4; i++) _c[i] -= v[i];
  return *this;
}

Vector4& Vector4::operator*=(float f) {
  for (int i = 0; i < 4; i++) _c[i] *= f;
  return *this;
}

Vector4& Vector4::operator/=(float f) {
  for (int i = 0; i < 4; i++) _c[i] /= f;
  return *this;
}

Vector4& Vector4::operator*=(const Matrix4& m) { return *this = *this * m; }

Vector4 operator+(const Vector4& a, const Vector4& b) {
  Vector4 r = a;
  return r += b;
}

Vector4 operator-(const Vector4& a, const Vector4& b) {
  Vector4 r = a;
  return r -= b;
}

Vector4 operator*(const Vector4& v, float f) {
  Vector4 r = v;
  return r *= f;
}

Vector4 operator*(const Vector4& v, const Matrix4& m) {
  Vector4 r;
  for (int j = 0; j < 4; j++) {
    float s = 0.f;
    for (int i = 0; i < 4; i++) s += v[i] * m[i][j];
    r[j] = s;
  }
  return r;
}

Vector4 operator*(const Matrix4& m, const Vector4& v) {
  Vector4 r;
  for (int i = 0; i < 4; i++) {
    float s = 0.f;
    for (int j = 0; j < 4; j++) s += m[i][j] * v[j];
    r[i] = s;
  }
  return r;
}

Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
  Matrix4 r;
  // Row i of the product is row i of a times b.
  for (int i = 0; i < 4; i++) r[i] = a[i] * b;
  return r;
}

void Matrix4::zero() {
  for (int i = 0; i < 4; i++) _v[i] = Vector4(0.f, 0.f, 0.f, 0.f);
}

void Matrix4::ident() {
  zero();
  for (int i = 0; i < 4; i++) _v[i][i] = 1.f;
}

Matrix4& Matrix4::operator*=(const Matrix4& m) { return *this = *this * m; }

void Matrix4::transpose() {
  for (int i = 0; i < 4; i++)
    for (int j = i + 1; j < 4; j++) {
      float t = _v[i][j];
      _v[i][j] = _v[j][i];
      _v[j][i] = t;
    }
}

Matrix4 transpose(const Matrix4& m) {
  Matrix4 r = m;
  r.transpose();
  return r;
}

void Matrix4::fix() {
  Matrix4& m = *this;
  // d is how far the last column is from (0,0,0,1): (0.0002,0,0,1.0003) gives 0.0005 and is
  // snapped, while larger deviations are left as they are.
  float d = std::fabs(m[0][3]) + std::fabs(m[1][3]) + std::fabs(m[2][3]) +
            std::fabs(m[3][3] - 1.f);
  if (d > 0.001f) return;
  m[0][3] = m[1][3] = m[2][3] = 0.f;
  m[3][3] = 1.f;
}

int invert(const Matrix4& m, Matrix4& mo) {
  float a[4][8];
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      a[i][j] = m[i][j];
      a[i][4 + j] = i == j ? 1.f : 0.f;
    }
  for (int i = 0; i < 4; i++) {
    // Partial pivoting is done for the first three columns only; at i = 3 no row lies below.
    if (i <= 2) {
      int r = i;
      float maxa = std::fabs(a[i][i]);
      for (int k = i + 1; k < 4; k++)
        if (std::fabs(a[k][i]) > maxa) {
          maxa = std::fabs(a[k][i]);
          r = k;
        }
      if (r != i)
        for (int c = 0; c < 8; c++) {
          float t = a[i][c];
          a[i][c] = a[r][c];
          a[r][c] = t;
        }
    }
    // Only an exactly zero pivot fails, before mo is written; tiny pivots are accepted.
    if (!a[i][i]) return 0;
    for (int j = 0; j < 4; j++) {
      // The pivot row is scaled to 1 and column i is cleared from every other row, above and below
      // alike.
      if (j == i) {
        float rp = 1.f / a[i][i];
        for (int c = 0; c < 8; c++) a[i][c] *= rp;
      } else {
        float f = a[j][i] / a[i][i];
        for (int c = 0; c < 8; c++) a[j][c] -= f * a[i][c];
      }
    }
  }
  // mo is written only at the end, so it may be the same object as m.
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) mo[i][j] = a[i][4 + j];
  return 1;
}

Matrix4 inverse(const Matrix4& m) {
  Matrix4 mr;
  assertx(invert(m,mr));
  return mr;
}

Matrix4 Matrix4::operator~() const { return inverse(*this); }

Matrix4 toMatrix4(const Frame& f) {
  Matrix4 m;
  for (int i = 0; i < 4; i++)
    m[i] = Vector4(f[i][0], f[i][1], f[i][2], i == 3 ? 1.f : 0.f);
  return m;
}

Frame toFrame(const Matrix4& m) {
  const float tol = Homogeneous::TOLERANCE;
  if (std::fabs(m[0][3]) > tol || std::fabs(m[1][3]) > tol ||
      std::fabs(m[2][3]) > tol || std::fabs(m[3][3] - 1.f) > tol) {
    // krwarning returns 1 only the first time, so the matrix is printed once.
    if (krwarning("Frame matrix strange")) std::cerr << "m = " << m;
  }
  Frame f;
  for (int i = 0; i < 4; i++)
    for (int c = 0; c < 3; c++) f[i][c] = m[i][c];
  return f;
}

int invert(const Frame& f, Frame& fo) {
  Matrix4 m = toMatrix4(f);
  // The matrix is inverted in place; on failure fo is left unchanged.
  if (!invert(m, m)) return 0;
  fo = toFrame(m);
  return 1;
}

Frame inverse(const Frame& f) {
  Frame fr;
  assertx(invert(f,fr));
  return fr;
}

// Inverts in place; a singular frame leaves the object unchanged and returns 0.
int Frame::invert() { return ::invert(*this, *this); }

Frame Frame::operator~() const { return inverse(*this); }

std::ostream& operator<<(std::ostream& s, const Vector4& v) {
  return s << "Vector4(" << v[0] << "," << v[1] << "," << v[2] << "," << v[3]
           << ")\n";
}

std::ostream& operator<<(std::ostream& s, const Matrix4& m) {
  s << "Matrix4 {\n";
  for (int i = 0; i < 4; i++) s << "  " << m[i];
  return s << "}\n";
}

/*
 * Implements the out-of-line vector and frame operations: lengths, normalization, exact and
 * tolerance-based lexicographic comparison, centroid, helper directions, frame composition,
 * construction of basic frames, transposition and text output. Frames act on row vectors, so
 * composing f1*f2 maps each row of f1 through f2 and thus applies f1 first.
 */
#include "Kr/Geometry.h"

#include <cmath>
#include <ostream>

#include "Kr/Kr.h"

namespace {
int kr_init = Kr_init();
}  // namespace

float mag(const Vector& v) { return std::sqrt(mag2(v)); }

float dist(const Point& a, const Point& b) { return std::sqrt(dist2(a, b)); }

// On a zero vector returns 0 and leaves vr untouched; vr may alias v because every component is
// read before the assignment.
int normalize(const Vector& v, Vector& vr) {
  float e = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  if (!e) return 0;
  float r = 1.f / std::sqrt(e);
  vr = Vector(v[0] * r, v[1] * r, v[2] * r);
  return 1;
}

int Vector::normalize() { return ::normalize(*this, *this); }

Vector oknormalize(const Vector& v) {
  Vector r;
  if (!normalize(v, r)) return Vector(0.f, 0.f, 0.f);
  return r;
}

namespace {

// The first differing component decides; a NaN difference is neither below nor above 0, so that
// component counts as equal.
int cmp_exact(const float* a, const float* b, int n) {
  for (int i = 0; i < n; i++) {
    float d = a[i] - b[i];
    if (d < 0) return -1;
    if (d > 0) return 1;
  }
  return 0;
}

// Components within eps count as equal and the next decides: with eps 0.1, (0,5) against (0.05,1)
// returns 1. This equality is not transitive.
int cmp_eps(const float* a, const float* b, int n, float eps) {
  for (int i = 0; i < n; i++) {
    float d = a[i] - b[i];
    if (d < -eps) return -1;
    if (d > eps) return 1;
  }
  return 0;
}

}  // namespace

int compare(const Vector& a, const Vector& b) { return cmp_exact(&a[0], &b[0], 3); }
int compare(const Point& a, const Point& b) { return cmp_exact(&a[0], &b[0], 3); }
int compare(const UV& a, const UV& b) { return cmp_exact(&a[0], &b[0], 2); }
int compare(const Vector& a, const Vector& b, float eps) {
  return cmp_eps(&a[0], &b[0], 3, eps);
}
int compare(const Point& a, const Point& b, float eps) {
  return cmp_eps(&a[0], &b[0], 3, eps);
}
int compare(const UV& a, const UV& b, float eps) {
  return cmp_eps(&a[0], &b[0], 2, eps);
}

Point centroid(const Array<Point>& pa) {
  // An empty array is rejected before the division by its count.
  assertx(pa.num());
  float s[3] = {0.f, 0.f, 0.f};
  for (int i = 0; i < pa.num(); i++)
    for (int c = 0; c < 3; c++) s[c] += pa[i][c];
  float r = 1.f / pa.num();
  return Point(s[0] * r, s[1] * r, s[2] * r);
}

Vector OrthogonalVector(const Vector& v) {
  // Picks the axis where |v| is smallest (ties keep the earliest), the one least parallel to v, so
  // the cross product is nonzero for any nonzero v: v=(0,0,1) uses x and gives (0,1,0). The result
  // is not normalized.
  int axis = 0;
  float mina = 1e30f;
  for (int c = 0; c < 3; c++) {
    float a = std::fabs(v[c]);
    if (a < mina) {
      mina = a;
      axis = c;
    }
  }
  Vector e(0.f, 0.f, 0.f);
  e[axis] = 1.f;
  return cross(v, e);
}

void VectorStandardDirection(Vector& v) {
  // Flips v so its largest-magnitude component is positive, ties keeping the earlier axis:
  // (0,-2,2) picks y and becomes (0,2,-2). A zero vector fails the assertion.
  int axis = 0;
  float maxa = std::fabs(v[0]);
  for (int c = 1; c < 3; c++) {
    float a = std::fabs(v[c]);
    if (a > maxa) {
      maxa = a;
      axis = c;
    }
  }
  assertx(maxa);
  if (v[axis] < 0) v = -v;
}

// ---- frames ----

Point operator*(const Point& p, const Frame& f) {
  Point r;
  for (int c = 0; c < 3; c++)
    r[c] = p[0] * f.v[0][c] + p[1] * f.v[1][c] + p[2] * f.v[2][c] + f.p[c];
  return r;
}

Vector operator*(const Vector& v, const Frame& f) {
  Vector r;
  for (int c = 0; c < 3; c++)
    r[c] = v[0] * f.v[0][c] + v[1] * f.v[1][c] + v[2] * f.v[2][c];
  return r;
}

// Dots with each row, i.e. the transposed 3x3 part; for an orthonormal frame this undoes the
// rotation, and the origin is ignored.
Vector operator*(const Frame& f, const Vector& v) {
  return Vector(dot(f.v[0], v), dot(f.v[1], v), dot(f.v[2], v));
}

Vector& Vector::operator*=(const Frame& f) { return *this = *this * f; }

Point& Point::operator*=(const Frame& f) { return *this = *this * f; }

Frame operator*(const Frame& f1, const Frame& f2) {
  Frame r;
  // Rows go through f2 as vectors, so they pick up no translation, while the origin goes through
  // as a point; thus p*(f1*f2) equals (p*f1)*f2.
  for (int i = 0; i < 3; i++) r.v[i] = f1.v[i] * f2;
  r.p = f1.p * f2;
  return r;
}

Frame& Frame::operator*=(const Frame& f) { return *this = *this * f; }

void Frame::zero() {
  // Index 3 reaches the origin through operator[], so all twelve floats are cleared.
  for (int i = 0; i < 4; i++)
    for (int c = 0; c < 3; c++) (*this)[i][c] = 0.f;
}

void Frame::ident() {
  zero();
  v[0][0] = v[1][1] = v[2][2] = 1.f;
}

Frame Frame::identity() {
  Frame f;
  f.ident();
  return f;
}

Frame Frame::translation(float x, float y, float z) {
  Frame f = identity();
  f.p = Point(x, y, z);
  return f;
}

Frame Frame::translation(const Affine& a) { return translation(a[0], a[1], a[2]); }

Frame Frame::scaling(float x, float y, float z) {
  // The origin is zeroed too, so the frame is a pure scaling about the origin.
  Frame f;
  f.zero();
  f.v[0][0] = x;
  f.v[1][1] = y;
  f.v[2][2] = z;
  return f;
}

Frame Frame::scaling(float s) { return scaling(s, s, s); }

Frame Frame::rotation(int axis, float angle) {
  assertx(axis>=0 && axis<=2);
  float c = std::cos(angle), s = std::sin(angle);
  // Snapping tiny values to 0 makes multiples of a quarter turn give exact axis permutations
  // instead of residues near 1e-8.
  if (std::fabs(c) < 1e-6f) c = 0.f;
  if (std::fabs(s) < 1e-6f) s = 0.f;
  Frame f = identity();
  switch (axis) {
    case 0:
      f.v[1] = Vector(0.f, c, s);
      f.v[2] = Vector(0.f, -s, c);
      break;
    case 1:
      f.v[0] = Vector(c, 0.f, -s);
      f.v[2] = Vector(s, 0.f, c);
      break;
    default:
      // With row vectors, the x axis maps to (c,s,0), turning from x toward y about z.
      f.v[0] = Vector(c, s, 0.f);
      f.v[1] = Vector(-s, c, 0.f);
      break;
  }
  return f;
}

void transpose(const Frame& f, Frame& fo) {
  if (&fo != &f) fo = f;
  // Only frames with a zero origin are accepted; aliasing f and fo is allowed because the copy is
  // skipped and the swap works in place.
  assertx(!compare(fo.p,Point(0,0,0)));
  for (int i = 0; i < 3; i++)
    for (int j = i + 1; j < 3; j++) {
      float t = fo.v[i][j];
      fo.v[i][j] = fo.v[j][i];
      fo.v[j][i] = t;
    }
}

Frame transpose(const Frame& f) {
  Frame r;
  transpose(f, r);
  return r;
}

void Frame::transpose() { ::transpose(*this, *this); }

int Frame::isident() const {
  // Uses exact comparison, so rounding residue makes a frame non-identity.
  return !compare(v[0], Vector(1, 0, 0)) && !compare(v[1], Vector(0, 1, 0)) &&
         !compare(v[2], Vector(0, 0, 1)) && !compare(p, Point(0, 0, 0));
}

void Frame::makerighthand() {
  // A left-handed frame gets its x row negated, which makes the determinant of the 3x3 part
  // positive.
  if (dot(cross(v[0], v[1]), v[2]) < 0) v[0] = -v[0];
}

// ---- text forms ----

namespace {

std::ostream& put3(std::ostream& s, const char* name, const Affine& a) {
  // Each value prints as Name(x,y,z) plus a newline; a Frame nests its four rows with a two-space
  // indent inside braces.
  return s << name << "(" << a[0] << "," << a[1] << "," << a[2] << ")\n";
}

}  // namespace

std::ostream& operator<<(std::ostream& s, const Affine& a) { return put3(s, "Affine", a); }
std::ostream& operator<<(std::ostream& s, const Vector& v) { return put3(s, "Vector", v); }
std::ostream& operator<<(std::ostream& s, const Point& p) { return put3(s, "Point", p); }

std::ostream& operator<<(std::ostream& s, const Frame& f) {
  s << "Frame {\n  " << f.v[0] << "  " << f.v[1] << "  " << f.v[2] << "  " << f.p;
  return s << "}\n";
}

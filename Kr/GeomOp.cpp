/*
 * Converts frames to and from three Euler angles and computes scalar measures of triangles and of
 * the ring of points around a vertex. The frame helpers all go through FrameToEuclideanAngles and
 * EuclideanAnglesToFrame: a caller reads the angles, zeroes some of them and rebuilds the frame,
 * which keeps the lengths of the three axis rows and leaves the origin alone. The triangle
 * measures share heron, which yields the squared area, half perimeter and edge-length product, and
 * each returns a fixed value when that squared area is not positive.
 */
#include "Kr/GeomOp.h"

#include <cmath>

#include "Kr/Kr.h"

namespace {
int kr_init = Kr_init();
int marker = f_optimize_this_file();
}  // namespace

namespace {

// atan2 that gives exactly 0 for the pair (0, 0), whatever the signs.
float atan2z(float y, float x) {
  // Plain std::atan2 on signed zeros gives ±0 or ±pi, e.g. atan2(0, -0) is pi, so a zero vector
  // component could otherwise turn into a half-turn angle.
  if (!y && !x) return 0.f;
  return std::atan2(y, x);
}

// Rounding can push the dot product of two unit vectors slightly past ±1; clamping keeps the
// result a valid cosine.
float clamp1(float c) { return c < -1.f ? -1.f : c > 1.f ? 1.f : c; }

// Heron's squared area of the triangle; also returns the half perimeter and
// the product of the edge lengths.
float heron(const Point& p0, const Point& p1, const Point& p2, float& s,
            float& abc) {
  // s(s-a)(s-b)(s-c) is the squared area; for a 3-4-5 triangle s=6 and 6*3*2*1=36 (area 6), with
  // abc=60.
  float a = dist(p0, p1), b = dist(p1, p2), c = dist(p2, p0);
  s = (a + b + c) * 0.5f;
  abc = a * b * c;
  return s * (s - a) * (s - b) * (s - c);
}

}  // namespace

void FrameToEuclideanAngles(const Frame& f, float ang[3]) {
  const Vector& v0 = f.v[0];
  // ang[0] is the heading of the x row about z, ang[1] its elevation (negated z over horizontal
  // length), ang[2] the roll from the z parts of the y and z rows, divided by their lengths so
  // scaled frames give the same roll.
  ang[0] = atan2z(v0[1], v0[0]);
  ang[1] = atan2z(-v0[2], std::hypot(v0[0], v0[1]));
  ang[2] = atan2z(f.v[1][2] / mag(f.v[1]), f.v[2][2] / mag(f.v[2]));
}

void EuclideanAnglesToFrame(const float ang[3], Frame& f) {
  // Starting from a scaling by the current row lengths preserves scale; rows multiply left to
  // right, so roll about x applies first, then pitch about y, then heading about z. Only the rows
  // are copied back, so f.p is kept.
  Frame t = Frame::scaling(mag(f.v[0]), mag(f.v[1]), mag(f.v[2]));
  t *= Frame::rotation(0, ang[2]);
  t *= Frame::rotation(1, ang[1]);
  t *= Frame::rotation(2, ang[0]);
  for (int i = 0; i < 3; i++) f.v[i] = t.v[i];
}

void FrameAimAt(Frame& f, const Vector& v) {
  // Roll is set to 0 and only the direction of v matters; for v=(2,0,0) all angles are 0, so the
  // rows become a pure scaling by their old lengths.
  float ang[3] = {atan2z(v[1], v[0]), atan2z(-v[2], std::hypot(v[0], v[1])), 0.f};
  EuclideanAnglesToFrame(ang, f);
}

void FrameMakeLevel(Frame& f) {
  float ang[3];
  FrameToEuclideanAngles(f, ang);
  // Zeroing roll keeps heading and pitch; FrameMakeHoriz below also zeroes pitch, leaving only
  // heading.
  ang[2] = 0.f;
  EuclideanAnglesToFrame(ang, f);
}

void FrameMakeHoriz(Frame& f) {
  float ang[3];
  FrameToEuclideanAngles(f, ang);
  ang[1] = ang[2] = 0.f;
  EuclideanAnglesToFrame(ang, f);
}

float CircumRadius(const Point& p0, const Point& p1, const Point& p2) {
  float s, abc, d2 = heron(p0, p1, p2, s, abc);
  // The negated test also catches a NaN squared area.
  if (!(d2 > 0.f)) {
    assertw1(d2>0.f);
    return 1e10f;
  }
  // R = abc/(4K) with K the area; for 3-4-5, 60/(4*6) = 2.5.
  return abc * 0.25f / std::sqrt(d2);
}

float InRadius(const Point& p0, const Point& p1, const Point& p2) {
  float s, abc, d2 = heron(p0, p1, p2, s, abc);
  if (!(d2 > 0.f)) {
    assertw1(d2>0.f);
    return 0.f;
  }
  // r = K/s; for 3-4-5, 6/6 = 1.
  return std::sqrt(d2) / s;
}

float AspectRatio(const Point& p0, const Point& p1, const Point& p2) {
  float s, abc, d2 = heron(p0, p1, p2, s, abc);
  if (!(d2 > 0.f)) {
    assertw1(d2>0.f);
    return 1e10f;
  }
  // R/r = (abc/4K)/(K/s) = s*abc/(4K²); for 3-4-5, 6*15/36 = 2.5, and an equilateral triangle of
  // side 1 gives 1.5*0.25/0.1875 = 2.
  return s * (abc * 0.25f) / d2;
}

float DihedralAngleCos(const Point& p1, const Point& p2, const Point& po1,
                       const Point& po2) {
  // The second face is taken in reverse order so both normals point the same way when the faces
  // are flat: p1=(0,0,0), p2=(1,0,0), po1=(0,1,0), po2=(0,-1,0) gives n1=n2=(0,0,1) and a result
  // of 1.
  Vector n1 = cross(p1, p2, po1), n2 = cross(p1, po2, p2);
  if (!n1.normalize() || !n2.normalize()) return -2.f;
  return clamp1(dot(n1, n2));
}

float SignedDihedralAngle(const Point& p1, const Point& p2, const Point& po1,
                          const Point& po2) {
  // The normals stay unnormalized because atan2 only needs the ratio of sine to cosine, both
  // scaled by |n1||n2|; the sign comes from whether n1×n2 points along p1→p2.
  Vector n1 = cross(p1, p2, po1), n2 = cross(p1, po2, p2);
  Vector c = cross(n1, n2);
  float vsin = mag(c);
  if (dot(c, p2 - p1) < 0) vsin = -vsin;
  float vcos = dot(n1, n2);
  // -10 lies outside [-pi, pi], so callers can tell a degenerate face from any real angle.
  if (!vsin && !vcos) return -10.f;
  return std::atan2(vsin, vcos);
}

float SolidAngle(const Point& p, const Point* pa, int np) {
  float sum = 0.f;
  for (int i = 0; i < np; i++) {
    // Adding np before the modulo avoids a negative index: i=0 wraps to np-1.
    const Point& pp = pa[(i + np - 1) % np];
    const Point& pc = pa[i];
    const Point& pn = pa[(i + 1) % np];
    Vector top = pc - p;
    if (!top.normalize()) {
      assertw1(top.normalize());
      continue;
    }
    Vector v1 = pc - pp;
    // Both edge vectors are projected onto the plane perpendicular to the direction from p to the
    // current vertex; the signed angle between the projections is the turn at that vertex, and
    // vertices where a projection vanishes are skipped.
    v1 -= top * dot(v1, top);
    if (!v1.normalize()) {
      assertw1(v1.normalize());
      continue;
    }
    Vector v2 = pn - pc;
    v2 -= top * dot(v2, top);
    if (!v2.normalize()) {
      assertw1(v2.normalize());
      continue;
    }
    sum += std::atan2(dot(cross(v1, v2), top), dot(v1, v2));
  }
  // 2π minus the summed turning angles of the projected polygon gives the solid angle.
  return 6.2831855f - sum;
}

float AngleCos(const Point& p1, const Point& p2, const Point& p3) {
  Vector u = p2 - p1, w = p3 - p2;
  // A straight continuation gives 1 and a reversal -1; -2 is out of range and marks a coincident
  // pair of points.
  if (!u.normalize() || !w.normalize()) return -2.f;
  return clamp1(dot(u, w));
}

/*
 * Computes the plane, area, containment and convexity of a Polygon held as its point array, and
 * clips or intersects it with half-spaces, boxes, segments, lines, planes and other polygons. A
 * normal from getnormal and a plane constant from getplanec feed the segment, line and containment
 * tests. intersectPlane leaves its sort direction in the global gvint, which cmpinter reads, and
 * IntersectPolyPoly relies on that when merging two crossing lists. intersectHyperplane and
 * intersectPlane reuse static scratch arrays across calls.
 */
#include "Kr/Polygon.h"

#include <cmath>
#include <ostream>

#include "Kr/A3dStream.h"
#include "Kr/Kr.h"

namespace {
int kr_init = Kr_init();
}  // namespace

Vector gvint;

namespace {

// Lets MOD3 reduce a sum of two indices below 3 by lookup instead of division.
const int ar_mod3[6] = {0, 1, 2, 0, 1, 2};

}  // namespace

int MOD3(int j) {
  assertx(j>=0 && j<6);
  return ar_mod3[j];
}

Polygon::Polygon(const A3dElem& el) {
  assertx(el.type()==A3dElem::TPolygon);
  init(el.num());
  for (int i = 0; i < el.num(); i++) (*this)[i] = el[i].p;
}

void Polygon::copy(const Polygon& p) {
  if (&p == this) return;
  init(p.num());
  for (int i = 0; i < p.num(); i++) (*this)[i] = p[i];
}

void Polygon::getbbox(Bbox& bb) const {
  assertx(num()>=1);
  bb.clear();
  for (int i = 0; i < num(); i++) bb.takeunion((*this)[i]);
}

Vector Polygon::getnormaldir() const {
  assertx(num()>=3);
  const Polygon& P = *this;
  // Starts with the first fan triangle; the loop adds P[0],P[i],P[i+1] for each later i.
  Vector n = cross(P[0], P[1], P[2]);
  for (int i = 2; i < num() - 1; i++) n += cross(P[0], P[i], P[i + 1]);
  return n;
}

Vector Polygon::getnormal() const { return oknormalize(getnormaldir()); }

float Polygon::getplanec(const Vector& normal) const {
  assertx(num()>=3);
  float sum = 0.f;
  // The mean of dot(P[i],normal), so the signed offsets that gettolerance measures average to
  // zero.
  for (int i = 0; i < num(); i++) sum += pvdot((*this)[i], normal);
  return sum / num();
}

float Polygon::gettolerance(const Vector& normal, float d) const {
  assertx(num()>=3);
  float maxd = 0.f;
  for (int i = 0; i < num(); i++) {
    float e = std::fabs(pvdot((*this)[i], normal) - d);
    if (e > maxd) maxd = e;
  }
  return maxd;
}

float Polygon::getarea() const {
  assertx(num()>=3);
  const Polygon& P = *this;
  float sum = 0.f;
  for (int i = 1; i < num() - 1; i++) sum += std::sqrt(area2(P[0], P[i], P[i + 1]));
  return sum;
}

int Polygon::intersectHyperplane(const Point& hp, const Vector& hn) {
  assertx(num()>=3);
  static Array<float> sa;
  static Polygon opoly;
  Polygon& P = *this;
  int n = num(), nin = 0;
  sa.init(n);
  for (int i = 0; i < n; i++) {
    // A vertex at distance exactly 0 counts as inside.
    sa[i] = dot(P[i] - hp, hn);
    if (sa[i] >= 0.f) nin++;
  }
  if (nin == n) return 0;
  if (!nin) {
    init(0);
    return 1;
  }
  opoly.init(0);
  for (int i = 0; i < n; i++) {
    // Edges are walked from j, the previous vertex, to i. A sign change adds the crossing, then an
    // inside P[i] is kept.
    int j = i ? i - 1 : n - 1;
    bool ini = sa[i] >= 0.f, inj = sa[j] >= 0.f;
    // Weight t = sa[i]/(sa[i]-sa[j]) makes t*sa[j]+(1-t)*sa[i] zero, e.g. sa[j]=-1 and sa[i]=3
    // give t=0.75.
    if (ini != inj) opoly += interp(P[j], P[i], sa[i] / (sa[i] - sa[j]));
    if (ini) opoly += P[i];
  }
  copy(opoly);
  return 1;
}

int Polygon::intersectBbox(const Bbox& bb) {
  int modified = 0;
  for (int c = 0; c < 3; c++) {
    for (int side = 0; side < 2; side++) {
      // Each axis c is clipped twice: side 0 keeps P[c] >= bb[0][c], and side 1, with the flipped
      // normal, keeps P[c] <= bb[1][c].
      Vector hn(0.f, 0.f, 0.f);
      hn[c] = side ? -1.f : 1.f;
      if (intersectHyperplane(bb[side], hn)) modified = 1;
      // Stops once empty, since intersectHyperplane asserts at least 3 points.
      if (!num()) return 1;
    }
  }
  return modified;
}

int IntersectPlaneSegment(const Vector& normal, float d, const Point& p1,
                          const Point& p2, Point& pint) {
  float s1 = pvdot(p1, normal) - d, s2 = pvdot(p2, normal) - d;
  // No point when both ends are strictly on one side, or both exactly on the plane. A single
  // endpoint lying on the plane counts as a hit.
  if ((s1 < 0 && s2 < 0) || (s1 > 0 && s2 > 0) || (!s1 && !s2)) return 0;
  pint = interp(p1, p2, s2 / (s2 - s1));
  return 1;
}

int Polygon::intersectSegment(const Point& p1, const Point& p2, Point& pint) const {
  Vector n = getnormal();
  assertx(!n.iszero());
  float d = getplanec(n);
  if (!IntersectPlaneSegment(n, d, p1, p2, pint)) return 0;
  return pointinside(n, pint);
}

int Polygon::intersectLine(const Point& p, const Vector& v, Point& pint) const {
  Vector n = getnormal();
  if (n.iszero()) {
    assertw1(!n.iszero());
    return 0;
  }
  float d = getplanec(n);
  float den = dot(n, v);
  if (!den) return 0;
  // alpha solves dot(p+alpha*v, n) = d; a line parallel to the plane was rejected above by den 0.
  float alpha = (d - pvdot(p, n)) / den;
  pint = p + v * alpha;
  return pointinside(n, pint);
}

int Polygon::pointinside(const Vector& normal, const Point& q) const {
  assertx(num()>=3);
  // Projects onto the two axes other than the normal's largest component, then counts crossings of
  // the ray from q toward +a0. An odd count means inside.
  int axis = 0;
  float maxd = 0.f;
  for (int c = 0; c < 3; c++)
    if (std::fabs(normal[c]) > maxd) {
      maxd = std::fabs(normal[c]);
      axis = c;
    }
  assertx(maxd);
  int a0 = MOD3(axis + 1), a1 = MOD3(axis + 2);
  const Polygon& P = *this;
  int n = num(), ncross = 0;
  float y0 = P[n - 1][a0] - q[a0], z0 = P[n - 1][a1] - q[a1];
  for (int i = 0; i < n; i++) {
    float y1 = P[i][a0] - q[a0], z1 = P[i][a1] - q[a1];
    // The half-open test (z>=0 against z<0) makes a vertex on the ray count for exactly one of its
    // two edges. Edges wholly left of q never cross and edges wholly right always do; the rest are
    // decided by their y where z is 0.
    if ((z0 >= 0.f && z1 >= 0.f) || (z0 < 0.f && z1 < 0.f)) {
    } else if (y0 < 0.f && y1 < 0.f) {
    } else if (y0 >= 0.f && y1 >= 0.f) {
      ncross++;
    } else if (y0 - z0 * (y1 - y0) / (z1 - z0) >= 0.f) {
      ncross++;
    }
    y0 = y1;
    z0 = z1;
  }
  return ncross & 1;
}

int Polygon::isconvex() const {
  assertx(num()>=3);
  int n = num();
  if (n == 3) return 1;
  const Polygon& P = *this;
  Vector dir = getnormaldir();
  for (int i = 0; i < n; i++)
    if (dot(cross(P[i], P[(i + 1) % n], P[(i + 2) % n]), dir) < 0.f) return 0;
  return 1;
}

int cmpinter(const Point* p1, const Point* p2) {
  float d1 = pvdot(*p1, gvint), d2 = pvdot(*p2, gvint);
  return d1 < d2 ? -1 : d1 > d2 ? 1 : 0;
}

void Polygon::intersectPlane(const Vector& polynor, const Vector& planenor,
                             float planed, float planetol, Array<Point>& pa) const {
  assertx(num()>=3);
  static Array<float> sa;
  const Polygon& P = *this;
  int n = num();
  sa.init(n);
  for (int i = 0; i < n; i++) {
    sa[i] = pvdot(P[i], planenor) - planed;
    // Vertices within planetol are snapped onto the plane.
    if (std::fabs(sa[i]) <= planetol) sa[i] = 0.f;
  }
  float prev = 0.f;
  // Each zero takes a tiny value with the sign of the nearest nonzero before it, and two cyclic
  // passes let leading zeros inherit from the end. For example, [0,0,2,-1] becomes
  // [-1e-15,-1e-15,2,-1], so a vertex on the plane never yields two crossings.
  for (int k = 0; k < 2 * n; k++) {
    int i = k % n;
    if (!sa[i] && prev) sa[i] = sign(prev) * 1e-15f;
    prev = sa[i];
  }
  pa.init(0);
  // prev stays 0 only when every vertex lies on the plane, and then no crossings are reported.
  if (!prev) return;
  for (int i = 0; i < n; i++) {
    assertx(sa[i]);
    int i1 = (i + 1) % n;
    if (sa[i] * sa[i1] <= 0.f) pa += interp(P[i], P[i1], sa[i1] / (sa[i1] - sa[i]));
  }
  assertx((pa.num()&0x1)==0);
  if (!pa.num()) return;
  // Points are sorted along the line where the two planes meet. Parallel planes leave vint zero,
  // so the x axis is used instead.
  Vector vint = cross(polynor, planenor);
  if (!vint.normalize()) {
    assertw1(vint.normalize());
    vint = Vector(1.f, 0.f, 0.f);
  }
  VectorStandardDirection(vint);
  gvint = vint;
  hqsort(static_cast<Point*>(pa), pa.num(), cmpinter);
}

// Applies a floor of 1e-6 plus 2%: tol 0 gives 1.02e-6, and tol 0.001 gives 0.00102.
float adjusttolerance(float tol) { return (tol > 1e-6f ? tol : 1e-6f) * 1.02f; }

// Each polygon's crossings with the other's plane come sorted in pairs, and each pair is an
// interval of the shared line inside that polygon. The merge toggles in1 or in2 at each point and
// records where 'inside both' starts and stops, giving the overlap intervals. Comparisons use
// gvint as the intersectPlane calls left it.
void IntersectPolyPoly(const Polygon& p1, const Polygon& p2, Array<Point>& pa) {
  assertx(p1.num()>=3 && p2.num()>=3);
  Vector n1 = p1.getnormal(), n2 = p2.getnormal();
  float d1 = p1.getplanec(n1), d2 = p2.getplanec(n2);
  float t1 = adjusttolerance(p1.gettolerance(n1, d1));
  float t2 = adjusttolerance(p2.gettolerance(n2, d2));
  Array<Point> pa1, pa2;
  p1.intersectPlane(n1, n2, d2, t2, pa1);
  p2.intersectPlane(n2, n1, d1, t1, pa2);
  pa.init(0);
  int i1 = 0, i2 = 0;
  bool in1 = false, in2 = false, in = false;
  while (i1 < pa1.num() || i2 < pa2.num()) {
    // Ties take the point from pa1 first.
    bool take1 = i2 >= pa2.num() || (i1 < pa1.num() && cmpinter(&pa1[i1], &pa2[i2]) <= 0);
    Point p;
    if (take1) {
      p = pa1[i1++];
      in1 = !in1;
    } else {
      p = pa2[i2++];
      in2 = !in2;
    }
    bool nin = in1 && in2;
    if (nin == in) continue;
    in = nin;
    pa += p;
    int n = pa.num();
    // When compare gives 0 for the interval just closed, both its points are removed.
    if (!in && !compare(pa[n - 2], pa[n - 1], 1e-6f)) pa.sub(2);
  }
  assertx((pa.num()&0x1)==0 && !in1 && !in2);
}

std::ostream& operator<<(std::ostream& s, const Polygon& poly) {
  s << "Polygon (" << poly.num() << " vertices) {\n";
  for (int i = 0; i < poly.num(); i++) s << "  " << poly[i];
  return s << "}\n";
}

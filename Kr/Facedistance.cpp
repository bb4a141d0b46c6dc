/*
 * Finds the point of a triangle or segment nearest to a point, together with the squared distance.
 * ProjectPTri projects onto the triangle's plane by solving the 2x2 normal equations in s and t;
 * when a barycentric weight is negative, edge_search moves that plane point onto the edges
 * opposite the negative weights.
 */
#include "Kr/Facedistance.h"

#include "Kr/Kr.h"

namespace {
int kr_init = Kr_init();
int marker = f_optimize_this_file();
}  // namespace

namespace {

// Closest point to q on the triangle's edges whose opposite weight in b is
// negative, taken in the order p1->p2, p2->p3, p3->p1. The first candidate is
// always accepted, so points at any distance are still projected.
void edge_search(const Point& q, const Point* pt[3], const float b[3],
                 Bary& bary, Point& clp) {
  static const int opposite[3] = {2, 0, 1};
  bool found = false;
  float best = 0.f;
  for (int k = 0; k < 3; k++) {
    if (!(b[opposite[k]] < 0.f)) continue;
    int k1 = (k + 1) % 3;
    const Point& A = *pt[k];
    const Point& B = *pt[k1];
    Vector w = B - A;
    float u = dot(q - A, w), l = mag2(w);
    if (u <= 0.f || u >= l) {
      int kc = u <= 0.f ? k : k1;
      const Point& c = *pt[kc];
      float d = dist2(q, c);
      if (!found || d < best) {
        found = true;
        best = d;
        clp = c;
        bary = Bary(0.f, 0.f, 0.f);
        bary[kc] = 1.f;
      }
      continue;
    }
    // A foot strictly inside an edge is returned at once, replacing any endpoint kept from an
    // earlier edge.
    float f = u / l;
    clp = A + w * f;
    bary[k] = 1.f - f;
    bary[k1] = f;
    bary[opposite[k]] = 0.f;
    return;
  }
}

}  // namespace

float ProjectPTri(const Point& p, const Point& p1, const Point& p2,
                  const Point& p3, Bary& bary, Point& clp) {
  const Point* pt[3] = {&p1, &p2, &p3};
  Vector e1 = p2 - p1, e2 = p3 - p1;
  float a = mag2(e1);
  if (!a) a = 1.f;
  float c = mag2(e2);
  if (!c) c = 1.f;
  float b = dot(e1, e2);
  float cp = c - b * b / a;
  // cp is zero when e1 and e2 are parallel; the weights (-1e-10,-1e-10,1) make edge_search try
  // only edges p2->p3 and p3->p1.
  if (!cp) {
    const float w[3] = {-1e-10f, -1e-10f, 1.f};
    edge_search(p, pt, w, bary, clp);
    return dist2(p, clp);
  }
  Vector r = p - p1;
  float d1 = dot(r, e1), d2 = dot(r, e2);
  // Example: p1=(0,0,0), p2=(1,0,0), p3=(0,1,0), p=(2,2,5) give s=t=2, w=(-3,2,2), q=(2,2,0); edge
  // p2->p3 then yields clp (0.5,0.5,0), bary (0,0.5,0.5) and 29.5.
  float t = (d2 - d1 * b / a) / cp;
  float s = (d1 - b * t) / a;
  const float w[3] = {1.f - s - t, s, t};
  Point q = p1 + e1 * s + e2 * t;
  if (!(w[0] < 0.f) && !(w[1] < 0.f) && !(w[2] < 0.f)) {
    clp = q;
    bary = Bary(w[0], w[1], w[2]);
    return dist2(p, q);
  }
  edge_search(q, pt, w, bary, clp);
  return dist2(p, clp);
}

float DistPointTriangle2(const Point& p, const Point& p1, const Point& p2,
                         const Point& p3) {
  Bary bary;
  Point clp;
  return ProjectPTri(p, p1, p2, p3, bary, clp);
}

float ProjectPSeg(const Point& p, const Point& p1, const Point& p2, float* pt) {
  Vector w = p2 - p1;
  float l = mag2(w);
  float t = 0.5f;
  if (l) {
    // t is 1 minus the projection parameter from p1, clamped to [0,1]: p1=(0,0,0), p2=(2,0,0),
    // p=(0.5,1,0) give t=0.75; a zero-length segment keeps 0.5.
    t = 1.f - dot(w, p - p1) / l;
    if (t < 0.f) t = 0.f;
    if (t > 1.f) t = 1.f;
  }
  if (pt) *pt = t;
  return dist2(p, interp(p1, p2, t));
}

// Planar polygons (closed implicitly from the last vertex to the first) and
// the free functions of polygon intersection.
#pragma once

#include <algorithm>
#include <iosfwd>

#include "Kr/Array.h"
#include "Kr/Bbox.h"
#include "Kr/Geometry.h"
#include "Kr/Pool.h"

class A3dElem;

class Polygon : public Array<Point> {
 public:
  explicit Polygon(int n = 0) : Array<Point>(n) {}
  explicit Polygon(const A3dElem& el);
  void copy(const Polygon& p);
  void getbbox(Bbox& bb) const;
  Vector getnormaldir() const;
  Vector getnormal() const;
  float getplanec(const Vector& normal) const;
  float gettolerance(const Vector& normal, float d) const;
  float getarea() const;
  // Clips to the half-space dot(P-hp,hn)>=0; 0 when nothing changed.
  int intersectHyperplane(const Point& hp, const Vector& hn);
  // Clips to the box; 1 when the polygon changed or became empty.
  int intersectBbox(const Bbox& bb);
  int intersectSegment(const Point& p1, const Point& p2, Point& pint) const;
  int intersectLine(const Point& p, const Vector& v, Point& pint) const;
  // Crossings of the boundary with the plane dot(x,planenor)=planed, sorted
  // along the line where the two planes meet.
  void intersectPlane(const Vector& polynor, const Vector& planenor,
                      float planed, float planetol, Array<Point>& pa) const;
  int pointinside(const Vector& normal, const Point& p) const;
  int isconvex() const;

  KR_POOL_ALLOCATION(Polygon, "Polygon");
};
KR_POOL_INIT(Polygon, polygon_pool_init)

std::ostream& operator<<(std::ostream& s, const Polygon& poly);

// Segments along which two polygons overlap, as consecutive point pairs.
void IntersectPolyPoly(const Polygon& p1, const Polygon& p2, Array<Point>& pa);
int IntersectPlaneSegment(const Vector& normal, float d, const Point& p1,
                          const Point& p2, Point& pint);
float adjusttolerance(float tol);

// Direction along which cmpinter orders points.
extern Vector gvint;
int cmpinter(const Point* p1, const Point* p2);

// Sorts a[0..n-1] by a three-way comparison; equal elements in any order.
template <class T>
void hqsort(T* a, int n, int (*cmp)(const T*, const T*)) {
  std::sort(a, a + n, [cmp](const T& x, const T& y) { return cmp(&x, &y) < 0; });
}

int MOD3(int j);
inline int sign(float f) { return f > 0.f ? 1 : f < 0.f ? -1 : 0; }

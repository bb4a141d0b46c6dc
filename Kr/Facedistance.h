// Closest point of a triangle or a segment to a point.
#pragma once

#include "Kr/Geometry.h"

// Barycentric weights of a triangle's three corners.
class Bary {
 public:
  Bary() {}
  Bary(float a, float b, float c) {
    _c[0] = a;
    _c[1] = b;
    _c[2] = c;
  }
  float& operator[](int i) { return _c[i]; }
  const float& operator[](int i) const { return _c[i]; }

 private:
  float _c[3];
};

// Squared distance from p to clp, the closest point of triangle p1 p2 p3;
// bary receives the barycentric coordinates of clp.
float ProjectPTri(const Point& p, const Point& p1, const Point& p2,
                  const Point& p3, Bary& bary, Point& clp);
float DistPointTriangle2(const Point& p, const Point& p1, const Point& p2,
                         const Point& p3);
// Squared distance from p to segment p1 p2; *t (when t is not null) receives
// the weight of p1 in the closest point.
float ProjectPSeg(const Point& p, const Point& p1, const Point& p2, float* t);

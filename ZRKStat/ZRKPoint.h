#ifndef TESKEL_ZRKSTAT_ZRKPOINT_H
#define TESKEL_ZRKSTAT_ZRKPOINT_H

#include <cmath>
#include <stdexcept>

namespace Teskel {

// A contour point: three doubles with the vector operations the contour tools
// use. It mirrors the mesh library's point so that the two can be merged into
// one type.
class ZRKPoint {
 public:
  ZRKPoint() : v{0.0, 0.0, 0.0} {}
  ZRKPoint(double x, double y, double z) : v{x, y, z} {}

  double& operator[](int i) {
    check(i);
    return v[i];
  }
  double operator[](int i) const {
    check(i);
    return v[i];
  }
  double operator()(int i) const { return (*this)[i]; }

  ZRKPoint operator+(const ZRKPoint& p) const { return ZRKPoint(v[0] + p.v[0], v[1] + p.v[1], v[2] + p.v[2]); }
  ZRKPoint operator-(const ZRKPoint& p) const { return ZRKPoint(v[0] - p.v[0], v[1] - p.v[1], v[2] - p.v[2]); }
  ZRKPoint operator*(double s) const { return ZRKPoint(v[0] * s, v[1] * s, v[2] * s); }
  ZRKPoint operator/(double s) const { return ZRKPoint(v[0] / s, v[1] / s, v[2] / s); }
  ZRKPoint& operator+=(const ZRKPoint& p) {
    for (int i = 0; i < 3; ++i) v[i] += p.v[i];
    return *this;
  }
  ZRKPoint& operator/=(double s) {
    for (int i = 0; i < 3; ++i) v[i] /= s;
    return *this;
  }
  double norm2() const { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }
  double norm() const { return std::sqrt(norm2()); }

  double v[3];

 private:
  static void check(int i) {
    if (i < 0 || i > 2) throw std::out_of_range("invalid index for point coordinates");
  }
};

// Euclidean distance of two points.
inline double distance(const ZRKPoint& a, const ZRKPoint& b) { return (a - b).norm(); }

}  // namespace Teskel

#endif

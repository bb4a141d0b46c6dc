#ifndef TESKEL_CORE_POINT_H
#define TESKEL_CORE_POINT_H

#include <cmath>
#include <stdexcept>

namespace Teskel {

// A 3-vector of doubles; positions, normals, uv pairs and complex values
// (real, imaginary, 0) all travel as points.
class Point {
public:
    Point() : v{0.0, 0.0, 0.0} {}
    Point(double x, double y, double z) : v{x, y, z} {}

    double& operator[](int i) {
        check(i);
        return v[i];
    }
    double operator[](int i) const {
        check(i);
        return v[i];
    }
    double operator()(int i) const {
        check(i);
        return v[i];
    }

    double norm() const { return std::sqrt(norm2()); }
    double norm2() const { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

    Point& operator+=(const Point& p) {
        v[0] += p.v[0]; v[1] += p.v[1]; v[2] += p.v[2];
        return *this;
    }
    Point& operator-=(const Point& p) {
        v[0] -= p.v[0]; v[1] -= p.v[1]; v[2] -= p.v[2];
        return *this;
    }
    Point& operator*=(double s) {
        v[0] *= s; v[1] *= s; v[2] *= s;
        return *this;
    }
    Point& operator/=(double s) {
        v[0] /= s; v[1] /= s; v[2] /= s;
        return *this;
    }
    Point operator+(const Point& p) const { return Point(v[0] + p.v[0], v[1] + p.v[1], v[2] + p.v[2]); }
    Point operator-(const Point& p) const { return Point(v[0] - p.v[0], v[1] - p.v[1], v[2] - p.v[2]); }
    Point operator*(double s) const { return Point(v[0] * s, v[1] * s, v[2] * s); }
    Point operator/(double s) const { return Point(v[0] / s, v[1] / s, v[2] / s); }
    double operator*(const Point& p) const { return v[0] * p.v[0] + v[1] * p.v[1] + v[2] * p.v[2]; }
    // Cross product this x p.
    Point operator^(const Point& p) const {
        return Point(v[1] * p.v[2] - v[2] * p.v[1], v[2] * p.v[0] - v[0] * p.v[2],
                     v[0] * p.v[1] - v[1] * p.v[0]);
    }
    Point operator-() const { return Point(-v[0], -v[1], -v[2]); }

    // Exact component equality; lexicographic order (x, then y, then z).
    bool operator==(const Point& p) const { return v[0] == p.v[0] && v[1] == p.v[1] && v[2] == p.v[2]; }
    bool operator!=(const Point& p) const { return !(*this == p); }
    bool operator<(const Point& p) const {
        if (v[0] != p.v[0]) return v[0] < p.v[0];
        if (v[1] != p.v[1]) return v[1] < p.v[1];
        return v[2] < p.v[2];
    }

    // This vector rotated by angle (radians) about the axis through the
    // origin along axis, right-handed (Rodrigues' formula).
    Point rotate(double angle, Point axis) const {
        double n = axis.norm();
        if (n == 0.0) return *this;
        axis /= n;
        double c = std::cos(angle), s = std::sin(angle);
        return *this * c + (axis ^ *this) * s + axis * ((axis * *this) * (1.0 - c));
    }

    // Angle in [0, pi] between this vector and p.
    double angleBetween(const Point& p) const {
        double d = norm() * p.norm();
        if (d == 0.0) return 0.0;
        double c = (*this * p) / d;
        if (c > 1.0) c = 1.0;
        if (c < -1.0) c = -1.0;
        return std::acos(c);
    }

    double v[3];

private:
    static void check(int i) {
        if (i < 0 || i > 2) throw std::out_of_range("invalid index for point coordinates");
    }
};

inline Point operator*(double s, const Point& p) { return p * s; }

}  // namespace Teskel

#endif

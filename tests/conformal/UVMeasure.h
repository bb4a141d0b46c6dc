// Conformality and modulus of a uv mesh made from a generated cylinder.
#ifndef TESKEL_TESTS_CONFORMAL_UVMEASURE_H
#define TESKEL_TESTS_CONFORMAL_UVMEASURE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "Core/Solid.h"

namespace paramfix {

using namespace Teskel;

// Conformality and modulus of a uv mesh cut from a cylinder of height h
// along one trajectory: vertices name their source under "sfather".
struct Measure {
    double distortion;  // area-weighted mean ratio of the singular values
    double modulus;     // boundary distance / period
};

inline Measure measure(Solid& m, double height)
{
    Measure r{0, 0};
    double area = 0;
    for (SolidFaceIterator it(&m); !it.end(); ++it) {
        Point p[3], q[3];
        int k = 0;
        for (FaceVertexIterator v(*it); !v.end(); ++v, ++k) {
            p[k] = (*v)->point();
            q[k] = Trait::getUV((*v)->string());
        }
        // Orthonormal frame of the 3-D triangle.
        Point e1 = p[1] - p[0], e2 = p[2] - p[0];
        Point x = e1 / e1.norm();
        Point n = e1 ^ e2;
        Point y = (n ^ e1);
        y /= y.norm();
        const double a11 = e1 * x, a12 = e2 * x, a22 = e2 * y;  // (e1, e2) in the frame; e1 * y = 0
        Point f1 = q[1] - q[0], f2 = q[2] - q[0];
        // J maps frame coordinates to uv: J [a11 a12; 0 a22] = [f1 f2].
        const double j11 = f1[0] / a11, j21 = f1[1] / a11;
        const double j12 = (f2[0] - j11 * a12) / a22, j22 = (f2[1] - j21 * a12) / a22;
        const double s = j11 * j11 + j12 * j12 + j21 * j21 + j22 * j22, d = std::fabs(j11 * j22 - j12 * j21);
        const double disc = std::sqrt(std::max(0.0, s * s / 4 - d * d));
        const double smax = std::sqrt(s / 2 + disc), smin = std::sqrt(std::max(1e-300, s / 2 - disc));
        const double a = n.norm() / 2;
        r.distortion += a * smax / smin;
        area += a;
    }
    r.distortion /= area;

    std::map<int, std::vector<Point>> copies;
    Point top, bottom;
    int nt = 0, nb = 0;
    for (SolidVertexIterator it(&m); !it.end(); ++it) {
        Vertex* v = *it;
        const Point uv = Trait::getUV(v->string());
        copies[std::atoi(Trait::getTraitValue(v->string(), "sfather").c_str())].push_back(uv);
        if (std::fabs(v->point()[2]) < 1e-9) bottom += uv, ++nb;
        if (std::fabs(v->point()[2] - height) < 1e-9) top += uv, ++nt;
    }
    Point period;
    int np = 0;
    for (auto& c : copies)
        if (c.second.size() == 2) {
            Point d = c.second[1] - c.second[0];
            if (np && d * period < 0) d = -d;
            period += d;
            ++np;
        }
    period /= np;
    Point across = top / nt - bottom / nb;
    Point unit = period / period.norm();
    const double dist = (across - unit * (across * unit)).norm();
    r.modulus = dist / period.norm();
    return r;
}

}  // namespace paramfix

#endif

// Algebraic least-squares circle through the (x, y) coordinates of points.
#ifndef TESKEL_CONFORMAL_CIRCLEFIT_H
#define TESKEL_CONFORMAL_CIRCLEFIT_H

#include "Core/Point.h"
#include "Core/SList.h"

namespace Teskel {

class CircleFit {
public:
    CircleFit() {}
    ~CircleFit() {}
    // a*d - c*b
    double Det2x2(double a, double b, double c, double d);
    // Determinant of the rows (a, b, c), (d, e, f), (g, h, i).
    double Det3x3(double a, double b, double c, double d, double e, double f, double g, double h, double i);
    // Fits x^2 + y^2 - 2 cx x - 2 cy y + K = 0; false (outputs untouched) when
    // the normal system is degenerate.
    bool directFit(double& cx, double& cy, double& r, List<Point>& points);
};

}  // namespace Teskel

#endif

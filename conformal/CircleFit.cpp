/*
 * Fits a circle to the x and y of listed points by linear least squares, solving the 3 x 3 normal
 * equations by Cramer's rule, and multiplies a 3 x 3 matrix by a point.
 */
#include "conformal/CircleFit.h"

#include <cmath>
#include <exception>

#include "conformal/Matrix.h"

namespace Teskel {

double CircleFit::Det2x2(double a, double b, double c, double d) { return a * d - c * b; }

double CircleFit::Det3x3(double a, double b, double c, double d, double e, double f, double g, double h,
                         double i)
{
    return a * (e * i - f * h) - d * (b * i - h * c) + g * (f * b - e * c);
}

namespace {

// Determinant of the columns c0, c1, c2 (each three entries), expanded along
// the first column.
double det(const double* c0, const double* c1, const double* c2)
{
    return c0[0] * (c1[1] * c2[2] - c2[1] * c1[2]) - c0[1] * (c1[0] * c2[2] - c2[0] * c1[2]) +
           c0[2] * (c1[0] * c2[1] - c2[0] * c1[1]);
}

}  // namespace

bool CircleFit::directFit(double& cx, double& cy, double& r, List<Point>& points)
{
    // The sums are the normal-equation coefficients for the residual u - 2 cx x - 2 cy y + K,
    // where u = x^2 + y^2.
    double Sx = 0, Sy = 0, N = 0, Sxx = 0, Sxy = 0, Syy = 0, Sx2 = 0, Sy2 = 0, Rx = 0, Ry = 0, R = 0;
    for (ListNode<Point>* n = points.head(); n; n = n->next()) {
        const double x = (*n->data())[0], y = (*n->data())[1], u = x * x + y * y;
        Sx += x;
        Sy += y;
        N += 1;
        Sxx += -2 * x * x;
        Sxy += -2 * x * y;
        Syy += -2 * y * y;
        Sx2 += -2 * x;
        Sy2 += -2 * y;
        Rx -= u * x;
        Ry -= u * y;
        R -= u;
    }
    // Rows (Sxx, Sxy, Sx | Rx), (Sxy, Syy, Sy | Ry), (Sx2, Sy2, N | R), held
    // here as columns.
    const double c0[3] = {Sxx, Sxy, Sx2}, c1[3] = {Sxy, Syy, Sy2}, c2[3] = {Sx, Sy, N}, b[3] = {Rx, Ry, R};
    const double g = det(c0, c1, c2);
    // Fewer than three points, or collinear ones, make g zero in exact arithmetic; the negated
    // test also rejects a NaN g.
    if (!(std::fabs(g) > 1e-10)) return false;
    const double x0 = det(b, c1, c2) / g;
    const double x1 = det(c0, b, c2) / g;
    const double K = det(c0, c1, b) / g;
    cx = x0;
    cy = x1;
    // K = cx^2 + cy^2 - r^2; for the unit circle about the origin K = -1, so r = 1.
    r = std::sqrt(cx * cx + cy * cy - K);
    return true;
}

void Matrix::MatrixTimesPoint(Point p, Point& out)
{
    // Entry [j][i] multiplies p[j] into component i, so the first index of m_entries picks the
    // column here.
    if (m_rows != 3 || m_cols != 3) throw std::bad_exception();
    Point r;
    for (int i = 0; i < 3; ++i)
        r[i] = m_entries[0][i] * p[0] + m_entries[1][i] * p[1] + m_entries[2][i] * p[2];
    out = r;
}

}  // namespace Teskel

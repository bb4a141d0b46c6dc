/*
 * Samples a float volume at world points by trilinear interpolation and resamples one volume onto
 * another grid. sampleIndices turns each coordinate into the two bracketing sample indices.
 * trilinear blends the eight surrounding samples with blend. Both interpolate_point overloads and
 * both interpolate overloads route through trilinear, and they differ only in the value used
 * outside the source grid. The interpolate loops walk the target grid without its bxi/byi/bzi
 * border samples at each end and place index i at xMin + (i - bxi) * dx. The source grid is
 * indexed from its xMin with no border offset.
 */
#include "source/Interpolate.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

// Lower and upper sample index of one coordinate; false when either falls
// outside [0, count) or the coordinate is not a number.
bool sampleIndices(float coordinate, float minimum, float spacing, long count, int& lower, int& upper)
{
    // q is the fractional sample position; with minimum 0, spacing 0.5 and coordinate 1.25, q is
    // 2.5, giving indices 2 and 3. A coordinate exactly on a sample gives the same index twice.
    float q = (coordinate - minimum) / spacing;
    double low = std::floor(static_cast<double>(q));
    double high = std::ceil(static_cast<double>(q));
    // count passes through int before the bound test. With count 4, q = 3 gives indices 3 and 3
    // and is inside, while q = 3.1 gives an upper index of 4 and is outside.
    double limit = static_cast<double>(static_cast<int>(count));
    // Written as a negated conjunction so that a NaN q, which fails every comparison, is rejected
    // rather than cast to int.
    if (!(low >= 0 && low < limit && high >= 0 && high < limit))
        return false;
    lower = static_cast<int>(low);
    upper = static_cast<int>(high);
    return true;
}

// One linear blend: (upper * w + (span - w) * lower) / span, the numerator
// formed in double and rounded to float, the division in float.
inline float blend(float upper, float lower, float w, float span)
{
    // w is the distance from the lower sample, so w = 0 yields lower and w = span yields upper;
    // lower 10, upper 20, w 0.25, span 1 gives (5 + 7.5) / 1 = 12.5.
    float numerator = static_cast<float>(static_cast<double>(upper) * w + (static_cast<double>(span) - w) * lower);
    return numerator / span;
}

float trilinear(float* point, floatArray3D const& source, Grid3D const* g, bool exitOutside, bool shifted,
                float outside)
{
    const float x = point[0], y = point[1], z = point[2];
    int i0, i1, j0, j1, k0, k1;
    // The tests short-circuit, so the y and z indices stay unset when x already fails; they are
    // not read on that path.
    bool inside = sampleIndices(x, g->xMin, g->dx, g->m, i0, i1) && sampleIndices(y, g->yMin, g->dy, g->n, j0, j1)
                  && sampleIndices(z, g->zMin, g->dz, g->p, k0, k1);
    if (!inside) {
        if (exitOutside) {
            std::cout << "outside range" << std::endl;
            std::exit(1);
        }
        return outside;
    }
    // World positions of the lower samples are taken before the shift, so the weights always come
    // from the unshifted grid geometry.
    const float x0 = static_cast<float>(i0) * g->dx + g->xMin;
    const float y0 = static_cast<float>(j0) * g->dy + g->yMin;
    const float z0 = static_cast<float>(k0) * g->dz + g->zMin;
    // The shifts change only which voxels are read, never the weights.
    if (shifted) {
        i0 += static_cast<int>(g->xShift);
        i1 += static_cast<int>(g->xShift);
        j0 += static_cast<int>(g->yShift);
        j1 += static_cast<int>(g->yShift);
        k0 += static_cast<int>(g->zShift);
        k1 += static_cast<int>(g->zShift);
    }
    // Each weight is the distance from the lower sample, which lies in [0, spacing] because the
    // lower index is the floor of q.
    const float wy = std::fabs(y0 - y);
    const float wx = std::fabs(x0 - x);
    const float wz = std::fabs(z0 - z);
    const float dx = g->dx, dy = g->dy, dz = g->dz;

    // Blends along y at the four (i, k) corner pairs first, then along x on each z layer, then
    // along z.
    const float a00 = blend(source(i0, j1, k0), source(i0, j0, k0), wy, dy);
    const float a10 = blend(source(i1, j1, k0), source(i1, j0, k0), wy, dy);
    const float b0 = blend(a10, a00, wx, dx);
    const float a01 = blend(source(i0, j1, k1), source(i0, j0, k1), wy, dy);
    const float a11 = blend(source(i1, j1, k1), source(i1, j0, k1), wy, dy);
    const float b1 = blend(a11, a01, wx, dx);
    // Same formula as blend, but the final division is done in double and then rounded to float.
    const float numerator = static_cast<float>(static_cast<double>(b1) * wz + (static_cast<double>(dz) - wz) * b0);
    return static_cast<float>(static_cast<double>(numerator) / dz);
}

} // namespace

float interpolate_point(float* point, floatArray3D const& source, Grid3D const* grid, bool exitOutside,
                        bool shifted)
{
    // 1e20 is the default result for points outside the source grid.
    return trilinear(point, source, grid, exitOutside, shifted, 1e20f);
}

float interpolate_point(float* point, floatArray3D const& source, Grid3D const* grid, bool exitOutside,
                        bool shifted, float outside)
{
    return trilinear(point, source, grid, exitOutside, shifted, outside);
}

void interpolate(floatArray3D& target, floatArray3D& source, Grid3D* tg, Grid3D* sourceGrid, bool shifted)
{
    std::cout << "interpolating..." << std::endl;
    // With m = 10 and bxi = 2, i runs from 2 to 7, and i = 2 lands exactly on xMin.
    for (long i = tg->bxi; i < tg->m - tg->bxi; ++i)
        for (long j = tg->byi; j < tg->n - tg->byi; ++j)
            for (long k = tg->bzi; k < tg->p - tg->bzi; ++k) {
                float point[3] = {tg->xMin + static_cast<float>(i - tg->bxi) * tg->dx,
                                  tg->yMin + static_cast<float>(j - tg->byi) * tg->dy,
                                  tg->zMin + static_cast<float>(k - tg->bzi) * tg->dz};
                float value = trilinear(point, source, sourceGrid, false, shifted, 1e20f);
                // Any result above 1e10, whether the outside sentinel or a real value, is replaced
                // by voxel (0, 0, 0) of the source.
                if (value > 1e10f)
                    value = source(0, 0, 0);
                target(i, j, k) = value;
            }
    std::cout << "done" << std::endl;
}

void interpolate(floatArray3D& target, floatArray3D& source, Grid3D* tg, Grid3D* sourceGrid, bool shifted,
                 float outside)
{
    std::printf("bxi %d byi %d bzi %d\n", static_cast<int>(tg->bxi), static_cast<int>(tg->byi),
                static_cast<int>(tg->bzi));
    std::printf("xs %d xf %d -- ys %d yf %d -- zs %d zf %d\n", static_cast<int>(tg->bxi),
                static_cast<int>(tg->m - tg->bxi), static_cast<int>(tg->byi), static_cast<int>(tg->n - tg->byi),
                static_cast<int>(tg->bzi), static_cast<int>(tg->p - tg->bzi));
    std::printf("interpolating...\n");
    std::fflush(stdout);
    for (long i = tg->bxi; i < tg->m - tg->bxi; ++i)
        for (long j = tg->byi; j < tg->n - tg->byi; ++j)
            for (long k = tg->bzi; k < tg->p - tg->bzi; ++k) {
                float point[3] = {tg->xMin + static_cast<float>(i - tg->bxi) * tg->dx,
                                  tg->yMin + static_cast<float>(j - tg->byi) * tg->dy,
                                  tg->zMin + static_cast<float>(k - tg->bzi) * tg->dz};
                // Outside samples receive the caller's value unchanged, with no threshold test.
                target(i, j, k) = trilinear(point, source, sourceGrid, false, shifted, outside);
            }
    std::printf("done\n");
    std::fflush(stdout);
}

int round_to_int(float v)
{
    // Halves round upward: 2.5 gives 3 and -2.5 gives -2.
    double r = std::floor(static_cast<double>(v) + 0.5);
    if (std::isnan(r))
        return 0;
    // The clamps come before the cast, because converting an out-of-range double to int is
    // undefined.
    if (r >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (r <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(r);
}

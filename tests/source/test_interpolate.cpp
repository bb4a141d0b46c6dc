/*
 * Checks interpolation from Interpolate: interpolate_point for single points, and interpolate for
 * filling a target grid from a source grid. A linear field sampled on a grid must come back, up to
 * float rounding, anywhere inside it, so most tests compare against that field. Other tests pin
 * the border: points on the last sample or just past it, NaN or huge coordinates, target border
 * bands left untouched, and shifted reads into the volume's margin. round_to_int is checked for
 * halves, saturation and NaN.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "source/Interpolate.h"

using testing::ExitedWithCode;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

Grid3D gridAt(float x0, float y0, float z0, long m, long n, long p, float dx, float dy, float dz)
{
    Grid3D g;
    g.xMin = x0;
    g.yMin = y0;
    g.zMin = z0;
    g.m = m;
    g.n = n;
    g.p = p;
    g.dx = dx;
    g.dy = dy;
    g.dz = dz;
    // The max fields hold the last sample position, min + (count - 1) x spacing. For example, 5
    // samples from -2 at 0.5 end at 0.
    g.xMax = x0 + (m - 1) * dx;
    g.yMax = y0 + (n - 1) * dy;
    g.zMax = z0 + (p - 1) * dz;
    return g;
}

float linear(float x, float y, float z)
{
    return 2.0f * x - 3.0f * y + 0.5f * z + 7.0f;
}

// A source volume sampling the linear field on grid g.
floatArray3D sampled(const Grid3D& g)
{
    // v(i, j, k) holds the field at the world position of sample (i, j, k).
    floatArray3D v(g.m, g.n, g.p);
    for (long i = 0; i < g.m; ++i)
        for (long j = 0; j < g.n; ++j)
            for (long k = 0; k < g.p; ++k)
                v(i, j, k) = linear(g.xMin + i * g.dx, g.yMin + j * g.dy, g.zMin + k * g.dz);
    return v;
}

float at(floatArray3D const& v, Grid3D const& g, float x, float y, float z, bool shifted = false)
{
    float point[3] = {x, y, z};
    // false as the fourth argument keeps an outside point from ending the program, as
    // BorderOfTheSourceGrid shows, and the default outside value applies.
    return interpolate_point(point, v, &g, false, shifted);
}

} // namespace

TEST(Interpolate, ReproducesLinearFieldsInsideTheGrid)
{
    Grid3D g = gridAt(-2.0f, 1.0f, 0.5f, 5, 4, 6, 0.5f, 1.25f, 2.0f);
    floatArray3D v = sampled(g);
    // The points include both corners, (-2, 1, 0.5) and (0, 4.75, 10.5), and points just inside
    // the far faces.
    const float points[][3] = {{-2, 1, 0.5f},      {-1.5f, 2.25f, 2.5f}, {-1.3f, 1.7f, 3.1f},
                               {0, 4.75f, 10.5f},  {-0.01f, 4.7f, 10.4f}, {-1.75f, 3.0f, 9.99f}};
    for (const auto& p : points)
        EXPECT_NEAR(at(v, g, p[0], p[1], p[2]), linear(p[0], p[1], p[2]), 2e-5f)
            << p[0] << " " << p[1] << " " << p[2];

    // A sample point returns the sample exactly.
    EXPECT_EQ(at(v, g, -1.5f, 2.25f, 2.5f), v(1, 1, 1));

    // Resampling onto a finer grid inside the source reproduces the field.
    Grid3D fine = gridAt(-2.0f, 1.0f, 0.5f, 9, 7, 11, 0.25f, 0.625f, 1.0f);
    floatArray3D target(fine.m, fine.n, fine.p);
    CaptureStdout();
    interpolate(target, v, &fine, &g, false);
    EXPECT_EQ(GetCapturedStdout(), "interpolating...\ndone\n");
    for (long i = 0; i < fine.m; ++i)
        for (long j = 0; j < fine.n; ++j)
            for (long k = 0; k < fine.p; ++k)
                ASSERT_NEAR(target(i, j, k), linear(-2.0f + i * 0.25f, 1.0f + j * 0.625f, 0.5f + k * 1.0f), 2e-5f);
}

TEST(Interpolate, BlendsBetweenTwoPlanes)
{
    Grid3D g = gridAt(0, 0, 0, 2, 1, 1, 1, 1, 1);
    floatArray3D v(2, 1, 1);
    v(1, 0, 0) = 10;
    // v(0, 0, 0) keeps its initial value, expected to be 0, so x = 0.25 gives a quarter of 10.
    EXPECT_FLOAT_EQ(at(v, g, 0.25f, 0, 0), 2.5f);
}

TEST(Interpolate, BorderOfTheSourceGrid)
{
    Grid3D g = gridAt(1.0f, 0, 0, 3, 2, 2, 0.5f, 1, 1);
    floatArray3D v = sampled(g);
    // The last sample itself counts as inside. One float step past xMax or before xMin, or y =
    // 1.0001 past yMax = 1, gives the outside value 1e20.
    EXPECT_FLOAT_EQ(at(v, g, g.xMax, 1, 1), v(2, 1, 1));
    EXPECT_EQ(at(v, g, std::nextafter(g.xMax, 10.0f), 0, 0), 1e20f);
    EXPECT_EQ(at(v, g, std::nextafter(g.xMin, -10.0f), 0, 0), 1e20f);
    EXPECT_EQ(at(v, g, 1.5f, 1.0001f, 0), 1e20f);
    // NaN and 1e30 count as outside too.
    EXPECT_EQ(at(v, g, NAN, 0, 0), 1e20f);
    EXPECT_EQ(at(v, g, 1e30f, 0, 0), 1e20f);
    float point[3] = {-5, 0, 0};
    // A sixth argument replaces 1e20, and true as the fourth argument makes an outside point end
    // the program with status 1.
    EXPECT_EQ(interpolate_point(point, v, &g, false, false, -7.0f), -7.0f);
    EXPECT_EXIT(interpolate_point(point, v, &g, true, false), ExitedWithCode(1), "");
}

TEST(Interpolate, TargetBeyondSourceAndBorderBands)
{
    Grid3D source = gridAt(0, 0, 0, 3, 3, 3, 1, 1, 1);
    floatArray3D v = sampled(source);
    v(0, 0, 0) = -42;

    // Target of 10 samples along x with a border of 2: x indices 0, 1, 8, 9
    // are left alone and index 2 samples x = xMin.
    Grid3D target = gridAt(-1, 0, 0, 10, 1, 1, 0.5f, 1, 1);
    // With bxi = 2, the target's xMin is the world position of index 2, so index i samples -1 + (i
    // - 2) x 0.5. Index 5 is then 0.5, halfway between source samples 0 and 1, and index 7 is 1.5.
    target.bxi = 2;
    floatArray3D t(10, 1, 1);
    t.setToValue(99);
    CaptureStdout();
    interpolate(t, v, &target, &source, false);
    GetCapturedStdout();
    for (long i : {0L, 1L, 8L, 9L})
        EXPECT_EQ(t(i, 0, 0), 99.0f) << i;
    // World x = -1, -0.5 lie outside the source: its voxel (0, 0, 0).
    EXPECT_EQ(t(2, 0, 0), -42.0f);
    EXPECT_EQ(t(3, 0, 0), -42.0f);
    EXPECT_EQ(t(4, 0, 0), -42.0f);  // x = 0 is the corner sample itself
    EXPECT_FLOAT_EQ(t(5, 0, 0), (-42.0f + v(1, 0, 0)) / 2);
    EXPECT_FLOAT_EQ(t(7, 0, 0), (v(1, 0, 0) + v(2, 0, 0)) / 2);

    // The six-argument form stores the outside value as it comes.
    floatArray3D u(10, 1, 1);
    CaptureStdout();
    interpolate(u, v, &target, &source, false, -1.0f);
    // The six-argument form also prints the bands and index ranges. xf 8 is 10 - 2, matching the
    // untouched indices 8 and 9.
    EXPECT_EQ(GetCapturedStdout(), "bxi 2 byi 0 bzi 0\nxs 2 xf 8 -- ys 0 yf 1 -- zs 0 zf 1\ninterpolating...\ndone\n");
    EXPECT_EQ(u(2, 0, 0), -1.0f);
    // Border voxels of a fresh array are expected to stay 0.
    EXPECT_EQ(u(0, 0, 0), 0.0f);
}

TEST(Interpolate, ShiftedReadsTheVolumeMargin)
{
    Grid3D g = gridAt(0, 0, 0, 2, 2, 2, 1, 1, 1);
    g.xShift = 1;
    g.yShift = 2;
    g.zShift = 0;
    floatArray3D v(4, 4, 2);
    v(1, 2, 0) = 5;
    v(2, 2, 0) = 9;
    // Shifts of 1 and 2 offset the index into v, so x = 0.5 blends v(1, 2, 0) = 5 and v(2, 2, 0) =
    // 9 into 7. Without the shift it blends v(0, 0, 0) and v(1, 0, 0), which are both 0.
    EXPECT_FLOAT_EQ(at(v, g, 0.5f, 0, 0, true), 7.0f);
    EXPECT_FLOAT_EQ(at(v, g, 0.5f, 0, 0, false), 0.0f);
}

TEST(Interpolate, RoundToInt)
{
    const struct
    {
        float in;
        int out;
    } cases[] = {{2.5f, 3}, {-2.5f, -2}, {-2.6f, -3}, {0.49f, 0}, {3e9f, 2147483647}, {NAN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(round_to_int(c.in), c.out) << c.in;
}

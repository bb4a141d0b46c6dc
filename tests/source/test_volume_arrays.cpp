/*
 * Unit tests for floatArray3D, floatArray1D, Grid3D and Teskel::out_of_range. They cover element
 * layout and inclusive index ranges, buffer reuse by initialize, and how copy, move and assignment
 * treat buffers and ranges. They also cover scalar arithmetic and the text that setMinMax,
 * Grid3D::print and what() send to standard output, which is captured and compared exactly.
 */
#include <gtest/gtest.h>

#include <string>

#include "source/Grid3D.h"
#include "source/OutOfRange.h"
#include "source/floatArray3D.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

TEST(FloatArray3D, InitializeLaysOutThirdIndexFastest)
{
    floatArray3D a(2, 3, 4);
    EXPECT_EQ(a.getIndex1Size(), 2);
    EXPECT_EQ(a.getIndex3Size(), 4);
    EXPECT_EQ(a.getIndex1Begin(), 0);
    // End indices are inclusive: the last valid index, size minus one.
    EXPECT_EQ(a.getIndex1End(), 1);
    EXPECT_EQ(a.getIndex2End(), 2);
    EXPECT_EQ(a.getIndex3End(), 3);
    for (long i = 0; i < 24; ++i)
        EXPECT_EQ(a.data[i], 0.0f);
    // The element (i, j, k) sits at (i * 3 + j) * 4 + k; for example, (1, 2, 3) is 12 + 8 + 3 =
    // 23, the last slot.
    EXPECT_EQ(&a(1, 2, 3), &a.data[23]);
    EXPECT_EQ(&a(0, 0, 1), &a.data[1]);
    EXPECT_EQ(&a(0, 1, 0), &a.data[4]);
    EXPECT_EQ(&a(1, 0, 0), &a.data[12]);

    float* buffer = a.data;
    a(1, 1, 1) = 5;
    a.initialize(2, 3, 4);
    // Reinitializing with the same sizes keeps the buffer and zeroes it.
    EXPECT_EQ(a.data, buffer);
    EXPECT_EQ(a(1, 1, 1), 0.0f);

    a.initialize(1, 1, 2);
    EXPECT_EQ(a.voxelCount(), 2);
    EXPECT_EQ(a.getIndex3End(), 1);
}

TEST(FloatArray3D, AssignmentSizesEmptyTargetAndKeepsFilledTargetRanges)
{
    floatArray3D source(2, 2, 2);
    for (long i = 0; i < 8; ++i)
        source.data[i] = float(i + 1);
    // With index1Begin = 3, the valid first indices become 3..4.
    source.index1Begin = 3;
    source.index1End = 4;

    floatArray3D empty;
    // An empty target takes the source's sizes, its shifted range and a buffer of its own, so (4,
    // 1, 1) reaches the last value, 8.
    empty = source;
    EXPECT_EQ(empty.getIndex1Size(), 2);
    EXPECT_EQ(empty.getIndex1Begin(), 3);
    EXPECT_EQ(empty.getIndex1End(), 4);
    EXPECT_NE(empty.data, source.data);
    EXPECT_EQ(empty(4, 1, 1), 8.0f);

    floatArray3D filled(2, 2, 2);
    // A target that already holds the same sizes keeps its own begin of 0 and copies only the
    // values.
    filled = source;
    EXPECT_EQ(filled.getIndex1Begin(), 0);
    EXPECT_EQ(filled(1, 1, 1), 8.0f);

    // A target of other sizes takes the source's shape rather than
    // overrunning its buffer.
    floatArray3D small(1, 1, 1);
    small = source;
    EXPECT_EQ(small.voxelCount(), 8);
    // The resized target also takes the begin of 3, so the last value again sits at (4, 1, 1).
    EXPECT_EQ(small(4, 1, 1), 8.0f);
}

TEST(FloatArray3D, CopiesOwnTheirBuffers)
{
    floatArray3D source(2, 1, 1);
    source.data[0] = 4;
    source.data[1] = -6;
    floatArray3D copy(source);
    copy(0, 0, 0) = 100;
    EXPECT_EQ(source(0, 0, 0), 4.0f);

    // Division returns a new array and leaves source unchanged.
    floatArray3D half = source / 2.0f;
    EXPECT_EQ(half(0, 0, 0), 2.0f);
    EXPECT_EQ(half(1, 0, 0), -3.0f);
    EXPECT_EQ(source(1, 0, 0), -6.0f);

    source *= 3.0f;
    EXPECT_EQ(source(1, 0, 0), -18.0f);
    source.setToValue(7);
    EXPECT_EQ(source(0, 0, 0), 7.0f);
    EXPECT_EQ(source(1, 0, 0), 7.0f);

    floatArray3D moved(std::move(copy));
    EXPECT_EQ(moved(0, 0, 0), 100.0f);
    // The moved-from array is left with a null buffer and a count of zero.
    EXPECT_EQ(copy.data, nullptr);
    EXPECT_EQ(copy.voxelCount(), 0);
}

TEST(FloatArray3D, SetMinMaxStoresAndPrintsRange)
{
    floatArray3D a(3, 1, 1);
    a.data[0] = 3;
    a.data[1] = -1;
    a.data[2] = 7;
    CaptureStdout();
    a.setMinMax();
    EXPECT_EQ(GetCapturedStdout(), "intensity range: -1.000000 7.000000\n");
    EXPECT_EQ(a.getMin(), -1.0f);
    EXPECT_EQ(a.getMax(), 7.0f);
}

TEST(FloatArray1D, IndexesFromItsBegin)
{
    floatArray1D a(3);
    EXPECT_EQ(a.getSize(), 3);
    EXPECT_EQ(a.getIndex1Size(), 3);
    a(2) = 5;
    a.index1Begin = 1;
    // With index1Begin = 1, a(3) addresses slot 2.
    EXPECT_EQ(a(3), 5.0f);
    floatArray1D b(a);
    b(3) = 1;
    EXPECT_EQ(a(3), 5.0f);
}

TEST(Grid3D, DefaultsAndPrint)
{
    Grid3D g;
    EXPECT_EQ(g.scale, 1.0f);
    EXPECT_EQ(g.bxi + g.byi + g.bzi + g.xShift + g.yShift + g.zShift, 0);
    g.m = 2;
    g.n = 3;
    g.p = 4;
    g.dx = 0.5f;
    g.dy = 1;
    g.dz = 2;
    g.xMin = -1;
    CaptureStdout();
    g.print();
    EXPECT_EQ(GetCapturedStdout(), "m,n,p: 2 3 4\ndx,dy,dz: 0.500000 1.000000 2.000000\n"
                                   "xMin, yMin, zMin: -1.000000 0.000000 0.000000\n");
}

TEST(OutOfRange, WhatPrintsMessage)
{
    CaptureStdout();
    // what() prints its message followed by a newline; the default message is "out of range".
    Teskel::out_of_range().what();
    Teskel::out_of_range("empty heap").what();
    EXPECT_EQ(GetCapturedStdout(), "out of range\nempty heap\n");
    try {
        throw Teskel::out_of_range("invalid index");
    } catch (const Teskel::out_of_range& e) {
        EXPECT_STREQ(e.message, "invalid index");
    }
}

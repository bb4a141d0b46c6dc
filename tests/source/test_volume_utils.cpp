/*
 * Tests of the VolumeUtils helpers. These cover the median of a float list and a median filter
 * that sets a one-voxel border to zero. They also cover .hdr and .img name mapping, key search in
 * text files with Findkey2, and the summaries that findMaxMin and display print. putFile and
 * contains come from VolumeFixtures. Printed text is captured and compared, and the Findkey2 call
 * on a missing file runs in a death test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "VolumeFixtures.h"
#include "source/VolumeUtils.h"

using testing::ExitedWithCode;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

TEST(VolumeUtils, Median)
{
    const struct
    {
        std::vector<float> values;
        float median;
    } cases[] = {
        {{3, 1, 2}, 2}, {{4, 1, 3, 2}, 2.5f}, {{5, 5, 1}, 5}, {{7}, 7}, {{-1, -1, -1, 8}, -1},
        {{NAN, 1, 2}, 2},
    };
    for (const auto& c : cases) {
        std::vector<float> list = c.values;
        // An even count averages the two middle values; for example, {4, 1, 3, 2} sorts to 1, 2,
        // 3, 4, giving (2 + 3) / 2 = 2.5.
        EXPECT_EQ(median(static_cast<int>(list.size()), list.data()), c.median);
        // median must not reorder the caller's list; the bytes are compared so the NaN case
        // compares too.
        EXPECT_EQ(std::memcmp(list.data(), c.values.data(), list.size() * sizeof(float)), 0)
            << "the list is left as it was";
    }
    std::vector<float> many(101);
    for (int i = 0; i < 101; ++i)
        many[i] = float((i * 37) % 101);
    // 37 and 101 share no factor, so the values are a permutation of 0..100 and their middle is
    // 50.
    EXPECT_EQ(median(101, many.data()), 50.0f);
}

TEST(VolumeUtils, MedianFilter)
{
    floatArray3D v(3, 3, 3);
    for (long i = 0; i < 27; ++i)
        v.data[i] = float((i * 7) % 27);
    // Index 13 is (1, 1, 1). The other values are 0..26 without 10; with 1000 added, the 14th of
    // the 27 sorted values is 14.
    v.data[13] = 1000;  // the centre is an outlier
    Median_Filter(v);
    for (long i = 0; i < 27; ++i)
        EXPECT_EQ(v.data[i], i == 13 ? 14.0f : 0.0f) << i;

    // Thin volumes become zero.
    floatArray3D thin(2, 5, 5);
    thin.setToValue(3);
    Median_Filter(thin);
    for (long i = 0; i < thin.voxelCount(); ++i)
        ASSERT_EQ(thin.data[i], 0.0f);

    // On a 4 x 5 x 6 ramp the filter keeps inner voxels of a linear field.
    floatArray3D ramp(4, 5, 6);
    for (long a = 0; a < 4; ++a)
        for (long b = 0; b < 5; ++b)
            for (long c = 0; c < 6; ++c)
                ramp(a, b, c) = float(a + 10 * b + 100 * c);
    Median_Filter(ramp);
    // Inner voxels of a field linear in each index keep their value, because the neighbourhood is
    // symmetric. (3, 2, 3) lies on the last plane of the first index, so it becomes 0.
    EXPECT_EQ(ramp(1, 2, 3), 321.0f);
    EXPECT_EQ(ramp(2, 3, 4), 432.0f);
    EXPECT_EQ(ramp(3, 2, 3), 0.0f);
}

TEST(VolumeUtils, AnalyzeNames)
{
    // The extension is replaced whatever its case, or added when there is none.
    EXPECT_EQ(header("brain.img"), "brain.hdr");
    EXPECT_EQ(image("brain.hdr"), "brain.img");
    EXPECT_EQ(header("scan"), "scan.hdr");
    EXPECT_EQ(image("x"), "x.img");
    EXPECT_EQ(header("out/seg.IMG"), "out/seg.hdr");
}

TEST(VolumeUtils, Findkey2)
{
    putFile("keys.txt", "top\nlevel 3\n");
    int found = -1;
    CaptureStdout();
    long end = Findkey2("keys.txt", "level", 0, &found, 0);
    EXPECT_EQ(found, 1);
    // "top\n" takes 4 bytes, so "level" fills offsets 4..8 and the returned offset is 9, just past
    // the key.
    EXPECT_EQ(end, 9);

    end = Findkey2("keys.txt", "absent", 0, &found, 0);
    EXPECT_EQ(found, 0);

    // Searching from past the only match finds nothing; a key spanning a
    // line end never matches.
    Findkey2("keys.txt", "level", 5, &found, 0);
    EXPECT_EQ(found, 0);
    Findkey2("keys.txt", "p\nl", 0, &found, 0);
    EXPECT_EQ(found, 0);

    std::FILE* file = std::fopen("keys.txt", "r");
    ASSERT_NE(file, nullptr);
    // This overload takes an open FILE. From offset 2, "3" is found at offset 10, so the end is
    // 11; a last argument of 1 prints the start offset.
    end = Findkey2(file, "3", 2, &found, 1);
    std::fclose(file);
    std::string out = GetCapturedStdout();
    EXPECT_EQ(found, 1);
    EXPECT_EQ(end, 11);
    EXPECT_TRUE(contains(out, "beg = 2\n"));

    // A file that cannot be opened ends the process with status 1.
    EXPECT_EXIT(Findkey2("no_such_file.txt", "x", 0, &found, 0), ExitedWithCode(1), "zrk file");
}

TEST(VolumeUtils, FindMaxMinAndDisplay)
{
    floatArray3D v(2, 2, 2);
    const float values[8] = {3, -5, 3, 3, -5, 3, 3, -5};
    std::copy(values, values + 8, v.data);
    CaptureStdout();
    findMaxMin(v);
    display(v, 0, 0, 1);
    floatArray3D line(1, 1, 3);
    line.data[0] = -0.5f;
    line.data[1] = 2;
    line.data[2] = 1.25f;
    findMaxMin(line);
    // MAX and MIN are the largest and smallest absolute values; for example, {3, -5} gives 5 and
    // 3. display prints element (0, 0, 1), which is data[1] = -5.
    EXPECT_EQ(GetCapturedStdout(), "MAX = 5, MIN = 3, max = 3, min = -5\n"
                                   "A( 0,0,1) =-5\n"
                                   "MAX = 2, MIN = 0.5, max = 2, min = -0.5\n");
}

/*
 * Checks the text volume routines of FileIO_3D by writing small volumes and lists, comparing file
 * contents byte for byte, and reading them back. writeDAT3D writes a header line of counts that
 * getDAT3DInfo and readDAT3D use. write_ascii writes bare values whose counts the reader must be
 * given. The death test covers the exit status and message for each kind of unreadable input and
 * for unwritable paths.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VolumeFixtures.h"
#include "source/FileIO_3D.h"

using testing::ExitedWithCode;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

TEST(AsciiVolumes, CountedVolumeRoundTrip)
{
    floatArray3D v(2, 1, 1);
    v(0, 0, 0) = 1;
    v(1, 0, 0) = 2.5f;
    FileIO_3D io;
    CaptureStdout();
    io.writeDAT3D(v, "counted.txt");
    // writeDAT3D prints a hint on every call, then writes the x y z counts followed by all values
    // on one line.
    EXPECT_EQ(GetCapturedStdout(), "The preferred and faster way of writing is to use write_ascii() routines.\n\n");
    EXPECT_EQ(fileBytes("counted.txt"), "2 1 1\n    1   2.5 \n");

    floatArray3D w(3, 7, 2);
    for (long i = 0; i < w.voxelCount(); ++i)
        w.data[i] = float(i) * 0.5f - 3;
    CaptureStdout();
    io.writeDAT3D(w, "counted2.txt");
    GetCapturedStdout();
    long a = 0, b = 0, c = 0;
    io.getDAT3DInfo("counted2.txt", a, b, c);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 7);
    EXPECT_EQ(c, 2);
    // The target is one plane larger along x than the file. readDAT3D fills the first three
    // x-planes, and the fourth keeps its initial value, expected to be 0.
    floatArray3D back(4, 7, 2);
    io.readDAT3D(back, "counted2.txt");
    for (long x = 0; x < 3; ++x)
        for (long y = 0; y < 7; ++y)
            for (long z = 0; z < 2; ++z)
                ASSERT_EQ(back(x, y, z), w(x, y, z));
    EXPECT_EQ(back(3, 0, 0), 0.0f);
}

TEST(AsciiVolumes, BareVolumesAndLists)
{
    floatArray3D v(2, 1, 1);
    v(0, 0, 0) = 1;
    v(1, 0, 0) = 2.5f;
    FileIO_3D io;
    io.write_ascii(v, "bare");
    // Values are written in exponent form with five digits after the point, and the volume ends
    // with an extra blank line.
    EXPECT_EQ(fileBytes("bare.dat"), "1.00000e+00 2.50000e+00 \n\n");

    floatArray3D cube(4, 4, 4);
    for (long i = 0; i < 64; ++i)
        cube.data[i] = float(i);
    // The 3 is appended to the name and a margin of 1 is cut from each end, so the 4 x 4 x 4 cube
    // becomes 2 x 2 x 2 and inner(1, 0, 1) is cube(2, 1, 2).
    io.write_ascii(cube, "name", 3L, 1L);
    floatArray3D inner(2, 2, 2);
    io.readDAT3D(inner, 2L, 2L, 2L, "name3.dat");
    EXPECT_EQ(inner(0, 0, 0), cube(1, 1, 1));
    EXPECT_EQ(inner(1, 0, 1), cube(2, 1, 2));
    EXPECT_EQ(inner(1, 1, 1), cube(2, 2, 2));

    // Given only a number and no margin, the whole cube is written.
    io.write_ascii(cube, "whole", 7L);
    floatArray3D all(4, 4, 4);
    io.readDAT3D(all, 4L, 4L, 4L, "whole7.dat");
    for (long i = 0; i < 64; ++i)
        ASSERT_EQ(all.data[i], cube.data[i]);

    floatArray1D list(3);
    list(0) = 1.5f;
    list(1) = -2;
    list(2) = 1e-7f;
    io.write_ascii(list, "list");
    // A number on a list changes only the file name. Even 0 is appended, as vec0.dat shows.
    io.write_ascii(list, "list", 12L);
    EXPECT_EQ(fileBytes("list.dat"), "1.50000e+00 \n-2.00000e+00 \n1.00000e-07 \n");
    EXPECT_EQ(fileBytes("list12.dat"), fileBytes("list.dat"));
    floatArray1D listBack(3);
    io.readDAT1D(listBack, "list.dat");
    EXPECT_EQ(listBack(1), -2.0f);
    EXPECT_EQ(listBack(2), 1e-7f);

    io.write_ascii(std::vector<float>{4, 5}, "vec", 0L);
    EXPECT_EQ(fileBytes("vec0.dat"), "4.00000e+00 \n5.00000e+00 \n");
    io.write_ascii(floatArray1D(), "empty");
    EXPECT_EQ(fileBytes("empty.dat"), "");

    // Integers are written plainly, one per line, and read back with readDAT1D.
    io.write_ascii(std::vector<int>{3, -4, 5}, "ints");
    EXPECT_EQ(fileBytes("ints.dat"), "3\n-4\n5\n");
    std::vector<int> ints(3);
    io.readDAT1D(ints, "ints.dat");
    EXPECT_EQ(ints, (std::vector<int>{3, -4, 5}));

    // A[k][j][i]: each line lists k for one (j, i); a block per i.
    vector3Dint A = {{{1, 2}, {3, 4}}, {{5, 6}, {7, 8}}};
    CaptureStdout();
    io.write_ascii(A, "nested");
    GetCapturedStdout();
    // For i = 0 and j = 0, the first line lists A[0][0][0] = 1 and A[1][0][0] = 5.
    EXPECT_EQ(fileBytes("nested.dat"), "    1     5 \n    3     7 \n\n    2     6 \n    4     8 \n\n");
    vector3Dint ragged = {{{1, 2}}, {{3}}};
    CaptureStdout();
    io.write_ascii(ragged, "ragged");
    GetCapturedStdout();
    // Rows of unequal length produce an empty file.
    EXPECT_EQ(fileBytes("ragged.dat"), "");
}

TEST(AsciiVolumesDeathTest, BadFilesAndCounts)
{
    FileIO_3D io;
    floatArray3D v(2, 2, 2);
    // A missing file ends with status 255, while malformed contents end with 1 and a message
    // naming the problem.
    EXPECT_EXIT(io.readDAT3D(v, "no_such.dat"), ExitedWithCode(255), "");

    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"3 2 2\n1 2 3 4 5 6 7 8 9 10 11 12\n", "do not fit a volume of 2 x 2 x 2"},
        {"2 2 -1\n", "is not a positive count"},
        {"2 2 0\n", "is not a positive count"},
        {"2 2\n", "file ends before the z count"},
        {"2 2 2\n1 2 3 4 5 6 7\n", "file ends before a voxel value"},
        {"2 2 2\n1 2 x 4 5 6 7 8\n", "unreadable a voxel value"},
        {"99999999999999999999 1 1\n", "unreadable the x count"},
    };
    // The cases are a file larger than the volume, zero or negative counts, text ending early, a
    // non-numeric value, and a count too large for a long.
    for (const auto& c : cases) {
        putFile("bad.dat", c.text);
        EXPECT_EXIT(io.readDAT3D(v, "bad.dat"), ExitedWithCode(1), c.message) << c.text;
    }
    putFile("bad.dat", "1 2 3");
    // With explicit counts, a z count of 3 does not fit the 2 x 2 x 2 volume.
    EXPECT_EXIT(io.readDAT3D(v, 2L, 2L, 3L, "bad.dat"), ExitedWithCode(1), "do not fit");
    floatArray1D list(4);
    // Three values are given for a list of four, and the message names the file.
    EXPECT_EXIT(io.readDAT1D(list, "bad.dat"), ExitedWithCode(1), "bad.dat: file ends before a list value");

    // The stdio writers report an unwritable path and carry on.
    CaptureStdout();
    // On the same missing directory, write_ascii prints a notice and returns, while writeDAT3D
    // exits with 255.
    io.write_ascii(v, "no_such_dir/v");
    EXPECT_EQ(GetCapturedStdout(), "The file no_such_dir/v.dat could not be  opened\n");
    EXPECT_EXIT(io.writeDAT3D(v, "no_such_dir/v.txt"), ExitedWithCode(255), "");
}

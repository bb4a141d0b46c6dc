/*
 * Tests read_img, the Analyze header helpers and the FileIO_3D raw readers. Each test writes
 * header and image files with the VolumeFixtures helpers, in native byte order or swapped, then
 * reads them back while stdout is captured. This lets it check voxel values, grid spacing and
 * extents, and the reader's messages about the type it chose. Death tests expect bad or missing
 * files to end the process with status 1 or 255 and, where a pattern is given, a message naming
 * the file.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "VolumeFixtures.h"
#include "source/FileIO_3D.h"

using testing::ExitedWithCode;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// What one read_img call produced: the voxels, the grid it filled in, and everything printed
// meanwhile.
struct ReadResult
{
    floatArray3D volume;
    Grid3D grid;
    std::string output;
};

// offset is passed straight to read_img; OriginAndExtents shows it decides whether the grid's
// minimum corner moves away from zero.
ReadResult readPair(const std::string& stem, bool offset = true)
{
    ReadResult r;
    CaptureStdout();
    r.volume = read_img(stem + ".hdr", (stem + ".img").c_str(), &r.grid, offset);
    r.output = GetCapturedStdout();
    return r;
}

// Values of a 3 x 2 x 2 volume in file order (x fastest).
template <typename T>
std::vector<T> sample(const std::vector<double>& values)
{
    std::vector<T> out;
    for (double v : values)
        out.push_back(static_cast<T>(v));
    return out;
}

// Writes a 3 × 2 × 2 volume of type T in native and then swapped order, reads it back, and
// compares each voxel with the value cast to T and then to float, so the expected value is rounded
// like the stored type, not the raw double.
template <typename T>
void expectRoundTrip(const std::string& stem, int datatype, int bitpix, int glmin, const std::vector<double>& values,
                     const char* typeLine)
{
    for (bool foreign : {false, true}) {
        SCOPED_TRACE(std::string(typeLine) + (foreign ? " foreign" : " native"));
        AnalyzeHeader h = makeHeader(3, 2, 2, datatype, bitpix, glmin);
        h.pixdim[1] = 0.5f;
        h.pixdim[2] = 1.5f;
        h.pixdim[3] = 2.0f;
        writePair(stem, h, sample<T>(values), foreign);
        ReadResult r = readPair(stem);
        // The header message shows whether read_img detected the swapped order.
        EXPECT_TRUE(contains(r.output, foreign ? "header byte-swapped\n" : "header NOT swapped\n"));
        EXPECT_TRUE(contains(r.output, typeLine)) << r.output;
        ASSERT_EQ(r.volume.getIndex1Size(), 3);
        ASSERT_EQ(r.volume.getIndex2Size(), 2);
        ASSERT_EQ(r.volume.getIndex3Size(), 2);
        EXPECT_EQ(r.grid.m, 3);
        EXPECT_EQ(r.grid.dx, 0.5f);
        EXPECT_EQ(r.grid.dy, 1.5f);
        EXPECT_EQ(r.grid.dz, 2.0f);
        // i walks the voxels in file order: x fastest, then y, then z.
        std::size_t i = 0;
        for (long z = 0; z < 2; ++z)
            for (long y = 0; y < 2; ++y)
                for (long x = 0; x < 3; ++x, ++i)
                    EXPECT_EQ(r.volume(x, y, z), static_cast<float>(static_cast<T>(values[i])))
                        << "voxel " << x << "," << y << "," << z;
    }
}

} // namespace

TEST(ReadImg, EveryVoxelTypeInBothByteOrders)
{
    const std::vector<double> negative = {-128, -1, 0, 1, 127, -50, 3, 4, 5, 6, 7, -8};
    const std::vector<double> wide = {-32768, -1, 0, 1, 32767, -300, 258, 4, 5, 6, 7, -8};
    const std::vector<double> big = {-2000000000, -1, 0, 1, 2000000000, 65536, 258, 4, 5, 6, 7, -8};
    const std::vector<double> real = {-1.5, 0.25, 3e10, -7e-5, 1, 2, 3, 4, 5, 6, 7, 1e-30};

    // Signedness follows glmin, not the code: DT_UNSIGNED_CHAR with glmin −1 reads signed bytes,
    // and DT_SIGNED_SHORT with glmin 0 reads unsigned shorts.
    expectRoundTrip<std::uint8_t>("rt_u8", DT_UNSIGNED_CHAR, 8, 0, {0, 1, 128, 200, 255, 3, 4, 5, 6, 7, 8, 9},
                                  "READ: unsigned char: 1 byte ( 8 bit ) data reading.");
    expectRoundTrip<std::int8_t>("rt_s8", DT_UNSIGNED_CHAR, 8, -1, negative,
                                 "READ: signed char: 1 byte ( 8 bit ) data reading.");
    expectRoundTrip<std::uint16_t>("rt_u16", DT_SIGNED_SHORT, 16, 0, {0, 1, 258, 65535, 40000, 5, 6, 7, 8, 9, 10, 11},
                                   "READ: unsigned short int: 2 byte ( 16 bit ) data.");
    expectRoundTrip<std::int16_t>("rt_s16", DT_SIGNED_SHORT, 16, -32768, wide,
                                  "READ: signed short int: 2 byte ( 16 bit ) data.");
    expectRoundTrip<std::int32_t>("rt_s32", DT_SIGNED_INT, 32, -1, big, "READ: int: 4 byte ( 32 bit ) data.");
    expectRoundTrip<float>("rt_f32", DT_FLOAT, 32, 0, real, "READ: float: 4 byte ( 32 bit ) data reading.");
    expectRoundTrip<double>("rt_f64", DT_DOUBLE, 64, 0, real, "READ: douhle: 8 byte ( 64 bit ) data reading.");
}

TEST(ReadImg, ReaderChoiceFollowsTextThenCodeThenBits)
{
    struct Case
    {
        const char* text;
        int datatype, bitpix, glmin;
        const char* reader;
    };
    // The data_type text wins over the datatype code, which wins over bitpix: "FLOAT" with
    // DT_DOUBLE/64 still reads float, code 0 with 16 bits reads short, and DT_COMPLEX with 64 bits
    // ends in the double reader.
    const Case cases[] = {
        {"SHORT", 8, 32, 0, "READ: unsigned short int"},
        {"", DT_SIGNED_SHORT, 8, -1, "READ: signed short int"},
        {"", 0, 16, 0, "READ: unsigned short int"},
        {"CHAR", 16, 32, 0, "READ: unsigned char"},
        {"INT", 16, 32, 0, "READ: int"},
        {"FLOAT", DT_DOUBLE, 64, 0, "READ: float"},
        {"DOUBLE", 0, 0, 0, "READ: douhle"},
        {"", 0, 64, 0, "READ: douhle"},
        {"", DT_COMPLEX, 64, 0, "READ: douhle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.datatype) + "/" + std::to_string(c.bitpix));
        AnalyzeHeader h = makeHeader(2, 1, 1, c.datatype, c.bitpix, c.glmin);
        // Copies the letters without a terminator; an empty text copies nothing.
        std::memcpy(h.data_type, c.text, std::strlen(c.text));
        // Two doubles, 16 bytes, cover two voxels of any type tried here.
        writePair("choice", h, std::vector<double>(2, 0.0), false);
        ReadResult r = readPair("choice");
        EXPECT_TRUE(contains(r.output, c.reader)) << r.output;
    }
}

TEST(ReadImg, GlminSignSelectsSignedBytes)
{
    std::vector<std::uint8_t> bytes = {0x80, 0xFF, 0x7F, 0x00};
    writePair("bytes_s", makeHeader(4, 1, 1, DT_UNSIGNED_CHAR, 8, -1), bytes, false);
    writePair("bytes_u", makeHeader(4, 1, 1, DT_UNSIGNED_CHAR, 8, 0), bytes, false);
    ReadResult s = readPair("bytes_s");
    ReadResult u = readPair("bytes_u");
    // 0x80 and 0xFF read as −128 and −1 when glmin is negative, and as 128 and 255 otherwise.
    EXPECT_EQ(s.volume(0, 0, 0), -128.0f);
    EXPECT_EQ(s.volume(1, 0, 0), -1.0f);
    EXPECT_EQ(s.volume(2, 0, 0), 127.0f);
    EXPECT_EQ(u.volume(0, 0, 0), 128.0f);
    EXPECT_EQ(u.volume(1, 0, 0), 255.0f);
    // The printed range spans the voxels read: bytes 0x00 to 0xFF give 0 to 255.
    EXPECT_TRUE(contains(u.output, "intensity range: 0.000000 255.000000\n")) << u.output;
}

TEST(ReadImg, OriginAndExtents)
{
    AnalyzeHeader h = makeHeader(3, 2, 1, DT_UNSIGNED_CHAR, 8);
    h.pixdim[1] = h.pixdim[2] = h.pixdim[3] = 2;
    h.pixdim[4] = 10;
    writePair("origin", h, std::vector<std::uint8_t>(6, 1), false);
    ReadResult on = readPair("origin", true);
    // With offset, pixdim[4] = 10 and spacing 2 give xMin 11 and yMin = zMin = 1; each max lies
    // (count − 1) × spacing above its min, as 11 + 2 × 2 = 15, and the single z slice makes zMax
    // equal zMin.
    EXPECT_EQ(on.grid.xMin, 11.0f);
    EXPECT_EQ(on.grid.yMin, 1.0f);
    EXPECT_EQ(on.grid.zMin, 1.0f);
    EXPECT_EQ(on.grid.xMax, 15.0f);
    EXPECT_EQ(on.grid.yMax, 3.0f);
    EXPECT_EQ(on.grid.zMax, on.grid.zMin);
    EXPECT_TRUE(contains(on.output, "m = 3, n = 2, p = 1, dx = 2.000000, dy = 2.000000, dz = 2.000000\n"
                                    "xmin = 11.000000, xmax = 15.000000, ymin = 1.000000, ymax = 3.000000, "
                                    "zmin = 1.000000, zmax = 1.000000\n\n\n"));
    ReadResult off = readPair("origin", false);
    // Without offset the minimum corner is 0 and xMax is (3 − 1) × 2 = 4.
    EXPECT_EQ(off.grid.xMin, 0.0f);
    EXPECT_EQ(off.grid.yMin, 0.0f);
    EXPECT_EQ(off.grid.xMax, 4.0f);

    // The same header stored in the other byte order gives the same origin.
    writePair("origin_f", h, std::vector<std::uint8_t>(6, 1), true);
    // pixdim[4] is swapped with the rest of the header, so foreign order still gives 11.
    EXPECT_EQ(readPair("origin_f", true).grid.xMin, 11.0f);

    h.pixdim[4] = 0;
    writePair("origin0", h, std::vector<std::uint8_t>(6, 1), false);
    // A zero pixdim[4] leaves xMin at 0 even with offset on.
    EXPECT_EQ(readPair("origin0", true).grid.xMin, 0.0f);
}

TEST(ReadImgDeathTest, BadPairsEndTheRunNamingTheFile)
{
    // No header at all.
    EXPECT_EXIT(readPair("nothing_here"), ExitedWithCode(1), "header file: ");

    // Header shorter than 348 bytes.
    putFile("short.hdr", std::string(100, '\0'));
    putFile("short.img", std::string(8, '\0'));
    EXPECT_EXIT(readPair("short"), ExitedWithCode(1), "short.hdr");

    // Unknown voxel types.
    writePair("binary", makeHeader(2, 1, 1, 1, 1), std::vector<std::uint8_t>(2, 0), false);
    // An empty pattern accepts any stderr, so these cases check only the exit status 1.
    EXPECT_EXIT(readPair("binary"), ExitedWithCode(1), "");
    writePair("rgb", makeHeader(2, 1, 1, DT_RGB, 24), std::vector<std::uint8_t>(6, 0), false);
    EXPECT_EXIT(readPair("rgb"), ExitedWithCode(1), "");

    // Zero and negative dimensions, in either byte order.
    for (bool foreign : {false, true}) {
        writePair("zero", makeHeader(2, 0, 1, DT_UNSIGNED_CHAR, 8), std::vector<std::uint8_t>(2, 0), foreign);
        // Dimensions are checked after any byte swap, so a zero or negative count is refused in
        // both orders.
        EXPECT_EXIT(readPair("zero"), ExitedWithCode(1), "zero.hdr: bad volume dimensions");
        writePair("neg", makeHeader(-3, 1, 1, DT_UNSIGNED_CHAR, 8), std::vector<std::uint8_t>(2, 0), foreign);
        EXPECT_EXIT(readPair("neg"), ExitedWithCode(1), "neg.hdr: bad volume dimensions");
    }

    // An absurd size with a small image, and an image one voxel short.
    writePair("huge", makeHeader(30000, 30000, 30000, DT_DOUBLE, 64), std::vector<double>(4, 0), false);
    // 30000³ voxels is refused as bad dimensions before the image size is looked at; 2000 × 2000 ×
    // 500 doubles passes that check and fails on the 32-byte image.
    EXPECT_EXIT(readPair("huge"), ExitedWithCode(1), "huge.hdr: bad volume dimensions");
    writePair("huge2", makeHeader(2000, 2000, 500, DT_DOUBLE, 64), std::vector<double>(4, 0), false);
    EXPECT_EXIT(readPair("huge2"), ExitedWithCode(1), "image file huge2.img holds 32 bytes");
    writePair("trunc", makeHeader(2, 2, 2, DT_SIGNED_SHORT, 16), std::vector<std::int16_t>(7, 0), true);
    // Seven shorts are 14 bytes where 2 × 2 × 2 voxels × 2 bytes = 16 are needed.
    EXPECT_EXIT(readPair("trunc"), ExitedWithCode(1), "image file trunc.img holds 14 bytes.*asks for 16");

    // Header without its image.
    writePair("lonely", makeHeader(2, 1, 1, DT_UNSIGNED_CHAR, 8), std::vector<std::uint8_t>(2, 0), false);
    std::remove("lonely.img");
    // A missing image ends the run with status 255 instead of 1.
    EXPECT_EXIT(readPair("lonely"), ExitedWithCode(255), "");
}

TEST(RawReadersDeathTest, ShortFilesAndBoxMismatch)
{
    FileIO_3D io;
    floatArray3D v(2, 2, 2);
    putFile("seven_floats.raw", voxelBytes(std::vector<float>(7, 1.0f), false));
    EXPECT_EXIT(io.read_bin_float("seven_floats.raw", v), ExitedWithCode(1), "seven_floats.raw: image file too short");
    EXPECT_EXIT(io.read_bin("seven_floats.raw", v), ExitedWithCode(1), "too short");
    EXPECT_EXIT(io.read_bin_unsigned_short_int("missing.raw", v, false), ExitedWithCode(255), "");

    std::vector<std::int32_t> box = {0, 0, 0, 2, 2, 3};
    // Six ints lead the voxels: a start corner, then three sizes that must match the array; here z
    // is 3 against 2.
    putFile("boxed.raw", voxelBytes(box, false) + voxelBytes(std::vector<float>(8, 2.0f), false));
    EXPECT_EXIT(io.read_bin_header_info("boxed.raw", v), ExitedWithCode(1), "");
}

TEST(RawReaders, HeaderInfoFileAndSwappedReaders)
{
    FileIO_3D io;
    floatArray3D v(2, 1, 2);
    std::vector<std::int32_t> box = {1, 2, 3, 2, 1, 2};
    putFile("boxed_ok.raw", voxelBytes(box, false) + voxelBytes(std::vector<float>{1, 2, 3, 4}, false));
    CaptureStdout();
    io.read_bin_header_info("boxed_ok.raw", v);
    std::string out = GetCapturedStdout();
    EXPECT_EQ(out, "x0 = 1 y0 = 2 z0 = 3\nxf = 2 yf = 1 zf = 2\nREAD: float: 4 byte ( 32 bit ) data reading.\n");
    // The voxels follow the 24-byte box in x-fastest order: v(1,0,0) is the second value, v(0,0,1)
    // the third.
    EXPECT_EQ(v(1, 0, 0), 2.0f);
    EXPECT_EQ(v(0, 0, 1), 3.0f);

    putFile("swapped_u16.raw", voxelBytes(std::vector<std::uint16_t>{1, 2, 0xFF00, 65535}, true));
    CaptureStdout();
    io.read_bin_unsigned_short_int("swapped_u16.raw", v, true);
    GetCapturedStdout();
    // The bytes were stored reversed and read with swapping on, so 0xFF00 comes back as 65280.
    EXPECT_EQ(v(0, 0, 1), 65280.0f);
    EXPECT_EQ(v(1, 0, 1), 65535.0f);
}

TEST(AnalyzeHeaderOps, NamesAndSwaps)
{
    struct Case
    {
        const char* name;
        const char* hdr;
        const char* img;
    };
    // Names ending in .img or .hdr have that ending replaced; any other name, such as a.gz, gets
    // .hdr or .img appended, and a dot in a directory name is left alone.
    const Case cases[] = {{"scan.img", "scan.hdr", "scan.img"}, {"scan.hdr", "scan.hdr", "scan.img"},
                          {"scan", "scan.hdr", "scan.img"},     {"a.gz", "a.gz.hdr", "a.gz.img"},
                          {"ab", "ab.hdr", "ab.img"},           {"dir.v/x.img", "dir.v/x.hdr", "dir.v/x.img"}};
    for (const Case& c : cases) {
        EXPECT_EQ(headername(c.name), c.hdr);
        EXPECT_EQ(imagename(c.name), c.img);
    }

    AnalyzeHeader h = makeHeader(7, 8, 9, DT_SIGNED_SHORT, 16, -5);
    h.pixdim[0] = 3;
    h.pixdim[4] = 1.25f;
    h.glmax = 77;
    EXPECT_FALSE(byteSwapNecessary(&h));
    AnalyzeHeader once = h;
    swapHeader(once);
    EXPECT_TRUE(byteSwapNecessary(&once));
    EXPECT_EQ(once.pixdim[0], 3.0f);
    // swapHeader reverses the dims, 7 becoming 7 × 256, yet leaves pixdim[0] as it was; swap_hdr
    // below reverses pixdim[0] too.
    EXPECT_EQ(once.dim[1], 7 << 8);
    AnalyzeHeader twice = once;
    swapHeader(twice);
    // Swapping twice restores every byte, for both functions.
    EXPECT_EQ(std::memcmp(&twice, &h, sizeof(h)), 0);

    AnalyzeHeader full = h;
    swap_hdr(&full);
    EXPECT_NE(full.pixdim[0], 3.0f);
    swap_hdr(&full);
    EXPECT_EQ(std::memcmp(&full, &h, sizeof(h)), 0);

    putFile("named.hdr", std::string(reinterpret_cast<const char*>(&h), sizeof(h)));
    AnalyzeHeader read;
    // readHeader takes the image name, opens named.hdr, and returns 1 on success or 0 when the
    // header is absent.
    EXPECT_EQ(readHeader("named.img", read), 1);
    EXPECT_EQ(read.dim[3], 9);
    EXPECT_EQ(read.glmin, -5);
    EXPECT_EQ(readHeader("absent.img", read), 0);

    unsigned int word = 0x11223344u;
    swapf(&word);
    EXPECT_EQ(word, 0x44332211u);
    short half = -2;
    endian_swap(half);
    // −2 is 0xFFFE; its two bytes reversed give 0xFEFF.
    EXPECT_EQ(static_cast<unsigned short>(half), 0xFEFFu);
}

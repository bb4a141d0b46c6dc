/*
 * Checks the Analyze writers of FileIO_3D by writing header and image pairs into the working
 * directory and inspecting the raw bytes. Helpers read a 348-byte header into an AnalyzeHeader,
 * take an image as native values, fill volumes in file order and read a pair back through
 * read_img. The tests cover exact header fields, how floats become stored integers, numbered file
 * names and cut margins, rescaling in place, reading back after a byte-order swap, and the exit
 * status of each failure. Writer stdout is captured so that only tests comparing it see it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "VolumeFixtures.h"
#include "source/FileIO_3D.h"
#include "source/VolumeUtils.h"

using testing::ExitedWithCode;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

AnalyzeHeader headerOf(const std::string& path)
{
    // If the file is not exactly 348 bytes, a failure is recorded and a default-constructed header
    // is returned. A short or missing file therefore never makes memcpy read past the string.
    std::string bytes = fileBytes(path);
    EXPECT_EQ(bytes.size(), 348u) << path;
    AnalyzeHeader h;
    if (bytes.size() == 348)
        std::memcpy(&h, bytes.data(), 348);
    return h;
}

template <typename T>
std::vector<T> valuesOf(const std::string& path)
{
    std::string bytes = fileBytes(path);
    // The division drops trailing bytes that do not fill a whole T. Values are taken in the
    // machine's byte order, which storeForeign later reverses.
    std::vector<T> values(bytes.size() / sizeof(T));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}

floatArray3D filled(long a, long b, long c, const std::vector<float>& values)
{
    floatArray3D v(a, b, c);
    // values in file order: x fastest
    std::size_t i = 0;
    // Values are cycled modulo their count, so a 3 x 2 x 2 volume built from four values repeats
    // them three times. The list must not be empty, because the index is taken modulo its size.
    for (long z = 0; z < c; ++z)
        for (long y = 0; y < b; ++y)
            for (long x = 0; x < a; ++x)
                v(x, y, z) = values[i++ % values.size()];
    return v;
}

Grid3D gridOf(long m, long n, long p, float dx, float dy, float dz)
{
    // Only sizes and spacings are set. Shifts, minima and border fields keep what a default Grid3D
    // holds, and tests set them where needed.
    Grid3D g;
    g.m = m;
    g.n = n;
    g.p = p;
    g.dx = dx;
    g.dy = dy;
    g.dz = dz;
    return g;
}

floatArray3D readBack(const std::string& hdr, const std::string& img, Grid3D& grid)
{
    // The grid is filled from the header that is read back, and whatever read_img prints is
    // captured and discarded.
    CaptureStdout();
    floatArray3D v = read_img(hdr, img.c_str(), &grid, true);
    GetCapturedStdout();
    return v;
}

// Rewrites a pair in the other byte order.
void storeForeign(const std::string& hdr, const std::string& img, int bytesPerVoxel)
{
    AnalyzeHeader h = headerOf(hdr);
    // The header is swapped field by field with swap_hdr before it is written back.
    swap_hdr(&h);
    putFile(hdr, std::string(reinterpret_cast<const char*>(&h), sizeof(h)));
    std::string voxels = fileBytes(img);
    // Each bytesPerVoxel-wide group of the image is reversed in place. A trailing partial group is
    // left as is.
    for (std::size_t i = 0; i + bytesPerVoxel <= voxels.size(); i += bytesPerVoxel)
        std::reverse(voxels.begin() + static_cast<long>(i), voxels.begin() + static_cast<long>(i + bytesPerVoxel));
    putFile(img, voxels);
}

} // namespace

TEST(AnalyzeWrite, MaskPairHasExactHeaderAndReadsBack)
{
    floatArray3D v = filled(3, 2, 2, {-1, 0, 2, NAN});
    Grid3D g = gridOf(3, 2, 2, 0.5f, 0.75f, 2.0f);
    FileIO_3D io;
    CaptureStdout();
    io.write_bin_uc(v, "mask.img", header("mask.img"), &g);
    // The expected text shows that the image is written before the header.
    EXPECT_EQ(GetCapturedStdout(), "writing image\nwriting header\n");

    std::vector<std::uint8_t> bytes = valuesOf<std::uint8_t>("mask.img");
    // The values -1, 0, 2 and NaN are cycled over 12 voxels. The mask is 0 only where the voxel is
    // -1, so zero, positive and NaN voxels all store 1.
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1}));

    // Only the fields set here differ from a default AnalyzeHeader. The memcmp compares all 348
    // bytes, padding included, so any other field the writer changes fails the test.
    AnalyzeHeader expected;
    expected.dim[0] = 4;
    expected.dim[1] = 3;
    expected.dim[2] = 2;
    expected.dim[3] = 2;
    expected.dim[4] = 1;
    expected.datatype = 2;
    expected.bitpix = 8;
    expected.pixdim[1] = 0.5f;
    expected.pixdim[2] = 0.75f;
    expected.pixdim[3] = 2.0f;
    expected.glmax = 255;
    expected.glmin = 0;
    AnalyzeHeader written = headerOf("mask.hdr");
    EXPECT_EQ(std::memcmp(&written, &expected, sizeof(expected)), 0);

    Grid3D r;
    // Reading back gives the stored 0 and 1, not the original floats. The grid regains size and
    // spacing, with xMin at 0.
    floatArray3D back = readBack("mask.hdr", "mask.img", r);
    EXPECT_EQ(back(0, 0, 0), 0.0f);
    EXPECT_EQ(back(1, 0, 0), 1.0f);
    EXPECT_EQ(back(2, 1, 1), 1.0f);
    EXPECT_EQ(r.xMin, 0.0f);
    EXPECT_EQ(r.dy, 0.75f);
    EXPECT_EQ(r.m, 3);
}

TEST(AnalyzeWrite, HeaderFieldsOfEveryWriter)
{
    // Each entry is one writer call and the header it must produce. d1 to d3 are the expected
    // dimensions, and spacing is the expected pixdim along x and z.
    struct Case
    {
        const char* file;
        std::function<void(FileIO_3D&, floatArray3D&, Grid3D*)> write;
        int d1, d2, d3, datatype, bitpix;
        float spacing;
        int glmax, glmin;
    };
    // A 6 x 5 x 4 volume on a grid with unit shifts and spacing 2.
    const Case cases[] = {
        {"h_uc.hdr", [](FileIO_3D& io, floatArray3D& v, Grid3D*) { io.make_header_uc(v, "h_uc"); }, 6, 5, 4, 2, 8,
         1, 255, 0},
        {"h_ucg.hdr", [](FileIO_3D& io, floatArray3D& v, Grid3D* g) { io.make_header_uc(v, "h_ucg.hdr", g); }, 6,
         5, 4, 2, 8, 2, 255, 0},
        {"h_ssi.hdr", [](FileIO_3D& io, floatArray3D& v, Grid3D*) { io.make_header_ssi(v, "h_ssi"); }, 6, 5, 4, 4,
         16, 1, 32768, -32767},
        {"h_usi.hdr", [](FileIO_3D& io, floatArray3D& v, Grid3D*) { io.make_header(v, "h_usi"); }, 6, 5, 4, 4, 16,
         1, 65536, 0},
        {"h_usim.hdr", [](FileIO_3D& io, floatArray3D& v, Grid3D*) { io.make_header(v, "h_usim", 1, 2, 0); }, 4, 1,
         4, 4, 16, 1, 65536, 0},
        {"h_usi2.hdr", [](FileIO_3D& io, floatArray3D& v, Grid3D* g) { io.make_header2(v, "h_usi2.hdr", g); }, 4,
         3, 2, 4, 16, 2, 65536, 0},
        {"h_int.hdr", [](FileIO_3D& io, floatArray3D& v, Grid3D* g) { io.make_header_int(v, "h_int.hdr", g); }, 4,
         3, 2, 8, 32, 2, 1000, -1000},
        {"h_flt.hdr", [](FileIO_3D& io, floatArray3D& v, Grid3D* g) { io.make_header_float(v, "h_flt.hdr", g); },
         4, 3, 2, 16, 32, 2, 1000, -1000},
        {"h_flt1.hdr", [](FileIO_3D& io, floatArray3D& v, Grid3D*) { io.make_header_float(v, "h_flt1"); }, 6, 5, 4,
         16, 32, 1, 1000, -1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        floatArray3D v(6, 5, 4);
        Grid3D g = gridOf(6, 5, 4, 2, 2, 2);
        // Each case uses a 6 x 5 x 4 volume with a shift of 1 on every axis. The grid-taking
        // writers other than make_header_uc drop one voxel per shift from each end, giving 4 x 3 x
        // 2 at spacing 2. make_header with 1, 2, 0 cuts those counts from both ends: 6 - 2, 5 - 4
        // and 4 - 0 give 4 x 1 x 4.
        g.xShift = g.yShift = g.zShift = 1;
        FileIO_3D io;
        CaptureStdout();
        c.write(io, v, &g);
        GetCapturedStdout();
        // Some writers are given a stem and others the full .hdr name. Either way the file read
        // here must exist.
        AnalyzeHeader h = headerOf(c.file);
        EXPECT_EQ(h.sizeof_hdr, 348);
        EXPECT_EQ(h.regular, 'r');
        EXPECT_EQ(h.dim[0], 4);
        EXPECT_EQ(h.dim[1], c.d1);
        EXPECT_EQ(h.dim[2], c.d2);
        EXPECT_EQ(h.dim[3], c.d3);
        EXPECT_EQ(h.dim[4], 1);
        EXPECT_EQ(h.datatype, c.datatype);
        EXPECT_EQ(h.bitpix, c.bitpix);
        EXPECT_EQ(h.pixdim[0], 0.0f);
        EXPECT_EQ(h.pixdim[1], c.spacing);
        EXPECT_EQ(h.pixdim[3], c.spacing);
        EXPECT_EQ(h.pixdim[4], 0.0f);
        EXPECT_EQ(h.vox_offset, 0.0f);
        EXPECT_EQ(h.glmax, c.glmax);
        EXPECT_EQ(h.glmin, c.glmin);
    }
}

TEST(AnalyzeWrite, VoxelValueRules)
{
    FileIO_3D io;
    floatArray3D v = filled(4, 1, 1, {3.27f, -0.05f, 70000.0f, 0.5f});
    CaptureStdout();
    // Scaled values are truncated toward zero: 3.27 x 10 = 32.7 stores 32, and -0.05 x 10 = -0.5
    // stores 0.
    io.write_bin_usi(v, "scaled", 10);
    io.write_bin_usi(v, "unit", 1);
    io.write_bin_uc(v, "bytes");
    GetCapturedStdout();
    EXPECT_EQ(valuesOf<std::uint16_t>("scaled.img")[0], 32);
    EXPECT_EQ(valuesOf<std::uint16_t>("scaled.img")[1], 0);
    // Unscaled, 70000 wraps modulo 65536 to 4464 rather than saturating.
    EXPECT_EQ(valuesOf<std::uint16_t>("unit.img")[2], 4464);
    // The byte writer takes no scale and wraps the same way: 3.27 gives 3, 70000 gives 70000 mod
    // 256, and 0.5 gives 0.
    EXPECT_EQ(valuesOf<std::uint8_t>("bytes.img"), (std::vector<std::uint8_t>{3, 0, 70000 % 256, 0}));

    floatArray3D half = filled(2, 1, 1, {0.5f, -0.5f});
    Grid3D g = gridOf(2, 1, 1, 1, 1, 1);
    CaptureStdout();
    io.write_bin_int(half, "int.img", "int.hdr", &g);
    GetCapturedStdout();
    // The int writer multiplies by 256, so 0.5 and -0.5 store 128 and -128.
    EXPECT_EQ(valuesOf<std::int32_t>("int.img"), (std::vector<std::int32_t>{128, -128}));
}

TEST(AnalyzeWrite, NumberedNamesAndMargins)
{
    FileIO_3D io;
    floatArray3D v(4, 4, 4);
    // The expected file values show that the storage index is 16x + 4y + z, while the file lists x
    // fastest.
    for (long i = 0; i < 64; ++i)
        v.data[i] = float(i);
    CaptureStdout();
    // The 12 becomes the name suffix u12. The last three 1s cut one voxel from each end of every
    // axis, so each 4 becomes 2.
    io.write_bin_usi(v, "u", 12L, 1L, 1L, 1L, 1L);
    GetCapturedStdout();
    // For example, (1,1,1) is 16 + 4 + 1 = 21 and (2,1,1) is 32 + 4 + 1 = 37.
    std::vector<std::uint16_t> inner = valuesOf<std::uint16_t>("u12.img");
    // x fastest: (1,1,1), (2,1,1), (1,2,1), ...
    EXPECT_EQ(inner, (std::vector<std::uint16_t>{21, 37, 25, 41, 22, 38, 26, 42}));
    AnalyzeHeader h = headerOf("u12.hdr");
    EXPECT_EQ(h.dim[1], 2);
    EXPECT_EQ(h.dim[3], 2);

    // With zero shifts the grid-based writers cover the whole volume.
    Grid3D g = gridOf(4, 4, 4, 1, 1, 1);
    CaptureStdout();
    io.write_bin_usi(v, "whole", 1L, &g);
    io.write_bin_float(v, "whole_f.img", "whole_f.hdr", &g);
    GetCapturedStdout();
    EXPECT_EQ(valuesOf<std::uint16_t>("whole.img").size(), 64u);
    EXPECT_EQ(headerOf("whole.hdr").dim[2], 4);
    // File index 16 is (0, 0, 1) in x-fastest order, which is storage index 1 and so holds 1.0.
    EXPECT_EQ(valuesOf<float>("whole_f.img")[16], 1.0f);
    EXPECT_EQ(headerOf("whole_f.hdr").dim[1], 4);
}

TEST(AnalyzeWrite, SignedShortGridWriterScalesVolume)
{
    FileIO_3D io;
    floatArray3D v = filled(2, 1, 1, {1.0f, -3.0f});
    Grid3D g = gridOf(2, 1, 1, 0.5f, 1.0f, 1.0f);
    CaptureStdout();
    // With scale 2 over dx 0.5, the values 1 and -3 are stored as 4 and -12.
    io.write_bin_ssi(v, "ssi.img", "ssi.hdr", 2L, &g);
    GetCapturedStdout();
    // Written after scaling by 2 / 0.5; returned scaled by 2 / 256.
    EXPECT_EQ(valuesOf<std::int16_t>("ssi.img"), (std::vector<std::int16_t>{4, -12}));
    // The call rewrites the volume passed to it, so v no longer holds the input once written.
    EXPECT_FLOAT_EQ(v(0, 0, 0), 2.0f / 256.0f);
    EXPECT_FLOAT_EQ(v(1, 0, 0), -6.0f / 256.0f);
    AnalyzeHeader h = headerOf("ssi.hdr");
    // Here glmax and glmin follow the stored values.
    EXPECT_EQ(h.glmax, 4);
    EXPECT_EQ(h.glmin, -12);
    EXPECT_EQ(h.datatype, 4);
}

TEST(AnalyzeWrite, WrittenPairsReadBackInBothByteOrders)
{
    struct Case
    {
        const char* stem;
        int bytes;
        // stem names both files and bytes is the voxel width used when reversing byte order.
        // expected maps a source value to what read_img returns, which is the stored value, not
        // the original float.
        std::function<void(FileIO_3D&, floatArray3D const&)> write;
        std::function<float(float)> expected;
    };
    const Case cases[] = {
        {"back_uc", 1, [](FileIO_3D& io, floatArray3D const& v) { io.write_bin_uc(v, "back_uc"); },
         [](float x) { return float(static_cast<std::uint8_t>(static_cast<int>(x))); }},
        {"back_usi", 2, [](FileIO_3D& io, floatArray3D const& v) { io.write_bin_usi(v, "back_usi", 100); },
         [](float x) { return float(static_cast<std::uint16_t>(static_cast<int>(100 * x))); }},
        {"back_ssi", 2, [](FileIO_3D& io, floatArray3D const& v) { io.write_bin_ssi(v, "back_ssi", 100); },
         [](float x) { return float(static_cast<std::int16_t>(static_cast<int>(100 * x))); }},
        {"back_int", 4,
         [](FileIO_3D& io, floatArray3D const& v) {
             Grid3D g = gridOf(3, 2, 2, 1, 1, 1);
             io.write_bin_int(v, "back_int.img", "back_int.hdr", &g);
         },
         [](float x) { return std::floor(256 * x + 0.5f); }},
        {"back_flt", 4, [](FileIO_3D& io, floatArray3D const& v) { io.write_bin(v, "back_flt"); },
         [](float x) { return x; }},
    };
    // For example, 7.75 reads back as 7 from bytes and as 775 from unsigned shorts. In the int
    // writer, -0.01 gives floor(-2.56 + 0.5) = -3, so that writer rounds to nearest.
    const std::vector<float> values = {0, 1.5f, 2.25f, 100, 7.75f, 3, 12, 0.01f, 99.5f, 4, 5, 6};
    const std::vector<float> signedValues = {0, -1.5f, 2.25f, -100, 7.75f, -3, 12, -0.01f, 99.5f, -4, 5, 6};
    for (const Case& c : cases) {
        bool isSigned = std::string(c.stem) == "back_ssi" || std::string(c.stem) == "back_int"
                        || std::string(c.stem) == "back_flt";
        // The signed and float writers get the list with negatives, and the unsigned writers get
        // the list without.
        const std::vector<float>& source = isSigned ? signedValues : values;
        floatArray3D v = filled(3, 2, 2, source);
        FileIO_3D io;
        CaptureStdout();
        c.write(io, v);
        GetCapturedStdout();
        std::string hdr = std::string(c.stem) + ".hdr", img = std::string(c.stem) + ".img";
        // The native read must come first, because storeForeign rewrites both files in place. The
        // second pass then reads the swapped pair.
        for (bool foreign : {false, true}) {
            SCOPED_TRACE(std::string(c.stem) + (foreign ? " foreign" : " native"));
            if (foreign)
                storeForeign(hdr, img, c.bytes);
            Grid3D g;
            floatArray3D back = readBack(hdr, img, g);
            ASSERT_EQ(back.voxelCount(), 12);
            std::size_t i = 0;
            for (long z = 0; z < 2; ++z)
                for (long y = 0; y < 2; ++y)
                    for (long x = 0; x < 3; ++x, ++i)
                        EXPECT_EQ(back(x, y, z), c.expected(source[i])) << i;
        }
    }
}

TEST(AnalyzeWriteDeathTest, FailuresEndWithNonZeroStatus)
{
    // EXPECT_EXIT runs each statement in a child process, so the exits and the file size limit
    // below leave the test runner untouched.
    FileIO_3D io;
    floatArray3D v(2, 2, 2);
    Grid3D g = gridOf(2, 2, 2, 1, 1, 1);

    // Header cannot be created: the image is there, the run fails.
    EXPECT_EXIT(io.write_bin_uc(v, "hdrless.img", "no_such_dir/x.hdr", &g), ExitedWithCode(1), "");
    // Image cannot be created.
    EXPECT_EXIT(io.write_bin_uc(v, "no_such_dir/x.img", "x.hdr", &g), ExitedWithCode(255), "");

    // The file system refuses the voxels part way: no partial image stays.
    floatArray3D big(64, 64, 64);
    // SIGXFSZ is ignored so that writing past the 1000-byte RLIMIT_FSIZE fails with an error
    // instead of ending the child by signal. The 64 x 64 x 64 float volume needs 1 MiB.
    auto writeLimited = [&]() {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = {1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        io.write_bin(big, "limited");
    };
    EXPECT_EXIT(writeLimited(), ExitedWithCode(1), "Error writing limited.img");
    // This check runs in the parent after the child has exited: no bytes of limited.img may
    // remain.
    EXPECT_TRUE(fileBytes("limited.img").empty());

    // Dimensions an Analyze header cannot hold.
    floatArray3D wide(40000, 1, 1);
    // 40000 does not fit the 16-bit dim fields of an Analyze header. A margin of 2 on an axis of 2
    // leaves a negative size.
    EXPECT_EXIT(io.make_header_uc(wide, "wide"), ExitedWithCode(1), "do not fit an Analyze header");
    EXPECT_EXIT(io.make_header(v, "margins", 2, 0, 0), ExitedWithCode(1), "do not fit an Analyze header");
}

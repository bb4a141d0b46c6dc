// Cross-checks of the Analyze reader and writers against nibabel, an
// independent implementation of the format. Skipped when Debian's python3
// or its nibabel package is missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "source/FileIO_3D.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Both the nibabel probe and the script calls use this fixed interpreter rather than whatever
// python3 is on PATH.
const char* const kPython = "/usr/bin/python3";
// The script is used in two modes below: "write <dir>" makes reference pairs, and "read <hdr>"
// describes a pair as text.
const std::string kScript = std::string(TESKEL_TEST_DATA) + "/source/nibabel_analyze.py";

bool nibabelAvailable()
{
    // The static makes the probe run once per process. The status is zero only when the import
    // succeeds, and all output is discarded.
    static const int status = std::system((std::string(kPython) + " -c 'import nibabel' >/dev/null 2>&1").c_str());
    return status == 0;
}

// Output of a command, or an empty text when it fails.
std::string run(const std::string& command)
{
    std::string out;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, got);
    // A command that exits nonzero yields an empty text even if it printed; parse then gives a
    // zero shape and no values, and the checks fail.
    return pclose(pipe) == 0 ? out : std::string();
}

std::string shellQuoted(const std::string& text)
{
    // Single quotes keep spaces in paths together; text must not itself contain a single quote.
    return "'" + text + "'";
}

// Holds what the script reports: shape and voxel sizes per axis, the type name, and the voxels in
// order.
struct Described
{
    long shape[3] = {0, 0, 0};
    double zooms[3] = {0, 0, 0};
    std::string dtype;
    std::vector<double> values;
};

// Expects three lines, each led by one label word (shape, zooms, dtype), then every voxel value
// with x fastest. Reading stops at the first token that is not a number.
Described parse(const std::string& text)
{
    Described d;
    std::istringstream in(text);
    std::string word;
    in >> word >> d.shape[0] >> d.shape[1] >> d.shape[2];
    in >> word >> d.zooms[0] >> d.zooms[1] >> d.zooms[2];
    in >> word >> d.dtype;
    double v;
    while (in >> v)
        d.values.push_back(v);
    return d;
}

// read_img prints while it reads; that text is captured and dropped.
floatArray3D readQuietly(const std::string& hdr, const std::string& img, Grid3D& grid, bool offset)
{
    CaptureStdout();
    floatArray3D v = read_img(hdr, img.c_str(), &grid, offset);
    GetCapturedStdout();
    return v;
}

void expectSameVolume(const Described& d, floatArray3D const& v)
{
    ASSERT_EQ(v.getIndex1Size(), d.shape[0]);
    ASSERT_EQ(v.getIndex2Size(), d.shape[1]);
    ASSERT_EQ(v.getIndex3Size(), d.shape[2]);
    // The value count is checked first, so the indexed reads below stay within d.values.
    ASSERT_EQ(d.values.size(), static_cast<std::size_t>(v.voxelCount()));
    std::size_t i = 0;
    for (long z = 0; z < d.shape[2]; ++z)
        for (long y = 0; y < d.shape[1]; ++y)
            for (long x = 0; x < d.shape[0]; ++x, ++i)
                ASSERT_EQ(v(x, y, z), static_cast<float>(d.values[i])) << x << "," << y << "," << z;
}

} // namespace

TEST(Nibabel, ReadsPairsWrittenByNibabelInBothByteOrders)
{
    if (!nibabelAvailable())
        GTEST_SKIP() << "python3 with nibabel is not installed";
    ::mkdir("nibabel_pairs", 0755);
    ASSERT_EQ(std::system((std::string(kPython) + " " + shellQuoted(kScript) + " write nibabel_pairs").c_str()), 0);
    // Five types in two byte orders make ten pairs, each written by nibabel and read by read_img.
    for (const char* type : {"uint8", "int16", "int32", "float32", "float64"})
        for (const char* order : {"le", "be"}) {
            std::string stem = std::string("nibabel_pairs/nb_") + type + "_" + order;
            SCOPED_TRACE(stem);
            std::ifstream text(stem + ".txt");
            std::stringstream content;
            content << text.rdbuf();
            Described expected = parse(content.str());
            ASSERT_EQ(expected.values.size(), 60u);

            Grid3D grid;
            floatArray3D v = readQuietly(stem + ".hdr", stem + ".img", grid, false);
            expectSameVolume(expected, v);
            EXPECT_EQ(grid.m, expected.shape[0]);
            EXPECT_EQ(grid.dx, static_cast<float>(expected.zooms[0]));
            EXPECT_EQ(grid.dy, static_cast<float>(expected.zooms[1]));
            EXPECT_EQ(grid.dz, static_cast<float>(expected.zooms[2]));
            EXPECT_EQ(grid.xMin, 0.0f);
            EXPECT_EQ(grid.zMax, static_cast<float>(2 * expected.zooms[2]));
        }
}

TEST(Nibabel, ReadsPairsWrittenHere)
{
    if (!nibabelAvailable())
        GTEST_SKIP() << "python3 with nibabel is not installed";
    floatArray3D v(5, 4, 3);
    for (long i = 0; i < v.voxelCount(); ++i)
        v.data[i] = float((i * 37) % 61) - 20.25f;
    // A same-shaped array without the shift, for the writers below that get unsigned or offset
    // data.
    floatArray3D positive(v);
    for (long i = 0; i < positive.voxelCount(); ++i)
        positive.data[i] = float((i * 37) % 61);
    Grid3D grid;
    grid.m = 5;
    grid.n = 4;
    grid.p = 3;
    grid.dx = 0.75f;
    grid.dy = 1.5f;
    grid.dz = 3.0f;

    FileIO_3D io;
    CaptureStdout();
    // The two writers given explicit file names and the grid are the cases expected to report a
    // spacing of 0.75; the stem-only forms expect 1.
    io.write_bin_uc(v, "ours_mask.img", "ours_mask.hdr", &grid);
    io.write_bin_uc(positive, "ours_uc");
    io.write_bin_usi(positive, "ours_usi", 500L);
    io.write_bin_ssi(v, "ours_ssi", 100L);
    io.write_bin_int(v, "ours_int.img", "ours_int.hdr", &grid);
    io.write_bin(v, "ours_float");
    GetCapturedStdout();

    const struct
    {
        const char* stem;
        const char* dtype;
        float spacing;
    } cases[] = {{"ours_mask", "uint8", 0.75f}, {"ours_uc", "uint8", 1},   {"ours_usi", "int16", 1},
                 {"ours_ssi", "int16", 1},      {"ours_int", "int32", 0.75f}, {"ours_float", "float32", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stem);
        std::string hdr = std::string(c.stem) + ".hdr";
        Described seen = parse(run(std::string(kPython) + " " + shellQuoted(kScript) + " read " + shellQuoted(hdr)));
        EXPECT_EQ(seen.dtype, c.dtype);
        // 0.75 and 1 are exact in both float and double, so exact equality holds.
        EXPECT_EQ(seen.zooms[0], c.spacing);
        Grid3D g;
        // The reader under test must produce the same voxels that nibabel reports for the file.
        expectSameVolume(seen, readQuietly(hdr, std::string(c.stem) + ".img", g, false));
    }
}

/*
 * Writes floating-point volumes as Analyze image and header pairs. Each public writer picks an
 * index range (the whole volume, the volume less margins, or the grid less its shifts) and passes
 * it with a per-voxel conversion to writeImageFile. It then calls a header writer whose dimensions
 * are meant to match that range. Header writers build a HeaderFields record through fieldsOf and
 * lookUpType and hand it to makeHeader, which checks the dimensions and opens the file before
 * writeHeaderFile stores it. Failures end the process, and a partly written image or header is
 * removed first; write_bin_ssi and make_header_ssi with a grid multiply the caller's volume in
 * place.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "source/FileIO_3D.h"
#include "source/OutputFiles.h"
#include "source/Interpolate.h"
#include "source/VolumeUtils.h"

namespace {

// Analyze type names and their bit sizes; row i > 0 has the code 1 << (i - 1).
const char DataTypes[9][12] = {"UNKNOWN", "BINARY", "CHAR", "SHORT", "INT", "FLOAT", "COMPLEX", "DOUBLE", "RGB"};
// Bit sizes for the rows of DataTypes, index for index.
const int DataTypeSizes[9] = {0, 1, 8, 16, 32, 32, 64, 64, 24};

// Only rows 1 to 8 are compared, so "UNKNOWN" or any other name leaves datatype -1 and bitpix 0;
// "SHORT", at row 3, gives code 4 and 16 bits.
void lookUpType(const char* name, std::int16_t& datatype, std::int16_t& bitpix)
{
    datatype = -1;
    bitpix = 0;
    for (int i = 1; i <= 8; ++i)
        if (std::strcmp(name, DataTypes[i]) == 0) {
            datatype = static_cast<std::int16_t>(1 << (i - 1));
            bitpix = static_cast<std::int16_t>(DataTypeSizes[i]);
            return;
        }
}

// The values a header writer varies, which writeHeaderFile copies into an AnalyzeHeader. Each dims
// entry must lie in 0..32767, which createHeaderFile checks before the narrowing to 16 bits.
struct HeaderFields
{
    long dims[3];
    std::int16_t datatype;
    std::int16_t bitpix;
    float spacing[3];
    std::int32_t glmax;
    std::int32_t glmin;
};

// The value to stand in for a float truncated toward zero, kept within
// the 64-bit range (values that are not numbers give 0).
long long truncated(float value)
{
    if (std::isnan(value))
        return 0;
    // 9.2e18 stays below the largest long long (about 9.22e18), so the cast below is always
    // defined.
    if (value >= 9.2e18f)
        return 9200000000000000000LL;
    if (value <= -9.2e18f)
        return -9200000000000000000LL;
    return static_cast<long long>(value);
}

// Same rule as truncated but for the 32-bit range: NaN gives 0 and out-of-range values saturate,
// e.g. 3e9 gives 2147483647.
std::int32_t clampedInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<std::int32_t>(value);
}

// Stores an Analyze header with the given fields in native byte order.
void writeHeaderFile(const std::string& name, const HeaderFields& fields, std::FILE* file)
{
    // dim[0] = 4 declares four dimensions; the fourth, dim[4], is a single time point.
    AnalyzeHeader header;
    header.dim[0] = 4;
    for (int i = 0; i < 3; ++i)
        header.dim[i + 1] = static_cast<std::int16_t>(fields.dims[i]);
    header.dim[4] = 1;
    header.datatype = fields.datatype;
    header.bitpix = fields.bitpix;
    for (int i = 0; i < 3; ++i)
        header.pixdim[i + 1] = fields.spacing[i];
    header.glmax = fields.glmax;
    header.glmin = fields.glmin;
    bool written = std::fwrite(&header, sizeof(header), 1, file) == 1;
    // The file is closed even when fwrite failed, and a failed close also counts as a failed
    // write, since buffered bytes may only reach the disk then.
    if (std::fclose(file) != 0)
        written = false;
    if (!written) {
        removePartialFile(name);
        std::fprintf(stderr, "unable to write: %s\n", name.c_str());
        std::exit(1);
    }
}

// Creates the header file; dimensions that a header cannot hold, or a file
// that cannot be created, end the process.
std::FILE* createHeaderFile(const std::string& name, const long dims[3])
{
    // Checking before fopen means an unfit size leaves no file behind; 32767 is the largest value
    // a 16-bit dim entry holds.
    for (int i = 0; i < 3; ++i)
        if (dims[i] < 0 || dims[i] > 32767) {
            std::fprintf(stderr, "%s: dimensions %ld x %ld x %ld do not fit an Analyze header\n", name.c_str(),
                         dims[0], dims[1], dims[2]);
            std::exit(1);
        }
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file) {
        std::printf("unable to create: %s\n", name.c_str());
        std::exit(1);
    }
    return file;
}

void makeHeader(const std::string& name, const HeaderFields& fields)
{
    // createHeaderFile runs as the argument, so it validates and opens before writeHeaderFile
    // fills and closes the file.
    writeHeaderFile(name, fields, createHeaderFile(name, fields.dims));
}

// Callers that need a code lookUpType cannot produce overwrite datatype and bitpix afterwards.
HeaderFields fieldsOf(const char* typeName, long d1, long d2, long d3, float sx, float sy, float sz,
                      std::int32_t glmax, std::int32_t glmin)
{
    HeaderFields fields;
    fields.dims[0] = d1;
    fields.dims[1] = d2;
    fields.dims[2] = d3;
    lookUpType(typeName, fields.datatype, fields.bitpix);
    fields.spacing[0] = sx;
    fields.spacing[1] = sy;
    fields.spacing[2] = sz;
    fields.glmax = glmax;
    fields.glmin = glmin;
    return fields;
}

// Inclusive index ranges of the voxels to write.
struct Ranges
{
    // Bounds are inclusive; x1 < x0 means an empty row, which writeImageFile writes as nothing.
    long x0, x1, y0, y1, z0, z1;
};

// Trims mx, my, mz voxels from both ends of each axis; e.g. indices 0..9 with mx = 2 give 2..7,
// six voxels, matching the size - 2 * mx dimensions that make_header records.
Ranges wholeRanges(floatArray3D const& v, long mx = 0, long my = 0, long mz = 0)
{
    return {v.getIndex1Begin() + mx, v.getIndex1End() - mx, v.getIndex2Begin() + my,
            v.getIndex2End() - my, v.getIndex3Begin() + mz, v.getIndex3End() - mz};
}

// Uses the grid's counts m, n, p instead of the volume's indices and trims each shift from both
// ends: m = 10 with xShift = 2 gives 2..7, the m - 2 * xShift = 6 voxels that make_header_ssi and
// make_header_int record.
Ranges gridRanges(Grid3D const* g)
{
    return {g->xShift, g->m - g->xShift - 1, g->yShift, g->n - g->yShift - 1, g->zShift, g->p - g->zShift - 1};
}

// Writes one value of type T per voxel over the ranges, z slowest and x
// fastest, converted by the given rule. A file that cannot be opened or
// fully written ends the process; a partly written file is removed.
template <typename T, typename Convert>
void writeImageFile(const std::string& name, floatArray3D const& volume, const Ranges& r, Convert convert)
{
    // The buffer is set before open, and it is declared before out so it outlives the stream that
    // writes into it.
    std::vector<char> streamBuffer(65536);
    std::ofstream out;
    out.rdbuf()->pubsetbuf(streamBuffer.data(), static_cast<std::streamsize>(streamBuffer.size()));
    out.open(name, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!out) {
        std::cout << "Error opening  " << name << "!!!" << std::endl;
        std::exit(-1);
    }
    std::vector<T> row;
    // An empty x range leaves row empty, and each write then has length 0.
    if (r.x1 >= r.x0)
        row.resize(static_cast<std::size_t>(r.x1 - r.x0 + 1));
    // Stopping once the stream fails skips converting the rest of the volume; the failure itself
    // is reported after close.
    for (long z = r.z0; z <= r.z1 && out; ++z)
        for (long y = r.y0; y <= r.y1 && out; ++y) {
            for (long x = r.x0; x <= r.x1; ++x)
                row[static_cast<std::size_t>(x - r.x0)] = convert(volume(x, y, z));
            out.write(reinterpret_cast<const char*>(row.data()),
                      static_cast<std::streamsize>(row.size() * sizeof(T)));
        }
    out.close();
    // close sets failbit if the final flush fails, so checking after it also catches errors in the
    // buffered tail.
    if (!out) {
        removePartialFile(name);
        std::cerr << "Error writing " << name << "!!!" << std::endl;
        std::exit(1);
    }
}

void printWriteLine(const char* typeText, unsigned bytes)
{
    // e.g. bytes 2 prints "... 2 byte ( 16 bit ) data.".
    std::cout << typeText << bytes << " byte ( " << bytes * 8 << " bit ) data." << std::endl;
}

std::uint16_t low16(float value)
{
    // Keeps the low 16 bits of the truncated value, so values wrap instead of saturating: -1 gives
    // 65535 and 70000 gives 4464.
    return static_cast<std::uint16_t>(static_cast<unsigned long long>(truncated(value)));
}

struct Scaled16
{
    float scale;
    // Multiplies in float before truncating: scale 100 turns 2.57 into 257.
    std::uint16_t operator()(float value) const { return low16(scale * value); }
};

float smallestSpacing(Grid3D const* g)
{
    return std::min(g->dx, std::min(g->dy, g->dz));
}

} // namespace

void FileIO_3D::write_bin_uc(floatArray3D const& volume, std::string const& image, std::string const& header,
                             Grid3D* grid)
{
    std::cout << "writing image" << std::endl;
    // Spans the grid's full counts without shifts, matching the m x n x p dims that make_header_uc
    // records.
    Ranges r = {0, grid->m - 1, 0, grid->n - 1, 0, grid->p - 1};
    writeImageFile<std::uint8_t>(image, volume, r,
                                 [](float v) { return static_cast<std::uint8_t>(v < 0 ? 0 : 1); });
    std::cout << "writing header" << std::endl;
    make_header_uc(volume, header, grid);
}

void FileIO_3D::write_bin_uc(floatArray3D const& volume, std::string const& name)
{
    std::cout << std::endl << "In write_bin_uc() : ";
    findMaxMin(volume);
    printWriteLine("WRITE: unsigned char: ", 1);
    // Truncates and keeps the low 8 bits, so 300 is stored as 44 and -1 as 255.
    writeImageFile<std::uint8_t>(name + ".img", volume, wholeRanges(volume), [](float v) {
        return static_cast<std::uint8_t>(static_cast<unsigned long long>(truncated(v)));
    });
    make_header_uc(volume, name);
}

void FileIO_3D::write_bin_ssi(floatArray3D& volume, std::string const& image, std::string const& header, long scale,
                              Grid3D* grid)
{
    std::cout << std::endl << "write_bin_ssi() : ";
    findMaxMin(volume);
    // Changes the caller's volume: scale 256 with a smallest spacing of 0.5 multiplies every voxel
    // by 512. make_header_ssi then multiplies by spacing / 256, so after both calls the volume
    // holds scale / 256 times its original values.
    volume *= static_cast<float>(scale) / smallestSpacing(grid);
    std::cout << "normalized\n:";
    findMaxMin(volume);
    printWriteLine("WRITE: signed short: ", 2);
    // The values are already scaled, so the conversion only truncates and wraps them to 16 bits.
    writeImageFile<std::uint16_t>(image, volume, gridRanges(grid), Scaled16{1.0f});
    make_header_ssi(volume, header, grid);
}

void FileIO_3D::write_bin_ssi(floatArray3D const& volume, std::string const& name, long scale)
{
    std::cout << std::endl << "write_bin_ssi() : ";
    findMaxMin(volume);
    printWriteLine("WRITE: signed short: ", 2);
    // Here scale is applied to each value on output, and the volume is left unchanged.
    writeImageFile<std::uint16_t>(name + ".img", volume, wholeRanges(volume), Scaled16{static_cast<float>(scale)});
    make_header_ssi(volume, name);
}

void FileIO_3D::write_bin_usi(floatArray3D const& volume, std::string const& name, long const& number, long scale,
                              long mx, long my, long mz)
{
    // e.g. name "u" with number 7 gives u7.img and u7.hdr.
    std::string numbered = name + std::to_string(number);
    printWriteLine("WRITE: unsigned short: ", 2);
    writeImageFile<std::uint16_t>(numbered + ".img", volume, wholeRanges(volume, mx, my, mz),
                                  Scaled16{static_cast<float>(scale)});
    make_header(volume, numbered, mx, my, mz);
}

void FileIO_3D::write_bin_usi(floatArray3D const& volume, std::string const& name, long scale, Grid3D* grid)
{
    printWriteLine("WRITE: unsigned short: ", 2);
    writeImageFile<std::uint16_t>(name + ".img", volume,
                                  wholeRanges(volume, grid->xShift, grid->yShift, grid->zShift),
                                  Scaled16{static_cast<float>(scale)});
    // make_header2 uses the name as given, so the extension is added here.
    make_header2(volume, name + ".hdr", grid);
}

void FileIO_3D::write_bin_usi(floatArray3D const& volume, std::string const& name, long scale, long mx, long my,
                              long mz)
{
    printWriteLine("WRITE: unsigned short: ", 2);
    writeImageFile<std::uint16_t>(name + ".img", volume, wholeRanges(volume, mx, my, mz),
                                  Scaled16{static_cast<float>(scale)});
    make_header(volume, name, mx, my, mz);
}

void FileIO_3D::write_bin_usi(floatArray3D const& volume, std::string const& name, long scale)
{
    std::cout << std::endl << "write_bin_usi() : ";
    findMaxMin(volume);
    printWriteLine("WRITE: unsigned short: ", 2);
    writeImageFile<std::uint16_t>(name + ".img", volume, wholeRanges(volume), Scaled16{static_cast<float>(scale)});
    make_header(volume, name);
}

void FileIO_3D::write_bin_usi(floatArray3D const& volume, std::string const& name)
{
    std::cout << std::endl << "In write_bin_usi() : ";
    findMaxMin(volume);
    printWriteLine("WRITE: unsigned short: ", 2);
    writeImageFile<std::uint16_t>(name + ".img", volume, wholeRanges(volume), Scaled16{1.0f});
    make_header(volume, name);
}

void FileIO_3D::write_bin_usi(floatArray3D const& volume, std::string const& name, long const& number, long scale)
{
    std::string numbered = name + std::to_string(number);
    printWriteLine("WRITE: unsigned short: ", 2);
    writeImageFile<std::uint16_t>(numbered + ".img", volume, wholeRanges(volume),
                                  Scaled16{static_cast<float>(scale)});
    make_header(volume, numbered);
}

void FileIO_3D::write_bin_usi(floatArray3D const& volume, std::string const& name, long const& number, long scale,
                              Grid3D* grid)
{
    std::string numbered = name + std::to_string(number);
    printWriteLine("WRITE: unsigned short: ", 2);
    writeImageFile<std::uint16_t>(numbered + ".img", volume,
                                  wholeRanges(volume, grid->xShift, grid->yShift, grid->zShift),
                                  Scaled16{static_cast<float>(scale)});
    make_header2(volume, numbered + ".hdr", grid);
}

void FileIO_3D::write_bin_usi(floatArray3D const& volume, std::string const& image, std::string const& header,
                              Grid3D* grid)
{
    printWriteLine("WRITE: unsigned short: ", 2);
    writeImageFile<std::uint16_t>(image, volume, wholeRanges(volume, grid->xShift, grid->yShift, grid->zShift),
                                  Scaled16{1.0f});
    make_header2(volume, header, grid);
}

void FileIO_3D::write_bin_usi(floatArray3D const& volume, std::string const& image, std::string const& header,
                              long scale, Grid3D* grid)
{
    printWriteLine("WRITE: unsigned short: ", 2);
    writeImageFile<std::uint16_t>(image, volume, wholeRanges(volume, grid->xShift, grid->yShift, grid->zShift),
                                  Scaled16{static_cast<float>(scale)});
    make_header2(volume, header, grid);
}

void FileIO_3D::write_bin(floatArray3D const& volume, std::string const& name)
{
    printWriteLine("WRITE: float: ", 4);
    // Values are stored unchanged, as native-order floats.
    writeImageFile<float>(name + ".img", volume, wholeRanges(volume), [](float v) { return v; });
    make_header_float(volume, name);
}

void FileIO_3D::write_bin_float(floatArray3D const& volume, std::string const& image, std::string const& header,
                                Grid3D* grid)
{
    printWriteLine("WRITE: float: ", 4);
    writeImageFile<float>(image, volume, wholeRanges(volume, grid->xShift, grid->yShift, grid->zShift),
                          [](float v) { return v; });
    make_header_float(volume, header, grid);
}

void FileIO_3D::write_bin_int(floatArray3D const& volume, std::string const& image, std::string const& header,
                              Grid3D* grid)
{
    printWriteLine("WRITE: int: ", 4);
    writeImageFile<std::int32_t>(image, volume, gridRanges(grid),
                                 [](float v) { return static_cast<std::int32_t>(round_to_int(256.0f * v)); });
    make_header_int(volume, header, grid);
}

void FileIO_3D::make_header_uc(floatArray3D const&, std::string const& name, Grid3D* grid)
{
    // Records the grid's full counts and spacings with glmax 255 and glmin 0; name is used
    // unchanged.
    makeHeader(name, fieldsOf("CHAR", grid->m, grid->n, grid->p, grid->dx, grid->dy, grid->dz, 255, 0));
}

void FileIO_3D::make_header_uc(floatArray3D const& volume, std::string const& name)
{
    makeHeader(name + ".hdr", fieldsOf("CHAR", volume.getIndex1Size(), volume.getIndex2Size(),
                                       volume.getIndex3Size(), 1, 1, 1, 255, 0));
}

void FileIO_3D::make_header_ssi(floatArray3D const& volume, std::string const& name)
{
    makeHeader(name + ".hdr", fieldsOf("SHORT", volume.getIndex1Size(), volume.getIndex2Size(),
                                       volume.getIndex3Size(), 1, 1, 1, 32768, -32767));
}

void FileIO_3D::make_header_ssi(floatArray3D& volume, std::string const& name, Grid3D* grid)
{
    // The file is opened first, so bad dimensions or an unopenable file end the process before the
    // volume is touched.
    HeaderFields fields = fieldsOf("SHORT", grid->m - 2 * grid->xShift, grid->n - 2 * grid->yShift,
                                   grid->p - 2 * grid->zShift, grid->dx, grid->dy, grid->dz, 0, 0);
    std::FILE* file = createHeaderFile(name, fields.dims);
    volume.setMinMax();
    // Multiplies the caller's volume in place. glmax and glmin come from the max and min it
    // reports afterwards, rounded outward and clamped to 32 bits.
    volume *= smallestSpacing(grid) / 256.0f;
    fields.glmax = clampedInt(std::ceil(static_cast<double>(volume.getMax())));
    fields.glmin = clampedInt(std::floor(static_cast<double>(volume.getMin())));
    writeHeaderFile(name, fields, file);
}

void FileIO_3D::make_header(floatArray3D const& volume, std::string const& name)
{
    makeHeader(name + ".hdr", fieldsOf("SHORT", volume.getIndex1Size(), volume.getIndex2Size(),
                                       volume.getIndex3Size(), 1, 1, 1, 65536, 0));
}

void FileIO_3D::make_header(floatArray3D const& volume, std::string const& name, long mx, long my, long mz)
{
    // Each dimension drops twice its margin, matching wholeRanges with the same margins.
    makeHeader(name + ".hdr", fieldsOf("SHORT", volume.getIndex1Size() - 2 * mx, volume.getIndex2Size() - 2 * my,
                                       volume.getIndex3Size() - 2 * mz, 1, 1, 1, 65536, 0));
}

void FileIO_3D::make_header2(floatArray3D const& volume, std::string const& name, Grid3D* grid)
{
    // name is used unchanged. Dims are the volume's sizes less twice the grid shifts, and the
    // spacings come from the grid.
    makeHeader(name, fieldsOf("SHORT", volume.getIndex1Size() - 2 * grid->xShift,
                              volume.getIndex2Size() - 2 * grid->yShift, volume.getIndex3Size() - 2 * grid->zShift,
                              grid->dx, grid->dy, grid->dz, 65536, 0));
}

void FileIO_3D::make_header_int(floatArray3D const&, std::string const& name, Grid3D* grid)
{
    HeaderFields fields = fieldsOf("INT", grid->m - 2 * grid->xShift, grid->n - 2 * grid->yShift,
                                   grid->p - 2 * grid->zShift, grid->dx, grid->dy, grid->dz, 1000, -1000);
    // Replaces the code lookUpType gave with the named constant.
    fields.datatype = DT_SIGNED_INT;
    fields.bitpix = 32;
    makeHeader(name, fields);
}

void FileIO_3D::make_header_float(floatArray3D const& volume, std::string const& name, Grid3D* grid)
{
    std::cout << "THIS routine is not functional yet! " << std::endl;
    HeaderFields fields = fieldsOf("FLOAT", volume.getIndex1Size() - 2 * grid->xShift,
                                   volume.getIndex2Size() - 2 * grid->yShift,
                                   volume.getIndex3Size() - 2 * grid->zShift, grid->dx, grid->dy, grid->dz, 1000,
                                   -1000);
    fields.datatype = DT_FLOAT;
    fields.bitpix = 32;
    makeHeader(name, fields);
}

void FileIO_3D::make_header_float(floatArray3D const& volume, std::string const& name)
{
    std::cout << "THIS routine is not functional yet! " << std::endl;
    HeaderFields fields = fieldsOf("FLOAT", volume.getIndex1Size(), volume.getIndex2Size(), volume.getIndex3Size(),
                                   1, 1, 1, 1000, -1000);
    fields.datatype = DT_FLOAT;
    fields.bitpix = 32;
    makeHeader(name + ".hdr", fields);
}

void FileIO_3D::writeImageSeg3D(floatArray3D const&, long)
{
    std::cout << "Use  write_ascii( A, str ) or write_ascii( A, str, number ) with str = \"u_seg\" " << std::endl;
    std::cout << "Exiting..." << std::endl;
    std::exit(1);
}

/*
 * Loads an Analyze image pair into a floatArray3D and fills a Grid3D with its sizes, spacing and
 * bounds. read_img first reads the header and decides from dim[0] whether its bytes need
 * reversing. It then picks a voxel reader from the type text, type code and bit width, and checks
 * the dimensions and image file size before allocating anything. The FileIO_3D readers open the
 * image and convert one voxel type to float, one row at a time, through readVoxels. They end the
 * process on a failed open or short read instead of returning an error.
 */
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "source/FileIO_3D.h"

namespace {

// Largest volume a header may describe: the voxel count must stay an int
// for the mesh and level-set code downstream.
const long long kMaxVoxels = 0x7fffffffLL;

template <typename T>
T reversed(T value)
{
    // Works on a byte copy, so floats and doubles are reversed without reinterpreting their bits
    // as integers.
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T) / 2; ++i) {
        unsigned char t = bytes[i];
        bytes[i] = bytes[sizeof(T) - 1 - i];
        bytes[sizeof(T) - 1 - i] = t;
    }
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

std::FILE* openForReading(const std::string& name)
{
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (!file) {
        std::cout << "Error reading " << name << "!!!" << std::endl;
        // Ends the process, so callers never receive a null file.
        std::exit(-1);
    }
    return file;
}

void printReadLine(const char* typeText, unsigned bytes, const char* ending)
{
    std::cout << typeText << bytes << " byte ( " << bytes * 8 << ending << std::endl;
}

// Reads one value of type T per voxel, x fastest in the file, into the
// volume's (x, y, z) positions, reversing bytes when asked.
template <typename T>
void readVoxels(std::FILE* file, const std::string& name, floatArray3D& volume, bool swap)
{
    long s1 = volume.getIndex1Size(), s2 = volume.getIndex2Size(), s3 = volume.getIndex3Size();
    // A volume with an empty dimension reads nothing; the file is still closed.
    if (s1 <= 0 || s2 <= 0 || s3 <= 0) {
        std::fclose(file);
        return;
    }
    std::vector<T> row(static_cast<std::size_t>(s1));
    for (long z = 0; z < s3; ++z)
        for (long y = 0; y < s2; ++y) {
            // Each fread takes one row of s1 values: the run along x that the file stores
            // contiguously.
            std::size_t got = std::fread(row.data(), sizeof(T), row.size(), file);
            if (got != row.size()) {
                std::fclose(file);
                std::cerr << name << ": image file too short: it ends within voxel row y = " << y
                          << ", z = " << z << " of a " << s1 << " x " << s2 << " x " << s3 << " volume"
                          << std::endl;
                std::exit(1);
            }
            // This write order puts voxel (x, y, z) at x*s2*s3 + y*s3 + z. In a 4 x 3 x 2 volume,
            // voxel (2, 1, 1) lands at 12 + 2 + 1 = 15.
            float* out = volume.data + y * s3 + z;
            const long stride = s2 * s3;
            for (long x = 0; x < s1; ++x) {
                // Bytes are reversed in the file's own type, before the conversion to float.
                T value = swap ? reversed(row[x]) : row[x];
                out[x * stride] = static_cast<float>(value);
            }
        }
    std::fclose(file);
}

template <typename T>
void readTyped(const std::string& name, floatArray3D& volume, bool swap, const char* typeText,
               const char* ending)
{
    std::FILE* file = openForReading(name);
    printReadLine(typeText, sizeof(T), ending);
    readVoxels<T>(file, name, volume, swap);
}

// Returns -1 when the size cannot be found, which read_img takes as a reason to skip its size
// check.
long long fileSize(const std::string& name)
{
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (!file)
        return -1;
    long long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    std::fclose(file);
    return size;
}

enum class VoxelReader { SignedShort, UnsignedShort, SignedChar, UnsignedChar, Int, Float, Double, None };

bool typeTextIs(const AnalyzeHeader& header, const char* text)
{
    // The field need not be NUL-terminated: compare within its ten bytes.
    std::size_t length = std::strlen(text);
    // Text "INT" matches a field starting "INT\0" but not "INTEGER"; a ten-character text needs no
    // terminator after it.
    return std::strncmp(header.data_type, text, sizeof(header.data_type)) == 0
           && (length >= sizeof(header.data_type) || header.data_type[length] == '\0');
}

VoxelReader chooseReader(const AnalyzeHeader& header)
{
    // The first matching test wins, so bitpix 16 selects a short reader whatever datatype says.
    // For shorts and chars, a negative glmin selects the signed variant.
    if (typeTextIs(header, "SHORT") || header.datatype == DT_SIGNED_SHORT || header.bitpix == 16)
        return header.glmin < 0 ? VoxelReader::SignedShort : VoxelReader::UnsignedShort;
    if (typeTextIs(header, "CHAR") || header.datatype == DT_UNSIGNED_CHAR)
        return header.glmin < 0 ? VoxelReader::SignedChar : VoxelReader::UnsignedChar;
    if (typeTextIs(header, "INT") || header.datatype == DT_SIGNED_INT)
        return VoxelReader::Int;
    if (typeTextIs(header, "FLOAT") || header.datatype == DT_FLOAT)
        return VoxelReader::Float;
    if (typeTextIs(header, "DOUBLE") || header.datatype == DT_DOUBLE || header.bitpix == 64)
        return VoxelReader::Double;
    return VoxelReader::None;
}

// Bytes per voxel for the size check in read_img; None gives 0.
int bytesPerVoxel(VoxelReader reader)
{
    switch (reader) {
    case VoxelReader::SignedShort:
    case VoxelReader::UnsignedShort:
        return 2;
    case VoxelReader::SignedChar:
    case VoxelReader::UnsignedChar:
        return 1;
    case VoxelReader::Int:
    case VoxelReader::Float:
        return 4;
    case VoxelReader::Double:
        return 8;
    case VoxelReader::None:
        break;
    }
    return 0;
}

} // namespace

void FileIO_3D::read_bin_int(std::string name, floatArray3D& volume, bool swap)
{
    readTyped<std::int32_t>(name, volume, swap, "READ: int: ", " bit ) data.");
}

void FileIO_3D::read_bin_signed_short_int(std::string name, floatArray3D& volume, bool swap)
{
    readTyped<std::int16_t>(name, volume, swap, "READ: signed short int: ", " bit ) data.");
}

void FileIO_3D::read_bin_unsigned_short_int(std::string name, floatArray3D& volume, bool swap)
{
    readTyped<std::uint16_t>(name, volume, swap, "READ: unsigned short int: ", " bit ) data.");
}

void FileIO_3D::read_bin_signed_char(std::string name, floatArray3D& volume)
{
    // Single bytes have no byte order, so the char readers take no swap flag.
    readTyped<std::int8_t>(name, volume, false, "READ: signed char: ", " bit ) data reading.");
}

void FileIO_3D::read_bin_unsigned_char(std::string name, floatArray3D& volume)
{
    readTyped<std::uint8_t>(name, volume, false, "READ: unsigned char: ", " bit ) data reading.");
}

void FileIO_3D::read_bin_double(std::string name, floatArray3D& volume, bool swap)
{
    readTyped<double>(name, volume, swap, "READ: douhle: ", " bit ) data reading.");
}

void FileIO_3D::read_bin_float(std::string name, floatArray3D& volume, bool swap)
{
    readTyped<float>(name, volume, swap, "READ: float: ", " bit ) data reading.");
}

void FileIO_3D::read_bin(std::string name, floatArray3D& volume)
{
    readTyped<float>(name, volume, false, "READ: float: ", " bit ) data reading.");
}

void FileIO_3D::read_bin_header_info(std::string name, floatArray3D& volume)
{
    // The file begins with six int32 values, printed as x0..z0 and xf..zf. The last three must
    // each equal the volume's index end plus one. The float voxels follow directly after those 24
    // bytes.
    std::FILE* file = openForReading(name);
    std::int32_t box[6];
    if (std::fread(box, sizeof(std::int32_t), 6, file) != 6) {
        std::fclose(file);
        std::cerr << name << ": image file too short for its six leading dimensions" << std::endl;
        std::exit(1);
    }
    std::cout << "x0 = " << box[0] << " y0 = " << box[1] << " z0 = " << box[2] << std::endl;
    std::cout << "xf = " << box[3] << " yf = " << box[4] << " zf = " << box[5] << std::endl;
    if (volume.getIndex1End() + 1 != box[3] || volume.getIndex2End() + 1 != box[4]
        || volume.getIndex3End() + 1 != box[5]) {
        std::fclose(file);
        std::cout << "Grid Dimensions mismatch!!!" << std::endl;
        std::exit(1);
    }
    printReadLine("READ: float: ", sizeof(float), " bit ) data reading.");
    // Continues from the current file position, just past the six leading values.
    readVoxels<float>(file, name, volume, false);
}

floatArray3D read_img(std::string const& headerName, const char* imageName, Grid3D* grid, bool offset)
{
    AnalyzeHeader originHeader;

    std::FILE* file = std::fopen(headerName.c_str(), "rb");
    if (!file) {
        std::fprintf(stderr, "img: %s\n", imageName);
        std::fprintf(stderr, "hdr: %s\n", headerName.c_str());
        std::perror("header file");
        std::exit(1);
    }
    dsr raw;
    std::size_t got = std::fread(&raw, 1, sizeof(dsr), file);
    std::fclose(file);
    if (got != sizeof(dsr)) {
        std::fprintf(stderr, "header file %s holds %zu bytes, an Analyze header needs %zu\n",
                     headerName.c_str(), got, sizeof(dsr));
        std::exit(1);
    }

    // The second copy supplies the origin only.
    readHeader(headerName, originHeader);
    if (byteSwapNecessary(&originHeader))
        swapHeader(originHeader);

    bool swapped = false;
    // A dim[0] in native order counts dimensions and stays within 0..15; any other value is taken
    // to mean the whole header is in the other byte order.
    if (raw.dim[0] < 0 || raw.dim[0] > 15) {
        swap_hdr(&raw);
        swapped = true;
        std::printf("header byte-swapped\n");
    } else {
        std::printf("header NOT swapped\n");
    }

    // Type and sizes are checked before anything is allocated or read.
    VoxelReader reader = chooseReader(raw);
    if (reader == VoxelReader::None) {
        std::printf("unsupported data type in file %s\n", imageName);
        std::exit(1);
    }
    long m = raw.dim[1], n = raw.dim[2], p = raw.dim[3];
    // The product is formed in long long, so 2000 x 2000 x 1000 = 4e9 voxels is rejected here
    // instead of overflowing.
    if (m <= 0 || n <= 0 || p <= 0 || static_cast<long long>(m) * n * p > kMaxVoxels) {
        std::fprintf(stderr, "header file %s: bad volume dimensions %ld x %ld x %ld\n", headerName.c_str(), m, n,
                     p);
        std::exit(1);
    }
    // For example, 256 x 256 x 128 shorts need 16777216 bytes.
    long long needed = static_cast<long long>(m) * n * p * bytesPerVoxel(reader);
    long long size = fileSize(imageName);
    // A larger file passes; only a file known to be too short stops the run.
    if (size >= 0 && size < needed) {
        std::fprintf(stderr, "image file %s holds %lld bytes, its header %s asks for %lld\n", imageName, size,
                     headerName.c_str(), needed);
        std::exit(1);
    }

    // Allocated only after every header check has passed.
    floatArray3D volume(m, n, p);
    std::printf("reading...\n");

    FileIO_3D io;
    switch (reader) {
    case VoxelReader::SignedShort:
        io.read_bin_signed_short_int(imageName, volume, swapped);
        break;
    case VoxelReader::UnsignedShort:
        io.read_bin_unsigned_short_int(imageName, volume, swapped);
        break;
    case VoxelReader::SignedChar:
        io.read_bin_signed_char(imageName, volume);
        break;
    case VoxelReader::UnsignedChar:
        io.read_bin_unsigned_char(imageName, volume);
        break;
    case VoxelReader::Int:
        io.read_bin_int(imageName, volume, swapped);
        break;
    case VoxelReader::Float:
        io.read_bin_float(imageName, volume, swapped);
        break;
    case VoxelReader::Double:
        io.read_bin_double(imageName, volume, swapped);
        break;
    case VoxelReader::None:
        break;
    }
    std::printf("done reading\n");

    grid->m = m;
    grid->n = n;
    grid->p = p;
    // The spacing comes from pixdim[1..3] of the raw header.
    grid->dx = raw.pixdim[1];
    grid->dy = raw.pixdim[2];
    grid->dz = raw.pixdim[3];

    const float* origin = originHeader.pixdim + 4;
    // pixdim[4..6] of the second copy give the origin. It is moved by half a spacing only when
    // offset is set and the origin is not all zero: origin x 10 with dx 2 gives xMin 11.
    if (offset && !(origin[0] == 0 && origin[1] == 0 && origin[2] == 0)) {
        grid->xMin = static_cast<float>(origin[0] + static_cast<double>(grid->dx) / 2);
        grid->yMin = static_cast<float>(origin[1] + static_cast<double>(grid->dy) / 2);
        grid->zMin = static_cast<float>(origin[2] + static_cast<double>(grid->dz) / 2);
    } else {
        grid->xMin = grid->yMin = grid->zMin = 0;
    }
    // For example, m = 256, dx = 0.5 and xMin = 0 give xMax = 127.5.
    grid->xMax = grid->xMin + static_cast<float>(grid->m - 1) * grid->dx;
    grid->yMax = grid->yMin + static_cast<float>(grid->n - 1) * grid->dy;
    grid->zMax = grid->zMin + static_cast<float>(grid->p - 1) * grid->dz;

    std::printf("m = %i, n = %i, p = %i, dx = %f, dy = %f, dz = %f\nxmin = %f, xmax = %f, ymin = %f, ymax = %f, "
                "zmin = %f, zmax = %f\n\n\n",
                static_cast<int>(grid->m), static_cast<int>(grid->n), static_cast<int>(grid->p), grid->dx, grid->dy,
                grid->dz, grid->xMin, grid->xMax, grid->yMin, grid->yMax, grid->zMin, grid->zMax);

    volume.setMinMax();
    return volume;
}

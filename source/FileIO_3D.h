#ifndef SOURCE_FILEIO_3D_H
#define SOURCE_FILEIO_3D_H

#include <string>
#include <vector>

#include "source/AnalyzeHeader.h"
#include "source/Grid3D.h"
#include "source/floatArray3D.h"

typedef std::vector<std::vector<std::vector<int>>> vector3Dint;

// Readers and writers of volumes: raw Analyze images and headers, and text
// volumes and lists. Holds no data. A file that cannot be opened, or whose
// content does not fit, ends the process with a message.
class FileIO_3D
{
public:
    // Raw voxel readers: one value per voxel over the volume's index ranges,
    // x fastest in the file, converted to float. The volume must be sized.
    // With swap set, each value's bytes are reversed before conversion.
    void read_bin_int(std::string name, floatArray3D& volume, bool swap = false);
    void read_bin_signed_short_int(std::string name, floatArray3D& volume, bool swap);
    void read_bin_unsigned_short_int(std::string name, floatArray3D& volume, bool swap);
    void read_bin_signed_char(std::string name, floatArray3D& volume);
    void read_bin_unsigned_char(std::string name, floatArray3D& volume);
    void read_bin_double(std::string name, floatArray3D& volume, bool swap = false);
    void read_bin_float(std::string name, floatArray3D& volume, bool swap = false);
    void read_bin(std::string name, floatArray3D& volume);
    // Six native ints x0, y0, z0, xf, yf, zf, then the float voxels; xf, yf,
    // zf must equal the volume's sizes.
    void read_bin_header_info(std::string name, floatArray3D& volume);

    // Analyze writers: the voxels in native byte order, z slowest and x
    // fastest, then the matching header.
    void write_bin_uc(floatArray3D const& volume, std::string const& image, std::string const& header, Grid3D* grid);
    void write_bin_uc(floatArray3D const& volume, std::string const& name);
    void write_bin_ssi(floatArray3D& volume, std::string const& image, std::string const& header, long scale, Grid3D* grid);
    void write_bin_ssi(floatArray3D const& volume, std::string const& name, long scale);
    void write_bin_usi(floatArray3D const& volume, std::string const& name, long const& number, long scale,
                       long mx, long my, long mz);
    void write_bin_usi(floatArray3D const& volume, std::string const& name, long scale, Grid3D* grid);
    void write_bin_usi(floatArray3D const& volume, std::string const& name, long scale, long mx, long my, long mz);
    void write_bin_usi(floatArray3D const& volume, std::string const& name, long scale);
    void write_bin_usi(floatArray3D const& volume, std::string const& name);
    void write_bin_usi(floatArray3D const& volume, std::string const& name, long const& number, long scale);
    void write_bin_usi(floatArray3D const& volume, std::string const& name, long const& number, long scale, Grid3D* grid);
    void write_bin_usi(floatArray3D const& volume, std::string const& image, std::string const& header, Grid3D* grid);
    void write_bin_usi(floatArray3D const& volume, std::string const& image, std::string const& header, long scale,
                       Grid3D* grid);
    void write_bin(floatArray3D const& volume, std::string const& name);
    void write_bin_float(floatArray3D const& volume, std::string const& image, std::string const& header, Grid3D* grid);
    void write_bin_int(floatArray3D const& volume, std::string const& image, std::string const& header, Grid3D* grid);

    // Header writers; a header name ending in ".hdr" is used unchanged, a
    // bare name gets ".hdr" appended (see each member).
    void make_header_uc(floatArray3D const& volume, std::string const& name, Grid3D* grid);
    void make_header_uc(floatArray3D const& volume, std::string const& name);
    void make_header_ssi(floatArray3D const& volume, std::string const& name);
    void make_header_ssi(floatArray3D& volume, std::string const& name, Grid3D* grid);
    void make_header(floatArray3D const& volume, std::string const& name);
    void make_header(floatArray3D const& volume, std::string const& name, long mx, long my, long mz);
    void make_header2(floatArray3D const& volume, std::string const& name, Grid3D* grid);
    void make_header_int(floatArray3D const& volume, std::string const& name, Grid3D* grid);
    void make_header_float(floatArray3D const& volume, std::string const& name, Grid3D* grid);
    void make_header_float(floatArray3D const& volume, std::string const& name);

    // Writes nothing: points at the text writers and ends the process.
    void writeImageSeg3D(floatArray3D const& volume, long number);

    // Text readers; the arrays must be sized beforehand.
    void getDAT3DInfo(std::string name, long& size1, long& size2, long& size3);
    void readDAT3D(floatArray3D& volume, std::string name);
    void readDAT3D(floatArray3D& volume, long const& m, long const& n, long const& p, std::string name);
    void readDAT1D(floatArray1D& array, std::string name);
    void readDAT1D(std::vector<int>& values, std::string name);

    // Text writers.
    void write_ascii(floatArray1D const& array, std::string const& name, long const& number);
    void write_ascii(floatArray1D const& array, std::string const& name);
    void write_ascii(std::vector<float> const& values, std::string const& name, long const& number);
    void write_ascii(floatArray3D const& volume, std::string const& name);
    void write_ascii(floatArray3D const& volume, std::string const& name, long const& number);
    void write_ascii(floatArray3D const& volume, std::string const& name, long const& number, long const& margin);
    void writeDAT3D(floatArray3D const& volume, std::string name);
    void write_ascii(std::vector<int> const& values, std::string const& name);
    void write_ascii(vector3Dint const& values, std::string const& name);
};

// Reads the Analyze pair (header, image) into a volume of floats indexed
// (x, y, z) from 0 and fills the grid's counts, spacings and extents. With
// offset set, a non-zero origin is moved by half a voxel.
floatArray3D read_img(std::string const& header, const char* image, Grid3D* grid, bool offset);

#endif

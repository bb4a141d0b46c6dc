#ifndef SOURCE_ANALYZEHEADER_H
#define SOURCE_ANALYZEHEADER_H

#include <cstdint>
#include <string>

// The 348-byte Analyze 7.5 header, field for field at its byte offsets,
// in the byte order of the machine that wrote it.
struct AnalyzeHeader
{
    // header key
    std::int32_t sizeof_hdr;
    char data_type[10];
    char db_name[18];
    std::int32_t extents;
    std::int16_t session_error;
    char regular;
    char hkey_un0;
    // image dimensions
    std::int16_t dim[8];
    char vox_units[4];
    char cal_units[8];
    std::int16_t unused1;
    std::int16_t datatype;
    std::int16_t bitpix;
    std::int16_t dim_un0;
    float pixdim[8];
    float vox_offset;
    float funused1;
    float funused2;
    float funused3;
    float cal_max;
    float cal_min;
    float compressed;
    float verified;
    std::int32_t glmax;
    std::int32_t glmin;
    // data history
    char descrip[80];
    char aux_file[24];
    char orient;
    char originator[10];
    char generated[10];
    char scannum[10];
    char patient_id[10];
    char exp_date[10];
    char exp_time[10];
    char hist_un0[3];
    std::int32_t views;
    std::int32_t vols_added;
    std::int32_t start_field;
    std::int32_t field_skip;
    std::int32_t omax, omin;
    std::int32_t smax, smin;

    // All zero bytes except sizeof_hdr = 348 and regular = 'r'.
    AnalyzeHeader();
};

// The same record under the format's published name.
typedef AnalyzeHeader dsr;

static_assert(sizeof(AnalyzeHeader) == 348, "Analyze header must be 348 bytes");

// Analyze data type codes.
enum AnalyzeDataType {
    DT_UNSIGNED_CHAR = 2,
    DT_SIGNED_SHORT = 4,
    DT_SIGNED_INT = 8,
    DT_FLOAT = 16,
    DT_COMPLEX = 32,
    DT_DOUBLE = 64,
    DT_RGB = 128
};

// In-place byte-order reversal.
void swap_long(unsigned char* bytes);
void swap_short(unsigned char* bytes);
void byteswap(unsigned short& value);
void byteswap(short& value);
void swapf(unsigned int* value);
void swapx(int& value);
void endian_swap(unsigned short& value);
void endian_swap(short& value);

// The stem of an Analyze file name: the name less its last four characters
// when the fourth from the end is '.', else the whole name.
std::string analyzeStem(const std::string& name);
// stem + ".hdr" and stem + ".img": a.img, a.hdr and a all give a.hdr.
std::string headername(const std::string& name);
std::string imagename(const std::string& name);

// Reads the first 348 bytes of the header file headername(name) into header,
// unswapped. Returns 0 (header untouched) when the file cannot be opened or
// holds fewer than 348 bytes, else 1.
int readHeader(const std::string& name, AnalyzeHeader& header);

// True when sizeof_hdr, read natively, is not 348.
bool byteSwapNecessary(const AnalyzeHeader* header);

// Reverses sizeof_hdr, extents, dim[0..4], datatype, bitpix, pixdim[1..6],
// glmax and glmin.
void swapHeader(AnalyzeHeader& header);

// Reverses every numeric field of the header key and image dimensions:
// sizeof_hdr, extents, session_error, dim[0..7], datatype, bitpix,
// pixdim[0..7], vox_offset, funused1, funused2, cal_max, cal_min,
// compressed, verified, dim_un0, glmax, glmin.
void swap_hdr(dsr* header);

#endif

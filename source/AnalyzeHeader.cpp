/*
 * Builds, reads and byte-swaps the 348-byte Analyze 7.5 header, and derives the .hdr and .img
 * names from a file name. Compile-time checks pin the struct to the on-disk offsets, so one fread
 * fills it directly. A header written in the other byte order shows up as sizeof_hdr not reading
 * as 348. swapHeader or swap_hdr then reverse its numeric fields in place, leaving the character
 * fields as they are.
 */
#include "source/AnalyzeHeader.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

// Any padding the compiler inserted would shift these offsets and stop the build rather than
// misread files.
static_assert(offsetof(AnalyzeHeader, extents) == 32, "header layout");
static_assert(offsetof(AnalyzeHeader, dim) == 40, "header layout");
static_assert(offsetof(AnalyzeHeader, datatype) == 70, "header layout");
static_assert(offsetof(AnalyzeHeader, pixdim) == 76, "header layout");
static_assert(offsetof(AnalyzeHeader, vox_offset) == 108, "header layout");
static_assert(offsetof(AnalyzeHeader, glmax) == 140, "header layout");
static_assert(offsetof(AnalyzeHeader, descrip) == 148, "header layout");
static_assert(offsetof(AnalyzeHeader, orient) == 252, "header layout");
static_assert(offsetof(AnalyzeHeader, views) == 316, "header layout");

AnalyzeHeader::AnalyzeHeader()
{
    // Zeroing the whole object clears every text field and unused byte before the two set fields.
    std::memset(static_cast<void*>(this), 0, sizeof(AnalyzeHeader));
    // With 348 here, a default header counts as native order in byteSwapNecessary.
    sizeof_hdr = 348;
    regular = 'r';
}

void swap_long(unsigned char* bytes)
{
    // Reverses four bytes: 11 22 33 44 becomes 44 33 22 11.
    unsigned char t = bytes[0];
    bytes[0] = bytes[3];
    bytes[3] = t;
    t = bytes[1];
    bytes[1] = bytes[2];
    bytes[2] = t;
}

void swap_short(unsigned char* bytes)
{
    unsigned char t = bytes[0];
    bytes[0] = bytes[1];
    bytes[1] = t;
}

void byteswap(unsigned short& value)
{
    value = static_cast<unsigned short>((value >> 8) | (value << 8));
}

void byteswap(short& value)
{
    swap_short(reinterpret_cast<unsigned char*>(&value));
}

void swapf(unsigned int* value)
{
    unsigned int v = *value;
    unsigned int low = ((v & 0x00FFu) << 8) | ((v >> 8) & 0x00FFu);
    unsigned int high = (((v >> 16) & 0x00FFu) << 8) | ((v >> 24) & 0x00FFu);
    *value = (low << 16) | high;
}

void swapx(int& value)
{
    swap_long(reinterpret_cast<unsigned char*>(&value));
}

void endian_swap(unsigned short& value)
{
    byteswap(value);
}

void endian_swap(short& value)
{
    byteswap(value);
}

std::string analyzeStem(const std::string& name)
{
    // "brain.img" and "brain.hdr" both give "brain"; "brain" (no dot in that place) and "a.b" (too
    // short) come back whole.
    if (name.size() >= 4 && name[name.size() - 4] == '.')
        return name.substr(0, name.size() - 4);
    return name;
}

std::string headername(const std::string& name)
{
    return analyzeStem(name) + ".hdr";
}

std::string imagename(const std::string& name)
{
    return analyzeStem(name) + ".img";
}

int readHeader(const std::string& name, AnalyzeHeader& header)
{
    std::FILE* file = std::fopen(headername(name).c_str(), "rb");
    if (!file)
        return 0;
    AnalyzeHeader read;
    // Reads into a local first, so header is left untouched on a short read.
    std::size_t got = std::fread(&read, 1, sizeof(AnalyzeHeader), file);
    std::fclose(file);
    if (got != sizeof(AnalyzeHeader))
        return 0;
    header = read;
    return 1;
}

bool byteSwapNecessary(const AnalyzeHeader* header)
{
    // 348 is 0x0000015C; written in the other byte order it reads as 0x5C010000, so any value
    // other than 348 is taken as foreign order.
    return header->sizeof_hdr != 348;
}

namespace {

template <typename T>
void reverse(T& field)
{
    // Limits the template to the widths the header uses; float fields are reversed byte for byte
    // like 4-byte integers.
    static_assert(sizeof(T) == 2 || sizeof(T) == 4, "2- or 4-byte field");
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&field);
    if (sizeof(T) == 2)
        swap_short(bytes);
    else
        swap_long(bytes);
}

} // namespace

void swapHeader(AnalyzeHeader& header)
{
    reverse(header.sizeof_hdr);
    reverse(header.extents);
    for (int i = 0; i <= 4; ++i)
        reverse(header.dim[i]);
    reverse(header.datatype);
    reverse(header.bitpix);
    for (int i = 1; i <= 6; ++i)
        reverse(header.pixdim[i]);
    reverse(header.glmax);
    reverse(header.glmin);
}

void swap_hdr(dsr* header)
{
    reverse(header->sizeof_hdr);
    reverse(header->extents);
    reverse(header->session_error);
    for (int i = 0; i < 8; ++i)
        reverse(header->dim[i]);
    reverse(header->datatype);
    reverse(header->bitpix);
    for (int i = 0; i < 8; ++i)
        reverse(header->pixdim[i]);
    reverse(header->vox_offset);
    reverse(header->funused1);
    reverse(header->funused2);
    reverse(header->cal_max);
    reverse(header->cal_min);
    reverse(header->compressed);
    reverse(header->verified);
    reverse(header->dim_un0);
    reverse(header->glmax);
    reverse(header->glmin);
}

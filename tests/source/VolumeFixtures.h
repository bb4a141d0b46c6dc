#ifndef TESTS_SOURCE_VOLUMEFIXTURES_H
#define TESTS_SOURCE_VOLUMEFIXTURES_H

// Small helpers for building volume files in tests and reading them back.

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "source/AnalyzeHeader.h"

inline std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void putFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The values' bytes in native order, or reversed value by value.
template <typename T>
std::string voxelBytes(const std::vector<T>& values, bool reverse)
{
    std::string bytes(values.size() * sizeof(T), '\0');
    std::memcpy(&bytes[0], values.data(), bytes.size());
    if (reverse)
        for (std::size_t i = 0; i < bytes.size(); i += sizeof(T))
            std::reverse(bytes.begin() + static_cast<long>(i), bytes.begin() + static_cast<long>(i + sizeof(T)));
    return bytes;
}

// A header with the given dims and type fields, spacings 1.
inline AnalyzeHeader makeHeader(int d1, int d2, int d3, int datatype, int bitpix, int glmin = 0)
{
    AnalyzeHeader h;
    h.dim[0] = 4;
    h.dim[1] = static_cast<std::int16_t>(d1);
    h.dim[2] = static_cast<std::int16_t>(d2);
    h.dim[3] = static_cast<std::int16_t>(d3);
    h.dim[4] = 1;
    h.datatype = static_cast<std::int16_t>(datatype);
    h.bitpix = static_cast<std::int16_t>(bitpix);
    h.pixdim[1] = h.pixdim[2] = h.pixdim[3] = 1;
    h.glmin = glmin;
    return h;
}

// Writes stem.hdr and stem.img; with foreign set both are stored in the
// other byte order.
template <typename T>
void writePair(const std::string& stem, AnalyzeHeader header, const std::vector<T>& values, bool foreign)
{
    if (foreign)
        swap_hdr(&header);
    putFile(stem + ".hdr", std::string(reinterpret_cast<const char*>(&header), sizeof(header)));
    putFile(stem + ".img", voxelBytes(values, foreign));
}

inline bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

#endif

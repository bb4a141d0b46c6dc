/*
 * Reads and writes volumes and lists as whitespace-separated text. Readers go through TextInput,
 * which ends the process on an unopenable file or a missing or malformed number, and through
 * count, which also rejects counts below 1. readValues refuses counts that do not fit the volume
 * before storing anything. The stdio writers of lists and bare volumes only report a file they
 * cannot open and return. writeDAT3D and the int writers use TextOutput, which ends the process on
 * open failure and removes a file it could not finish.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "source/FileIO_3D.h"
#include "source/OutputFiles.h"

namespace {

// A text input stream with a 64 KiB buffer; an unopenable file ends the
// process.
class TextInput
{
public:
    // The buffer is set before open and declared before in_, so it exists for the stream's whole
    // life.
    explicit TextInput(const std::string& name) : name_(name), buffer_(65536)
    {
        in_.rdbuf()->pubsetbuf(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        in_.open(name);
        if (!in_) {
            std::cout << "Error reading " << name << "!!!" << std::endl;
            std::exit(-1);
        }
    }

    // The next number; a missing or malformed one ends the process.
    template <typename T>
    T next(const char* what)
    {
        T value;
        if (!(in_ >> value)) {
            // eof separates a file that ran out from a token that is not a number, such as "abc"
            // where a float is expected.
            std::cerr << name_ << ": " << (in_.eof() ? "file ends before " : "unreadable ") << what << std::endl;
            std::exit(1);
        }
        return value;
    }

    // Counts must be at least 1, so a 0 in the file ends the process.
    long count(const char* what)
    {
        long value = next<long>(what);
        if (value < 1) {
            std::cerr << name_ << ": " << what << " " << value << " is not a positive count" << std::endl;
            std::exit(1);
        }
        return value;
    }

    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::vector<char> buffer_;
    std::ifstream in_;
};

// Reads m x n x p floats, z slowest and x fastest, into volume(x, y, z);
// counts that do not fit the volume end the process before anything is
// stored.
void readValues(TextInput& in, floatArray3D& volume, long m, long n, long p)
{
    // The volume's indices must start at or below 0 and reach count - 1: a volume indexed 0..9
    // takes m = 10 but not m = 11. Zero counts pass and read nothing.
    if (m < 0 || n < 0 || p < 0 || volume.getIndex1Begin() > 0 || volume.getIndex2Begin() > 0
        || volume.getIndex3Begin() > 0 || m - 1 > volume.getIndex1End() || n - 1 > volume.getIndex2End()
        || p - 1 > volume.getIndex3End()) {
        std::cerr << in.name() << ": " << m << " x " << n << " x " << p << " values do not fit a volume of "
                  << volume.getIndex1Size() << " x " << volume.getIndex2Size() << " x " << volume.getIndex3Size()
                  << std::endl;
        std::exit(1);
    }
    // This is the order writeDAT3D writes, so its output reads back here after the count line.
    for (long z = 0; z < p; ++z)
        for (long y = 0; y < n; ++y)
            for (long x = 0; x < m; ++x)
                volume(x, y, z) = in.next<float>("a voxel value");
}

// A stdio text file for the list and bare-volume writers; prints a message
// and gives null when it cannot be opened.
std::FILE* openStdioText(const std::string& name)
{
    // "w+" truncates any existing file.
    std::FILE* file = std::fopen(name.c_str(), "w+");
    if (!file)
        std::printf("The file %s could not be  opened\n", name.c_str());
    return file;
}

void closeStdioText(std::FILE* file, const std::string& name)
{
    // ferror is read before fclose because a closed stream cannot be queried; failures are only
    // reported and the file is kept.
    bool failed = std::ferror(file) != 0;
    if (std::fclose(file) != 0 || failed)
        std::fprintf(stderr, "The file %s could not be written completely\n", name.c_str());
}

void writeFloatList(const float* values, long count, const std::string& name)
{
    std::FILE* file = openStdioText(name);
    if (!file)
        return;
    for (long i = 0; i < count; ++i)
        std::fprintf(file, "%-10.5e \n", values[i]);
    closeStdioText(file, name);
}

// Writes one line per y row and a blank line after each z plane, with no size line, so only the
// readDAT3D form that takes m, n, p reads this output back.
void writeBareVolume(std::FILE* file, floatArray3D const& v, long x0, long x1, long y0, long y1, long z0, long z1)
{
    for (long z = z0; z <= z1; ++z) {
        for (long y = y0; y <= y1; ++y) {
            for (long x = x0; x <= x1; ++x)
                std::fprintf(file, "%-10.5e ", v(x, y, z));
            std::fputc('\n', file);
        }
        std::fputc('\n', file);
    }
}

// An output stream with a 64 KiB buffer; an unopenable file ends the process.
class TextOutput
{
public:
    explicit TextOutput(const std::string& name) : name_(name), buffer_(65536)
    {
        out_.rdbuf()->pubsetbuf(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        out_.open(name, std::ios::out | std::ios::trunc);
        if (!out_) {
            std::cout << "Error opening  " << name << "!!!" << std::endl;
            std::exit(-1);
        }
    }

    std::ofstream& stream() { return out_; }

    // Closes the file; one that could not be written completely is removed
    // and ends the process.
    void finish()
    {
        out_.close();
        if (!out_) {
            removePartialFile(name_);
            std::cerr << "Error writing " << name_ << "!!!" << std::endl;
            std::exit(1);
        }
    }

private:
    std::string name_;
    std::vector<char> buffer_;
    std::ofstream out_;
};

} // namespace

void FileIO_3D::getDAT3DInfo(std::string name, long& size1, long& size2, long& size3)
{
    TextInput in(name);
    // Reads only the three counts, so a volume can be sized before readDAT3D.
    size1 = in.count("the x count");
    size2 = in.count("the y count");
    size3 = in.count("the z count");
}

void FileIO_3D::readDAT3D(floatArray3D& volume, std::string name)
{
    TextInput in(name);
    long c1 = in.count("the x count");
    long c2 = in.count("the y count");
    long c3 = in.count("the z count");
    readValues(in, volume, c1, c2, c3);
}

void FileIO_3D::readDAT3D(floatArray3D& volume, long const& m, long const& n, long const& p, std::string name)
{
    TextInput in(name);
    // Values are read from the start of the file, so it must not begin with a count line.
    readValues(in, volume, m, n, p);
}

void FileIO_3D::readDAT1D(floatArray1D& array, std::string name)
{
    TextInput in(name);
    // Reads exactly getSize() values and ignores anything after them.
    for (long i = 0; i < array.getSize(); ++i)
        array.data[i] = in.next<float>("a list value");
}

void FileIO_3D::readDAT1D(std::vector<int>& values, std::string name)
{
    TextInput in(name);
    // values must be sized beforehand; its length sets how many numbers are read.
    for (int& value : values)
        value = in.next<int>("a list value");
}

void FileIO_3D::write_ascii(floatArray1D const& array, std::string const& name, long const& number)
{
    writeFloatList(array.data, array.getSize(), name + std::to_string(number) + ".dat");
}

void FileIO_3D::write_ascii(floatArray1D const& array, std::string const& name)
{
    writeFloatList(array.data, array.getSize(), name + ".dat");
}

void FileIO_3D::write_ascii(std::vector<float> const& values, std::string const& name, long const& number)
{
    writeFloatList(values.data(), static_cast<long>(values.size()), name + std::to_string(number) + ".dat");
}

void FileIO_3D::write_ascii(floatArray3D const& volume, std::string const& name)
{
    std::string file = name + ".dat";
    std::FILE* out = openStdioText(file);
    if (!out)
        return;
    writeBareVolume(out, volume, volume.getIndex1Begin(), volume.getIndex1End(), volume.getIndex2Begin(),
                    volume.getIndex2End(), volume.getIndex3Begin(), volume.getIndex3End());
    closeStdioText(out, file);
}

void FileIO_3D::write_ascii(floatArray3D const& volume, std::string const& name, long const& number)
{
    std::string file = name + std::to_string(number) + ".dat";
    std::FILE* out = openStdioText(file);
    if (!out)
        return;
    // setvbuf has to come before any output on the stream; a failure is only printed and writing
    // goes on with the default buffer.
    if (std::setvbuf(out, nullptr, _IOFBF, 65536) != 0)
        std::printf("ERROR: Setting IO stream buffer failed on line: %d\n", 1512);
    writeBareVolume(out, volume, volume.getIndex1Begin(), volume.getIndex1End(), volume.getIndex2Begin(),
                    volume.getIndex2End(), volume.getIndex3Begin(), volume.getIndex3End());
    closeStdioText(out, file);
}

void FileIO_3D::write_ascii(floatArray3D const& volume, std::string const& name, long const& number,
                            long const& margin)
{
    std::string file = name + std::to_string(number) + ".dat";
    std::FILE* out = openStdioText(file);
    if (!out)
        return;
    // The margin counts from index 0; the ranges are clipped to the volume.
    long x0 = std::max(margin, volume.getIndex1Begin()), y0 = std::max(margin, volume.getIndex2Begin()),
         z0 = std::max(margin, volume.getIndex3Begin());
    // e.g. indices 0..9 with margin 2 give 2..7 on each axis.
    writeBareVolume(out, volume, x0, volume.getIndex1End() - margin, y0, volume.getIndex2End() - margin, z0,
                    volume.getIndex3End() - margin);
    closeStdioText(out, file);
}

void FileIO_3D::writeDAT3D(floatArray3D const& volume, std::string name)
{
    std::cout << "The preferred and faster way of writing is to use write_ascii() routines." << std::endl
              << std::endl;
    TextOutput file(name);
    std::ofstream& out = file.stream();
    // The first line holds the three sizes, the layout readDAT3D reads back; values are written
    // with the stream's default precision of six significant digits.
    out << volume.getIndex1Size() << ' ' << volume.getIndex2Size() << ' ' << volume.getIndex3Size() << '\n';
    for (long z = volume.getIndex3Begin(); z <= volume.getIndex3End(); ++z)
        for (long y = volume.getIndex2Begin(); y <= volume.getIndex2End(); ++y) {
            for (long x = volume.getIndex1Begin(); x <= volume.getIndex1End(); ++x)
                out << std::setw(5) << volume(x, y, z) << ' ';
            out << '\n';
        }
    file.finish();
}

void FileIO_3D::write_ascii(std::vector<int> const& values, std::string const& name)
{
    TextOutput file(name + ".dat");
    // One value per line, which readDAT1D reads back into a vector of that length.
    for (int value : values)
        file.stream() << value << '\n';
    file.finish();
}

void FileIO_3D::write_ascii(vector3Dint const& A, std::string const& name)
{
    std::cout << "write_ascii( const vector3Dint& A, const string& str )" << std::endl;
    std::cout << "Written by Orrin but not tested by me" << std::endl;
    // The nested vectors must form a box; a ragged one is refused before the
    // file is touched.
    std::size_t sk = A.size(), sj = sk ? A[0].size() : 0, si = sj ? A[0][0].size() : 0;
    for (const auto& plane : A) {
        bool box = plane.size() == sj;
        for (std::size_t j = 0; box && j < plane.size(); ++j)
            box = plane[j].size() == si;
        if (!box) {
            std::cerr << name << ".dat: the nested vectors do not form a box; nothing written" << std::endl;
            return;
        }
    }
    TextOutput file(name + ".dat");
    std::ofstream& out = file.stream();
    // Each line runs over k, the outermost vector, so A[k][j][i] puts k along a line, j down the
    // lines and i across blank-line-separated blocks; an empty A gives an empty file.
    for (std::size_t i = 0; i < si; ++i) {
        for (std::size_t j = 0; j < sj; ++j) {
            for (std::size_t k = 0; k < sk; ++k) {
                out << std::setw(5) << A[k][j][i] << ' ';
                // Each value is also echoed to standard output, one per line.
                std::cout << A[k][j][i] << std::endl;
            }
            out << '\n';
        }
        out << '\n';
    }
    file.finish();
}

#ifndef TESKEL_CORE_COMPLEXONEFORM_H
#define TESKEL_CORE_COMPLEXONEFORM_H

#include "Core/Point.h"

namespace Teskel {

class Solid;

// One value of a one-form: an edge given by its two vertex ids (or a corner
// given by vertex id and face id) and a complex value (re, im, 0).
class ComplexFormNode {
public:
    ComplexFormNode() : m_id{0, 0} {}
    int m_id[2];
    Point m_w;
};

// A complex one-form in a fixed-size array, read from and written to the
// one-form text file (.fm): a class-name line, a size line, one Edge line
// per value.
class ComplexOneForm {
public:
    ComplexOneForm();
    explicit ComplexOneForm(int n);
    ComplexOneForm(const ComplexOneForm& other);
    ~ComplexOneForm();
    ComplexOneForm& operator=(const ComplexOneForm&) = delete;

    // Fills the next value; std::out_of_range past the allocated size.
    void insert(int i, int j, Point w);
    // Value k; std::out_of_range outside 0 .. size-1.
    ComplexFormNode& operator[](int k);
    // The allocated count (not the filled count).
    int GetSize() const { return m_size; }
    int filled() const { return m_idx; }

    // Reads a .fm file into this form. Malformed content is reported on the
    // error stream with file and line and leaves the form empty; an
    // unreadable file is reported and leaves the form unchanged. With a mesh,
    // every Edge line must name an edge of it. Returns false on failure.
    bool read(const char* path, Solid* mesh = nullptr);
    // Writes the whole file or nothing; a failure is reported and returns false.
    bool write(const char* path) const;
    // Rescales both components of every value into [0, 1].
    void normalize();

private:
    void reset(int n);

    ComplexFormNode* m_ws;
    int m_size;
    int m_idx;
};

}  // namespace Teskel

#endif

/*
 * Stores a complex one-form as a fixed number of nodes, each an id pair with a value, filled in
 * order. It also converts the form to and from a line-based text file. reset allocates the nodes
 * and rewinds the fill counter, so a Size line must come before any Edge line, and insert then
 * fills the nodes one by one. read stops at its first problem, while write builds the text and
 * commits it through SafeFile.
 */
#include "Core/ComplexOneForm.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "Core/SafeFile.h"
#include "Core/Solid.h"

namespace Teskel {

namespace {

// Sizes beyond this are taken as a corrupt size line, not an allocation
// request.
const long kMaxSize = 100000000;

// Skips blanks and carriage returns, reads a base-10 integer and advances p past it. It fails
// without moving p when no digit follows or the value does not fit in int. For example, " 12x"
// gives 12 and leaves p at x.
bool parseInt(const char*& p, long& out) {
    while (*p == ' ' || *p == '\r') ++p;
    char* end;
    errno = 0;
    out = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE || out < INT_MIN || out > INT_MAX) return false;
    p = end;
    return true;
}

}  // namespace

ComplexOneForm::ComplexOneForm() : m_ws(nullptr), m_size(0), m_idx(0) {}

ComplexOneForm::ComplexOneForm(int n) : m_ws(nullptr), m_size(0), m_idx(0) { reset(n); }

ComplexOneForm::ComplexOneForm(const ComplexOneForm& other) : m_ws(nullptr), m_size(0), m_idx(0) {
    reset(other.m_size);
    for (int k = 0; k < m_size; ++k) m_ws[k] = other.m_ws[k];
    // The copy counts as fully filled, so insert on it throws until reset.
    m_idx = m_size;
}

ComplexOneForm::~ComplexOneForm() { delete[] m_ws; }

void ComplexOneForm::reset(int n) {
    if (n < 0) throw std::out_of_range("negative one-form size");
    delete[] m_ws;
    // A size of zero holds no buffer, so operator[] throws for every index.
    m_ws = n > 0 ? new ComplexFormNode[n] : nullptr;
    m_size = n;
    m_idx = 0;
}

void ComplexOneForm::insert(int i, int j, Point w) {
    if (m_idx >= m_size) throw std::out_of_range("one-form is full");
    ComplexFormNode& n = m_ws[m_idx++];
    n.m_id[0] = i;
    n.m_id[1] = j;
    n.m_w = w;
}

ComplexFormNode& ComplexOneForm::operator[](int k) {
    if (k < 0 || k >= m_size) throw std::out_of_range("invalid one-form index");
    return m_ws[k];
}

bool ComplexOneForm::read(const char* path, Solid* mesh) {
    std::ifstream is(path);
    if (!is) {
        std::cerr << "cannot open one-form file " << path << std::endl;
        return false;
    }
    std::string line;
    long lineNo = 0;
    bool sized = false;
    auto fail = [&](const std::string& msg) {
        std::cerr << path << ":" << lineNo << ": " << msg << std::endl;
        reset(0);
        return false;
    };
    // Each line is keyed by its first blank-delimited word. Blank lines, ClassName lines and
    // unknown keys are skipped. A later Size line discards every value read so far.
    while (std::getline(is, line)) {
        ++lineNo;
        size_t b = line.find_first_not_of(" \r");
        if (b == std::string::npos) continue;
        size_t e = line.find_first_of(" \r", b);
        std::string key = line.substr(b, e == std::string::npos ? std::string::npos : e - b);
        const char* p = line.c_str() + (e == std::string::npos ? line.size() : e);
        if (key == "ClassName") continue;
        if (key == "Size") {
            long n;
            if (!parseInt(p, n)) return fail("missing or bad size");
            if (n < 0 || n > kMaxSize) return fail("size " + std::to_string(n) + " out of range");
            reset((int)n);
            sized = true;
        } else if (key == "Edge") {
            if (!sized) return fail("Edge line before the Size line");
            if (m_idx >= m_size) return fail("more Edge lines than the size " + std::to_string(m_size));
            long i, j;
            // For example, "Edge 3 7 (0.5 -1)" gives ids 3 and 7, real part 0.5 and imaginary part
            // -1. strtod skips the blank before -1, and any text after ')' is ignored.
            if (!parseInt(p, i) || !parseInt(p, j)) return fail("Edge line without two ids");
            while (*p == ' ') ++p;
            char* end;
            if (*p != '(') return fail("Edge line without a value in parentheses");
            ++p;
            double re = std::strtod(p, &end);
            if (end == p) return fail("bad real part");
            p = end;
            double im = std::strtod(p, &end);
            if (end == p) return fail("bad imaginary part");
            p = end;
            while (*p == ' ') ++p;
            if (*p != ')') return fail("Edge line value not closed by ')'");
            // The pair is checked against the mesh only when one is given; without a mesh any pair
            // is stored.
            if (mesh && !mesh->idEdge((int)i, (int)j))
                return fail("no edge between vertices " + std::to_string(i) + " and " + std::to_string(j));
            insert((int)i, (int)j, Point(re, im, 0));
        }
    }
    if (!sized) {
        lineNo = 0;
        return fail("no Size line");
    }
    // Fewer Edge lines than the size are accepted; the remaining nodes stay default-constructed,
    // and filled() tells how many were read.
    return true;
}

bool ComplexOneForm::write(const char* path) const {
    SafeFile file(path);
    if (!file.fp()) {
        std::cerr << "cannot open one-form file " << path << " for writing" << std::endl;
        return false;
    }
    // Only the part of the type name after the last blank is written.
    std::string name = typeid(*this).name();
    size_t blank = name.rfind(' ');
    if (blank != std::string::npos) name = name.substr(blank + 1);
    std::string text = "ClassName " + name + "\nSize " + std::to_string(m_size) + "\n";
    char buf[128];
    for (int k = 0; k < m_size; ++k) {
        const ComplexFormNode& n = m_ws[k];
        // %g keeps six significant digits, so a value read back may differ beyond that.
        std::snprintf(buf, sizeof buf, "Edge %d %d (%g %g)\n", n.m_id[0], n.m_id[1], n.m_w.v[0], n.m_w.v[1]);
        text += buf;
        // The text is handed to the file in pieces of a little over 64 KiB, so a large form never
        // sits in memory as one string.
        if (text.size() > (1 << 16)) {
            file.write(text);
            text.clear();
        }
    }
    file.write(text);
    if (!file.commit()) {
        std::cerr << "failed to write one-form file " << path << std::endl;
        return false;
    }
    return true;
}

void ComplexOneForm::normalize() {
    if (m_size < 1) return;
    double lo = 100, hi = -100;
    // The real and imaginary parts share one lo and hi, so their relative scale is kept. For
    // example, values (1,3) and (2,5) give lo 1 and hi 5, hence (0,0.5) and (0.25,1).
    for (int k = 0; k < m_size; ++k)
        for (int c = 0; c < 2; ++c) {
            double x = m_ws[k].m_w.v[c];
            if (x < lo) lo = x;
            if (x > hi) hi = x;
        }
    // All values equal: nothing to spread, and no division by zero.
    if (hi == lo) return;
    for (int k = 0; k < m_size; ++k)
        for (int c = 0; c < 2; ++c) m_ws[k].m_w.v[c] = (m_ws[k].m_w.v[c] - lo) / (hi - lo);
}

}  // namespace Teskel

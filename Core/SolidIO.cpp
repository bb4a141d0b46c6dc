// Reading and writing the .m mesh text format and the BYU polygon format.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "Core/SolidBuilder.h"
#include "Core/SafeFile.h"
#include "Core/Solid.h"

namespace Teskel {

namespace {

// The message for a malformed line; readLines adds the name and line number.
struct BadLine {
    std::string msg;
};

// Splits one line into fields. The stream reader separates fields at blanks
// only; the path reader also at tabs and carriage returns.
class Fields {
public:
    // Only a reference to the line is kept, so the line must outlive the Fields object.
    Fields(const std::string& line, bool pathMode) : m_line(line), m_pathMode(pathMode) {}

    // The next field, or false when the line has no more.
    bool next(const char*& begin, size_t& len) {
        const char* s = m_line.c_str();
        size_t n = m_line.size();
        while (m_pos < n && isSep(s[m_pos])) ++m_pos;
        if (m_pos >= n) return false;
        size_t start = m_pos;
        while (m_pos < n && !isSep(s[m_pos])) ++m_pos;
        begin = s + start;
        len = m_pos - start;
        return true;
    }

    int nextInt(const char* what) {
        const char* b;
        size_t len;
        if (!next(b, len)) throw BadLine{std::string("missing ") + what};
        errno = 0;
        char* end;
        long v = std::strtol(b, &end, 10);
        // strtol reads a numeric prefix, so "7x" gives 7. A value that fits in long but not int,
        // such as 3000000000 where long is 64-bit, is rejected.
        if (end == b || errno == ERANGE || v < INT_MIN || v > INT_MAX)
            throw BadLine{std::string("bad ") + what + " '" + std::string(b, len) + "'"};
        return (int)v;
    }

    double nextDouble(const char* what) {
        const char* b;
        size_t len;
        if (!next(b, len)) throw BadLine{std::string("missing ") + what};
        char* end;
        double v = std::strtod(b, &end);
        // Only a field with no numeric prefix at all is rejected.
        if (end == b) throw BadLine{std::string("bad ") + what + " '" + std::string(b, len) + "'"};
        return v;
    }

private:
    bool isSep(char c) const { return c == ' ' || (m_pathMode && (c == '\t' || c == '\r' || c == '\n')); }

    const std::string& m_line;
    bool m_pathMode;
    size_t m_pos = 0;
};

// The attribute text of a line: between the first "{" and the first "}";
// when "}" comes first, from after "{" to the end of the line.
bool attributeText(const std::string& line, std::string& out) {
    // For "Vertex 1 0 0 0 {c=(1 0 0)}" the text is "c=(1 0 0)"; without both braces, out is left
    // unchanged.
    size_t open = line.find('{');
    if (open == std::string::npos) return false;
    size_t close = line.find('}');
    if (close == std::string::npos) return false;
    if (close < open)
        out.assign(line, open + 1, std::string::npos);
    else
        out.assign(line, open + 1, close - open - 1);
    return true;
}


}  // namespace

// Builds a mesh from .m lines. Hash indexes by id keep each line constant
// time on top of the tree insertions, so reading stays near-linear.
class MeshReader {
public:
    MeshReader(Solid& s, bool pathMode) : m_s(s), m_pathMode(pathMode), m_build(s) {}

    void line(const std::string& text) {
        Fields f(text, m_pathMode);
        const char* kw;
        size_t len;
        // Blank lines and unknown keywords are ignored.
        if (!f.next(kw, len)) return;
        std::string key(kw, len);
        if (key == "Vertex")
            vertex(f, text);
        else if (key == "Face")
            face(f, text);
        else if (key == "Edge")
            edge(f, text);
        else if (key == "Corner")
            corner(f, text);
    }

    void finish() {
        // Runs only after every line is read, when all faces exist.
        m_s.labelBoundaryEdges();
        m_s.removeDanglingVertices();
    }

private:
    void vertex(Fields& f, const std::string& text) {
        int id = f.nextInt("vertex id");
        Point p;
        p[0] = f.nextDouble("x coordinate");
        p[1] = f.nextDouble("y coordinate");
        p[2] = f.nextDouble("z coordinate");
        // createVertex requires a fresh id, so duplicates are caught here with a line message.
        if (m_build.vertex(id)) throw BadLine{"duplicate vertex id " + std::to_string(id)};
        Vertex* v = m_build.createVertex(id);
        v->m_point = p;
        attributeText(text, v->m_string);
    }

    void face(Fields& f, const std::string& text) {
        int id = f.nextInt("face id");
        int ids[3];
        for (int i = 0; i < 3; ++i) {
            ids[i] = f.nextInt("vertex id of face");
            // Vertices must be listed before the faces that use them.
            if (!m_build.vertex(ids[i]))
                throw BadLine{"face " + std::to_string(id) + " names vertex " + std::to_string(ids[i]) +
                              " that does not exist"};
        }
        const char* b;
        size_t len;
        // A fourth numeric field means a polygon, while a non-numeric one such as "{" is allowed
        // as the attribute.
        if (f.next(b, len)) {
            char* end;
            std::strtol(b, &end, 10);
            if (end != b) throw BadLine{"face " + std::to_string(id) + " is not a triangle"};
        }
        if (ids[0] == ids[1] || ids[1] == ids[2] || ids[0] == ids[2])
            throw BadLine{"face " + std::to_string(id) + " names one vertex twice"};
        // Ids usually ascend; only an id at or below the largest so far can
        // repeat one.
        if (m_anyFace && id <= m_maxFaceId && m_s.idFace(id)) throw BadLine{"duplicate face id " + std::to_string(id)};
        // The edges (a,c), (b,a), (c,b) in the order the face attaches them.
        const int pairs[3][2] = {{0, 2}, {1, 0}, {2, 1}};
        // The third-face check is repeated here so the error is a BadLine with this face's
        // message; a TopologyException from createFace is not caught by readLines.
        for (const auto& pq : pairs) {
            Edge* e = m_build.edge(ids[pq[0]], ids[pq[1]]);
            if (e && e->m_halfedge[1])
                throw BadLine{"face " + std::to_string(id) + " is a third face on edge " +
                              std::to_string(e->key.m_s) + " " + std::to_string(e->key.m_t)};
        }
        Face* face = m_build.createFace(ids, id);
        // The running maximum keeps the duplicate check off the tree for ascending ids.
        if (!m_anyFace || id > m_maxFaceId) m_maxFaceId = id;
        m_anyFace = true;
        attributeText(text, face->m_string);
    }

    void edge(Fields& f, const std::string& text) {
        int a = f.nextInt("vertex id of edge");
        int b = f.nextInt("vertex id of edge");
        const char* x;
        size_t len;
        // An edge line needs a third field, and the edge must already exist with a half-edge.
        if (!f.next(x, len)) throw BadLine{"missing attribute field of edge"};
        Edge* e = m_build.edge(a, b);
        if (!e || !e->m_halfedge[0])
            throw BadLine{"no edge between vertices " + std::to_string(a) + " and " + std::to_string(b)};
        attributeText(text, e->m_string);
    }

    void corner(Fields& f, const std::string& text) {
        int vid = f.nextInt("vertex id of corner");
        int fid = f.nextInt("face id of corner");
        const char* x;
        size_t len;
        if (!f.next(x, len)) throw BadLine{"missing attribute field of corner"};
        Vertex* v = m_build.vertex(vid);
        Face* face = m_s.idFace(fid);
        // The corner is the half-edge of face ending at v; both must exist.
        HalfEdge* h = (v && face) ? m_s.corner(v, face) : nullptr;
        if (!h)
            throw BadLine{"vertex " + std::to_string(vid) + " is not a corner of face " + std::to_string(fid)};
        attributeText(text, h->m_string);
    }

    Solid& m_s;
    bool m_pathMode;
    SolidBuilder m_build;
    bool m_anyFace = false;
    int m_maxFaceId = 0;
};

namespace {

// Reads every line of is through reader; on a malformed line reports it,
// empties the mesh and returns false.
template <class NextLine>
bool readLines(Solid& s, MeshReader& reader, const char* name, NextLine nextLine, void (Solid::*clear)()) {
    std::string text;
    // Counts lines read, so the message points at the failing line.
    long lineNo = 0;
    try {
        while (nextLine(text)) {
            ++lineNo;
            reader.line(text);
        }
    } catch (const BadLine& e) {
        std::cerr << name << ":" << lineNo << ": " << e.msg << std::endl;
        (s.*clear)();
        return false;
    }
    reader.finish();
    return true;
}

}  // namespace

bool Solid::read(std::istream& is, const char* name) {
    MeshReader reader(*this, false);
    // Stream mode: only blanks separate fields.
    return readLines(*this, reader, name, [&](std::string& t) { return bool(std::getline(is, t)); },
                     &Solid::clear);
}

bool Solid::read(const char* path) {
    std::ifstream is(path);
    if (!is) {
        std::fprintf(stderr, "Error is opening file %s\n", path);
        return false;
    }
    // Path mode: tabs and carriage returns also separate fields.
    MeshReader reader(*this, true);
    return readLines(*this, reader, path, [&](std::string& t) { return bool(std::getline(is, t)); },
                     &Solid::clear);
}

namespace {

// Formats x as the stream would: %g with the stream's precision in the
// default float format, the stream itself otherwise.
class NumberOut {
public:
    explicit NumberOut(std::ostream& os) : m_os(os) {
        std::ios_base::fmtflags fl = os.flags();
        // The fast path is used only in the default float format with no showpoint, showpos or
        // uppercase flag and width 0.
        m_fast = (fl & std::ios_base::floatfield) == 0 && !(fl & (std::ios_base::showpoint | std::ios_base::showpos |
                                                                  std::ios_base::uppercase)) &&
                 os.width() == 0;
        m_prec = (int)os.precision();
        // A precision of 0 becomes 1, as %g itself treats it; at precision 6, 1234567 prints as
        // "1.23457e+06".
        if (m_prec == 0) m_prec = 1;
    }
    void put(std::string& buf, double x) {
        if (!m_fast) {
            // The pending buffer goes out first, so the text stays in order.
            m_os << buf << x;
            buf.clear();
            return;
        }
        char tmp[64];
        int n = std::snprintf(tmp, sizeof tmp, "%.*g", m_prec, x);
        // On a snprintf failure or truncation, the stream formats the value instead.
        if (n < 0 || n >= (int)sizeof tmp) {
            m_os << buf << x;
            buf.clear();
            return;
        }
        buf.append(tmp, n);
    }

private:
    std::ostream& m_os;
    bool m_fast;
    int m_prec;
};

void putInt(std::string& buf, int v) {
    char tmp[16];
    int n = std::snprintf(tmp, sizeof tmp, "%d", v);
    buf.append(tmp, n);
}

}  // namespace

// Lines are assembled in a buffer and handed to the stream in large blocks,
// flushed once at the end.
void Solid::write(std::ostream& os) {
    // The order is vertices, faces, attributed edges, then attributed corners; the reader needs
    // vertices before faces, and faces before edge and corner lines.
    NumberOut num(os);
    std::string buf;
    buf.reserve(1 << 16);
    auto flushIfLarge = [&] {
        // Output flushes past 32 KiB into a 64 KiB reserve.
        if (buf.size() > (1 << 15)) {
            os << buf;
            buf.clear();
        }
    };
    for (AVL::TreeIterator<Vertex> it(m_verts); !it.end(); ++it) {
        Vertex* v = *it;
        buf += "Vertex ";
        putInt(buf, v->m_id);
        for (int i = 0; i < 3; ++i) {
            buf += ' ';
            num.put(buf, v->m_point.v[i]);
        }
        if (!v->m_string.empty()) {
            buf += " {";
            buf += v->m_string;
            buf += '}';
        }
        buf += '\n';
        flushIfLarge();
    }
    for (AVL::TreeIterator<Face> it(m_faces); !it.end(); ++it) {
        Face* f = *it;
        buf += "Face ";
        putInt(buf, f->m_id);
        HalfEdge* h = f->m_halfedge;
        do {
            buf += ' ';
            putInt(buf, h->m_vertex->m_id);
            h = h->m_next;
        } while (h != f->m_halfedge);
        if (!f->m_string.empty()) {
            buf += " {";
            buf += f->m_string;
            buf += '}';
        }
        buf += '\n';
        flushIfLarge();
    }
    for (AVL::TreeIterator<Edge> it(m_edges); !it.end(); ++it) {
        Edge* e = *it;
        // Only edges with an attribute are written.
        if (e->m_string.empty()) continue;
        buf += "Edge ";
        putInt(buf, edgeVertex1(e)->m_id);
        buf += ' ';
        putInt(buf, edgeVertex2(e)->m_id);
        buf += " {";
        buf += e->m_string;
        buf += "}\n";
        flushIfLarge();
    }
    for (AVL::TreeIterator<Face> it(m_faces); !it.end(); ++it) {
        Face* f = *it;
        HalfEdge* h = f->m_halfedge;
        do {
            if (!h->m_string.empty()) {
                buf += "Corner ";
                putInt(buf, h->m_vertex->m_id);
                buf += ' ';
                putInt(buf, f->m_id);
                buf += " {";
                buf += h->m_string;
                buf += "}\n";
            }
            h = h->m_next;
        } while (h != f->m_halfedge);
        flushIfLarge();
    }
    os << buf;
    os.flush();
}

// Written through SafeFile: a failed write never leaves a truncated file in
// place of a good one.
void Solid::write(const char* path) {
    SafeFile file(path);
    // The file could not be opened.
    if (!file.fp()) throw FException();

    std::string buf;
    buf.reserve(1 << 16);
    char num[128];
    auto spill = [&] {
        if (buf.size() > (1 << 15)) {
            file.write(buf);
            buf.clear();
        }
    };
    for (AVL::TreeIterator<Vertex> it(m_verts); !it.end(); ++it) {
        Vertex* v = *it;
        std::snprintf(num, sizeof num, "Vertex %d ", v->m_id);
        buf += num;
        for (int i = 0; i < 3; ++i) {
            // %g gives six significant digits whatever any stream setting. Each coordinate ends
            // with a space, so "{" follows it directly.
            std::snprintf(num, sizeof num, "%g ", v->m_point.v[i]);
            buf += num;
        }
        if (!v->m_string.empty()) {
            buf += '{';
            buf += v->m_string;
            buf += '}';
        }
        buf += '\n';
        spill();
    }
    for (AVL::TreeIterator<Face> it(m_faces); !it.end(); ++it) {
        Face* f = *it;
        std::snprintf(num, sizeof num, "Face %d", f->m_id);
        buf += num;
        HalfEdge* h = f->m_halfedge;
        do {
            std::snprintf(num, sizeof num, " %d", h->m_vertex->m_id);
            buf += num;
            h = h->m_next;
        } while (h != f->m_halfedge);
        if (!f->m_string.empty()) {
            buf += " {";
            buf += f->m_string;
            buf += '}';
        }
        buf += '\n';
        spill();
    }
    for (AVL::TreeIterator<Edge> it(m_edges); !it.end(); ++it) {
        Edge* e = *it;
        if (e->m_string.empty()) continue;
        std::snprintf(num, sizeof num, "Edge %d %d {", edgeVertex1(e)->m_id, edgeVertex2(e)->m_id);
        buf += num;
        buf += e->m_string;
        // The space after "}" is ignored by attributeText on reading.
        buf += "} \n";
        spill();
    }
    for (AVL::TreeIterator<Face> it(m_faces); !it.end(); ++it) {
        Face* f = *it;
        HalfEdge* h = f->m_halfedge;
        do {
            if (!h->m_string.empty()) {
                std::snprintf(num, sizeof num, "Corner %d %d {", h->m_vertex->m_id, f->m_id);
                buf += num;
                buf += h->m_string;
                buf += "}\n";
            }
            h = h->m_next;
        } while (h != f->m_halfedge);
        spill();
    }
    file.write(buf);
    // Only a successful commit replaces the file.
    if (!file.commit()) throw FException("failed to write file");
}

void Solid::writeBYU(std::ostream& os) {
    int V = numVertices(), F = numFaces();
    os << "1 " << V << " " << F << " " << V + F - 1 << std::endl;
    os << "1 " << F << std::endl;
    // Coordinates print in fixed notation.
    os << std::fixed;
    for (AVL::TreeIterator<Vertex> it(m_verts); !it.end(); ++it) {
        Vertex* v = *it;
        for (int i = 0; i < 3; ++i) os << "    " << v->m_point.v[i];
        os << std::endl;
    }
    for (AVL::TreeIterator<Face> it(m_faces); !it.end(); ++it) {
        HalfEdge* h = (*it)->m_halfedge;
        // The third index is written negated, which marks the end of the polygon.
        os << "    " << h->m_vertex->m_id << "    " << h->m_next->m_vertex->m_id << "    -"
           << h->m_next->m_next->m_vertex->m_id << std::endl;
    }
}

// Vertices get ids 1..N in file order, faces 1..F; the third index of a face
// is written negative.
bool Solid::readBYU(std::istream& is) {
    std::string text;
    long lineNo = 0;
    // Reports the line, empties the mesh and returns false.
    auto fail = [&](const std::string& msg) {
        std::cerr << "BYU input:" << lineNo << ": " << msg << std::endl;
        clear();
        return false;
    };
    if (!std::getline(is, text)) return fail("missing header");
    ++lineNo;
    long n = 0;
    {
        Fields f(text, true);
        try {
            // The first header field is read but not kept.
            f.nextInt("part count");
            n = f.nextInt("vertex count");
        } catch (const BadLine& e) {
            return fail(e.msg);
        }
        // With a count of 0, every following line is read as a face.
        if (n < 0) return fail("negative vertex count");
    }
    if (!std::getline(is, text)) return fail("missing second header line");
    ++lineNo;
    long nv = 0;
    int fid = 0;
    std::vector<Vertex*> verts;
    try {
        while (std::getline(is, text)) {
            ++lineNo;
            Fields f(text, true);
            const char* b;
            size_t len;
            // A separate probe tests for blank lines, so f still starts at the line's beginning.
            Fields probe(text, true);
            if (!probe.next(b, len)) continue;
            if (nv < n) {
                Point p;
                for (int i = 0; i < 3; ++i) p[i] = f.nextDouble("coordinate");
                // Vertices get ids 1..n in file order.
                Vertex* v = createVertex((int)++nv);
                v->m_point = p;
                verts.push_back(v);
            } else {
                int a = f.nextInt("polygon index"), b2 = f.nextInt("polygon index"), c = -f.nextInt("polygon index");
                // Indices must name vertices already read and be distinct.
                if (a < 1 || a > nv || b2 < 1 || b2 > nv || c < 1 || c > nv || a == b2 || b2 == c || a == c)
                    throw BadLine{"bad triangle indices"};
                Vertex* vs[3] = {verts[a - 1], verts[b2 - 1], verts[c - 1]};
                for (int i = 0; i < 3; ++i) {
                    // Edges are looked up through the tree, and a third face is refused before
                    // createFaceOn runs.
                    Edge* e = idEdge(vs[i]->m_id, vs[(i + 1) % 3]->m_id);
                    if (e && e->m_halfedge[1]) throw BadLine{"third face on one edge"};
                }
                createFaceOn(vs, ++fid);
            }
        }
    } catch (const BadLine& e) {
        return fail(e.msg);
    }
    labelBoundaryEdges();
    removeDanglingVertices();
    return true;
}

}  // namespace Teskel

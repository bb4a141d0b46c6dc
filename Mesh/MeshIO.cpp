/*
 * Reads .m and .obj triangle files and writes .m files. Reading takes three passes. First,
 * LineCursor splits each element line into a Record. Second, RecordChecker replays all records
 * against copies of the mesh's ids and edge uses. Third, only when every record passes are
 * vertices, faces and texts added, followed by labelBoundary, so a bad file stops before any
 * element is created. write_m prints vertices, then faces, then edges and corners that carry text.
 */
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <array>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <utility>
#include <vector>

#include "Mesh/Mesh.h"

namespace Teskel {

namespace {

// One element line of a mesh file, checked before the mesh is touched.
struct Record {
  enum Kind { kVertex, kFace, kEdge, kCorner } kind = kVertex;
  // The file line number, used to place error messages.
  int line;
  int id[4] = {0, 0, 0, 0};  // vertex: id; face: id a b c; edge: a b; corner: v f
  CPoint point;
  bool hasText = false;
  std::string text;
};

// The test for '\0' is needed because strchr also matches the terminator of seps; without it, the
// end of the line would count as a separator and the cursor would step past it.
bool isSeparator(char c, const char* seps) { return c != '\0' && std::strchr(seps, c) != nullptr; }

// Cursor over one line, splitting it into tokens at the given separators.
class LineCursor {
 public:
  // m_p points into line's buffer, so line must outlive the cursor and stay unchanged while the
  // cursor is in use.
  LineCursor(const std::string& line, const char* seps) : m_p(line.c_str()), m_seps(seps) {}

  // The next token; empty at the end of the line.
  std::string token() {
    skip();
    const char* b = m_p;
    while (*m_p != '\0' && !isSeparator(*m_p, m_seps)) ++m_p;
    return std::string(b, m_p);
  }

  // Reads the next token as a base-10 int. When last is set, the cursor stays
  // right after the digits, so that a brace glued to the number is kept.
  bool nextInt(int& value, bool last) {
    skip();
    if (*m_p == '\0') return false;
    char* end = nullptr;
    errno = 0;
    // strtol accepts a sign; no digits, ERANGE or a value outside int all fail. Without last, the
    // rest of the token is skipped, so "3.5" reads as 3.
    long v = std::strtol(m_p, &end, 10);
    if (end == m_p || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    advance(end, last);
    return true;
  }

  bool nextDouble(double& value, bool last) {
    skip();
    if (*m_p == '\0') return false;
    char* end = nullptr;
    // strtod also takes forms such as inf, nan and hex floats; no range error is checked here.
    value = std::strtod(m_p, &end);
    if (end == m_p) return false;
    advance(end, last);
    return true;
  }

  const char* rest() const { return m_p; }

 private:
  void skip() {
    while (isSeparator(*m_p, m_seps)) ++m_p;
  }
  void advance(const char* end, bool last) {
    if (last) {
      m_p = end;
      return;
    }
    while (*m_p != '\0' && !isSeparator(*m_p, m_seps)) ++m_p;
  }

  const char* m_p;
  const char* m_seps;
};

// The text between the first "{" and the first "}" of the rest of a line
// (everything after the "{" when the "}" comes first).
void braceText(const char* rest, Record& r) {
  const char* open = std::strchr(rest, '{');
  const char* close = std::strchr(rest, '}');
  // A line with only one kind of brace gets no text, and hasText stays false.
  if (open == nullptr || close == nullptr) return;
  r.hasText = true;
  if (close > open) {
    r.text.assign(open + 1, close);
  } else {
    // getline on a binary stream keeps a carriage return, so trailing CR and LF are trimmed from
    // the open-ended text.
    const char* e = open + 1 + std::strlen(open + 1);
    while (e > open + 1 && (e[-1] == '\r' || e[-1] == '\n')) --e;
    r.text.assign(open + 1, e);
  }
}

// Replays the records against what the mesh already holds and reports the
// first one that would break the mesh: a missing vertex, face, edge or
// corner, a face that repeats a vertex, an edge with a third face or two
// faces running it the same way.
class RecordChecker {
 public:
  // Seeds the sets from the mesh as it stands, so records read into a non-empty mesh are also
  // checked against the elements already there.
  RecordChecker(CMesh& mesh, const char* path, std::size_t records) : m_path(path) {
    m_vertices.reserve(mesh.m_vertex_map.size() + records);
    m_edges.reserve(mesh.m_edges.size() + records);
    for (auto& kv : mesh.m_vertex_map) m_vertices.insert(kv.first);
    for (auto& kv : mesh.m_face_map) {
      CHalfEdge* he = kv.second->halfedge();
      // A face is stored as the target ids of its three half-edges, which is the set a corner line
      // is checked against.
      m_faces[kv.first] = {he->target()->id(), he->he_next()->target()->id(),
                           he->he_next()->he_next()->target()->id()};
    }
    for (CEdge* e : mesh.m_edges) {
      if (e->halfedge(0) == nullptr) continue;
      EdgeUse& u = m_edges[key(e->halfedge(0)->source()->id(), e->halfedge(0)->target()->id())];
      // A count of 1 marks a boundary edge and 2 an interior edge; from is the source id of slot
      // 0, against which a later face's direction is compared.
      u.count = e->halfedge(1) == nullptr ? 1 : 2;
      u.from = e->halfedge(0)->source()->id();
    }
  }

  bool check(const Record& r) {
    switch (r.kind) {
      case Record::kVertex:
        m_vertices.insert(r.id[0]);
        return true;
      case Record::kFace: {
        for (int k = 1; k <= 3; ++k)
          if (!m_vertices.count(r.id[k])) return fail(r, "face " + std::to_string(r.id[0]) + " names vertex " +
                                                             std::to_string(r.id[k]) + ", which does not exist");
        // A repeated vertex would make CEdgeKey assert inside createFace, so it is rejected here
        // first.
        if (r.id[1] == r.id[2] || r.id[2] == r.id[3] || r.id[1] == r.id[3])
          return fail(r, "face " + std::to_string(r.id[0]) + " names one vertex twice");
        for (int k = 0; k < 3; ++k) {
          // Edge k runs from the previous corner to corner k, as in createFace; for example, Face
          // 5 1 2 3 gives the edges 3-1, 1-2 and 2-3.
          int from = r.id[1 + (k + 2) % 3], to = r.id[1 + k];
          auto it = m_edges.find(key(from, to));
          if (it == m_edges.end()) continue;
          if (it->second.count >= 2)
            return fail(r, "edge " + pair(from, to) + " would get a third face");
          // A second face must run the edge opposite to the first; if one face runs 3 to 1,
          // another face running 3 to 1 fails here.
          if (it->second.from == from)
            return fail(r, "face " + std::to_string(r.id[0]) + " runs edge " + pair(from, to) +
                               " the same way as another face");
        }
        for (int k = 0; k < 3; ++k) {
          int from = r.id[1 + (k + 2) % 3], to = r.id[1 + k];
          EdgeUse& u = m_edges[key(from, to)];
          // Only the first face sets the direction; a second face is already known to run the
          // other way.
          if (u.count++ == 0) u.from = from;
        }
        // emplace keeps the first face of a repeated id, as createFace's map insert does, so
        // corner checks and idFace see the same face.
        m_faces.emplace(r.id[0], std::array<int, 3>{r.id[1], r.id[2], r.id[3]});
        return true;
      }
      case Record::kEdge:
        for (int k = 0; k < 2; ++k)
          if (!m_vertices.count(r.id[k]))
            return fail(r, "edge line names vertex " + std::to_string(r.id[k]) + ", which does not exist");
        if (r.id[0] == r.id[1] || !m_edges.count(key(r.id[0], r.id[1])))
          return fail(r, "no edge joins vertices " + pair(r.id[0], r.id[1]));
        return true;
      case Record::kCorner: {
        if (!m_vertices.count(r.id[0]))
          return fail(r, "corner line names vertex " + std::to_string(r.id[0]) + ", which does not exist");
        auto it = m_faces.find(r.id[1]);
        if (it == m_faces.end())
          return fail(r, "corner line names face " + std::to_string(r.id[1]) + ", which does not exist");
        for (int v : it->second)
          if (v == r.id[0]) return true;
        return fail(r, "vertex " + std::to_string(r.id[0]) + " is not a corner of face " + std::to_string(r.id[1]));
      }
    }
    return true;
  }

 private:
  struct EdgeUse {
    int count = 0;
    int from = 0;
  };
  static unsigned long long key(int a, int b) {
    if (a > b) std::swap(a, b);
    // Each id passes through unsigned so that a negative id fills only its own 32 bits; for
    // example, (7, 3) gives 3 << 32 | 7.
    return (static_cast<unsigned long long>(static_cast<unsigned>(a)) << 32) | static_cast<unsigned>(b);
  }
  static std::string pair(int a, int b) { return std::to_string(a) + "-" + std::to_string(b); }
  bool fail(const Record& r, const std::string& what) {
    std::fprintf(stderr, "%s:%d: %s\n", m_path, r.line, what.c_str());
    return false;
  }

  const char* m_path;
  std::unordered_set<int> m_vertices;
  std::unordered_map<int, std::array<int, 3>> m_faces;
  std::unordered_map<unsigned long long, EdgeUse> m_edges;
};

bool tooFew(const char* path, int line, const char* kind) {
  std::fprintf(stderr, "%s:%d: %s line has too few numbers\n", path, line, kind);
  return false;
}

}  // namespace

bool CMesh::read_m(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "Error is opening file %s\n", path);
    return false;
  }

  static const char* const kSeps = " \r\n";
  std::deque<Record> records;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    // A line shorter than four characters, its line end included, ends the file.
    std::size_t length = line.size() + (in.eof() ? 0 : 1);
    if (length < 4) break;

    LineCursor cur(line, kSeps);
    std::string word = cur.token();
    Record r;
    r.line = lineNo;
    if (word == "Vertex") {
      r.kind = Record::kVertex;
      // The last coordinate is read with last set, so a brace glued to it is kept for braceText.
      if (!cur.nextInt(r.id[0], false) || !cur.nextDouble(r.point[0], false) ||
          !cur.nextDouble(r.point[1], false) || !cur.nextDouble(r.point[2], true))
        return tooFew(path, lineNo, "Vertex");
    } else if (word == "Face") {
      r.kind = Record::kFace;
      for (int k = 0; k < 4; ++k)
        if (!cur.nextInt(r.id[k], k == 3)) return tooFew(path, lineNo, "Face");
    } else if (word == "Edge") {
      r.kind = Record::kEdge;
      if (!cur.nextInt(r.id[0], false) || !cur.nextInt(r.id[1], true)) return tooFew(path, lineNo, "Edge");
    } else if (word == "Corner") {
      r.kind = Record::kCorner;
      if (!cur.nextInt(r.id[0], false) || !cur.nextInt(r.id[1], true)) return tooFew(path, lineNo, "Corner");
    } else {
      // Lines with any other first word are skipped without error.
      continue;
    }
    braceText(cur.rest(), r);
    records.push_back(std::move(r));
  }
  in.close();

  // Every record is checked before the mesh changes, which is what keeps the mesh unchanged when a
  // check fails.
  RecordChecker checker(*this, path, records.size());
  for (const Record& r : records)
    if (!checker.check(r)) return false;

  for (const Record& r : records) {
    switch (r.kind) {
      case Record::kVertex: {
        CVertex* v = createVertex(r.id[0]);
        v->point() = r.point;
        if (r.hasText) v->string() = r.text;
        break;
      }
      case Record::kFace: {
        CVertex* vs[3] = {idVertex(r.id[1]), idVertex(r.id[2]), idVertex(r.id[3])};
        CFace* f = createFace(vs, r.id[0]);
        if (r.hasText) f->string() = r.text;
        break;
      }
      case Record::kEdge:
        // The checker has already found this edge, and for corner lines the vertex among the
        // face's corners, before these lookups run.
        if (r.hasText) vertexEdge(idVertex(r.id[0]), idVertex(r.id[1]))->string() = r.text;
        break;
      case Record::kCorner:
        if (r.hasText) corner(idVertex(r.id[0]), idFace(r.id[1]))->string() = r.text;
        break;
    }
  }
  // Runs once, after all faces exist, because boundary flags and slot order depend on every edge
  // having its final half-edges.
  labelBoundary();
  return true;
}

bool CMesh::read_obj(const char* path) {
  std::ifstream in(path, std::ios::binary);
  // Unlike read_m, a file that cannot be opened prints no message here.
  if (!in) return false;

  static const char* const kSeps = " /,\t\n";
  std::deque<Record> records;
  std::string line;
  int lineNo = 0;
  // obj vertex and face numbers count from 1 in file order, and these counters give the ids the
  // checker and createFace use.
  int nextVertex = 1;
  int nextFace = 1;
  while (std::getline(in, line)) {
    ++lineNo;
    LineCursor cur(line, kSeps);
    std::string word = cur.token();
    Record r;
    r.line = lineNo;
    if (word == "v") {
      r.kind = Record::kVertex;
      r.id[0] = nextVertex++;
      for (int k = 0; k < 3; ++k)
        if (!cur.nextDouble(r.point[k], false)) return tooFew(path, lineNo, "v");
    } else if (word == "f") {
      r.kind = Record::kFace;
      r.id[0] = nextFace++;
      for (int k = 1; k <= 3; ++k)
        if (!cur.nextInt(r.id[k], false)) return tooFew(path, lineNo, "f");
    } else {
      continue;
    }
    records.push_back(std::move(r));
  }
  in.close();

  RecordChecker checker(*this, path, records.size());
  for (const Record& r : records)
    if (!checker.check(r)) return false;

  for (const Record& r : records) {
    if (r.kind == Record::kVertex) {
      createVertex(r.id[0])->point() = r.point;
    } else {
      CVertex* vs[3] = {idVertex(r.id[1]), idVertex(r.id[2]), idVertex(r.id[3])};
      createFace(vs, r.id[0]);
    }
  }
  labelBoundary();
  return true;
}

bool CMesh::write_m(const char* path) {
  std::FILE* fp = std::fopen(path, "w");
  if (fp == nullptr) {
    std::fprintf(stderr, "Cannot create file %s\n", path);
    return false;
  }
  for (CVertex* v : m_vertices) {
    std::fprintf(fp, "Vertex %d ", v->id());
    // %g prints six significant digits, so coordinates read back can differ from those stored.
    for (int k = 0; k < 3; ++k) std::fprintf(fp, "%g ", v->point()[k]);
    if (!v->string().empty()) std::fprintf(fp, "{%s}", v->string().c_str());
    std::fputc('\n', fp);
  }
  for (CFace* f : m_faces) {
    std::fprintf(fp, "Face %d", f->id());
    CHalfEdge* he = f->halfedge();
    // Ids are printed from f's stored half-edge in he_next order; createFace stores the third
    // half-edge, so Face 5 1 2 3 is written as 5 3 1 2, the same cycle rotated.
    for (int k = 0; k < 3; ++k, he = he->he_next()) std::fprintf(fp, " %d", he->target()->id());
    if (!f->string().empty()) std::fprintf(fp, "{%s}", f->string().c_str());
    std::fputc('\n', fp);
  }
  for (CEdge* e : m_edges) {
    if (e->string().empty()) continue;
    // Printed from slot 0, so an interior edge names its smaller id first after labelBoundary.
    std::fprintf(fp, "Edge %d %d {%s} \n", edgeVertex1(e)->id(), edgeVertex2(e)->id(), e->string().c_str());
  }
  for (CFace* f : m_faces) {
    CHalfEdge* he = f->halfedge();
    for (int k = 0; k < 3; ++k, he = he->he_next()) {
      if (he->string().empty()) continue;
      std::fprintf(fp, "Corner %d %d {%s}\n", he->target()->id(), f->id(), he->string().c_str());
    }
  }
  // ferror reports failed writes and fclose flushes buffered output, so both must succeed for the
  // file to be complete.
  bool ok = !std::ferror(fp);
  if (std::fclose(fp) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "Cannot write file %s\n", path);
  return ok;
}

}  // namespace Teskel

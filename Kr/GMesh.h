// Geometric mesh: the half-edge mesh with vertex positions, attribute strings
// on every element, the .m text format, change records and A3D output.
#pragma once

#include <iosfwd>

#include "Kr/A3dStream.h"
#include "Kr/Mesh.h"
#include "Kr/Polygon.h"

// Walks the tokens "key" or "key=value" of an attribute string.
class StringKeyIter {
 public:
  explicit StringKeyIter(const char* str) : _str(str), _s(str) {}
  // 0 at the end or at a malformed token; else 1 with the key and value
  // extents (a key without value has length 0 at the position after the key).
  int next(const char*& kb, int& kl, const char*& vb, int& vl);

 private:
  const char* _str;
  const char* _s;
};

class GMesh : public Mesh {
 public:
  GMesh() : _record_os(nullptr) {}
  ~GMesh() override;

  // ---- virtual operations ----
  void destroyVertex(Vertex v) override;
  void destroyFace(Face f) override;
  void collapseEdgeVertex(Edge e, Vertex vs) override;
  void collapseEdge(Edge e) override;
  Vertex splitEdge(Edge e, int id = 0) override;
  Edge swapEdge(Edge e) override;
  Vertex splitVertex(Vertex v, Vertex vs1, Vertex vs2, int id) override;
  Vertex center_split_face(Face f) override;
  Edge split_face(Face f, Vertex v1, Vertex v2) override;
  Face coalesce_faces(Edge e) override;
  Vertex insert_vertex_on_edge(Edge e) override;
  Edge remove_vertex_between_edges(Vertex vr) override;
  Vertex createVertexI(int id) override;
  Face createFaceI(int id, const Array<Vertex>& va) override;

  // ---- geometry ----
  const Point& point(Vertex v) const { return v->point; }
  void setPoint(Vertex v, const Point& p);
  void polygon(Face f, Polygon& poly) const;
  float length2(Edge e) const { return dist2(point(vertex1(e)), point(vertex2(e))); }
  float length(Edge e) const;
  float area(Face f) const;
  void transform(const Frame& frame);

  // ---- copies ----
  void copy(const GMesh& m);
  void merge(const GMesh& m, Map<MVertex*, MVertex*>* mvvn = nullptr);

  // ---- attribute strings ----
  static const char* string(Vertex v) { return v->string; }
  static const char* string(HEdge c) { return c->string; }
  // Value of the first token with this key ("" without value), or null. The
  // result stays valid until ten further calls of string_key/string_update.
  static const char* string_key(const char* str, const char* key);
  const char* corner_key(Corner c, const char* key) const;
  // str with key set to val (val null removes it); null when empty.
  static const char* string_update(const char* str, const char* key, const char* val);
  const char* updateString(Vertex v, const char* key, const char* val);
  const char* updateString(Face f, const char* key, const char* val);
  void updateString(Edge e, const char* key, const char* val);
  const char* updateString(HEdge he, const char* key, const char* val);
  // Replaces an element's string by a copy of s (null allowed).
  static void setString(char*& dst, const char* s);

  // ---- text input and output ----
  // name is used in messages about bad input.
  void read(std::istream& is, const char* name = nullptr);
  void readline(char* str);
  static int recognizeLine(const char* str);
  void write(std::ostream& os) const;
  std::ostream* recordChanges(std::ostream* os);

  // ---- A3D output ----
  void write(WA3dStream& oa3d, const A3dVertexColor& col) const;
  void write_face(WA3dStream& oa3d, const A3dVertexColor& col, Face f) const;

  static const int& CUSPV;
  static const int& SHARPE;

 private:
  std::ostream* _record_os;
  const char* _read_name = nullptr;
  int _read_line = 0;
  [[noreturn]] void read_error(const char* what, const char* str) const;
};

/*
 * Extends Mesh with attribute strings on vertices, faces, edges and corners, plus vertex points
 * and two flag bits for cusp vertices and sharp edges. It reads and writes a line-based text
 * format and can record each edit as a line of that same format. Attribute strings are
 * space-separated "key" or "key=value" items, parsed by StringKeyIter; string_key and
 * string_update return pointers into a ring of ten buffers. Each editing override saves the
 * strings and flags it will lose, calls the Mesh operation, then reattaches or recomputes them.
 * Recording is suspended around the inner call, and one summary line (Ecol, Espl, Eswa, Vspl) is
 * written afterwards, which readline replays through the same override.
 */
#include "Kr/GMesh.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {
int kr_init = Kr_init();
int marker = f_optimize_this_file();

// Each bit is allocated once, at static initialization, from its class's flag pool; CUSPV and
// SHARPE refer to these bits.
int cuspv_bit = MVertex::allocateFlag();
int sharpe_bit = MEdge::allocateFlag();

// Rotating result buffers of the attribute-string functions; they grow to any
// length.
const char* ring_store(std::string&& s) {
  // Each call overwrites the slot after the previous one, so a returned pointer stays valid
  // through nine more calls and is replaced by the tenth.
  static std::string ring[10];
  static int i = 0;
  i = (i + 1) % 10;
  ring[i] = std::move(s);
  return ring[i].c_str();
}

const char* str_chr(const char* s, int c) { return strchr(s, c); }

bool strprefix(const char* s, const char* p) { return !strncmp(s, p, strlen(p)); }

}  // namespace

const int& GMesh::CUSPV = cuspv_bit;
const int& GMesh::SHARPE = sharpe_bit;

// ---------------------------------------------------------------- strings

int StringKeyIter::next(const char*& kb, int& kl, const char*& vb, int& vl) {
  // Each call yields one item and moves past it and one following space; 0 means the string is
  // used up. For example, "rgb=(1 0 0) sharp" gives key "rgb" with value "(1 0 0)", then key
  // "sharp" with length-0 value.
  if (!_s || !*_s) return 0;
  int nch = int(strcspn(_s, " ="));
  // A separator at the current position, such as a doubled space or a leading '=', gives an empty
  // key; iteration stops with a warning.
  if (!nch) {
    assertw(nch);
    std::cerr << "_str = " << _str << "\n_s = " << _s << "\n";
    return 0;
  }
  kb = _s;
  kl = nch;
  // A key without '=' has an empty value whose pointer sits just after the key.
  if (_s[nch] != '=') {
    vb = _s + nch;
    vl = 0;
    _s += nch;
    if (*_s == ' ') _s++;
    return 1;
  }
  const char* v = _s + nch + 1;
  unsigned char c = static_cast<unsigned char>(*v);
  const char* send = nullptr;
  // Parenthesized and quoted values run to the first closing character, so spaces inside stay part
  // of the value, and nesting is not tracked. Bare values run to the next space and must begin
  // with a digit or a character from 'A' to 'z'.
  if (c == '(') {
    send = assertv(str_chr(_s+nch+2,')')) + 1;
  } else if (c == '"') {
    send = assertv(str_chr(_s+nch+2,'"')) + 1;
  } else if (isdigit(c) || (c >= 'A' && c <= 'z')) {
    send = v;
    while (*send && *send != ' ') send++;
  }
  // Any other first character leaves send null, and iteration stops with a warning.
  if (!send) {
    assertw(send);
    std::cerr << "_str = " << _str << "\n_s+nch+1 = " << v << "\n";
    return 0;
  }
  vb = v;
  vl = int(send - v);
  _s = send;
  if (*_s == ' ') _s++;
  return 1;
}

const char* GMesh::string_key(const char* str, const char* key) {
  if (!str) return nullptr;
  int lkey = int(strlen(key));
  StringKeyIter it(str);
  const char *kb, *vb;
  int kl, vl;
  while (it.next(kb, kl, vb, vl))
    if (kl == lkey && !strncmp(kb, key, kl)) return ring_store(std::string(vb, vl));
  return nullptr;
}

const char* GMesh::corner_key(Corner c, const char* key) const {
  const char* cv = string_key(c->string, key);
  const char* vv = string_key(c->vert->string, key);
  // A corner value wins over a vertex value; having both gives a warning.
  if (cv && vv) krwarning("Have both vertex and corner info");
  return cv ? cv : vv;
}

// Rebuilds the string item by item. With str "a=1 sharp" and key "a", val "2" gives "a=2 sharp",
// while a null val gives "sharp". An absent key is appended at the end. An empty result returns
// null, so removing the last item clears the string.
const char* GMesh::string_update(const char* str, const char* key, const char* val) {
  std::string r;
  int replaced = 0;
  int lkey = int(strlen(key));
  auto append = [&r](const char* k, int kl, const char* v, int vl) {
    if (!r.empty()) r += ' ';
    r.append(k, kl);
    // An empty value writes the bare key with no '='.
    if (vl) {
      r += '=';
      r.append(v, vl);
    }
  };
  if (str) {
    StringKeyIter it(str);
    const char *kb, *vb;
    int kl, vl;
    while (it.next(kb, kl, vb, vl)) {
      if (kl == lkey && !strncmp(kb, key, kl)) {
        // A key that appears twice in the input string is fatal.
        if (replaced) {
          assertw(!replaced++);
          std::cerr << "str = " << str << "\nkb = " << kb << "\nkl = " << kl << "\nvb = " << vb
                    << "\nvl = " << vl << "\nkey = " << key << "\nval = " << (val ? val : "")
                    << "\n";
          assertnever("");
        }
        replaced++;
        if (val) append(key, lkey, val, int(strlen(val)));
      } else {
        append(kb, kl, vb, vl);
      }
    }
  }
  if (!replaced && val) append(key, lkey, val, int(strlen(val)));
  if (r.empty()) return nullptr;
  return ring_store(std::move(r));
}

void GMesh::setString(char*& dst, const char* s) {
  // The copy is made before the old string is freed, so s may point into dst itself.
  char* n = s ? newString(s) : nullptr;
  delete[] dst;
  dst = n;
}

const char* GMesh::updateString(Vertex v, const char* key, const char* val) {
  setString(v->string, string_update(v->string, key, val));
  return v->string;
}

const char* GMesh::updateString(Face f, const char* key, const char* val) {
  setString(f->string, string_update(f->string, key, val));
  return f->string;
}

void GMesh::updateString(Edge e, const char* key, const char* val) {
  setString(e->string, string_update(e->string, key, val));
}

const char* GMesh::updateString(HEdge he, const char* key, const char* val) {
  setString(he->string, string_update(he->string, key, val));
  return he->string;
}

// ---------------------------------------------------------------- geometry

GMesh::~GMesh() {
  // Recording is turned off first, so clearing the mesh writes nothing.
  _record_os = nullptr;
  clear();
}

void GMesh::setPoint(Vertex v, const Point& p) {
  v->point = p;
  // When recording is on, every point change is written as an MVertex line.
  if (_record_os) *_record_os << "MVertex " << v->id << "  " << p[0] << " " << p[1] << " " << p[2] << "\n";
}

void GMesh::polygon(Face f, Polygon& poly) const {
  poly.init(0);
  // Walks the half-edges from herep through next until it returns to the start, adding one point
  // per corner.
  HEdge hef = f->herep, he = hef;
  do {
    poly += he->vert->point;
    he = he->next;
  } while (he != hef);
}

float GMesh::length(Edge e) const {
  float e2 = length2(e);
  assertx(e2>=0.f);
  return std::sqrt(e2);
}

float GMesh::area(Face f) const {
  // One static polygon is reused by every call.
  static Polygon poly;
  polygon(f, poly);
  return poly.getarea();
}

void GMesh::transform(const Frame& frame) {
  for (MapIter<int, MVertex*> mi(_id2vertex); mi; mi.next()) {
    Vertex v = mi.value();
    // Goes through setPoint, so each move is recorded.
    setPoint(v, v->point * frame);
  }
}

// ---------------------------------------------------------------- copies

void GMesh::copy(const GMesh& m) {
  // Mesh::copy rebuilds the connectivity; each source element is then found here by its id, so the
  // ids must match between the two meshes.
  Mesh::copy(m);
  for (MapIter<int, MVertex*> mi(m._id2vertex); mi; mi.next()) {
    Vertex vs = mi.value(), v = idvertex(vs->id);
    setString(v->string, vs->string);
    setPoint(v, vs->point);
  }
  for (MapIter<int, MFace*> mi(m._id2face); mi; mi.next()) {
    Face fs = mi.value(), f = idface(fs->id);
    setString(f->string, fs->string);
    HEdge hef = fs->herep, he = hef;
    do {
      // Corners are matched by vertex id and face id, not by position in the face loop.
      if (he->string) setString(corner(idvertex(he->vert->id), f)->string, he->string);
      he = he->next;
    } while (he != hef);
  }
  MeshEdgeIter ei(m);
  for (Edge es; (es = ei.next());) {
    if (!es->string) continue;
    setString(edge(idvertex(m.vertex1(es)->id), idvertex(m.vertex2(es)->id))->string, es->string);
  }
}

void GMesh::merge(const GMesh& m, Map<MVertex*, MVertex*>* mvvn) {
  Map<MVertex*, MVertex*> tmap;
  // A caller may pass a map to learn which new vertex each source vertex became; otherwise a local
  // one is used. New elements take ids from createVertex and createFace, not the source's ids.
  Map<MVertex*, MVertex*>& mvv = mvvn ? *mvvn : tmap;
  for (MapIter<int, MVertex*> mi(m._id2vertex); mi; mi.next()) {
    Vertex vs = mi.value();
    Vertex vn = createVertex();
    mvv.enter(vs, vn);
    // Flags are not copied bit for bit: any set bit becomes all bits set, and zero stays zero.
    vn->flags = vs->flags ? ~0 : 0;
    setString(vn->string, vs->string);
    setPoint(vn, vs->point);
  }
  Array<Vertex> va;
  for (MapIter<int, MFace*> mi(m._id2face); mi; mi.next()) {
    Face fs = mi.value();
    m.vertices(fs, va);
    for (int i = 0; i < va.num(); i++) va[i] = mvv.get(va[i]);
    Face fn = createFace(va);
    fn->flags = fs->flags ? ~0 : 0;
    setString(fn->string, fs->string);
    HEdge hef = fs->herep, he = hef;
    do {
      if (he->string) setString(corner(mvv.get(he->vert), fn)->string, he->string);
      he = he->next;
    } while (he != hef);
  }
  MeshEdgeIter ei(m);
  for (Edge es; (es = ei.next());) {
    Edge en = edge(mvv.get(m.vertex1(es)), mvv.get(m.vertex2(es)));
    en->flags = es->flags ? ~0 : 0;
    setString(en->string, es->string);
  }
}

// ---------------------------------------------------------------- reading

void GMesh::read_error(const char* what, const char* str) const {
  // Names the file (or "input") and the line count, then stops the process.
  std::cerr << "GMesh::read: " << (_read_name ? _read_name : "input") << ":" << _read_line
            << ": " << what << "\n  " << str << "\n";
  assertnever("bad mesh input");
}

void GMesh::read(std::istream& is, const char* name) {
  _read_name = name;
  _read_line = 0;
  std::string line;
  while (std::getline(is, line)) {
    _read_line++;
    if (is.eof()) assertw1(is.peek()=='\n');  // last line without line end
    size_t b = 0;
    while (b < line.size() && isspace(static_cast<unsigned char>(line[b]))) b++;
    if (b == line.size()) continue;
    readline(&line[b]);
  }
  _read_name = nullptr;
  if (sdebug > 0) OK();
}

int GMesh::recognizeLine(const char* str) {
  // 1 when str begins with one of the keywords readline acts on.
  static const char* const prefixes[] = {"Vertex ", "Face ",    "Corner ", "Edge ",
                                         "MVertex ", "CVertex ", "DVertex ", "DFace ",
                                         "Ecol ",    "Eswa ",    "Espl ",    "Vspl"};
  for (const char* p : prefixes)
    if (strprefix(str, p)) return 1;
  return 0;
}

void GMesh::readline(char* str) {
  // Comment lines start with '#' once leading space has been removed.
  if (str[0] == '#') return;
  char* sattr = nullptr;
  // The braces are cut out in place: the first '{' ends the command text, and the text up to the
  // next '}' becomes the attribute string. An unmatched '{' still cuts the line short.
  if (char* sb = strchr(str, '{')) {
    *sb = 0;
    char* s = strchr(sb + 1, '}');
    if (!s) {
      assertw1(s);  // the line is taken without attribute string
    } else {
      *s = 0;
      sattr = sb + 1;
    }
  }
  // Fails the read when the id is absent, so later commands never act on a null vertex.
  auto vertex_of = [this, str](int vi) {
    Vertex v = queryidvertex(vi);
    if (!v) read_error(hform("no vertex %d", vi), str);
    return v;
  };
  if (strprefix(str, "Vertex ")) {
    int vi;
    Point p;
    if (sscanf(str, "Vertex %d %g %g %g", &vi, &p[0], &p[1], &p[2]) != 4) read_error("cannot read the vertex fields", str);
    // Vertex ids start at 1, and a duplicate id is fatal.
    if (vi < 1) read_error("vertex id below 1", str);
    if (queryidvertex(vi)) read_error(hform("duplicate vertex id %d", vi), str);
    Vertex v = createVertexI(vi);
    setPoint(v, p);
    if (sattr) {
      setString(v->string, sattr);
      // A "cusp" item sets the flag, with or without a value.
      if (string_key(sattr, "cusp")) v->flags |= CUSPV;
    }
  } else if (strprefix(str, "Face ")) {
    static Array<Vertex> va;
    va.init(0);
    int fi = -1;
    // Reads the space-separated unsigned integers after "Face ": the first is the face id, the
    // rest are vertex ids. For example, "Face 7  1 2 3" gives face 7 on vertices 1, 2, 3. A token
    // with a sign, a decimal point or other non-digits is fatal.
    for (char* s = str + 5;;) {
      while (*s && isspace(static_cast<unsigned char>(*s))) s++;
      if (!*s) break;
      char* t = s;
      while (isdigit(static_cast<unsigned char>(*t))) t++;
      if (t == s || (*t && !isspace(static_cast<unsigned char>(*t)))) {
        s = t;
        assertw1(!*s || isspace(*s));
        read_error("face field is not a number", str);
      }
      int n = atoi(s);
      if (fi < 0)
        fi = n;
      else
        va += vertex_of(n);
      s = t;
    }
    if (fi < 0) read_error("face without id", str);
    // A face with fewer than three vertices is skipped with a warning.
    if (va.num() < 3) {
      assertw1(va.num()>=3);
      return;
    }
    if (!legalCreateFace(va)) {
      assertw1(legalCreateFace(va));
      read_error("face repeats a vertex or joins two faces with one orientation (non-manifold)", str);
    }
    if (fi && queryidface(fi)) read_error(hform("duplicate face id %d", fi), str);
    // A face id of 0 lets createFace choose the id; any other id must be unused.
    Face f = fi ? createFaceI(fi, va) : createFace(va);
    if (sattr) setString(f->string, sattr);
  } else if (strprefix(str, "Corner ")) {
    int vi, fi;
    if (sscanf(str, "Corner %d %d", &vi, &fi) != 2) read_error("cannot read the corner fields", str);
    Vertex v = vertex_of(vi);
    Face f = queryidface(fi);
    // A Corner line naming a missing face only warns and is skipped, while a missing vertex is
    // fatal.
    if (!f) {
      krwarning("Corner does not exist");
      return;
    }
    Corner c = nullptr;
    // Scans the half-edges around v for the one that lies on f.
    VertexHEdgeIter it(*this, v);
    for (Corner cc; (cc = it.next());)
      if (cc->face == f) c = cc;
    if (!c) read_error(hform("vertex %d is not on face %d", vi, fi), str);
    if (sattr) setString(c->string, sattr);
  } else if (strprefix(str, "Edge ")) {
    int vi1, vi2;
    if (sscanf(str, "Edge %d %d", &vi1, &vi2) != 2) read_error("cannot read the edge fields", str);
    Vertex v1 = vertex_of(vi1), v2 = vertex_of(vi2);
    Edge e = queryEdge(v1, v2);
    if (!e) {
      krwarning("GMesh::read(): Did not find edge in mesh");
      return;
    }
    if (sattr) {
      setString(e->string, sattr);
      // Unlike cusp, the sharp flag is also cleared when an attribute string lacks "sharp"; a line
      // without any attribute string leaves flags as they were.
      if (string_key(sattr, "sharp"))
        e->flags |= SHARPE;
      else
        e->flags &= ~SHARPE;
    }
  } else if (strprefix(str, "MVertex ")) {
    int vi;
    Point p;
    if (sscanf(str, "MVertex %d %g %g %g", &vi, &p[0], &p[1], &p[2]) != 4) read_error("cannot read the vertex fields", str);
    Vertex v = vertex_of(vi);
    setPoint(v, p);
    if (sattr) setString(v->string, sattr);
  } else if (strprefix(str, "CVertex ")) {
    // CVertex, DVertex and DFace lines take their id through atoi right after the keyword, as
    // recorded edits write them.
    int vi = atoi(str + 8);
    if (vi < 1 || queryidvertex(vi)) read_error("bad or duplicate vertex id", str);
    createVertexI(vi);
  } else if (strprefix(str, "DVertex ")) {
    Vertex v = vertex_of(atoi(str + 8));
    // Only a vertex with no faces left may be destroyed.
    if (!v->sthe.empty()) read_error("vertex still has faces", str);
    destroyVertex(v);
  } else if (strprefix(str, "DFace ")) {
    int fi = atoi(str + 6);
    Face f = queryidface(fi);
    if (!f) read_error(hform("no face %d", fi), str);
    destroyFace(f);
  } else if (strprefix(str, "Ecol ")) {
    int vi1, vi2;
    if (sscanf(str, "Ecol %d %d", &vi1, &vi2) != 2) read_error("cannot read the collapse fields", str);
    Vertex v1 = vertex_of(vi1), v2 = vertex_of(vi2);
    if (!queryEdge(v1, v2)) read_error("the two vertices share no edge", str);
    // The collapse keeps v1 and goes through GMesh::collapseEdgeVertex, which recomputes the
    // position and sharp flags the same way as when the edit was recorded.
    collapseEdgeVertex(edge(v1, v2), v1);
  } else if (strprefix(str, "Eswa ")) {
    int vi1, vi2;
    if (sscanf(str, "Eswa %d %d", &vi1, &vi2) != 2) read_error("cannot read the swap fields", str);
    // Orientation matters: a half-edge must run from the first vertex to the second, and
    // orderedEdge picks the edge through it.
    if (!queryHEdge(vertex_of(vi1), vertex_of(vi2))) read_error("no edge runs from the first vertex to the second", str);
    assertx(swapEdge(orderedEdge(idvertex(vi1),idvertex(vi2))));
  } else if (strprefix(str, "Espl ")) {
    int vi1, vi2, vi3;
    if (sscanf(str, "Espl %d %d %d", &vi1, &vi2, &vi3) != 3) read_error("cannot read the split fields", str);
    Vertex v1 = vertex_of(vi1), v2 = vertex_of(vi2);
    if (!queryHEdge(v1, v2)) read_error("no edge runs from the first vertex to the second", str);
    // A nonzero new id must be unused; 0 is passed to splitEdge as is.
    if (vi3 && queryidvertex(vi3)) read_error(hform("duplicate vertex id %d", vi3), str);
    splitEdge(orderedEdge(v1, v2), vi3);
  } else if (strprefix(str, "Vspl ")) {
    int vi, vs1i, vs2i, vni;
    if (sscanf(str, "Vspl %d %d %d %d", &vi, &vs1i, &vs2i, &vni) != 4) read_error("cannot read the vertex split fields", str);
    Vertex v = vertex_of(vi);
    // An id of 0 stands for no side vertex, matching how splitVertex records a null one.
    Vertex vs1 = vs1i ? vertex_of(vs1i) : nullptr;
    Vertex vs2 = vs2i ? vertex_of(vs2i) : nullptr;
    if (vni && queryidvertex(vni)) read_error(hform("duplicate vertex id %d", vni), str);
    splitVertex(v, vs1, vs2, vni);
  } else {
    if (krwarning("GMesh::read: cannot parse line")) std::cerr << "str = " << str << "\n";
  }
}

// ---------------------------------------------------------------- writing

void GMesh::write(std::ostream& os) const {
  {
    // Output order is vertices, faces, edges with strings, then corners, because reading an Edge
    // or Corner line needs its vertices and faces to exist already.
    MeshOrderedVertexIter it(*this);
    for (Vertex v; (v = it.next());) {
      os << "Vertex " << v->id << "  " << v->point[0] << " " << v->point[1] << " " << v->point[2];
      if (v->string) os << " {" << v->string << "}";
      os << "\n";
      assertx(os);
    }
  }
  // Faces in ascending id order, once for the face lines and once for the corners.
  Array<Face> faces;
  // The faces are collected once, so both face passes use the same ascending id order.
  faces.preallocate(numFaces());
  {
    MeshOrderedFaceIter it(*this);
    for (Face f; (f = it.next());) faces += f;
  }
  for (int i = 0; i < faces.num(); i++) {
    Face f = faces[i];
    os << "Face " << f->id << " ";
    HEdge hef = f->herep, he = hef;
    do {
      os << " " << he->vert->id;
      he = he->next;
    } while (he != hef);
    if (f->string) os << " {" << f->string << "}";
    os << "\n";
    assertx(os);
  }
  {
    MeshEdgeIter it(*this);
    for (Edge e; (e = it.next());) {
      if (!e->string) continue;
      os << "Edge " << vertex1(e)->id << " " << vertex2(e)->id << " {" << e->string << "}\n";
      assertx(os);
    }
  }
  for (int i = 0; i < faces.num(); i++) {
    Face f = faces[i];
    HEdge hef = f->herep, he = hef;
    do {
      if (he->string) {
        os << "Corner " << he->vert->id << " " << f->id << " {" << he->string << "}\n";
        assertx(os);
      }
      he = he->next;
    } while (he != hef);
  }
  os.flush();
}

// Returns the previous stream so callers can suspend and restore recording; null turns recording
// off.
std::ostream* GMesh::recordChanges(std::ostream* os) {
  std::ostream* old = _record_os;
  _record_os = os;
  return old;
}

// ---------------------------------------------------------------- A3D output

void GMesh::write(WA3dStream& oa3d, const A3dVertexColor& col) const {
  MeshOrderedFaceIter it(*this);
  for (Face f; (f = it.next());) write_face(oa3d, col, f);
  oa3d.flush();
}

void GMesh::write_face(WA3dStream& oa3d, const A3dVertexColor& col, Face f) const {
  static A3dElem el;
  el.init(A3dElem::TPolygon);
  A3dColor fcolor = col.d;
  // A face "rgb" value, written as "(r g b)", replaces the default diffuse color, and a corner
  // "rgb" overrides it per vertex. assertw returns non-zero when the parse check fails.
  if (const char* s = string_key(f->string, "rgb")) {
    float acol[3];
    if (assertw(sscanf(s,"( %g %g %g )", &acol[0],&acol[1],&acol[2])==3) == 0)
      fcolor = A3dColor(acol[0], acol[1], acol[2]);
  }
  HEdge hef = f->herep, he = hef;
  do {
    Vector nor(0.f, 0.f, 0.f);
    // The corner's normal falls back to the vertex's; an unparsable value gives the zero vector.
    if (const char* s = corner_key(he, "normal")) {
      if (assertw(sscanf(s,"( %g %g %g )", &nor[0],&nor[1],&nor[2])==3)) nor = Vector(0.f, 0.f, 0.f);
    }
    A3dVertexColor fcol = col;
    fcol.d = fcolor;
    if (const char* s = corner_key(he, "rgb")) assertw(sscanf(s,"( %g %g %g )", &fcol.d[0],&fcol.d[1],&fcol.d[2])==3);
    el += A3dVertex(he->vert->point, nor, fcol);
    he = he->next;
  } while (he != hef);
  oa3d.write(el);
}

// ---------------------------------------------------------------- edits

Vertex GMesh::createVertexI(int id) {
  // Vertex creation is recorded before the Mesh call, while face creation is recorded after it.
  // Face lines are recorded without attribute strings.
  if (_record_os) *_record_os << "CVertex " << id << "\n";
  return Mesh::createVertexI(id);
}

void GMesh::destroyVertex(Vertex v) {
  if (_record_os) *_record_os << "DVertex " << v->id << "\n";
  Mesh::destroyVertex(v);
}

Face GMesh::createFaceI(int id, const Array<Vertex>& va) {
  Face f = Mesh::createFaceI(id, va);
  if (_record_os) {
    *_record_os << "Face " << id << " ";
    for (int i = 0; i < va.num(); i++) *_record_os << " " << va[i]->id;
    *_record_os << "\n";
  }
  return f;
}

void GMesh::destroyFace(Face f) {
  if (_record_os) *_record_os << "DFace " << f->id << "\n";
  Mesh::destroyFace(f);
}

namespace {

Point midpoint(const Point& a, const Point& b) {
  return Point(.5f * a[0] + .5f * b[0], .5f * a[1] + .5f * b[1], .5f * a[2] + .5f * b[2]);
}

}  // namespace

void GMesh::collapseEdgeVertex(Edge e, Vertex vs) {
  if (sdebug > 0) valid(e);
  // Recording is suspended so the inner setPoint and any element changes produce no lines of their
  // own; the single Ecol line written at the end replays the whole operation.
  std::ostream* ros = recordChanges(nullptr);
  Vertex vt = oppVertex(vs, e);
  int vsi = vs->id, vti = vt->id;
  int bs = isBoundary(vs), bt = isBoundary(vt);
  // The new position is the midpoint when both ends or neither end is on the boundary, otherwise
  // the boundary end's point. For example, interior vs at (0,0,0) with boundary vt at (2,0,0)
  // gives (2,0,0).
  Point p = bs == bt ? midpoint(vs->point, vt->point) : bs ? vs->point : vt->point;
  // Sharp edges at vt other than e are remembered by their far vertex, since the collapse replaces
  // those edges.
  Array<Vertex> sharpw;
  {
    VertexEdgeIter it(*this, vt);
    for (Edge ee; (ee = it.next());)
      if (ee != e && (ee->flags & SHARPE)) sharpw += oppVertex(vt, ee);
  }
  Mesh::collapseEdgeVertex(e, vs);
  setPoint(vs, p);
  for (int i = 0; i < sharpw.num(); i++) {
    Vertex v = vs, w = sharpw[i];
    Edge ne = assertv(queryEdge(v,w));
    // Each transferred edge becomes sharp unless it is now on the boundary; then every boundary
    // edge at vs loses sharpness.
    if (!isBoundary(ne)) ne->flags |= SHARPE;
  }
  {
    VertexEdgeIter it(*this, vs);
    for (Edge ee; (ee = it.next());)
      if (isBoundary(ee)) ee->flags &= ~SHARPE;
  }
  recordChanges(ros);
  // The ids were taken before the collapse, since vt no longer exists afterwards.
  if (_record_os) *_record_os << "Ecol " << vsi << " " << vti << "\n";
}

void GMesh::collapseEdge(Edge e) { collapseEdgeVertex(e, vertex1(e)); }

Vertex GMesh::splitEdge(Edge e, int id) {
  if (sdebug > 0) valid(e);
  std::ostream* ros = recordChanges(nullptr);
  Vertex a = vertex1(e), b = vertex2(e);
  bool sharp = e->flags & SHARPE;
  // Side vertices and face strings are captured first because Mesh::splitEdge replaces e and its
  // faces; vo2 is null for a boundary edge.
  Vertex vo1 = sideVertex1(e), vo2 = sideVertex2(e);
  std::string s1, s2;
  bool h1 = face1(e)->string != nullptr, h2 = face2(e) && face2(e)->string;
  if (h1) s1 = face1(e)->string;
  if (h2) s2 = face2(e)->string;
  Vertex vm = Mesh::splitEdge(e, id);
  // Both halves inherit e's sharp flag, set or clear.
  Edge ea = edge(a, vm), eb = edge(b, vm);
  if (sharp) {
    ea->flags |= SHARPE;
    eb->flags |= SHARPE;
  } else {
    ea->flags &= ~SHARPE;
    eb->flags &= ~SHARPE;
  }
  if (h1) {
    // Each old face is split into two faces meeting along vm–vo1, and both get the old face's
    // string.
    Edge e1 = edge(vm, vo1);
    setString(face1(e1)->string, s1.c_str());
    setString(face2(e1)->string, s1.c_str());
  }
  if (h2 && vo2) {
    Edge e2 = edge(vm, vo2);
    setString(face1(e2)->string, s2.c_str());
    setString(face2(e2)->string, s2.c_str());
  }
  // For example, a at (0,0,0) and b at (2,4,0) put vm at (1,2,0).
  setPoint(vm, midpoint(a->point, b->point));
  recordChanges(ros);
  if (_record_os) *_record_os << "Espl " << a->id << " " << b->id << " " << vm->id << "\n";
  return vm;
}

Edge GMesh::swapEdge(Edge e) {
  if (sdebug > 0) valid(e);
  std::ostream* ros = recordChanges(nullptr);
  int ai = vertex1(e)->id, bi = vertex2(e)->id;
  const char* s1 = face1(e)->string;
  const char* s2 = face2(e) ? face2(e)->string : nullptr;
  // The new faces get a string only when both old faces had identical strings; otherwise none is
  // set here.
  bool keep = s1 && s2 && !strcmp(s1, s2);
  std::string common = keep ? s1 : "";
  Edge ne = Mesh::swapEdge(e);
  if (keep) {
    setString(face1(ne)->string, common.c_str());
    setString(face2(ne)->string, common.c_str());
  }
  recordChanges(ros);
  if (_record_os) *_record_os << "Eswa " << ai << " " << bi << "\n";
  return ne;
}

Vertex GMesh::splitVertex(Vertex v, Vertex vs1, Vertex vs2, int id) {
  std::ostream* ros = recordChanges(nullptr);
  Vertex vn = Mesh::splitVertex(v, vs1, vs2, id);
  // After the split, the edges from v to each given side vertex lose their string and all their
  // flags.
  Vertex vss[2] = {vs1, vs2};
  for (Vertex w : vss) {
    if (!w) continue;
    if (Edge ee = queryEdge(v, w)) {
      setString(ee->string, nullptr);
      ee->flags = 0;
    }
  }
  recordChanges(ros);
  if (_record_os)
    *_record_os << "Vspl " << v->id << " " << (vs1 ? vs1->id : 0) << " " << (vs2 ? vs2->id : 0)
                << " " << id << "\n";
  return vn;
}

namespace {

// Copies of the corner strings of a face, keyed by the corner's vertex.
struct CornerStrings {
  // Parallel arrays: s[i] is the corner string at vertex v[i].
  Array<Vertex> v;
  Array<std::string> s;
  bool any = false;
  void gather(Face f) {
    HEdge hef = f->herep, he = hef;
    do {
      if (he->string) {
        v += he->vert;
        s += std::string(he->string);
        any = true;
      }
      he = he->next;
    } while (he != hef);
  }
  // A linear search; null when that vertex's corner had no string.
  const char* of(Vertex w) const {
    for (int i = 0; i < v.num(); i++)
      if (v[i] == w) return s[i].c_str();
    return nullptr;
  }
};

}  // namespace

Vertex GMesh::center_split_face(Face f) {
  Polygon poly;
  polygon(f, poly);
  bool hasf = f->string != nullptr;
  std::string fstr = hasf ? f->string : "";
  CornerStrings cs;
  cs.gather(f);
  float sum_rgb[3] = {0, 0, 0}, sum_nor[3] = {0, 0, 0}, sum_uv[2] = {0, 0};
  // An attribute goes to the center only if every corner has it and it parses, so one corner
  // without it drops it. For example, corner rgb values (1 0 0), (0 1 0), (0 0 1) on a triangle
  // average to (0.333333 0.333333 0.333333). Normals are averaged without rescaling.
  bool have_rgb = true, have_nor = true, have_uv = true;
  int n = 0;
  {
    HEdge hef = f->herep, he = hef;
    do {
      n++;
      float v3[3], v2[2];
      const char* s = corner_key(he, "rgb");
      if (!s || assertw(sscanf(s,"( %g %g %g )",&v3[0],&v3[1],&v3[2])==3))
        have_rgb = false;
      else
        for (int c = 0; c < 3; c++) sum_rgb[c] += v3[c];
      s = corner_key(he, "normal");
      if (!s || assertw(sscanf(s,"( %g %g %g )",&v3[0],&v3[1],&v3[2])==3))
        have_nor = false;
      else
        for (int c = 0; c < 3; c++) sum_nor[c] += v3[c];
      s = corner_key(he, "uv");
      if (!s || assertw(sscanf(s,"( %g %g )",&v2[0],&v2[1])==2))
        have_uv = false;
      else
        for (int c = 0; c < 2; c++) sum_uv[c] += v2[c];
      he = he->next;
    } while (he != hef);
  }
  // All values were read before this call, since the corners of f are gone after it.
  Vertex vc = Mesh::center_split_face(f);
  Point pc(0, 0, 0);
  {
    float s[3] = {0, 0, 0};
    for (int i = 0; i < poly.num(); i++)
      for (int c = 0; c < 3; c++) s[c] += poly[i][c];
    // The center is the plain average of the corner points, not the area centroid. For example, a
    // square with corners (0,0), (2,0), (2,2), (0,2) gives (1,1).
    pc = Point(s[0] / poly.num(), s[1] / poly.num(), s[2] / poly.num());
  }
  setPoint(vc, pc);
  if (have_rgb)
    updateString(vc, "rgb", hform("(%f %f %f)", sum_rgb[0] / n, sum_rgb[1] / n, sum_rgb[2] / n));
  if (have_nor)
    updateString(vc, "normal", hform("(%f %f %f)", sum_nor[0] / n, sum_nor[1] / n, sum_nor[2] / n));
  if (have_uv) updateString(vc, "uv", hform("(%f %f)", sum_uv[0] / n, sum_uv[1] / n));
  VertexFaceIter it(*this, vc);
  for (Face nf; (nf = it.next());) {
    if (hasf) setString(nf->string, fstr.c_str());
    if (cs.any) {
      HEdge hef = nf->herep, he = hef;
      do {
        // Corners at the outer vertices get the old face's corner strings; the corners at the
        // center keep what the split gave them.
        if (he->vert != vc) setString(he->string, cs.of(he->vert));
        he = he->next;
      } while (he != hef);
    }
  }
  return vc;
}

Edge GMesh::split_face(Face f, Vertex v1, Vertex v2) {
  bool hasf = f->string != nullptr;
  std::string fstr = hasf ? f->string : "";
  CornerStrings cs;
  cs.gather(f);
  Edge ne = Mesh::split_face(f, v1, v2);
  Face fs[2] = {face1(ne), face2(ne)};
  for (Face nf : fs) {
    if (hasf) setString(nf->string, fstr.c_str());
    if (cs.any) {
      HEdge hef = nf->herep, he = hef;
      do {
        // Every corner of both new faces, including those at v1 and v2, gets its vertex's old
        // string; a vertex whose old corner had none is cleared.
        setString(he->string, cs.of(he->vert));
        he = he->next;
      } while (he != hef);
    }
  }
  return ne;
}

Face GMesh::coalesce_faces(Edge e) {
  const char* s1 = face1(e)->string;
  const char* s2 = face2(e) ? face2(e)->string : nullptr;
  // The merged face keeps a string only if both old faces had the same one.
  bool keep = s1 && s2 && !strcmp(s1, s2);
  std::string common = keep ? s1 : "";
  Face fn = Mesh::coalesce_faces(e);
  if (keep) setString(fn->string, common.c_str());
  return fn;
}

Vertex GMesh::insert_vertex_on_edge(Edge e) {
  // The end points are read before the insert replaces e, and the new vertex is placed at their
  // midpoint.
  Point pa = vertex1(e)->point, pb = vertex2(e)->point;
  Vertex vn = Mesh::insert_vertex_on_edge(e);
  setPoint(vn, midpoint(pa, pb));
  return vn;
}

// Passes straight through to Mesh; no strings or flags are adjusted.
Edge GMesh::remove_vertex_between_edges(Vertex vr) { return Mesh::remove_vertex_between_edges(vr); }

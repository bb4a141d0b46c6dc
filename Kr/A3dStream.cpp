/*
 * Reads and writes A3D streams, in which each record is a code character with three floats, either
 * as a text line or as a binary record that starts with byte 3. An A3dElem holds a vertex list, a
 * comment pointer or three command floats, depending on its type. Writers remember the current
 * colors and emit a color record only when it changes. Readers collect color and normal records as
 * state until a point, poly or command record arrives. Text writers frame polys and commands with
 * blank lines and use _pblank so that two blank lines never follow each other.
 */
#include "Kr/A3dStream.h"

#include <cmath>
#include <cstdlib>
#include <istream>
#include <ostream>

#include "Kr/Kr.h"

namespace {
// Kr_init runs during static initialization through this otherwise unused variable.
int kr_init = Kr_init();
}  // namespace

const A3dColor ColorZERO(0.f, 0.f, 0.f);
// A red of -1 makes this color compare unequal to any color with a different red, so after a reset
// the writer emits every color again.
const A3dColor ColorUNDEF(-1.f, 0.f, 0.f);

const A3dVertexColor A3dVertexColor::White(A3dColor(1.f, 1.f, 1.f));
const A3dVertexColor A3dVertexColor::Black(A3dColor(0.f, 0.f, 0.f));
const A3dVertexColor A3dVertexColor::Red(A3dColor(1.f, 0.f, 0.f));
const A3dVertexColor A3dVertexColor::Green(A3dColor(0.f, 1.f, 0.f));
const A3dVertexColor A3dVertexColor::Blue(A3dColor(0.f, 0.f, 1.f));

// Orders colors lexicographically by r, g, b. For example, (0.2, 0.5, 0) against (0.2, 0.4, 1)
// returns 1, decided at g.
int compare(const A3dColor& a, const A3dColor& b) {
  for (int i = 0; i < 3; i++) {
    if (a[i] < b[i]) return -1;
    if (a[i] > b[i]) return 1;
  }
  return 0;
}

// Differences within tol count as equal. With tol 0.01, a component of 0.505 against 0.5 is equal,
// and the next component decides.
int compare(const A3dColor& a, const A3dColor& b, float tol) {
  for (int i = 0; i < 3; i++) {
    float d = a[i] - b[i];
    if (d < -tol) return -1;
    if (d > tol) return 1;
  }
  return 0;
}

int compare(const A3dVertexColor& a, const A3dVertexColor& b) {
  // Returns only 1 for different or 0 for equal, with no ordering, unlike the A3dColor overloads.
  return compare(a.d, b.d) || compare(a.s, b.s) || compare(a.g, b.g) ? 1 : 0;
}

std::ostream& operator<<(std::ostream& s, const A3dColor& c) {
  return s << "Color(r=" << c[0] << ",g=" << c[1] << ",b=" << c[2] << ")\n";
}

// ---- elements ----

A3dElem::A3dElem() { init(TPolygon, 0, 0); }

A3dElem::A3dElem(Type type, int binary, int nv) { init(type, binary, nv); }

// Which member of the union is valid depends on type: the vertex list for polygon, polyline and
// point, the comment pointer for comments, and the three floats otherwise.
void A3dElem::init(Type type, int binary, int nv) {
  _type = type;
  _binary = binary;
  switch (type) {
    case TPolygon:
    case TPolyline:
    case TPoint:
      _v.init(nv);
      break;
    case TComment:
      _u.comment = nullptr;
      break;
    default:
      _u.f[0] = _u.f[1] = _u.f[2] = 0.f;
      break;
  }
}

// Switches only between the vertex-holding types, and a point may keep at most one vertex.
void A3dElem::update(Type type, int binary) {
  assertx(_type==TPolygon || _type==TPolyline || _type==TPoint);
  _type = type;
  _binary = binary;
  assertx(_type==TPolygon || _type==TPolyline || _type==TPoint);
  if (_type == TPoint) assertx(_v.num()<=1);
}

void A3dElem::copy(const A3dElem& e) {
  assertx(this!=&e);
  init(e._type, e._binary, 0);
  if (e._type == TComment) {
    // Copies only the pointer, so the comment text must outlive both elements.
    _u.comment = e._u.comment;
  } else if (commandtype(e._type)) {
    for (int i = 0; i < 3; i++) _u.f[i] = e._u.f[i];
  } else {
    _v.init(e._v.num());
    for (int i = 0; i < e._v.num(); i++) _v[i] = e._v[i];
  }
}

int A3dElem::addvertices(int i) {
  assertx(_type==TPolygon || _type==TPolyline || _type==TPoint);
  // For a point, the vertex count after adding must be exactly one.
  if (_type == TPoint) assertx(_v.num()+i==1);
  return _v.add(i);
}

void A3dElem::setcomment(const char* s) {
  assertx(_type==TComment);
  _u.comment = s;
}

const char* A3dElem::comment() const {
  assertx(_type==TComment);
  return _u.comment;
}

float& A3dElem::f(int i) {
  assertx(commandtype(_type));
  assertx(i>=0 && i<3);
  return _u.f[i];
}

float A3dElem::f(int i) const {
  assertx(commandtype(_type));
  assertx(i>=0 && i<3);
  return _u.f[i];
}

Vector A3dElem::pnormal() const {
  assertx(_type==TPolygon && _v.num()>=3);
  Vector n(0.f, 0.f, 0.f);
  // Sums cross over the fan triangles (v0, vi, vi+1), then normalizes the total.
  for (int i = 1; i < _v.num() - 1; i++) n += cross(_v[0].p, _v[i].p, _v[i + 1].p);
  n.normalize();
  return n;
}

// ---- streams ----

void A3dStream::setcurcolor(int type, float f1, float f2, float f3) {
  A3dColor c(f1, f2, f3);
  switch (type) {
    case 'd': curcol.d = c; break;
    case 's': curcol.s = c; break;
    case 'g': curcol.g = c; break;
    // Only 'd', 's' and 'g' are accepted; any other code asserts.
    default: assertnever(""); break;
  }
}

WA3dStream::WA3dStream()
    : oldformat(0), _first(1), _forcechoicebinary(0), _choicebinary(0), _pblank(0) {}

void WA3dStream::write_colors(int binary, const A3dVertexColor& c, int phong_code) {
  if (compare(c.d, curcol.d)) {
    curcol.d = c.d;
    output(binary, 'd', c.d[0], c.d[1], c.d[2]);
  }
  if (compare(c.s, curcol.s)) {
    curcol.s = c.s;
    output(binary, 's', c.s[0], c.s[1], c.s[2]);
  }
  if (compare(c.g, curcol.g)) {
    curcol.g = c.g;
    // phong_code lets the old format write the g color under the code 'p' instead of 'g'.
    output(binary, phong_code, c.g[0], c.g[1], c.g[2]);
  }
}

namespace {

// A unit-length normal loses components that are only rounding noise.
Vector snapped_normal(const Vector& n) {
  Vector r = n;
  // Only near-unit vectors are snapped. For example, (1, 3e-6, 0) becomes (1, 0, 0), while a
  // vector shorter than that is left as it is.
  if (mag2(r) > .99f)
    for (int c = 0; c < 3; c++)
      if (r[c] && std::fabs(r[c]) < 1e-5f) r[c] = 0.f;
  return r;
}

}  // namespace

void WA3dStream::write(const A3dElem& e) {
  // The first call sets the colors to undefined, so the first vertex emits all three of them. It
  // reads A3DBINARY, whose presence forces its value onto every element, and A3DOLD. The creation
  // comment then reenters write with _first already cleared.
  if (_first) {
    _first = 0;
    curcol = A3dVertexColor(ColorUNDEF, ColorUNDEF, ColorUNDEF);
    _forcechoicebinary = getenv("A3DBINARY") != nullptr;
    if (_forcechoicebinary) _choicebinary = GetenvValue("A3DBINARY");
    oldformat = GetenvValue("A3DOLD");
    writeComment(hform(" Created by WA3dStream on %s", CTime()));
  }
  int binary = _forcechoicebinary ? _choicebinary : e.binary();
  A3dElem::Type type = e.type();
  if (A3dElem::commandtype(type)) {
    if (!binary && !_pblank && !oldformat) blankline();
    output(binary, type, e.f(0), e.f(1), e.f(2));
    if (!binary && !oldformat) {
      blankline();
      _pblank = 1;
    }
    // Colors are reset after a command, so the next vertex repeats all of them.
    curcol = A3dVertexColor(ColorUNDEF, ColorUNDEF, ColorUNDEF);
    flush();
    return;
  }
  if (type == A3dElem::TComment) {
    outputcomment(e.comment());
    _pblank = 0;
    return;
  }
  switch (type) {
    case A3dElem::TPolygon: assertx(e.num()>=3); break;
    case A3dElem::TPolyline: assertx(e.num()>=2); break;
    case A3dElem::TPoint: assertx(e.num()==1); break;
    default: assertnever("Unrecognized type");
  }
  if (oldformat) {
    write_oldformat(e);
    return;
  }
  // A polygon or polyline is framed by its type record and 'E'; a point is a single 'p' record.
  bool poly = type != A3dElem::TPoint;
  if (poly) {
    if (!binary && !_pblank) blankline();
    output(binary, type, 0.f, 0.f, 0.f);
  }
  for (int i = 0; i < e.num(); i++) {
    const A3dVertex& v = e[i];
    write_colors(binary, v.c, 'g');
    // The normal goes before its vertex, because the reader attaches a pending 'n' to the next
    // vertex.
    if (!v.n.iszero()) {
      Vector n = snapped_normal(v.n);
      output(binary, 'n', n[0], n[1], n[2]);
    }
    output(binary, poly ? 'v' : 'p', v.p[0], v.p[1], v.p[2]);
  }
  _pblank = 0;
  if (poly) {
    output(binary, 'E', 0.f, 0.f, 0.f);
    if (!binary) {
      blankline();
      _pblank = 1;
    }
  }
}

// The old format has no begin or end records: the first vertex is coded 'm' or '0' and later
// vertices 'l' or '1'. Each normal follows its vertex, and the element's own binary flag is used
// rather than the forced choice.
void WA3dStream::write_oldformat(const A3dElem& e) {
  int binary = e.binary();
  for (int i = 0; i < e.num(); i++) {
    const A3dVertex& v = e[i];
    write_colors(binary, v.c, 'p');
    int code;
    switch (e.type()) {
      case A3dElem::TPoint: code = 'P'; break;
      case A3dElem::TPolygon: code = i ? 'l' : 'm'; break;
      default: code = i ? '1' : '0'; break;
    }
    output(binary, code, v.p[0], v.p[1], v.p[2]);
    Vector n = snapped_normal(v.n);
    if (!n.iszero()) output(binary, 'n', n[0], n[1], n[2]);
  }
}

void WA3dStream::writeComment(const char* string) {
  char s[200];
  // Each newline starts a separate comment element, and every line before the last must be shorter
  // than 200 bytes. The final piece is written even when it is empty.
  for (;;) {
    const char* p = strchr(string, '\n');
    if (!p) break;
    assertx(p-string<(int)sizeof(s));
    std::memcpy(s, string, p - string);
    s[p - string] = 0;
    A3dElem el(A3dElem::TComment);
    el.setcomment(s);
    write(el);
    string = p + 1;
  }
  A3dElem el(A3dElem::TComment);
  el.setcomment(string);
  write(el);
}

void WA3dStream::writeEndObject(int binary, float f0, float f1) {
  A3dElem el(A3dElem::TEndObject, binary);
  el.f(0) = f0;
  el.f(1) = f1;
  write(el);
}

void WA3dStream::writeClearObject(int binary, float f0, float f1) {
  A3dElem el(A3dElem::TEditObject, binary);
  el.f(0) = f0;
  el.f(1) = f1;
  write(el);
}

void WA3dStream::writeEndFrame(int binary) {
  A3dElem el(A3dElem::TEndFrame, binary);
  write(el);
}

WSA3dStream::~WSA3dStream() { _os.flush(); }

void WSA3dStream::flush() { _os.flush(); }

void WSA3dStream::output(int binary, int type, float f1, float f2, float f3) {
  // A binary record is the magic bytes 3, 0, a 16-bit type and three floats, converted by
  // ShortToStd and FloatToStd. Old text puts the floats before the code, and new text puts the
  // code first.
  if (binary) {
    a3d_binary_buf buf;
    buf.magic[0] = 3;
    buf.magic[1] = 0;
    buf.utype = static_cast<uint16_t>(type);
    ShortToStd(&buf.utype);
    buf.f[0] = f1;
    buf.f[1] = f2;
    buf.f[2] = f3;
    for (int i = 0; i < 3; i++) FloatToStd(&buf.f[i]);
    _os.write(reinterpret_cast<const char*>(&buf), sizeof(buf));
  } else if (oldformat) {
    _os << f1 << ' ' << f2 << ' ' << f3 << ' ' << static_cast<char>(type) << '\n';
  } else {
    _os << static_cast<char>(type) << ' ' << f1 << ' ' << f2 << ' ' << f3 << '\n';
  }
  assertx(_os);
}

void WSA3dStream::outputcomment(const char* s) {
  _os << '#' << s << '\n';
  assertx(_os);
}

void WSA3dStream::blankline() {
  _os << '\n';
  assertx(_os);
}

// ---- reading ----

RA3dStream::RA3dStream() { curcol = A3dVertexColor(ColorZERO, ColorZERO, ColorZERO); }

void RA3dStream::read(A3dElem& e) {
  Vector normal(0.f, 0.f, 0.f);
  int binary, type;
  float f[3];
  const char* comment;
  // 'n' and color status records become pending state. When input ends, the element becomes
  // TEndFile. A second normal before one is used asserts.
  for (;;) {
    if (!readline(binary, type, f, comment)) {
      binary = 0;
      type = A3dElem::TEndFile;
      f[0] = f[1] = f[2] = 0.f;
    }
    if (type == 'n') {
      assertx(normal.iszero());
      normal = Vector(f[0], f[1], f[2]);
      continue;
    }
    if (A3dElem::statustype(type)) {
      setcurcolor(type, f[0], f[1], f[2]);
      continue;
    }
    break;
  }
  switch (type) {
    case A3dElem::TComment:
      assertx(normal.iszero());
      e.init(A3dElem::TComment, binary);
      e.setcomment(comment);
      return;
    case A3dElem::TPoint:
      e.init(A3dElem::TPoint, binary);
      e += A3dVertex(Point(f[0], f[1], f[2]), normal, curcol);
      return;
    case A3dElem::TPolygon:
    case A3dElem::TPolyline:
      break;
    default:
      if (!A3dElem::commandtype(type)) {
        SHOWF("RA3dStream: unknown type '%c'\n", type);
        SHOWF("RA3dStream: %s\n", position());
        assertnever("type unknown");
      }
      assertx(normal.iszero());
      e.init(static_cast<A3dElem::Type>(type), binary);
      for (int i = 0; i < 3; i++) e.f(i) = f[i];
      return;
  }
  assertx(normal.iszero());
  e.init(static_cast<A3dElem::Type>(type), binary);
  int nv = 0;
  // Each 'v' takes the pending normal and the current colors, then clears the normal. Color
  // changes are allowed inside a poly, and 'E' ends it.
  for (;;) {
    int vbinary;
    if (!readline(vbinary, type, f, comment)) {
      SHOWF("RA3dStream: end of input after %s\n", position());
      assertnever("RA3dStream: EOF within poly");
    }
    if (type == 'E') break;
    if (type == 'n') {
      assertx(normal.iszero());
      normal = Vector(f[0], f[1], f[2]);
    } else if (type == 'v') {
      e += A3dVertex(Point(f[0], f[1], f[2]), normal, curcol);
      normal = Vector(0.f, 0.f, 0.f);
      nv++;
    } else if (A3dElem::statustype(type)) {
      setcurcolor(type, f[0], f[1], f[2]);
    } else {
      SHOWF("RA3dStream, within polygon, type '%c'\n", type);
      SHOWF("RA3dStream: %s\n", position());
      assertnever("that type does not belong there");
    }
  }
  assertx(normal.iszero());
  if (e.type() == A3dElem::TPolygon) {
    assertx(nv>=3);
  } else {
    assertx(nv>=2);
  }
}

const char* RSA3dStream::position() const {
  // _pos is negative when tellg fails, as on an unseekable stream, so only the record number is
  // shown.
  if (_pos >= 0) return hform("record %lld at byte %lld", _nrec, _pos);
  return hform("record %lld", _nrec);
}

int RSA3dStream::readline(int& binary, int& type, float f[3], const char*& comment) {
  // comment points into this static buffer, so the next comment read overwrites it.
  static char sbuf[1023];
  _is >> std::ws;
  int c = _is.peek();
  if (c == std::char_traits<char>::eof()) return 0;
  _nrec++;
  _pos = static_cast<long long>(_is.tellg());
  if (c == 3) {
    a3d_binary_buf buf;
    _is.read(reinterpret_cast<char*>(&buf), sizeof(buf));
    if (_is.gcount() != static_cast<std::streamsize>(sizeof(buf))) {
      SHOWF("RA3dStream: binary record truncated at %s\n", position());
      assertnever("truncated A3D binary record");
    }
    if (buf.magic[1] != 0) SHOWF("RA3dStream: bad binary record at %s\n", position());
    assertx(buf.magic[1]==0);
    StdToShort(&buf.utype);
    for (int i = 0; i < 3; i++) {
      StdToFloat(&buf.f[i]);
      f[i] = buf.f[i];
    }
    binary = 1;
    type = buf.utype;
    return 1;
  }
  binary = 0;
  type = _is.get();
  // At most 1022 characters are kept, and ignore discards the rest of the line.
  if (type == '#') {
    // The rest of the line, bounded by the buffer; an empty text is allowed.
    int n = 0;
    for (;;) {
      int ch = _is.peek();
      if (ch == std::char_traits<char>::eof() || ch == '\n' ||
          n == static_cast<int>(sizeof(sbuf)) - 1)
        break;
      sbuf[n++] = static_cast<char>(_is.get());
    }
    sbuf[n] = 0;
    comment = sbuf;
    _is.ignore(9999, '\n');
    // Only failbit is cleared, so the stream stays usable for the next record.
    _is.clear(_is.rdstate() & ~std::ios::failbit);
    return 1;
  }
  // A text code must be followed by a blank; otherwise only a warning is given.
  if (!_is.fail() && _is.peek() != ' ') assertw1(_is.peek()==' ');
  _is >> f[0] >> f[1] >> f[2];
  if (_is.fail()) {
    SHOWF("RA3dStream: malformed record '%c' at %s\n", type, position());
    assertnever("malformed A3D record");
  }
  _is.ignore(9999, '\n');
  return 1;
}

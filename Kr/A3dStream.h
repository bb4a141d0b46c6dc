// A3D streams: drawable elements (polygons, polylines, points, comments and
// control commands) written record by record in text or 16-byte binary form,
// and read back element by element.
#pragma once

#include <cstdint>
#include <cstring>
#include <iosfwd>

#include "Kr/Array.h"
#include "Kr/Geometry.h"

class A3dColor {
 public:
  A3dColor() {}
  A3dColor(float r, float g, float b) {
    _c[0] = r;
    _c[1] = g;
    _c[2] = b;
  }
  float& operator[](int i) { return _c[i]; }
  const float& operator[](int i) const { return _c[i]; }

 private:
  float _c[3];
};

int compare(const A3dColor& a, const A3dColor& b);
int compare(const A3dColor& a, const A3dColor& b, float tol);
std::ostream& operator<<(std::ostream& s, const A3dColor& c);

extern const A3dColor ColorZERO;
// Marks a colour the writer has not emitted yet.
extern const A3dColor ColorUNDEF;

// Diffuse, specular and phong colours of a vertex.
class A3dVertexColor {
 public:
  A3dVertexColor() {}
  explicit A3dVertexColor(const A3dColor& c)
      : d(c), s(1.f, 1.f, 1.f), g(1.f, 0.f, 0.f) {}
  A3dVertexColor(const A3dColor& pd, const A3dColor& ps, const A3dColor& pg)
      : d(pd), s(ps), g(pg) {}
  static const A3dVertexColor White, Black, Red, Green, Blue;
  A3dColor d, s, g;
};

// 0 when all three colours are equal, else 1.
int compare(const A3dVertexColor& a, const A3dVertexColor& b);

class A3dVertex {
 public:
  A3dVertex() {}
  A3dVertex(const Point& pp, const Vector& pn, const A3dVertexColor& pc)
      : p(pp), n(pn), c(pc) {}
  Point p;
  Vector n;  // (0,0,0): no normal
  A3dVertexColor c;
};

class A3dElem {
 public:
  enum Type {
    TPolygon = 'P',
    TPolyline = 'L',
    TPoint = 'p',
    TComment = '#',
    TEndObject = 'o',
    TEndFrame = 'f',
    TEndFile = 'q',
    TEditObject = 'O'
  };
  A3dElem();
  A3dElem(Type type, int binary = 0, int nv = 0);
  void init(Type type, int binary = 0, int nv = 0);
  // Changes among polygon, polyline and point, keeping the vertices.
  void update(Type type, int binary = 0);
  void copy(const A3dElem& e);
  Type type() const { return _type; }
  int binary() const { return _binary; }
  void setbinary(int b) { _binary = b; }
  int num() const { return _v.num(); }
  A3dVertex& operator[](int i) { return _v[i]; }
  const A3dVertex& operator[](int i) const { return _v[i]; }
  void operator+=(const A3dVertex& v) { _v += v; }
  int addvertices(int i);
  void setcomment(const char* s);
  const char* comment() const;
  float& f(int i);
  float f(int i) const;
  // Unit normal of a polygon (zero when its area is zero).
  Vector pnormal() const;

  static int statustype(int type) { return type == 'd' || type == 'g' || type == 's'; }
  static int commandtype(int type) {
    return type == TEditObject || type == TEndFrame || type == TEndObject ||
           type == TEndFile;
  }

 private:
  Type _type;
  int _binary;
  Array<A3dVertex> _v;
  union {
    const char* comment;
    float f[3];
  } _u;
  A3dElem(const A3dElem&) = delete;
  A3dElem& operator=(const A3dElem&) = delete;
};

// 16-byte binary record: magic 3 0, big-endian type, three big-endian floats.
struct a3d_binary_buf {
  char magic[2];
  uint16_t utype;
  float f[3];
};
static_assert(sizeof(a3d_binary_buf) == 16, "A3D binary record is 16 bytes");

// In-place conversion between host order and the big-endian order of files.
inline uint32_t Kr_bswap_if_little(uint32_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return v;
#else
  return __builtin_bswap32(v);
#endif
}
inline uint16_t Kr_bswap_if_little(uint16_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return v;
#else
  return __builtin_bswap16(v);
#endif
}
inline void IntToStd(int* p) {
  uint32_t u;
  std::memcpy(&u, p, 4);
  u = Kr_bswap_if_little(u);
  std::memcpy(p, &u, 4);
}
inline void StdToInt(int* p) { IntToStd(p); }
inline void FloatToStd(float* p) {
  uint32_t u;
  std::memcpy(&u, p, 4);
  u = Kr_bswap_if_little(u);
  std::memcpy(p, &u, 4);
}
inline void StdToFloat(float* p) { FloatToStd(p); }
inline void ShortToStd(uint16_t* p) { *p = Kr_bswap_if_little(*p); }
inline void StdToShort(uint16_t* p) { ShortToStd(p); }

class A3dStream {
 public:
  A3dStream() {}
  virtual ~A3dStream() {}

 protected:
  void setcurcolor(int type, float f1, float f2, float f3);
  A3dVertexColor curcol;
};

class RA3dStream : public A3dStream {
 public:
  RA3dStream();
  virtual ~RA3dStream() {}
  // Fills e with the next element; a 'q' element at end of input.
  void read(A3dElem& e);

 protected:
  // 1 when a record was read, 0 at end of input.
  virtual int readline(int& binary, int& type, float f[3], const char*& comment) = 0;
  // Where the last record started, for messages.
  virtual const char* position() const = 0;
};

class WA3dStream : public A3dStream {
 public:
  WA3dStream();
  virtual ~WA3dStream() {}
  virtual void flush() = 0;
  void write(const A3dElem& e);
  void writeComment(const char* s);
  void writeEndObject(int binary = 0, float f0 = 0.f, float f1 = 0.f);
  void writeClearObject(int binary = 0, float f0 = 0.f, float f1 = 0.f);
  void writeEndFrame(int binary = 0);

 protected:
  int oldformat;
  virtual void output(int binary, int type, float f1, float f2, float f3) = 0;
  virtual void outputcomment(const char* s) = 0;
  virtual void blankline() = 0;

 private:
  int _first;
  int _forcechoicebinary;
  int _choicebinary;
  int _pblank;
  void write_colors(int binary, const A3dVertexColor& c, int phong_code);
  void write_oldformat(const A3dElem& e);
};

class RSA3dStream : public RA3dStream {
 public:
  explicit RSA3dStream(std::istream& is) : _is(is) {}
  std::istream& is() { return _is; }

 protected:
  int readline(int& binary, int& type, float f[3], const char*& comment) override;
  const char* position() const override;

 private:
  std::istream& _is;
  long long _pos = -1;   // byte offset of the current record, or -1
  long long _nrec = 0;   // records started so far
};

class WSA3dStream : public WA3dStream {
 public:
  explicit WSA3dStream(std::ostream& os) : _os(os) {}
  ~WSA3dStream() override;
  std::ostream& os() { return _os; }
  void flush() override;

 protected:
  void output(int binary, int type, float f1, float f2, float f3) override;
  void outputcomment(const char* s) override;
  void blankline() override;

 private:
  std::ostream& _os;
};

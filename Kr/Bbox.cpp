/*
 * Grows, intersects, compares and maps axis-aligned boxes one coordinate at a time on the low and
 * high corners. clear leaves an inverted box, so the first takeunion sets both corners.
 */
#include "Kr/Bbox.h"

#include <cmath>
#include <ostream>

#include "Kr/Kr.h"

namespace {
int kr_init = Kr_init();
}  // namespace

void Bbox::clear() {
  _p[0] = Point(1e30f, 1e30f, 1e30f);
  _p[1] = Point(-1e30f, -1e30f, -1e30f);
}

void Bbox::infinite() {
  _p[0] = Point(-1e30f, -1e30f, -1e30f);
  _p[1] = Point(1e30f, 1e30f, 1e30f);
}

void Bbox::takeunion(const Bbox& b) {
  for (int c = 0; c < 3; c++) {
    if (b[0][c] < _p[0][c]) _p[0][c] = b[0][c];
    if (b[1][c] > _p[1][c]) _p[1][c] = b[1][c];
  }
}

void Bbox::takeunion(const Point& p) {
  for (int c = 0; c < 3; c++) {
    if (p[c] < _p[0][c]) _p[0][c] = p[c];
    if (p[c] > _p[1][c]) _p[1][c] = p[c];
  }
}

void Bbox::intersect(const Bbox& b) {
  for (int c = 0; c < 3; c++) {
    if (b[0][c] > _p[0][c]) _p[0][c] = b[0][c];
    if (b[1][c] < _p[1][c]) _p[1][c] = b[1][c];
  }
}

// Gives 1 when this box lies within b; shared faces count as inside.
int Bbox::inside(const Bbox& b) const {
  for (int c = 0; c < 3; c++)
    if (b[0][c] > _p[0][c] || _p[1][c] > b[1][c]) return 0;
  return 1;
}

int Bbox::overlap(const Bbox& b) const {
  for (int c = 0; c < 3; c++)
    if (b[0][c] > _p[1][c] || _p[0][c] > b[1][c]) return 0;
  return 1;
}

float Bbox::max_side() const {
  float m = _p[1][0] - _p[0][0];
  for (int c = 1; c < 3; c++) {
    float e = _p[1][c] - _p[0][c];
    if (e > m) m = e;
  }
  return m;
}

// All eight corners are mapped, because after a rotation any corner can become an extreme.
void Bbox::transform(const Frame& f) {
  Bbox r;
  r.clear();
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 2; j++)
      for (int k = 0; k < 2; k++)
        r.takeunion(Point(_p[i][0], _p[j][1], _p[k][2]) * f);
  *this = r;
}

Frame Bbox::getFrameToCube() const {
  Vector e = _p[1] - _p[0];
  float maxdi = 0.f;
  for (int c = 0; c < 3; c++)
    if (e[c] > maxdi) maxdi = e[c];
  assertx(maxdi);
  // Offsets centre the shorter sides in x and y: extents (2,1,0.5) give maxdi 2 and a=(0,0.25,0);
  // z gets none. A box with no positive extent fails the assertion above.
  Vector a((1.f - e[0] / maxdi) * 0.5f, (1.f - e[1] / maxdi) * 0.5f, 0.f);
  return Frame::translation(-_p[0][0], -_p[0][1], -_p[0][2]) *
         Frame::scaling(1.f / maxdi) * Frame::translation(a);
}

Frame Bbox::getFrameToSmallCube(float fsize) const {
  // Margin t centres the shrunken cube: fsize 0.8 gives t=0.1, so the longest side lands in
  // [0.1,0.9].
  float t = (1.f - fsize) * 0.5f;
  Frame f = getFrameToCube() * (Frame::scaling(fsize) * Frame::translation(t, t, t));
  // Diagonal scales within 0.05 of 1 snap to 1, and offsets within 0.05 of 0 snap to 0.
  for (int c = 0; c < 3; c++) {
    if (std::fabs(f.v[c][c] - 1.f) < .05f) f.v[c][c] = 1.f;
    if (std::fabs(f.p[c]) < .05f) f.p[c] = 0.f;
  }
  return f;
}

std::ostream& operator<<(std::ostream& s, const Bbox& b) {
  return s << "Bbox {\n  " << b[0] << "  " << b[1] << "}\n";
}

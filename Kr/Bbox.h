// Axis-aligned bounding box: [0] the low corner, [1] the high corner.
#pragma once

#include <iosfwd>

#include "Kr/Geometry.h"

class Bbox {
 public:
  Bbox() {}
  Bbox(const Point& low, const Point& high) {
    _p[0] = low;
    _p[1] = high;
  }
  Point& operator[](int i) { return _p[i]; }
  const Point& operator[](int i) const { return _p[i]; }
  // Empty box: low (1e30,..), high (-1e30,..).
  void clear();
  void infinite();
  void takeunion(const Bbox& b);
  void takeunion(const Point& p);
  void intersect(const Bbox& b);
  int inside(const Bbox& b) const;
  int overlap(const Bbox& b) const;
  float max_side() const;
  // Becomes the bounding box of its eight corners transformed by f.
  void transform(const Frame& f);
  // Uniform scaling into the unit cube, centred in x and y, resting on z=0.
  Frame getFrameToCube() const;
  Frame getFrameToSmallCube(float fsize) const;

 private:
  Point _p[2];
};

std::ostream& operator<<(std::ostream& s, const Bbox& b);

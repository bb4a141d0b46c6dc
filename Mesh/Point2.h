/*
 * Holds a 2-vector of doubles: plain storage with asserted indexing, where only 0 and 1 are valid
 * indexes.
 */
#ifndef TESKEL_MESH_POINT2_H
#define TESKEL_MESH_POINT2_H

#include "Mesh/MeshAssert.h"

namespace Teskel {

// A 2-vector of doubles.
class CPoint2 {
 public:
  CPoint2() : v{0.0, 0.0} {}
  CPoint2(double x, double y) : v{x, y} {}

  double& operator[](int i) {
    CMESH_ASSERT(i < 2 && i >= 0);
    return v[i];
  }
  double operator[](int i) const {
    CMESH_ASSERT(i < 2 && i >= 0);
    return v[i];
  }

  double v[2];
};

}  // namespace Teskel

#endif

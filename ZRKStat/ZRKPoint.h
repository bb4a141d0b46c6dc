#ifndef TESKEL_ZRKSTAT_ZRKPOINT_H
#define TESKEL_ZRKSTAT_ZRKPOINT_H

#include "Core/Point.h"

namespace Teskel {

// Contour points are the mesh library's points.
using ZRKPoint = Point;

// Euclidean distance of two points.
inline double distance(const ZRKPoint& a, const ZRKPoint& b) { return (a - b).norm(); }

}  // namespace Teskel

#endif

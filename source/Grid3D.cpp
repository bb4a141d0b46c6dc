/*
 * Builds a placement with all extents, counts, borders, shifts and spacings zero and scale one,
 * and prints its counts, spacings and minimum corner.
 */
#include "source/Grid3D.h"

#include <cstdio>

Grid3D::Grid3D()
    : xMin(0), xMax(0), yMin(0), yMax(0), zMin(0), zMax(0),
      m(0), n(0), p(0),
      bxi(0), byi(0), bzi(0),
      xShift(0), yShift(0), zShift(0),
      dx(0), dy(0), dz(0),
      scale(1.0f)
{
}

void Grid3D::print() const
{
    std::printf("m,n,p: %i %i %i\ndx,dy,dz: %f %f %f\nxMin, yMin, zMin: %f %f %f\n",
                static_cast<int>(m), static_cast<int>(n), static_cast<int>(p),
                dx, dy, dz, xMin, yMin, zMin);
}

#ifndef SOURCE_INTERPOLATE_H
#define SOURCE_INTERPOLATE_H

#include "source/Grid3D.h"
#include "source/floatArray3D.h"

// Trilinear value of the source volume at the world point (x, y, z) given in
// point[0..2]. Outside the source grid: with exitOutside the program ends
// ("outside range", status 1), otherwise 1e20 or the given outside value is
// returned. With shifted, the grid's index shifts are added to the sample
// indices before the volume is read.
float interpolate_point(float* point, floatArray3D const& source, Grid3D const* grid, bool exitOutside,
                        bool shifted);
float interpolate_point(float* point, floatArray3D const& source, Grid3D const* grid, bool exitOutside,
                        bool shifted, float outside);

// Fills the target's samples inside its grid's borders with the trilinear
// values of the source. The five-argument form stores the source's voxel
// (0, 0, 0) where a sample falls outside the source grid; the six-argument
// form stores the outside value there.
void interpolate(floatArray3D& target, floatArray3D& source, Grid3D* targetGrid, Grid3D* sourceGrid, bool shifted);
void interpolate(floatArray3D& target, floatArray3D& source, Grid3D* targetGrid, Grid3D* sourceGrid, bool shifted,
                 float outside);

// floor(v + 0.5) as an int; values beyond the int range are clamped and a
// value that is not a number gives 0.
int round_to_int(float v);

#endif

#ifndef SOURCE_GRID3D_H
#define SOURCE_GRID3D_H

// Placement of a volume in world space. Sample i along x lies at
// xMin + (i - bxi) * dx; likewise y and z.
struct Grid3D
{
    float xMin, xMax;
    float yMin, yMax;
    float zMin, zMax;
    long m, n, p;
    long bxi, byi, bzi;
    long xShift, yShift, zShift;
    float dx, dy, dz;
    float scale;

    Grid3D();
    void print() const;
};

#endif

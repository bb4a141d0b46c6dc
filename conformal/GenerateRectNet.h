#ifndef TESKEL_CONFORMAL_GENERATERECTNET_H
#define TESKEL_CONFORMAL_GENERATERECTNET_H

#include "Core/Solid.h"

namespace Teskel {

// A regular grid mesh over the unit square of the parameter plane, the
// template of every sampled surface. Vertex i * width + j + 1 sits at row i,
// column j, with "uv" (j / (width - 1), i / (height - 1)) and the point
// (u, v, 0); each cell is split into two counter-clockwise triangles whose
// diagonals alternate like a checkerboard. Readers recover the width as the
// number of leading vertices whose v is at most 1e-5.
class GenerateRectNet {
public:
    // A plain grid of the given size.
    GenerateRectNet(int height, int width);
    // A grid of the given height whose width follows the aspect ratio of the
    // surface's uv bounding box. The surface carries one extra uv trait per
    // vertex while the net lives.
    GenerateRectNet(Solid* surface, int height);
    ~GenerateRectNet();
    GenerateRectNet(const GenerateRectNet&) = delete;
    GenerateRectNet& operator=(const GenerateRectNet&) = delete;

    // Reads the surface's uv, sets the height and derives the width; prints
    // the uv box and the grid size.
    void aspect_ratio(int height);
    // Gives every vertex of the surface a uv trait holding its "uv" value.
    void AddUVVertexTraitsToMesh();
    // Builds the grid from iHeight and iWidth.
    void NetByDim();
    // The grid; owned by the net.
    Solid* GetMesh() { return pMesh; }

    int iHeight;
    int iWidth;
    Solid* baseMesh;
    Solid* pMesh;
};

}  // namespace Teskel

#endif

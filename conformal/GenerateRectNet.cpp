/*
 * Builds a triangulated grid over the unit square, sized directly or with its width taken from the
 * aspect ratio of a surface's uv box; in that case each surface vertex first gets a uv trait
 * parsed from its "uv" string, which the destructor removes.
 */
#include "conformal/GenerateRectNet.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "Core/SolidDelegate.h"
#include "conformal/UVVertexTrait.h"

namespace Teskel {

GenerateRectNet::GenerateRectNet(int height, int width)
    : iHeight(height), iWidth(width), baseMesh(nullptr), pMesh(nullptr) {
    NetByDim();
}

GenerateRectNet::GenerateRectNet(Solid* surface, int height)
    : iHeight(0), iWidth(0), baseMesh(surface), pMesh(nullptr) {
    aspect_ratio(height);
    NetByDim();
}

GenerateRectNet::~GenerateRectNet() {
    if (baseMesh)
        for (SolidVertexIterator it(baseMesh); !it.end(); ++it) removeUVVertexTrait(*it);
    delete pMesh;
}

void GenerateRectNet::AddUVVertexTraitsToMesh() {
    for (SolidVertexIterator it(baseMesh); !it.end(); ++it) {
        Vertex* v = *it;
        UVVertexTrait* t = new UVVertexTrait;
        double u = 0, w = 0;
        const std::string value = Trait::getTraitValue(v->m_string, "uv");
        // Missing or unparsable values leave u and w at 0.
        std::sscanf(value.c_str(), "%lf %lf", &u, &w);
        t->m_uv = Point(u, w, 0);
        add_trait(v, t);
    }
}

void GenerateRectNet::aspect_ratio(int height) {
    AddUVVertexTraitsToMesh();
    double umax = -1e10, vmax = -1e10, umin = 1e10, vmin = 1e10;
    for (SolidVertexIterator it(baseMesh); !it.end(); ++it) {
        const Point& uv = trait<UVVertexTrait>(*it).m_uv;
        if (uv[0] > umax) umax = uv[0];
        if (uv[0] < umin) umin = uv[0];
        if (uv[1] > vmax) vmax = uv[1];
        if (uv[1] < vmin) vmin = uv[1];
    }
    iHeight = height;
    // A box of no height (or an absurd ratio) gives no columns rather than
    // an undefined conversion.
    const double w = height * (umax - umin) / (vmax - vmin);
    iWidth = (std::isfinite(w) && std::fabs(w) < 1e9) ? static_cast<int>(w) : 0;
    std::printf("U max is %f, U min is %f, V max is %f, V min is %f, %d x %d \n", umax, umin, vmax,
                vmin, iWidth, iHeight);
    std::fflush(stdout);
}

void GenerateRectNet::NetByDim() {
    const int W = iWidth, H = iHeight;
    // Vertex ids must stay within int.
    if (W > 0 && H > 0 && static_cast<long long>(W) * H > INT_MAX)
        throw std::length_error("grid of " + std::to_string(W) + " x " + std::to_string(H) +
                                " vertices is too large");
    pMesh = new Solid;
    SolidDelegate delegate;
    for (int i = 0; i < H; ++i) {
        for (int j = 0; j < W; ++j) {
            // A single column or row sits at 0.
            const double u = W > 1 ? static_cast<double>(j) / (W - 1) : 0.0;
            const double v = H > 1 ? static_cast<double>(i) / (H - 1) : 0.0;
            // Ids run from 1 in row-major order; with width 3, row 1 column 0 is id 4.
            Vertex* vert = delegate.createVertex(pMesh, i * W + j + 1);
            vert->m_point = Point(u, v, 0);
            char buf[96];
            std::snprintf(buf, sizeof buf, "%lf %lf", u, v);
            Trait::updateTraitString(vert->m_string, "uv", std::string(buf));
        }
    }
    // A grid with fewer than two rows or columns gets vertices but no faces.
    if (W >= 2 && H >= 2) {
        int id = 1;
        for (int i = 0; i + 1 < H; ++i) {
            for (int j = 0; j + 1 < W; ++j) {
                // a, b, c, d are the cell's lower-left, lower-right, upper-right and upper-left
                // corners; even cells split along a-c, odd ones along b-d, and face ids run from
                // 1, two per cell, so width 3 gives faces 1 = (1, 2, 5) and 2 = (1, 5, 4).
                const int a = i * W + j + 1, b = a + 1, c = a + W + 1, d = a + W;
                int f1[3], f2[3];
                if ((i + j) % 2 == 0) {
                    f1[0] = a; f1[1] = b; f1[2] = c;
                    f2[0] = a; f2[1] = c; f2[2] = d;
                } else {
                    f1[0] = a; f1[1] = b; f1[2] = d;
                    f2[0] = b; f2[1] = c; f2[2] = d;
                }
                delegate.createFace(pMesh, f1, id++);
                delegate.createFace(pMesh, f2, id++);
            }
        }
    }
    pMesh->labelBoundaryEdges();
}

}  // namespace Teskel

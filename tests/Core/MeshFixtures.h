#ifndef TESKEL_TESTS_CORE_MESHFIXTURES_H
#define TESKEL_TESTS_CORE_MESHFIXTURES_H

#include <initializer_list>
#include <array>
#include <cmath>
#include <vector>

#include "Core/Solid.h"
#include "Core/SolidDelegate.h"

namespace fixture {

using Teskel::Point;
using Teskel::Solid;

inline void addVertex(Solid& s, int id, double x, double y, double z = 0) {
    Teskel::SolidDelegate d;
    d.createVertex(&s, id)->point() = Point(x, y, z);
}

inline Teskel::Face* addFace(Solid& s, int id, int a, int b, int c) {
    Teskel::SolidDelegate d;
    int v[3] = {a, b, c};
    return d.createFace(&s, v, id);
}

// Centre vertex 1 at the origin, ring vertices 2..n+1 on the unit circle,
// faces 1..n counter-clockwise seen from +z; closed fans wrap around.
inline void fan(Solid& s, int n, bool closed) {
    addVertex(s, 1, 0, 0);
    int ring = closed ? n : n + 1;
    for (int i = 0; i < ring; ++i)
        addVertex(s, i + 2, std::cos(2 * M_PI * i / ring * (closed ? 1 : 0.5)),
                  std::sin(2 * M_PI * i / ring * (closed ? 1 : 0.5)));
    for (int i = 0; i < n; ++i) addFace(s, i + 1, 1, 2 + i, 2 + (i + 1) % ring);
    s.labelBoundaryEdges();
}

// Closed tetrahedron, outward oriented.
inline void tetrahedron(Solid& s) {
    addVertex(s, 1, 0, 0, 0);
    addVertex(s, 2, 1, 0, 0);
    addVertex(s, 3, 0, 1, 0);
    addVertex(s, 4, 0, 0, 1);
    addFace(s, 1, 1, 3, 2);
    addFace(s, 2, 1, 2, 4);
    addFace(s, 3, 2, 3, 4);
    addFace(s, 4, 3, 1, 4);
    s.labelBoundaryEdges();
}

// A (nx x ny)-vertex grid, ids row by row from 1, face ids from 1; with
// wrap it closes into a torus.
inline void grid(Solid& s, int nx, int ny, bool torus) {
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) addVertex(s, 1 + i + j * nx, i, j);
    int fid = 1;
    int cx = torus ? nx : nx - 1, cy = torus ? ny : ny - 1;
    for (int j = 0; j < cy; ++j)
        for (int i = 0; i < cx; ++i) {
            int a = 1 + i + j * nx, b = 1 + (i + 1) % nx + j * nx;
            int c = 1 + (i + 1) % nx + ((j + 1) % ny) * nx, d = 1 + i + ((j + 1) % ny) * nx;
            addFace(s, fid++, a, b, c);
            addFace(s, fid++, a, c, d);
        }
    s.labelBoundaryEdges();
}

}  // namespace fixture

#endif

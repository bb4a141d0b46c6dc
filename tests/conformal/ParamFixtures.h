// Generated surfaces for the parameterization tests: planar disk, annulus,
// open cylinder and frustum, with helpers to load one-forms onto edges.
#ifndef TESKEL_TESTS_CONFORMAL_PARAMFIXTURES_H
#define TESKEL_TESTS_CONFORMAL_PARAMFIXTURES_H

#include <cmath>
#include <functional>

#include "Core/Solid.h"
#include "Fixtures.h"

namespace paramfix {

// Polar disk of radius 1: a centre vertex (id 1) and `rings` rings of
// `sectors` vertices; ring r, sector s has id 2 + (r - 1) * sectors + s.
inline fixtures::MeshData disk(int sectors, int rings)
{
    fixtures::MeshData m;
    m.verts[1] = Teskel::Point(0, 0, 0);
    auto id = [&](int r, int s) { return 2 + (r - 1) * sectors + (s % sectors); };
    for (int r = 1; r <= rings; ++r)
        for (int s = 0; s < sectors; ++s) {
            // A slight twist keeps the triangles from being symmetric.
            const double a = 2 * M_PI * (s + 0.3 * r / rings) / sectors, rad = double(r) / rings;
            m.verts[id(r, s)] = Teskel::Point(rad * std::cos(a), rad * std::sin(a), 0.0);
        }
    for (int s = 0; s < sectors; ++s) m.faces.push_back({1, id(1, s), id(1, s + 1)});
    for (int r = 1; r < rings; ++r)
        for (int s = 0; s < sectors; ++s) {
            const int a = id(r, s), b = id(r + 1, s), c = id(r + 1, s + 1), d = id(r, s + 1);
            m.faces.push_back({a, b, c});
            m.faces.push_back({a, c, d});
        }
    return m;
}

// Open frustum around the z axis from radius r0 at z = 0 to r1 at z = h:
// `around` cells around, `up` cells up. r0 == r1 gives a cylinder. Vertex
// (i, j) (i around, j up) has id 1 + i * (up + 1) + j.
inline fixtures::MeshData frustum(int around, int up, double r0, double r1, double h)
{
    return fixtures::grid(around, up, true, false, [=](double i, double j) {
        const double a = 2 * M_PI * i / around, t = j / up, r = r0 + (r1 - r0) * t;
        return Teskel::Point(r * std::cos(a), r * std::sin(a), h * t);
    });
}

inline fixtures::MeshData cylinder(int around, int up, double radius, double height)
{
    return frustum(around, up, radius, radius, height);
}

inline fixtures::MeshData annulus(int around, int across) { return fixtures::annulus(around, across); }

// Writes "duv=(f(a, b))" on every edge, a and b its first and second vertex.
inline void putDuv(Teskel::Solid& s, std::function<Teskel::Point(Teskel::Vertex*, Teskel::Vertex*)> f)
{
    char buf[128];
    for (Teskel::SolidEdgeIterator it(&s); !it.end(); ++it) {
        Teskel::Edge* e = *it;
        Teskel::Point d = f(s.edgeVertex1(e), s.edgeVertex2(e));
        std::snprintf(buf, sizeof buf, "duv=(%.9g %.9g)", d[0], d[1]);
        e->string() = buf;
    }
}

// Difference of the polar angles of two points, in (-pi, pi].
inline double angleStep(const Teskel::Point& a, const Teskel::Point& b)
{
    double d = std::atan2(b[1], b[0]) - std::atan2(a[1], a[0]);
    while (d > M_PI) d -= 2 * M_PI;
    while (d <= -M_PI) d += 2 * M_PI;
    return d;
}

}  // namespace paramfix

#endif

// Generated surfaces for the parameterization tests: planar disk, annulus,
// open cylinder and frustum, with helpers to load one-forms onto edges.
#ifndef TESKEL_TESTS_CONFORMAL_PARAMFIXTURES_H
#define TESKEL_TESTS_CONFORMAL_PARAMFIXTURES_H

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "Core/Solid.h"
#include "Core/SolidDelegate.h"

namespace paramfix {

struct MeshData {
    std::map<int, Teskel::Point> verts;
    std::vector<std::array<int, 3>> faces;

    // Fills an empty mesh; faces get ids from 1 in list order.
    void build(Teskel::Solid& s) const
    {
        std::set<int> used;
        for (const auto& f : faces) used.insert(f.begin(), f.end());
        Teskel::SolidDelegate d;
        for (int id : used) d.createVertex(&s, id)->point() = verts.at(id);
        int fid = 1;
        for (const auto& f : faces) {
            int v[3] = {f[0], f[1], f[2]};
            d.createFace(&s, v, fid++);
        }
        s.labelBoundaryEdges();
    }
};

// A grid of nu x nv cells, every cell split along the diagonal from (i, j)
// to (i + 1, j + 1); wrapped directions identify the last row with the
// first. Vertex (i, j) has id 1 + i * rows + j, rows = nv (+ 1 unwrapped).
inline MeshData grid(int nu, int nv, bool wrapU, bool wrapV, std::function<Teskel::Point(double, double)> pos)
{
    MeshData m;
    const int cu = wrapU ? nu : nu + 1, cv = wrapV ? nv : nv + 1;
    auto id = [&](int i, int j) { return 1 + (i % cu) * cv + (j % cv); };
    for (int i = 0; i < cu; ++i)
        for (int j = 0; j < cv; ++j) m.verts[id(i, j)] = pos(i, j);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const int a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
            m.faces.push_back({a, b, c});
            m.faces.push_back({a, c, d});
        }
    return m;
}

inline MeshData square(int n)
{
    return grid(n, n, false, false, [](double i, double j) { return Teskel::Point(i, j, 0.0); });
}

inline MeshData triangle()
{
    MeshData m;
    m.verts[1] = Teskel::Point(0, 0, 0);
    m.verts[2] = Teskel::Point(1, 0, 0);
    m.verts[3] = Teskel::Point(0, 1, 0);
    m.faces = {{1, 2, 3}};
    return m;
}

inline MeshData torus(int nu, int nv)
{
    return grid(nu, nv, true, true, [=](double i, double j) {
        const double a = 2 * M_PI * i / nu, b = 2 * M_PI * j / nv;
        return Teskel::Point((3 + std::cos(b)) * std::cos(a), (3 + std::cos(b)) * std::sin(a), std::sin(b));
    });
}

// A planar ring between radii 1 and 2: `around` cells around, `across`
// cells across; vertices 1 .. across + 1 lie on the positive x axis.
inline MeshData annulus(int around, int across)
{
    return grid(around, across, true, false, [=](double i, double j) {
        const double a = 2 * M_PI * i / around, rad = 1.0 + j / across;
        return Teskel::Point(rad * std::cos(a), rad * std::sin(a), 0.0);
    });
}

// Polar disk of radius 1: a centre vertex (id 1) and `rings` rings of
// `sectors` vertices; ring r, sector s has id 2 + (r - 1) * sectors + s.
inline MeshData disk(int sectors, int rings)
{
    MeshData m;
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
inline MeshData frustum(int around, int up, double r0, double r1, double h)
{
    return grid(around, up, true, false, [=](double i, double j) {
        const double a = 2 * M_PI * i / around, t = j / up, r = r0 + (r1 - r0) * t;
        return Teskel::Point(r * std::cos(a), r * std::sin(a), h * t);
    });
}

inline MeshData cylinder(int around, int up, double radius, double height)
{
    return frustum(around, up, radius, radius, height);
}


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

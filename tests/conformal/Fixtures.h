// Generated test meshes: grids on tori, cylinders and planar domains, glued
// surfaces and small closed meshes.
#ifndef TESKEL_TESTS_CONFORMAL_FIXTURES_H
#define TESKEL_TESTS_CONFORMAL_FIXTURES_H

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "Core/DList.h"
#include "Core/Solid.h"
#include "Core/SolidDelegate.h"

namespace fixtures {

struct MeshData {
    std::map<int, Teskel::Point> verts;
    std::vector<std::array<int, 3>> faces;

    // Fills an empty mesh; only vertices used by a face are created.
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

// A grid of nu x nv cells over (u, v) in [0, nu] x [0, nv]; wrapped
// directions identify the last vertex row with the first. Vertex (i, j) has
// id 1 + i * rows + j. Cells for which skip(i, j) holds are left out; the
// diagonals alternate so that no corner of a square hangs on one triangle.
inline MeshData grid(int nu, int nv, bool wrapU, bool wrapV,
                     std::function<Teskel::Point(double, double)> pos,
                     std::function<bool(int, int)> skip = nullptr)
{
    MeshData m;
    const int cu = wrapU ? nu : nu + 1, cv = wrapV ? nv : nv + 1;
    auto id = [&](int i, int j) { return 1 + (i % cu) * cv + (j % cv); };
    for (int i = 0; i < cu; ++i)
        for (int j = 0; j < cv; ++j) m.verts[id(i, j)] = pos(i, j);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            if (skip && skip(i, j)) continue;
            const int a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
            if ((i + j) % 2 == 0) {
                m.faces.push_back({a, b, c});
                m.faces.push_back({a, c, d});
            } else {
                m.faces.push_back({a, b, d});
                m.faces.push_back({b, c, d});
            }
        }
    return m;
}

inline MeshData torus(int nu, int nv, double R = 3.0, double r = 1.0)
{
    return grid(nu, nv, true, true, [=](double i, double j) {
        const double a = 2 * M_PI * i / nu, b = 2 * M_PI * j / nv;
        return Teskel::Point((R + r * std::cos(b)) * std::cos(a), (R + r * std::cos(b)) * std::sin(a),
                             r * std::sin(b));
    });
}

// A planar ring: nu cells around, nv cells across.
inline MeshData annulus(int nu, int nv)
{
    return grid(nu, nv, true, false, [=](double i, double j) {
        const double a = 2 * M_PI * i / nu, rad = 1.0 + j / nv;
        return Teskel::Point(rad * std::cos(a), rad * std::sin(a), 0.0);
    });
}

// Use an even n: the corners of the square then lie on two triangles.
inline MeshData square(int n)
{
    return grid(n, n, false, false, [](double i, double j) { return Teskel::Point(i, j, 0.0); });
}

// A 10 x 10 square with two holes of 2 x 3 cells: genus 0 with three
// boundary loops, no interior edge joining two boundary vertices.
inline MeshData pants()
{
    return grid(10, 10, false, false, [](double i, double j) { return Teskel::Point(i, j, 0.0); },
                [](int i, int j) { return j >= 3 && j < 6 && ((i >= 2 && i < 4) || (i >= 6 && i < 8)); });
}

// A torus with a hole of 2 x 2 cells, glued to a mirrored copy of itself
// along the hole: a closed surface of genus 2.
inline MeshData genusTwo(int nu = 12, int nv = 8)
{
    auto skip = [](int i, int j) { return i >= 2 && i < 4 && j >= 2 && j < 4; };
    MeshData one = grid(nu, nv, true, true, [=](double i, double j) {
        const double a = 2 * M_PI * i / nu, b = 2 * M_PI * j / nv;
        return Teskel::Point((3 + std::cos(b)) * std::cos(a), (3 + std::cos(b)) * std::sin(a), std::sin(b));
    }, skip);
    std::set<int> rim;
    for (int i = 2; i <= 4; ++i)
        for (int j = 2; j <= 4; ++j)
            if (i == 2 || i == 4 || j == 2 || j == 4) rim.insert(1 + i * nv + j);
    const int shift = nu * nv;
    MeshData m = one;
    for (const auto& v : one.verts) {
        Teskel::Point p = v.second;
        p[2] = 3.0 - p[2];
        if (!rim.count(v.first)) m.verts[v.first + shift] = p;
    }
    for (const auto& f : one.faces) {
        std::array<int, 3> g;
        for (int k = 0; k < 3; ++k) g[k] = rim.count(f[k]) ? f[k] : f[k] + shift;
        m.faces.push_back({g[0], g[2], g[1]});
    }
    return m;
}

inline MeshData tetrahedron(int base = 0)
{
    MeshData m;
    m.verts[base + 1] = Teskel::Point(0, 0, 0);
    m.verts[base + 2] = Teskel::Point(1, 0, 0);
    m.verts[base + 3] = Teskel::Point(0, 1, 0);
    m.verts[base + 4] = Teskel::Point(0, 0, 1);
    m.faces = {{base + 1, base + 3, base + 2}, {base + 1, base + 2, base + 4},
               {base + 2, base + 3, base + 4}, {base + 1, base + 4, base + 3}};
    return m;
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

// True when every half-edge's target is the next one's source, cyclically.
inline bool closedChain(Teskel::DList<Teskel::HalfEdge>& loop)
{
    if (!loop.m_head) return false;
    Teskel::DListNode<Teskel::HalfEdge>* n = loop.m_head;
    do {
        if (n->m_data->target() != n->m_next->m_data->source()) return false;
        n = n->m_next;
    } while (n != loop.m_head);
    return true;
}

}  // namespace fixtures

#endif

// Generated test surfaces for the canonical parameterization: a sphere with
// three round holes (pants) and a closed genus-two surface (a thickened plate
// with two windows) whose edges around both handles are marked "sharp", so
// that slicing opens it into a sphere with four holes. Also the conformality
// measure of a map to uv.
#ifndef TESKEL_TESTS_NONGENUSZERO_SURFACEGEN_H
#define TESKEL_TESTS_NONGENUSZERO_SURFACEGEN_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Core/Solid.h"
#include "Core/Trait.h"

namespace Teskel {
namespace gen {

struct Surface {
    std::vector<std::array<double, 3>> points;
    std::vector<std::array<int, 3>> faces;  // 0-based, counter-clockwise seen from outside
    std::vector<std::pair<int, int>> sharp;  // 0-based vertex pairs

    // .m text; ids from 1.
    std::string text() const
    {
        std::string s;
        s.reserve(64 * (points.size() + faces.size()));
        char buf[160];
        for (size_t i = 0; i < points.size(); ++i) {
            std::snprintf(buf, sizeof buf, "Vertex %zu %.9g %.9g %.9g\n", i + 1, points[i][0], points[i][1],
                          points[i][2]);
            s += buf;
        }
        for (size_t i = 0; i < faces.size(); ++i) {
            std::snprintf(buf, sizeof buf, "Face %zu %d %d %d\n", i + 1, faces[i][0] + 1, faces[i][1] + 1,
                          faces[i][2] + 1);
            s += buf;
        }
        for (const auto& e : sharp) {
            std::snprintf(buf, sizeof buf, "Edge %d %d {sharp}\n", e.first + 1, e.second + 1);
            s += buf;
        }
        return s;
    }

    bool build(Solid& mesh) const
    {
        std::istringstream is(text());
        return mesh.read(is, "generated");
    }
};

// Keeps the faces for which keep(face index) holds, then drops faces at
// vertices where two boundary fans meet until none is left, and renumbers.
template <class Keep>
Surface keepFaces(const Surface& in, Keep keep)
{
    std::vector<char> alive(in.faces.size());
    for (size_t f = 0; f < in.faces.size(); ++f) alive[f] = keep(f) ? 1 : 0;
    for (;;) {
        std::map<std::pair<int, int>, int> directed;
        for (size_t f = 0; f < in.faces.size(); ++f)
            if (alive[f])
                for (int k = 0; k < 3; ++k) directed[{in.faces[f][k], in.faces[f][(k + 1) % 3]}]++;
        std::vector<int> boundaryEdges(in.points.size(), 0);
        for (const auto& d : directed)
            if (!directed.count({d.first.second, d.first.first})) {
                boundaryEdges[d.first.first]++;
                boundaryEdges[d.first.second]++;
            }
        bool changed = false;
        for (size_t f = 0; f < in.faces.size(); ++f)
            if (alive[f])
                for (int k = 0; k < 3; ++k)
                    if (boundaryEdges[in.faces[f][k]] > 2) {
                        alive[f] = 0;
                        changed = true;
                        break;
                    }
        if (!changed) break;
    }
    Surface out;
    std::vector<int> id(in.points.size(), -1);
    for (size_t f = 0; f < in.faces.size(); ++f) {
        if (!alive[f]) continue;
        std::array<int, 3> t;
        for (int k = 0; k < 3; ++k) {
            int& v = id[in.faces[f][k]];
            if (v < 0) {
                v = int(out.points.size());
                out.points.push_back(in.points[in.faces[f][k]]);
            }
            t[k] = v;
        }
        out.faces.push_back(t);
    }
    return out;
}

// Unit sphere made of the six n x n grids of a cube pushed out to the
// sphere; 12 n^2 faces.
inline Surface cubeSphere(int n)
{
    Surface s;
    std::map<std::array<int, 3>, int> index;
    auto vertex = [&](std::array<int, 3> c) {
        auto it = index.find(c);
        if (it != index.end()) return it->second;
        // Equal-angle spacing keeps the cells of similar size.
        double p[3];
        for (int k = 0; k < 3; ++k) p[k] = std::tan((double(c[k]) / n - 0.5) * M_PI / 2);
        double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        const int id = int(s.points.size());
        s.points.push_back({p[0] / r, p[1] / r, p[2] / r});
        index[c] = id;
        return id;
    };
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            const int a = (axis + 1) % 3, b = (axis + 2) % 3;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    auto at = [&](int di, int dj) {
                        std::array<int, 3> c;
                        c[axis] = side ? n : 0;
                        c[a] = i + di;
                        c[b] = j + dj;
                        return vertex(c);
                    };
                    int q[4] = {at(0, 0), at(1, 0), at(1, 1), at(0, 1)};
                    // (a, b, axis) is right-handed: counter-clockwise in (a, b)
                    // faces +axis.
                    if (!side) std::swap(q[1], q[3]);
                    if ((i + j) % 2) {
                        s.faces.push_back({q[0], q[1], q[2]});
                        s.faces.push_back({q[0], q[2], q[3]});
                    } else {
                        s.faces.push_back({q[0], q[1], q[3]});
                        s.faces.push_back({q[1], q[2], q[3]});
                    }
                }
        }
    return s;
}

// A sphere with three round holes of angular radius 25 degrees: one at the
// top (+z), two lower down at opposite sides; about `faces` faces.
inline Surface pants(int faces)
{
    const double r = 25.0 * M_PI / 180;
    const double capFraction = 3 * (1 - std::cos(r)) / 2;
    int n = int(std::lround(std::sqrt(faces / (12.0 * (1 - capFraction)))));
    if (n < 4) n = 4;
    Surface sphere = cubeSphere(n);
    const double tilt = 115.0 * M_PI / 180;
    const double centres[3][3] = {{0, 0, 1},
                                  {std::sin(tilt), 0.1, std::cos(tilt)},
                                  {-std::sin(tilt), -0.1, std::cos(tilt)}};
    const double cosR = std::cos(r);
    return keepFaces(sphere, [&](size_t f) {
        for (int k = 0; k < 3; ++k) {
            const auto& p = sphere.points[sphere.faces[f][k]];
            for (const auto& c : centres) {
                const double len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
                if ((p[0] * c[0] + p[1] * c[1] + p[2] * c[2]) / len > cosR) return false;
            }
        }
        return true;
    });
}

// The boundary of a plate of 5a x 3a cells (a = cells per unit) with two
// a x a windows, a unit in from the sides; the walls have a layers. The
// edges of the section through the bar below each window (from the outer
// wall to the window's wall, across top and bottom) are marked "sharp":
// these two loops go once around each handle.
inline Surface genusTwo(int faces)
{
    // Faces: 2 sides x (15 - 2) a^2 cells x 2, plus walls of perimeter
    // (16 + 4 + 4) a cells x a layers x 2.
    int a = int(std::lround(std::sqrt(faces / (2.0 * 13 * 2 + 24 * 2))));
    if (a < 2) a = 2;
    const int W = 5 * a, H = 3 * a;
    auto inWindow = [&](int i, int j) {  // cell (i, j)
        const bool rows = j >= a && j < 2 * a;
        return rows && ((i >= a && i < 2 * a) || (i >= 3 * a && i < 4 * a));
    };
    Surface s;
    std::map<std::array<int, 3>, int> index;  // (i, j, layer): layer 0 top, a bottom
    const double h = 1.0 / a;
    auto vertex = [&](int i, int j, int layer) {
        std::array<int, 3> key{i, j, layer};
        auto it = index.find(key);
        if (it != index.end()) return it->second;
        const int id = int(s.points.size());
        s.points.push_back({i * h, j * h, 0.5 - layer * h});
        index[key] = id;
        return id;
    };
    auto quad = [&](int p, int q, int r, int t) {  // counter-clockwise
        s.faces.push_back({p, q, r});
        s.faces.push_back({p, r, t});
    };
    for (int i = 0; i < W; ++i)
        for (int j = 0; j < H; ++j) {
            if (inWindow(i, j)) continue;
            quad(vertex(i, j, 0), vertex(i + 1, j, 0), vertex(i + 1, j + 1, 0), vertex(i, j + 1, 0));
            quad(vertex(i, j, a), vertex(i, j + 1, a), vertex(i + 1, j + 1, a), vertex(i + 1, j, a));
        }
    // Walls: every plate cell side between a solid cell and the outside or
    // a window; (x0, y0) -> (x1, y1) runs with the solid on its left.
    auto solid = [&](int i, int j) { return i >= 0 && j >= 0 && i < W && j < H && !inWindow(i, j); };
    auto wall = [&](int x0, int y0, int x1, int y1) {
        for (int l = 0; l < a; ++l)
            quad(vertex(x1, y1, l), vertex(x0, y0, l), vertex(x0, y0, l + 1), vertex(x1, y1, l + 1));
    };
    for (int i = 0; i < W; ++i)
        for (int j = 0; j < H; ++j) {
            if (!solid(i, j)) continue;
            if (!solid(i, j - 1)) wall(i, j, i + 1, j);
            if (!solid(i + 1, j)) wall(i + 1, j, i + 1, j + 1);
            if (!solid(i, j + 1)) wall(i + 1, j + 1, i, j + 1);
            if (!solid(i - 1, j)) wall(i, j + 1, i, j);
        }
    // Sections at a line of x under each window, from y = 0 to y = a.
    for (int x : {a + a / 2, 3 * a + a / 2}) {
        for (int j = 0; j < a; ++j) {
            s.sharp.push_back({vertex(x, j, 0), vertex(x, j + 1, 0)});
            s.sharp.push_back({vertex(x, j, a), vertex(x, j + 1, a)});
        }
        for (int l = 0; l < a; ++l) {
            s.sharp.push_back({vertex(x, 0, l), vertex(x, 0, l + 1)});
            s.sharp.push_back({vertex(x, a, l), vertex(x, a, l + 1)});
        }
    }
    return s;
}

// How far a map to uv is from conformal: the area-weighted mean, over the
// faces, of the ratio of the larger to the smaller singular value of the
// face's linear map to uv. The uv of each corner is read from the "uv" of
// the corner's string. 1 is conformal.
inline double conformalDistortion(Solid& mesh)
{
    double sum = 0.0, area = 0.0;
    for (SolidFaceIterator it(&mesh); !it.end(); ++it) {
        HalfEdge* h = (*it)->halfedge();
        Point p[3], q[3];
        for (int k = 0; k < 3; ++k, h = h->he_next()) {
            p[k] = h->target()->point();
            q[k] = Trait::getUV(h->string());
        }
        const Point e1 = p[1] - p[0], e2 = p[2] - p[0];
        const double l1 = std::sqrt(e1 * e1);
        const Point x = e1 * (1.0 / l1);
        const double e2x = e2 * x;
        const Point yv = e2 - x * e2x;
        const double e2y = std::sqrt(yv * yv);
        const double A = 0.5 * l1 * e2y;
        if (!(A > 0)) continue;
        // J maps the local frame to uv: J (l1, 0) = du1, J (e2x, e2y) = du2.
        const double du1 = q[1][0] - q[0][0], dv1 = q[1][1] - q[0][1];
        const double du2 = q[2][0] - q[0][0], dv2 = q[2][1] - q[0][1];
        const double a = du1 / l1, c = dv1 / l1;
        const double b = (du2 - a * e2x) / e2y, d = (dv2 - c * e2x) / e2y;
        const double fro = a * a + b * b + c * c + d * d, det = std::fabs(a * d - b * c);
        const double disc = std::sqrt(std::max(0.0, fro * fro / 4 - det * det));
        const double s1 = std::sqrt(fro / 2 + disc), s2 = std::sqrt(std::max(0.0, fro / 2 - disc));
        if (!(s2 > 0)) continue;
        sum += A * s1 / s2;
        area += A;
    }
    return area > 0 ? sum / area : 0.0;
}

}  // namespace gen
}  // namespace Teskel

#endif

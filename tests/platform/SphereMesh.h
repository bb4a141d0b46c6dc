// Geodesic spheres and their cotangent Laplacians, for the eigen tests and
// the benchmark.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <tuple>
#include <vector>

namespace SphereMesh {

typedef std::array<double, 3> P3;

struct Mesh {
  std::vector<P3> points;
  std::vector<std::array<int, 3>> faces;  // counter-clockwise seen from outside
};

inline P3 unit(P3 p) {
  const double n = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  return {p[0] / n, p[1] / n, p[2] / n};
}

// Icosahedron with every face split into f x f triangles, projected onto
// the unit sphere: 10 f^2 + 2 vertices.
inline Mesh geodesicSphere(int f) {
  const double phi = (1.0 + std::sqrt(5.0)) / 2.0;
  std::vector<P3> ico;
  for (int s1 : {-1, 1})
    for (int s2 : {-1, 1}) {
      ico.push_back({0.0, double(s1), s2 * phi});
      ico.push_back({double(s1), s2 * phi, 0.0});
      ico.push_back({s2 * phi, 0.0, double(s1)});
    }
  auto dist2 = [&](int a, int b) {
    double s = 0;
    for (int c = 0; c < 3; ++c) s += (ico[a][c] - ico[b][c]) * (ico[a][c] - ico[b][c]);
    return s;
  };
  std::vector<std::array<int, 3>> icoFaces;
  for (int a = 0; a < 12; ++a)
    for (int b = a + 1; b < 12; ++b)
      for (int c = b + 1; c < 12; ++c)
        if (std::fabs(dist2(a, b) - 4) < 1e-9 && std::fabs(dist2(b, c) - 4) < 1e-9 && std::fabs(dist2(a, c) - 4) < 1e-9) {
          const P3 &A = ico[a], &B = ico[b], &C = ico[c];
          const P3 u{B[0] - A[0], B[1] - A[1], B[2] - A[2]}, v{C[0] - A[0], C[1] - A[1], C[2] - A[2]};
          const P3 n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
          if (n[0] * A[0] + n[1] * A[1] + n[2] * A[2] > 0)
            icoFaces.push_back({a, b, c});
          else
            icoFaces.push_back({a, c, b});
        }
  Mesh m;
  std::map<std::tuple<int, int, int, int>, int> ids;  // canonical place -> vertex id
  auto vertex = [&](int a, int b, int c, int wa, int wb, int wc) {
    // Sort the weighted corners so that shared edges and corners get one key.
    std::array<std::pair<int, int>, 3> w{{{a, wa}, {b, wb}, {c, wc}}};
    std::sort(w.begin(), w.end());
    std::tuple<int, int, int, int> key;
    if (wa == f || wb == f || wc == f) {
      const int v = wa == f ? a : (wb == f ? b : c);
      key = std::make_tuple(v, -1, -1, 0);
    } else if (wa == 0 || wb == 0 || wc == 0) {
      std::vector<std::pair<int, int>> nz;
      for (auto& p : w)
        if (p.second != 0) nz.push_back(p);
      key = std::make_tuple(nz[0].first, nz[1].first, -1, nz[1].second);
    } else {
      key = std::make_tuple(w[0].first, w[1].first, w[2].first, w[1].second * (f + 1) + w[2].second);
    }
    auto it = ids.find(key);
    if (it != ids.end()) return it->second;
    P3 p{0, 0, 0};
    for (auto& q : w)
      for (int c2 = 0; c2 < 3; ++c2) p[c2] += ico[q.first][c2] * q.second;
    m.points.push_back(unit(p));
    return ids[key] = int(m.points.size()) - 1;
  };
  for (auto& t : icoFaces) {
    auto node = [&](int i, int j) { return vertex(t[0], t[1], t[2], f - i - j, i, j); };
    for (int i = 0; i < f; ++i)
      for (int j = 0; i + j < f; ++j) {
        m.faces.push_back({node(i, j), node(i + 1, j), node(i, j + 1)});
        if (i + j <= f - 2) m.faces.push_back({node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)});
      }
  }
  return m;
}

// Moves every point radially by a random factor in [1 - amount, 1 + amount].
inline void jitter(Mesh& m, double amount, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> d(1.0 - amount, 1.0 + amount);
  for (P3& p : m.points) {
    const double s = d(gen);
    for (double& c : p) c *= s;
  }
}

struct Triplet {
  int row, col;
  double value;
};

// Cotangent Laplacian without area weights: off-diagonal -(cot a + cot b)
// for every edge, the diagonal the row sum of the weights. Entries come
// column by column in ascending row order.
inline std::vector<Triplet> cotangentLaplacian(const Mesh& m) {
  std::map<std::pair<int, int>, double> w;
  for (auto& t : m.faces)
    for (int c = 0; c < 3; ++c) {
      const P3 &o = m.points[t[c]], &a = m.points[t[(c + 1) % 3]], &b = m.points[t[(c + 2) % 3]];
      const P3 u{a[0] - o[0], a[1] - o[1], a[2] - o[2]}, v{b[0] - o[0], b[1] - o[1], b[2] - o[2]};
      const double dot = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
      const P3 x{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      const double cot = dot / std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
      const int i = std::min(t[(c + 1) % 3], t[(c + 2) % 3]), j = std::max(t[(c + 1) % 3], t[(c + 2) % 3]);
      w[{i, j}] += cot;
    }
  const int n = int(m.points.size());
  std::vector<std::vector<std::pair<int, double>>> cols(n);
  std::vector<double> diag(n, 0.0);
  for (auto& e : w) {
    cols[e.first.second].push_back({e.first.first, -e.second});
    cols[e.first.first].push_back({e.first.second, -e.second});
    diag[e.first.first] += e.second;
    diag[e.first.second] += e.second;
  }
  std::vector<Triplet> out;
  for (int c = 0; c < n; ++c) {
    cols[c].push_back({c, diag[c]});
    std::sort(cols[c].begin(), cols[c].end());
    for (auto& e : cols[c]) out.push_back({e.first, c, e.second});
  }
  return out;
}

}  // namespace SphereMesh

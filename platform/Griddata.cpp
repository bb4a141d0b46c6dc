// Cubic scattered-data interpolation: a Delaunay triangulation of the data
// sites and a C1 piecewise-cubic Clough-Tocher interpolant on it, with the
// gradients at the sites estimated from the data.
#include "platform/Numerics.h"

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <set>

namespace Teskel {
namespace Numerics {

namespace {

// A data site after merging: its position and its averaged value.
struct Site {
  double x, y, z;
};

// Sorts the sites and merges those at the same place, averaging values.
std::vector<Site> mergedSites(const std::vector<double>& x, const std::vector<double>& y,
                              const std::vector<double>& z) {
  // Sites with a non-finite coordinate are dropped here, while a non-finite value z is kept.
  std::vector<Site> raw;
  raw.reserve(x.size());
  for (std::size_t i = 0; i < x.size(); ++i)
    if (std::isfinite(x[i]) && std::isfinite(y[i])) raw.push_back({x[i], y[i], z[i]});
  // Sorting by x, then y, puts equal positions next to each other so one pass can merge them; the
  // merged list keeps this order.
  std::sort(raw.begin(), raw.end(),
            [](const Site& a, const Site& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<Site> sites;
  for (std::size_t i = 0; i < raw.size();) {
    std::size_t j = i;
    double sum = 0.0;
    while (j < raw.size() && raw[j].x == raw[i].x && raw[j].y == raw[i].y) sum += raw[j++].z;
    sites.push_back({raw[i].x, raw[i].y, sum / double(j - i)});
    i = j;
  }
  return sites;
}

typedef std::array<int, 3> Tri;

std::vector<Tri> delaunay(const std::vector<Site>& sites) {
  // Qhull takes the points as consecutive (x, y) pairs, so the point id of pair i is site index i.
  std::vector<coordT> coords(2 * sites.size());
  for (std::size_t i = 0; i < sites.size(); ++i) {
    coords[2 * i] = sites[i].x;
    coords[2 * i + 1] = sites[i].y;
  }
  qhT store;
  qhT* qh = &store;
  // Qhull's own reports go to a scratch file: a failure is ours to word.
  FILE* sink = std::tmpfile();
  qh_zero(qh, sink ? sink : stderr);
  // The flags ask for a Delaunay triangulation ("d") with triangulated output ("Qt"); the text
  // sits in a writable array because qh_new_qhull takes a non-const char pointer.
  char flags[] = "qhull d Qbb Qc Qz Q12 Qt";
  const int np = int(sites.size());
  const int status = qh_new_qhull(qh, 2, np, coords.data(), False, flags, nullptr, sink ? sink : stderr);
  std::vector<Tri> tris;
  if (status == 0) {
    facetT* facet;
    FORALLfacets {
      if (facet->upperdelaunay) continue;
      vertexT *vertex, **vertexp;
      Tri t{-1, -1, -1};
      int c = 0;
      FOREACHvertex_(facet->vertices) {
        // Only the first three vertices are stored, but all are counted, so a facet with more than
        // three is recognised below.
        if (c < 3) t[std::size_t(c)] = qh_pointid(qh, vertex->point);
        ++c;
      }
      if (c != 3 || t[0] < 0 || t[1] < 0 || t[2] < 0 || t[0] >= np || t[1] >= np || t[2] >= np) continue;
      const Site &a = sites[std::size_t(t[0])], &b = sites[std::size_t(t[1])], &d = sites[std::size_t(t[2])];
      const double area2 = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
      if (area2 == 0.0) continue;
      if (area2 < 0) std::swap(t[1], t[2]);
      tris.push_back(t);
    }
  }
  // Qhull's memory is released whether or not it succeeded, before the throw below.
  qh_freeqhull(qh, !qh_ALL);
  int curlong = 0, totlong = 0;
  qh_memfreeshort(qh, &curlong, &totlong);
  if (sink) std::fclose(sink);
  // A Qhull failure and a result with no usable triangle both end in the same NumericError.
  if (status != 0 || tris.empty())
    throw NumericError("Data points cannot be triangulated: they are too few or all on one line.");
  return tris;
}

// Solves the n x n system m y = r in place by Gaussian elimination with
// partial pivoting; false when a pivot is negligible.
bool solveSmall(std::vector<double>& m, std::vector<double>& r, int n) {
  // The pivot tolerance is relative to the largest entry, so scaling the whole system does not
  // change which systems count as singular.
  double scale = 0.0;
  for (double v : m) scale = std::max(scale, std::fabs(v));
  if (scale == 0.0) return false;
  for (int c = 0; c < n; ++c) {
    int p = c;
    for (int i = c + 1; i < n; ++i)
      if (std::fabs(m[i * n + c]) > std::fabs(m[p * n + c])) p = i;
    // With a largest entry of 1e6, a pivot of 1e-4 or less fails.
    if (std::fabs(m[p * n + c]) <= 1e-10 * scale) return false;
    if (p != c) {
      for (int j = 0; j < n; ++j) std::swap(m[c * n + j], m[p * n + j]);
      std::swap(r[c], r[p]);
    }
    // Eliminates below the pivot; m is row-major, with entry (i, j) at i * n + j.
    for (int i = c + 1; i < n; ++i) {
      const double f = m[i * n + c] / m[c * n + c];
      for (int j = c; j < n; ++j) m[i * n + j] -= f * m[c * n + j];
      r[i] -= f * r[c];
    }
  }
  // Back substitution leaves the solution in r, overwriting the right-hand side.
  for (int c = n - 1; c >= 0; --c) {
    double s = r[c];
    for (int j = c + 1; j < n; ++j) s -= m[c * n + j] * r[j];
    r[c] = s / m[c * n + c];
  }
  return true;
}

// Weighted least-squares fit of a quadratic (or, with too few neighbours, a
// plane) through the site's value: its gradient there. Exact for linear and
// quadratic data.
std::array<double, 2> fitGradient(const std::vector<Site>& sites, int i, const std::vector<int>& nbrs) {
  const Site& s = sites[std::size_t(i)];
  // h is the mean distance to the neighbours; offsets are divided by it so the normal equations
  // stay well scaled whatever the units.
  double h = 0.0;
  for (int j : nbrs) h += std::hypot(sites[std::size_t(j)].x - s.x, sites[std::size_t(j)].y - s.y);
  if (nbrs.empty() || h == 0.0) return {0.0, 0.0};
  h /= double(nbrs.size());
  // Tries the five-term quadratic first and falls back to the two-term plane when there are too
  // few neighbours or the quadratic system is singular.
  for (int terms : {5, 2}) {
    if (int(nbrs.size()) < terms) continue;
    std::vector<double> m(std::size_t(terms * terms), 0.0), r(std::size_t(terms), 0.0);
    for (int j : nbrs) {
      const double dx = (sites[std::size_t(j)].x - s.x) / h, dy = (sites[std::size_t(j)].y - s.y) / h;
      const double dz = sites[std::size_t(j)].z - s.z;
      // Nearer neighbours weigh more, by the inverse squared scaled distance; merging and leaving
      // the site out of its own list keep that distance above zero.
      const double w = 1.0 / (dx * dx + dy * dy);
      // Taylor terms in scaled offsets, so the first two fitted coefficients are h times the
      // gradient.
      const double row[5] = {dx, dy, 0.5 * dx * dx, dx * dy, 0.5 * dy * dy};
      for (int a = 0; a < terms; ++a) {
        r[std::size_t(a)] += w * row[a] * dz;
        for (int b = 0; b < terms; ++b) m[std::size_t(a * terms + b)] += w * row[a] * row[b];
      }
    }
    // Example: for z = 2x + 3y every dz equals 2h dx + 3h dy, so the fit gives r = (2h, 3h) and
    // the gradient (2, 3).
    if (solveSmall(m, r, terms)) return {r[0] / h, r[1] / h};
  }
  return {0.0, 0.0};
}

std::vector<std::array<double, 2>> estimateGradients(const std::vector<Site>& sites, const std::vector<Tri>& tris) {
  // ring[i] collects the other vertices of every triangle at i, which are its Delaunay neighbours,
  // deduplicated below.
  std::vector<std::vector<int>> ring(sites.size());
  for (const Tri& t : tris)
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b)
        if (a != b) ring[std::size_t(t[std::size_t(a)])].push_back(t[std::size_t(b)]);
  for (auto& r : ring) {
    std::sort(r.begin(), r.end());
    r.erase(std::unique(r.begin(), r.end()), r.end());
  }
  std::vector<std::array<double, 2>> grads(sites.size());
  for (std::size_t i = 0; i < sites.size(); ++i) {
    std::vector<int> nbrs = ring[i];
    // With fewer than six neighbours the five-term fit has little or no redundancy, so the
    // neighbours of neighbours are added.
    if (nbrs.size() < 6) {
      std::set<int> wide(nbrs.begin(), nbrs.end());
      for (int j : ring[i]) wide.insert(ring[std::size_t(j)].begin(), ring[std::size_t(j)].end());
      // The site itself comes in through its neighbours' rings and is removed, since its zero
      // offset would give an infinite weight.
      wide.erase(int(i));
      nbrs.assign(wide.begin(), wide.end());
    }
    grads[i] = fitGradient(sites, int(i), nbrs);
  }
  return grads;
}

// Value of the Clough-Tocher interpolant of one triangle at barycentric
// coordinates l. The triangle is split at its centroid into three cubic
// pieces in Bezier form; along each outer edge the cross derivative is
// linear, so neighbouring triangles join with continuous gradients.
double cloughTocher(const std::array<const Site*, 3>& p, const std::array<std::array<double, 2>, 3>& g,
                    const std::array<double, 3>& l) {
  // The centroid is the common corner of the three sub-triangles.
  const double cx = (p[0]->x + p[1]->x + p[2]->x) / 3.0, cy = (p[0]->y + p[1]->y + p[2]->y) / 3.0;
  // The result is the Bezier ordinate one third of the way from P_i toward t on the plane tangent
  // at P_i.
  auto toward = [&](int i, double tx, double ty) {  // f_i + g_i . (t - P_i) / 3
    return p[std::size_t(i)]->z + (g[std::size_t(i)][0] * (tx - p[std::size_t(i)]->x) +
                                   g[std::size_t(i)][1] * (ty - p[std::size_t(i)]->y)) / 3.0;
  };
  double a[3], e[3], c[3];
  for (int i = 0; i < 3; ++i) a[i] = toward(i, cx, cy);
  for (int m = 0; m < 3; ++m) {  // inner ordinate of the piece on the edge opposite vertex m
    const int i = (m + 1) % 3, j = (m + 2) % 3;
    const double ex = p[std::size_t(j)]->x - p[std::size_t(i)]->x, ey = p[std::size_t(j)]->y - p[std::size_t(i)]->y;
    const double fx = cx - p[std::size_t(i)]->x, fy = cy - p[std::size_t(i)]->y;
    const double nx = -ey, ny = ex;  // normal of the edge: n = u2 (Pj - Pi) + u3 (C - Pi)
    const double det = ex * fy - ey * fx;
    // u1, u2 and u3 write the edge normal in the barycentric directions of the sub-triangle (Pi,
    // Pj, C); they sum to zero because n is a direction, not a point.
    const double u2 = (nx * fy - ny * fx) / det, u3 = (ex * ny - ey * nx) / det, u1 = -u2 - u3;
    const double n0 = g[std::size_t(i)][0] * nx + g[std::size_t(i)][1] * ny;
    const double n2 = g[std::size_t(j)][0] * nx + g[std::size_t(j)][1] * ny;
    const double bij = toward(i, p[std::size_t(j)]->x, p[std::size_t(j)]->y);
    const double bji = toward(j, p[std::size_t(i)]->x, p[std::size_t(i)]->y);
    // Solves the normal-derivative condition on edge m for the one inner ordinate left free, from
    // the vertex normal derivatives n0, n2 and the edge ordinates bij, bji.
    e[m] = ((n0 + n2) / 6.0 - u1 * bij - u2 * bji) / u3;
  }
  // Each c[i] lies next to the centroid on the inner edge from Pi and averages the three ordinates
  // around it, which joins the three pieces smoothly across the inner edges.
  for (int i = 0; i < 3; ++i) c[i] = (a[i] + e[(i + 1) % 3] + e[(i + 2) % 3]) / 3.0;
  const double centre = (c[0] + c[1] + c[2]) / 3.0;

  // The smallest barycentric coordinate names the vertex k opposite the sub-triangle (Pi, Pj, C)
  // that holds the point.
  int k = 0;
  if (l[1] < l[std::size_t(k)]) k = 1;
  if (l[2] < l[std::size_t(k)]) k = 2;
  const int i = (k + 1) % 3, j = (k + 2) % 3;
  // These are coordinates in that sub-triangle, with the point equal to mi Pi + mj Pj + mc C.
  // Example: l = (0.5, 0.3, 0.2) gives k = 2, i = 0, j = 1, mi = 0.3, mj = 0.1 and mc = 0.6, which
  // sum to 1.
  const double mi = l[std::size_t(i)] - l[std::size_t(k)], mj = l[std::size_t(j)] - l[std::size_t(k)];
  const double mc = 3.0 * l[std::size_t(k)];
  const double b300 = p[std::size_t(i)]->z, b030 = p[std::size_t(j)]->z;
  const double b210 = toward(i, p[std::size_t(j)]->x, p[std::size_t(j)]->y);
  const double b120 = toward(j, p[std::size_t(i)]->x, p[std::size_t(i)]->y);
  // The cubic in Bernstein form over the sub-triangle, from its ten ordinates.
  return b300 * mi * mi * mi + b030 * mj * mj * mj + centre * mc * mc * mc +
         3.0 * (b210 * mi * mi * mj + b120 * mi * mj * mj + a[i] * mi * mi * mc + a[j] * mj * mj * mc +
                c[i] * mi * mc * mc + c[j] * mj * mc * mc) +
         6.0 * e[k] * mi * mj * mc;
}

// Buckets of triangles over the bounding box of the sites.
class Locator {
 public:
  // Keeps references to sites and tris, which must outlive it; sites must not be empty, which
  // griddataCubic ensures.
  Locator(const std::vector<Site>& sites, const std::vector<Tri>& tris) : m_sites(sites), m_tris(tris) {
    m_x0 = m_x1 = sites[0].x;
    m_y0 = m_y1 = sites[0].y;
    for (const Site& s : sites) {
      m_x0 = std::min(m_x0, s.x), m_x1 = std::max(m_x1, s.x);
      m_y0 = std::min(m_y0, s.y), m_y1 = std::max(m_y1, s.y);
    }
    // A grid of m_n x m_n cells holds about two triangles per cell: 200 triangles give m_n = 10.
    m_n = std::max(1, int(std::sqrt(double(tris.size()) / 2.0)));
    m_cells.resize(std::size_t(m_n) * std::size_t(m_n));
    for (std::size_t t = 0; t < tris.size(); ++t) {
      // The bounds start inverted so the vertices set them.
      double xa = m_x1, xb = m_x0, ya = m_y1, yb = m_y0;
      for (int v : tris[t]) {
        xa = std::min(xa, sites[std::size_t(v)].x), xb = std::max(xb, sites[std::size_t(v)].x);
        ya = std::min(ya, sites[std::size_t(v)].y), yb = std::max(yb, sites[std::size_t(v)].y);
      }
      // A triangle is listed in every cell its bounding box touches, so the cell of any point
      // inside it holds it.
      for (int cy = cell(ya, m_y0, m_y1); cy <= cell(yb, m_y0, m_y1); ++cy)
        for (int cx = cell(xa, m_x0, m_x1); cx <= cell(xb, m_x0, m_x1); ++cx)
          m_cells[std::size_t(cy) * std::size_t(m_n) + std::size_t(cx)].push_back(int(t));
    }
  }

  // The triangle holding (x, y) and its barycentric coordinates; -1 outside.
  int find(double x, double y, std::array<double, 3>& l) const {
    const double tol = 1e-10;
    // A point beyond the box by more than 1e-10 of its width or height is outside at once.
    if (!(x >= m_x0 - tol * (m_x1 - m_x0) && x <= m_x1 + tol * (m_x1 - m_x0) &&
          y >= m_y0 - tol * (m_y1 - m_y0) && y <= m_y1 + tol * (m_y1 - m_y0)))
      return -1;
    const auto& cand = m_cells[std::size_t(cell(y, m_y0, m_y1)) * std::size_t(m_n) + std::size_t(cell(x, m_x0, m_x1))];
    int best = -1;
    // Keeps the triangle whose smallest coordinate is largest, accepting values down to -tol, and
    // stops at the first one that truly contains the point.
    double bestMin = -tol;
    for (int t : cand) {
      const Site &a = m_sites[std::size_t(m_tris[std::size_t(t)][0])], &b = m_sites[std::size_t(m_tris[std::size_t(t)][1])],
                 &c = m_sites[std::size_t(m_tris[std::size_t(t)][2])];
      const double det = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
      const double l1 = ((x - a.x) * (c.y - a.y) - (y - a.y) * (c.x - a.x)) / det;
      const double l2 = ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / det;
      const double l0 = 1.0 - l1 - l2;
      const double lo = std::min(l0, std::min(l1, l2));
      if (lo >= bestMin) {
        bestMin = lo;
        best = t;
        // Slightly negative coordinates are clamped to zero, and the rest are renormalized below
        // so they sum to 1.
        l = {std::max(l0, 0.0), std::max(l1, 0.0), std::max(l2, 0.0)};
        if (lo >= 0.0) break;
      }
    }
    if (best >= 0) {
      const double s = l[0] + l[1] + l[2];
      for (double& v : l) v /= s;
    }
    return best;
  }

 private:
  // Maps v to a cell index clamped to 0..m_n-1: with lo 0, hi 10 and m_n 4, v = 10 gives 4,
  // clamped to 3. A box of no width puts everything in cell 0.
  int cell(double v, double lo, double hi) const {
    if (hi <= lo) return 0;
    const int c = int((v - lo) / (hi - lo) * m_n);
    return std::min(std::max(c, 0), m_n - 1);
  }

  const std::vector<Site>& m_sites;
  const std::vector<Tri>& m_tris;
  double m_x0, m_x1, m_y0, m_y1;
  int m_n;
  std::vector<std::vector<int>> m_cells;
};

}  // namespace

std::vector<double> griddataCubic(const std::vector<double>& x, const std::vector<double>& y,
                                  const std::vector<double>& z, const std::vector<double>& xi,
                                  const std::vector<double>& yi) {
  // Sizes are checked before any work is done.
  if (x.size() != y.size() || x.size() != z.size()) throw NumericError("X, Y and Z must be the same size.");
  if (xi.size() != yi.size()) throw NumericError("XI and YI must be the same size.");
  const std::vector<Site> sites = mergedSites(x, y, z);
  // Fewer than three distinct sites with finite coordinates cannot form a triangle.
  if (sites.size() < 3) throw NumericError("Data points cannot be triangulated: they are too few or all on one line.");
  const std::vector<Tri> tris = delaunay(sites);
  const auto grads = estimateGradients(sites, tris);
  const Locator locator(sites, tris);
  // Query points that fall in no triangle stay NaN.
  std::vector<double> out(xi.size(), std::numeric_limits<double>::quiet_NaN());
  for (std::size_t q = 0; q < xi.size(); ++q) {
    std::array<double, 3> l;
    const int t = locator.find(xi[q], yi[q], l);
    if (t < 0) continue;
    const Tri& tri = tris[std::size_t(t)];
    const std::array<const Site*, 3> p{&sites[std::size_t(tri[0])], &sites[std::size_t(tri[1])], &sites[std::size_t(tri[2])]};
    const std::array<std::array<double, 2>, 3> g{grads[std::size_t(tri[0])], grads[std::size_t(tri[1])], grads[std::size_t(tri[2])]};
    out[q] = cloughTocher(p, g, l);
  }
  return out;
}

}  // namespace Numerics
}  // namespace Teskel

/*
 * Geometric transforms and range reports for a Solid mesh. Each public function walks every vertex
 * with SolidVertexIterator, and most make two passes: the first gathers bounds or row centres, and
 * the second rewrites the vertex points. Stereographic projection is different: it reads each
 * vertex's conformal coordinates through Trait and writes UV values. MeshParamRange loads a mesh
 * from a file and prints its UV bounds. Degenerate input (zero extent, a vertex at the pole, ids
 * off the grid, a zero factor) raises domain_error or out_of_range, which the program's main
 * reports before returning status 1.
 */
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "quorin/MeshTools.h"

namespace Teskel {

namespace {

struct Range {
  // Start values of the range searches; a coordinate beyond one in the wrong
  // direction never replaces it.
  Point max{-99999, -99999, -99999};
  Point min{99999, 99999, 99999};
};

// Per-axis bounds of all vertex points; an empty mesh returns the start values unchanged.
Range coordinateRange(Solid* mesh) {
  Range r;
  for (SolidVertexIterator it(mesh); !it.end(); ++it) {
    const Point& p = (*it)->point();
    for (int k = 0; k < 3; ++k) {
      if (p[k] > r.max[k]) r.max[k] = p[k];
      if (p[k] < r.min[k]) r.min[k] = p[k];
    }
  }
  return r;
}

void printRange(std::ostream& os, const Range& r) {
  os << "MAX x: " << r.max[0] << " y: " << r.max[1] << " z: " << r.max[2] << std::endl;
  os << "MIN x: " << r.min[0] << " y: " << r.min[1] << " z: " << r.min[2] << std::endl;
}

}  // namespace

// Moves every vertex by -t, so passing a point p as t puts p at the origin.
void Translation(Solid* mesh, Point t) {
  for (SolidVertexIterator it(mesh); !it.end(); ++it) (*it)->point() -= t;
}

void StereographicProjection(Solid* mesh) {
  for (SolidVertexIterator it(mesh); !it.end(); ++it) {
    Vertex* v = *it;
    // Works on the conformal coordinates and writes UV; this loop never assigns to the vertex
    // point.
    Point c = Trait::getConformal(v->string());
    // Projection from the pole (0,0,1): (x, y, z) goes to (x/(1-z), y/(1-z)), e.g. (0.6, 0, 0.5)
    // gives u = 1.2.
    const double d = 1.0 - c[2];
    // The negated test also rejects a NaN d, not only |d| <= 1e-4.
    if (!(std::fabs(d) > 1e-4)) {
      throw std::domain_error("stereographic projection: vertex " + std::to_string(v->id()) +
                              " lies at the pole");
    }
    Trait::updateUV(v->string(), Point(c[0] / d, c[1] / d, 0));
  }
}

// Maps x and y of every point onto [0,1] each on its own scale and sets z to 0; e.g. with x in
// [2,6], x = 3 becomes 0.25.
void NormalizeRectUV4Sampling(Solid* mesh) {
  double xmax = -1e10, ymax = -1e10, xmin = 1e10, ymin = 1e10;
  for (SolidVertexIterator it(mesh); !it.end(); ++it) {
    const Point& p = (*it)->point();
    if (p[0] > xmax) xmax = p[0];
    if (p[0] < xmin) xmin = p[0];
    if (p[1] > ymax) ymax = p[1];
    if (p[1] < ymin) ymin = p[1];
  }
  // An empty mesh leaves the start values, whose difference is negative, so it fails here too
  // instead of dividing by a negative or zero width below.
  if (!(xmax - xmin > 0) || !(ymax - ymin > 0))
    throw std::domain_error("normalisation for sampling: the mesh has no extent in x or y");
  for (SolidVertexIterator it(mesh); !it.end(); ++it) {
    Point& p = (*it)->point();
    p = Point((p[0] - xmin) / (xmax - xmin), (p[1] - ymin) / (ymax - ymin), 0);
  }
}

void NormalizeMesh(Solid* mesh) {
  Range r = coordinateRange(mesh);
  printRange(std::cout, r);
  // Scaling by the largest extent keeps proportions: extents 4, 2 and 1 give range 4, so the box
  // becomes [0,1] x [0,0.5] x [0,0.25].
  double range = r.max[0] - r.min[0];
  if (r.max[1] - r.min[1] > range) range = r.max[1] - r.min[1];
  if (r.max[2] - r.min[2] > range) range = r.max[2] - r.min[2];
  std::cout << "range: " << range << std::endl;
  // An empty mesh gives a negative range and is rejected here as well.
  if (!(range > 1e-5)) throw std::domain_error("normalisation: the mesh has no extent");
  for (SolidVertexIterator it(mesh); !it.end(); ++it) {
    Point& p = (*it)->point();
    p = (p - r.min) / range;
  }
}

void MeshRange(Solid* mesh) { printRange(std::cout, coordinateRange(mesh)); }

void MeshRangep(Solid* mesh, const char* name, const char* path) {
  Range r = coordinateRange(mesh);
  // Opens in append mode, so repeated calls add named records to one file; a file that cannot be
  // opened is skipped without output.
  std::ofstream os(path, std::ios::app);
  if (!os) return;
  os << name << std::endl;
  printRange(os, r);
}

void Map2Annulus(Solid* mesh) {
  Range r = coordinateRange(mesh);
  const double xr = r.max[0] - r.min[0];
  const double yr = r.max[1] - r.min[1];
  // A near-zero side would make the angle or log-radius scale divide by almost nothing.
  if (!(xr > 0.001) || !(yr > 0.001))
    throw std::domain_error("annulus map: the rectangle is too thin");
  std::cout << " xrange " << xr << " yrange " << yr << std::endl;
  // C is 2π: the longer side spans one full turn of angle, and the shorter side, scaled by the
  // same factor, becomes the log of the radius.
  const double C = 6.283185307;
  for (SolidVertexIterator it(mesh); !it.end(); ++it) {
    Point& p = (*it)->point();
    double a, lr;
    if (xr > yr) {
      a = C * (p[0] - r.min[0]) / xr;
      lr = C * (p[1] - r.min[1]) / xr;
    } else {
      a = C * (p[1] - r.min[1]) / yr;
      lr = C * (p[0] - r.min[0]) / yr;
    }
    // With xr = 2 and yr = 1: a = π(x - xmin) and lr = π(y - ymin), so radii run from 1 to e^π ≈
    // 23.1.
    p = Point(std::exp(lr) * std::cos(a), std::exp(lr) * std::sin(a), 0);
  }
}

// Pulls each vertex toward the mean of its row in a grid of 300 rows of 147 vertices, ids starting
// at 1; factor 2 halves each distance to the row centre, factor 0.5 doubles it.
void ShrinkShape(Solid* mesh, double factor) {
  const int kRowLength = 147, kRows = 300;
  if (factor == 0) throw std::domain_error("shrink: the factor is 0");
  std::vector<Point> centre(kRows);
  for (SolidVertexIterator it(mesh); !it.end(); ++it) {
    // Id 147 gives row 0 and id 148 gives row 1.
    const int row = ((*it)->id() - 1) / kRowLength;
    // Ids below 1 need their own test, because integer division truncates toward zero: id 0 would
    // give row 0.
    if ((*it)->id() < 1 || row >= kRows)
      throw std::out_of_range("shrink: vertex " + std::to_string((*it)->id()) +
                              " lies outside the 147 x 300 grid");
    centre[row] += (*it)->point();
  }
  // Each sum is divided by 147 whatever the number of vertices the row actually had.
  for (Point& c : centre) c /= kRowLength;
  for (SolidVertexIterator it(mesh); !it.end(); ++it) {
    Point& p = (*it)->point();
    const Point& c = centre[((*it)->id() - 1) / kRowLength];
    // The second pass relies on the first pass having checked every id.
    p = c + (p - c) / factor;
  }
}

void MeshParamRange(const char* path) {
  Solid mesh;
  {
    std::ifstream in(path);
    // If the file cannot be opened, the mesh stays empty and the printed bounds are the ±1e10
    // start values, reversed.
    if (in) mesh.read(in, path);
  }
  double umax = -1e10, vmax = -1e10, umin = 1e10, vmin = 1e10;
  for (SolidVertexIterator it(&mesh); !it.end(); ++it) {
    Point uv = Trait::getUV((*it)->string());
    if (uv[0] > umax) umax = uv[0];
    if (uv[0] < umin) umin = uv[0];
    if (uv[1] > vmax) vmax = uv[1];
    if (uv[1] < vmin) vmin = uv[1];
  }
  std::printf("U: [%g %g]  V: [%g %g]\n", umin, umax, vmin, vmax);
  // Second line: the path, then the u and v widths.
  std::printf("%s %g %g\n", path, umax - umin, vmax - vmin);
  std::fflush(stdout);
}

}  // namespace Teskel

/*
 * Measures a mesh face by face from the cross product of two corner edge vectors. The summed
 * lengths give twice the area, and faces whose length is exactly zero are printed with their
 * corners and boundary flags. Tetrahedra against a point below the mesh, signed by face normal,
 * give the enclosed volume.
 */
#include <cmath>
#include <iostream>

#include "quorin/MeshTools.h"

namespace Teskel {

namespace {

struct Corners {
  Vertex* v[3];
};

// Corners in half-edge order from the face's first half-edge.
Corners corners(Face* f) {
  HalfEdge* he = f->m_halfedge;
  // Only the first three vertices of the half-edge loop are taken, so each face is treated as a
  // triangle.
  return {{he->m_vertex, he->m_next->m_vertex, he->m_next->m_next->m_vertex}};
}

double crossLength(const Corners& c) {
  const Point& p0 = c.v[0]->point();
  return ((c.v[2]->point() - p0) ^ (c.v[1]->point() - p0)).norm();
}

}  // namespace

// Twice the surface area: the cross products are not halved.
double TotalArea(Solid* mesh) {
  double sum = 0;
  for (SolidFaceIterator it(mesh); !it.end(); ++it) sum += crossLength(corners(*it));
  return sum;
}

void Analyze3DZeroArea(Solid* mesh) {
  for (SolidFaceIterator it(mesh); !it.end(); ++it) {
    const Corners c = corners(*it);
    // The test is exact, so a nearly flat face with a tiny nonzero cross product is not listed.
    if (crossLength(c) != 0) continue;  // NaN does not count either
    std::cout << "Face ID " << (*it)->id();
    bool onBoundary = false;
    for (Vertex* v : c.v) onBoundary = onBoundary || v->m_boundary;
    if (onBoundary) {
      std::cout << " on boundary " << std::endl << " Vertex: ";
      for (Vertex* v : c.v)
        if (v->m_boundary) std::cout << v->id() << " ";
      std::cout << std::endl;
    } else {
      std::cout << " NOT on boundary " << std::endl;
    }
    for (Vertex* v : c.v) {
      const Point& p = v->point();
      std::cout << std::endl << "\t" << p[0] << " " << p[1] << " " << p[2] << " ";
    }
    std::cout << std::endl;
  }
}

double TotalVolume(Solid* mesh) {
  SolidVertexIterator vit(mesh);
  if (vit.end()) return 0;
  Point r = (*vit)->point();
  for (; !vit.end(); ++vit)
    for (int k = 0; k < 3; ++k) r[k] = std::fmin(r[k], (*vit)->point()[k]);
  // Moving the componentwise minimum down by one on each axis puts r strictly outside the bounding
  // box, and so outside the mesh.
  r -= Point(1, 1, 1);
  double positive = 0, negative = 0;
  for (SolidFaceIterator it(mesh); !it.end(); ++it) {
    const Corners c = corners(*it);
    const Point a = c.v[0]->point() - r, b = c.v[1]->point() - r, d = c.v[2]->point() - r;
    // With r at the origin and corners (1,0,0), (0,1,0) and (0,0,1), this gives 1/6.
    const double vol = std::fabs(a * (b ^ d)) / 6.0;
    const Point n = (*it)->norm();
    if ((r - c.v[0]->point()) * n > 0)
      positive += vol;
    else
      negative += vol;
  }
  return std::fabs(positive - negative);
}

}  // namespace Teskel

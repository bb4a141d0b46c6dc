// Quadric error metrics on positions: the squared distance to a weighted set
// of planes, with minimisation under an optional volume-preserving constraint.
#pragma once

#include <memory>
#include <vector>

#include "Kr/GMesh.h"

struct Qem {
  double a[6] = {0, 0, 0, 0, 0, 0};  // symmetric 3x3: xx xy xz yy yz zz
  double b[3] = {0, 0, 0};
  double c = 0.;
  // Adds w times the squared distance to the plane n.x + d = 0 (n unit).
  void add_plane(const double n[3], double d, double w);
  // Adds w times the squared distance to point p.
  void add_point(const Point& p, double w);
  double evaluate(const Point& p) const;
};

// The quadric of the faces around the two ends of e (each face once), face
// planes weighted by twice their area in thousandths of the diameter when
// weight is set.
void qem_gather(const GMesh& mesh, Edge e, bool weight, float gdiam, std::vector<std::unique_ptr<Qem>>& ar_q);

// Minimises q, under the constraint that the volume enclosed by the faces
// around e stays the same when volume is set (and the constraint is usable).
// p enters as the start position and leaves as the minimum; 0 when no
// minimum could be found even with a growing regularisation.
int qem_minimize(const GMesh& mesh, Edge e, const Qem& q, bool volume, float gdiam, Point& p);

double qem_evaluate(const std::vector<std::unique_ptr<Qem>>& ar_q, const Point& p);

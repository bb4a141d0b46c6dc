/*
 * Builds and minimises quadric error metrics for one edge collapse. qem_gather sums the unit
 * planes of the faces around an edge into a single Qem, qem_minimize solves for the point of least
 * error, and qem_evaluate adds up the error of a list of quadrics at a point. A Qem keeps the
 * upper triangle of a symmetric 3x3 matrix in a, a vector b and a constant c, so its error at x is
 * x^T A x + 2 b.x + c. qem_minimize may border the system with a volume-keeping constraint, and it
 * falls back to growing pulls toward the start point when the system is singular.
 */
#include "trelso/Qem.h"

#include <cmath>

#include "Kr/Stat.h"

namespace {

// Visits the faces around v1 and then those around v2, skipping f1 and f2 because they were
// already met around v1. Each face of the collapse neighbourhood therefore reaches fn once. On a
// boundary edge f2 is null, and the comparison with it never matches a real face.
template <typename F>
void for_faces_around_edge(const GMesh& mesh, Edge e, F fn) {
  Vertex v1 = mesh.vertex1(e), v2 = mesh.vertex2(e);
  Face f1 = mesh.face1(e), f2 = mesh.face2(e);
  VertexFaceIter it(mesh, v1);
  for (Face f; (f = it.next());) fn(f);
  VertexFaceIter it2(mesh, v2);
  for (Face f; (f = it2.next());)
    if (f != f1 && f != f2) fn(f);
}

// Collects the three corner points of a triangle in half-edge order, starting at herep.
void face_points(Face f, const Point* p[3]) {
  HEdge h = f->herep;
  for (int i = 0; i < 3; i++, h = h->next) p[i] = &h->vert->point;
}

// Solves the n x n system m x = r (row-major, n <= 4) by Gaussian
// elimination with partial pivoting; 0 when it is singular.
int solve(double m[4][5], int n, double x[4]) {
  // The largest absolute entry gives a relative threshold for pivots. An all-zero matrix is
  // reported singular at once.
  double scale = 0.;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) scale = std::max(scale, std::fabs(m[i][j]));
  if (scale == 0.) return 0;
  for (int k = 0; k < n; k++) {
    int piv = k;
    for (int i = k + 1; i < n; i++)
      if (std::fabs(m[i][k]) > std::fabs(m[piv][k])) piv = i;
    // A pivot below 1e-12 times the largest entry counts as singular. For example, with scale 5
    // any pivot under 5e-12 returns 0.
    if (std::fabs(m[piv][k]) < 1e-12 * scale) return 0;
    // The swap includes the right-hand side in column n, so the rows stay paired with their
    // values.
    for (int j = 0; j <= n; j++) std::swap(m[k][j], m[piv][j]);
    for (int i = k + 1; i < n; i++) {
      double f = m[i][k] / m[k][k];
      for (int j = k; j <= n; j++) m[i][j] -= f * m[k][j];
    }
  }
  // Back substitution on the upper-triangular system left by the elimination.
  for (int i = n - 1; i >= 0; i--) {
    double s = m[i][n];
    for (int j = i + 1; j < n; j++) s -= m[i][j] * x[j];
    x[i] = s / m[i][i];
  }
  // Overflowing or NaN results are treated like a singular system, so the caller falls back to
  // regularising.
  for (int i = 0; i < n; i++)
    if (!std::isfinite(x[i])) return 0;
  return 1;
}

}  // namespace

void Qem::add_plane(const double n[3], double d, double w) {
  // Expands w (n.x + d)^2. The outer product n n^T goes into the six entries of a, d n into b, and
  // d^2 into c.
  a[0] += w * n[0] * n[0];
  a[1] += w * n[0] * n[1];
  a[2] += w * n[0] * n[2];
  a[3] += w * n[1] * n[1];
  a[4] += w * n[1] * n[2];
  a[5] += w * n[2] * n[2];
  for (int i = 0; i < 3; i++) b[i] += w * d * n[i];
  c += w * d * d;
}

void Qem::add_point(const Point& p, double w) {
  // Expands w |x - p|^2 = w x.x - 2w p.x + w p.p. The identity is added to a, -p to b and |p|^2 to
  // c, which makes a positive definite for any w > 0. qem_minimize relies on this to make a
  // singular system solvable.
  a[0] += w;
  a[3] += w;
  a[5] += w;
  for (int i = 0; i < 3; i++) b[i] -= w * p[i];
  c += w * (double(p[0]) * p[0] + double(p[1]) * p[1] + double(p[2]) * p[2]);
}

double Qem::evaluate(const Point& p) const {
  double x = p[0], y = p[1], z = p[2];
  return a[0] * x * x + 2 * a[1] * x * y + 2 * a[2] * x * z + a[3] * y * y + 2 * a[4] * y * z + a[5] * z * z +
         2 * (b[0] * x + b[1] * y + b[2] * z) + c;
}

void qem_gather(const GMesh& mesh, Edge e, bool weight, float gdiam, std::vector<std::unique_ptr<Qem>>& ar_q) {
  ar_q.clear();
  auto q = std::make_unique<Qem>();
  // unit2 is the square of a thousandth of the diameter. With gdiam 10, unit2 is 1e-4, so a face
  // whose normal length is 0.02 weighs 200.
  double unit2 = double(0.001f * gdiam) * double(0.001f * gdiam);
  for_faces_around_edge(mesh, e, [&](Face f) {
    const Point* p[3];
    face_points(f, p);
    Vector n = cross(*p[0], *p[1], *p[2]);
    double len = std::sqrt(double(mag2(n)));
    // Degenerate faces with a zero normal add no plane.
    if (!len) return;
    double nn[3] = {n[0] / len, n[1] / len, n[2] / len};
    // d places the plane through the first corner, so that nn.x + d is the signed distance of x
    // from the face plane.
    double d = -(nn[0] * (*p[0])[0] + nn[1] * (*p[0])[1] + nn[2] * (*p[0])[2]);
    q->add_plane(nn, d, weight ? len / unit2 : 1.);
  });
  ar_q.push_back(std::move(q));
}

int qem_minimize(const GMesh& mesh, Edge e, const Qem& q0, bool volume, float gdiam, Point& p) {
  double ln[3] = {0, 0, 0}, ld = 0.;
  bool usable = false;
  if (volume) {
    for_faces_around_edge(mesh, e, [&](Face f) {
      const Point* fp[3];
      face_points(f, fp);
      Vector n = cross(*fp[0], *fp[1], *fp[2]);
      for (int i = 0; i < 3; i++) ln[i] += n[i];
      // ln sums the unnormalised face normals and ld their plane offsets, which gives the linear
      // constraint ln.x + ld = 0 on the new position.
      ld -= double(n[0]) * (*fp[0])[0] + double(n[1]) * (*fp[0])[1] + double(n[2]) * (*fp[0])[2];
    });
    double m2 = ln[0] * ln[0] + ln[1] * ln[1] + ln[2] * ln[2];
    double lim = 1e-6 * gdiam;
    // When the summed normal is shorter than a millionth of the diameter, the constraint is
    // dropped and the plain 3x3 system is solved.
    usable = m2 >= lim * lim;
    if (usable) {
      double m = std::sqrt(m2);
      for (double& x : ln) x /= m;
      ld /= m;
    }
    static Stat Slfvol_ok("Slfvol_ok", 0, 1);
    Slfvol_ok += usable ? 1.f : 0.f;
  }
  // Works on a copy, so the regularising points added below never reach the caller's quadric.
  Qem q = q0;
  Point start = p;
  double w = 0.001;
  for (int count = 0;; count++) {
    // The gradient of the quadric is A x + b, so the system is A x = -b. With the constraint, ln
    // borders A as a fourth row and column, forming a Lagrange system whose last equation is ln.x
    // = -ld.
    double m[4][5] = {{q.a[0], q.a[1], q.a[2], 0, -q.b[0]},
                      {q.a[1], q.a[3], q.a[4], 0, -q.b[1]},
                      {q.a[2], q.a[4], q.a[5], 0, -q.b[2]},
                      {0, 0, 0, 0, 0}};
    int n = 3;
    if (usable) {
      for (int i = 0; i < 3; i++) {
        m[i][3] = ln[i];
        m[3][i] = ln[i];
      }
      m[3][4] = -ld;
      n = 4;
    } else {
      // With n = 3, solve reads the right-hand side from column n, so -b must sit in column 3
      // rather than column 4.
      for (int i = 0; i < 3; i++) m[i][3] = m[i][4];
    }
    if (!usable)
      for (int i = 0; i < 3; i++) {
        m[i][3] = -q.b[i];
      }
    double x[4];
    if (solve(m, n, x)) {
      p = Point(float(x[0]), float(x[1]), float(x[2]));
      if (count) {
        static Stat Sncwi("Sncwi", 0, 1);
        Sncwi += float(count);
      }
      return 1;
    }
    // After 21 failed solves, p is restored to the start position and 0 is returned.
    if (count >= 20) {
      krassert(1, "assertw1(ncwi<20)", __FILE__, __LINE__);
      p = start;
      return 0;
    }
    // Each failure adds a pull toward the start point, with weights 0.001, 0.01, 0.1 and so on,
    // growing tenfold until the system becomes solvable.
    q.add_point(start, w);
    w *= 10.;
  }
}

double qem_evaluate(const std::vector<std::unique_ptr<Qem>>& ar_q, const Point& p) {
  double s = 0.;
  for (const auto& q : ar_q) s += q->evaluate(p);
  return s;
}

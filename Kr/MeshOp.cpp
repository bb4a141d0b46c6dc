/*
 * Provides whole-mesh operations: boundary loops, connected components and a genus report; filling
 * boundary loops with new faces; edge-swap retriangulation; edge-collapse cost functions;
 * per-vertex normals; and nearest-point projection onto a triangle mesh. Retriangulation keeps a
 * work set of edges in a SetEdge, whose hash reads vertex ids through the file-level g_hash_mesh,
 * so each entry point sets that pointer before filling or using the set. Swap and collapse
 * decisions are pluggable through EDGEF callbacks and the criterion functions here. ComputeVnors,
 * face_unit_normal and ProjectPNeighb keep static scratch containers that persist between calls.
 */
#include "Kr/MeshOp.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Kr/GeomOp.h"
#include "Kr/Homogeneous.h"
#include "Kr/Pqueue.h"
#include "Kr/Trig.h"

namespace {
// Runs Kr_init while this translation unit's statics are initialized; the result is kept only so
// the call happens.
int kr_init = Kr_init();

Point midpoint(const Point& a, const Point& b) {
  return Point(.5f * a[0] + .5f * b[0], .5f * a[1] + .5f * b[1], .5f * a[2] + .5f * b[2]);
}

// Turns a point into its vector from the origin, as triple needs.
Vector tovec(const Point& p) { return Vector(p[0], p[1], p[2]); }

}  // namespace

// ---------------------------------------------------------------- boundaries

void GatherBoundary(const Mesh& mesh, Edge e, Queue<MEdge*>& queuee) {
  // Follows ccwBoundary from e and stops on returning to e, so a loop of n edges enqueues n
  // entries, with e first.
  Edge ec = e;
  do {
    queuee.enqueue(ec);
    ec = mesh.ccwBoundary(ec);
  } while (ec != e);
}

// Breadth-first flood across shared edges; setf must start empty, and add only enqueues faces that
// are new to the set, so each face is visited once.
void GatherComponent(const Mesh& mesh, Face f, Set<MFace*>& setf) {
  assertx(setf.empty());
  Queue<MFace*> q;
  setf.enter(f);
  q.enqueue(f);
  while (!q.empty()) {
    Face fc = q.dequeue();
    FaceFaceIter it(mesh, fc);
    for (Face fn; (fn = it.next());)
      if (setf.add(fn)) q.enqueue(fn);
  }
}

// Like GatherComponent, but it spreads through shared vertices, so faces that touch only at a
// corner fall in the same component.
void GatherComponentV(const Mesh& mesh, Face f, Set<MFace*>& setf) {
  assertx(setf.empty());
  Queue<MFace*> q;
  setf.enter(f);
  q.enqueue(f);
  while (!q.empty()) {
    Face fc = q.dequeue();
    FaceVertexIter vi(mesh, fc);
    for (Vertex v; (v = vi.next());) {
      VertexFaceIter it(mesh, v);
      for (Face fn; (fn = it.next());)
        if (setf.add(fn)) q.enqueue(fn);
    }
  }
}

// Enters one sample per boundary loop, equal to its edge count; every edge of a gathered loop goes
// into seen, so each loop is counted once, and Sbound.num() is the number of loops.
void MeshStatBoundaries(const Mesh& mesh, Stat& Sbound) {
  Set<MEdge*> seen;
  MeshEdgeIter ei(mesh);
  for (Edge e; (e = ei.next());) {
    if (!mesh.isBoundary(e) || seen.contains(e)) continue;
    Queue<MEdge*> q;
    GatherBoundary(mesh, e, q);
    int n = 0;
    while (!q.empty()) {
      seen.enter(q.dequeue());
      n++;
    }
    Sbound.enter(float(n));
  }
}

// One sample per edge-connected component, equal to its face count; Scompf.num() is the number of
// components.
void MeshStatComponents(const Mesh& mesh, Stat& Scompf) {
  Set<MFace*> seen;
  for (MapIter<int, MFace*> mi(mesh.fastiter_faces()); mi; mi.next()) {
    Face f = mi.value();
    if (seen.contains(f)) continue;
    Set<MFace*> setf;
    GatherComponent(mesh, f, setf);
    for (SetIter<MFace*> si(setf); si;) seen.enter(si.next());
    Scompf.enter(float(setf.num()));
  }
}

const char* MeshGenusString(const Mesh& mesh) {
  int nv = mesh.numVertices(), nf = mesh.numFaces(), ne = mesh.numEdges();
  Stat Sbound, Scompf;
  MeshStatBoundaries(mesh, Sbound);
  MeshStatComponents(mesh, Scompf);
  int nb = Sbound.num(), nc = Scompf.num();
  // Euler relation genus = (2c - (v - e + f) - b) / 2. A tetrahedron (v=4, f=4, e=6, c=1, b=0)
  // gives 0; a lone triangle (v=3, f=1, e=3, c=1, b=1) gives (2 - 1 - 1) / 2 = 0.
  double genus = (2. * nc - (nv + nf - ne) - nb) / 2.;
  int nse = 0, ncv = 0;
  {
    MeshEdgeIter ei(mesh);
    for (Edge e; (e = ei.next());)
      if (e->flags & GMesh::SHARPE) nse++;
  }
  for (MapIter<int, MVertex*> mi(mesh.fastiter_vertices()); mi; mi.next())
    if (mi.value()->flags & GMesh::CUSPV) ncv++;
  // The counts of sharp edges and cusp vertices are shown only when at least one exists.
  const char* suffix = nse + ncv > 0 ? hform("  sharpe=%d cuspv=%d", nse, ncv) : "";
  return hform("Genus: c=%d b=%d  v=%d f=%d e=%d  genus=%g%s\n", nc, nb, nv, nf, ne, genus, suffix);
}

// Closes the boundary loop through erep with new faces and returns them in ret_setf. A loop that
// passes through the same vertex twice is split, one face per pass. Each pass looks for the first
// vertex that appears twice as vertex2. If there is one, it rotates the queue to an edge ending at
// that vertex, then turns the run of edges up to one starting at that vertex into a face, and
// leaves the rest queued. With no repeat, the whole remaining queue becomes one face.
void MeshRemoveBoundary(Mesh& mesh, Edge erep, Set<MFace*>& ret_setf) {
  ret_setf.clear();
  Queue<MEdge*> q;
  GatherBoundary(mesh, erep, q);
  while (!q.empty()) {
    Vertex v = nullptr;
    {
      Set<MVertex*> seen;
      for (QueueIter<MEdge*> qi(q); qi;) {
        Vertex w = mesh.vertex2(qi.next());
        if (!seen.add(w)) {
          v = w;
          break;
        }
      }
    }
    Array<Vertex> va;
    if (v) {
      while (mesh.vertex2(q.front()) != v) q.enqueue(q.dequeue());
      for (;;) {
        Edge e = q.dequeue();
        va += mesh.vertex2(e);
        if (mesh.vertex1(e) == v) break;
      }
    } else {
      while (!q.empty()) va += mesh.vertex2(q.dequeue());
    }
    ret_setf.enter(mesh.createFace(va));
  }
}

// ---------------------------------------------------------------- retriangulation

namespace {

// The mesh whose vertex ids hashe reads; it must name the mesh that owns the edges of any SetEdge
// while that set is hashing.
const Mesh* g_hash_mesh = nullptr;

// The hash depends only on the two endpoint ids, combined in order, not on the edge pointer.
Univ hashe(const MEdge* e) {
  const Mesh& m = *g_hash_mesh;
  Edge ee = const_cast<Edge>(e);
  return Conv<int>::e(m.vertex1(ee)->id + 76541 * m.vertex2(ee)->id);
}

// Returns 0 only for the same edge pointer, so set membership is by identity.
int cmpe(const MEdge* e1, const MEdge* e2) { return e1 != e2; }

// p1 and p2 are the endpoints, and o1 and o2 are the far corners of the two adjacent triangles, so
// e needs a face on both sides.
void points_of(const GMesh& mesh, Edge e, Point& p1, Point& p2, Point& o1, Point& o2) {
  p1 = mesh.point(mesh.vertex1(e));
  p2 = mesh.point(mesh.vertex2(e));
  o1 = mesh.point(mesh.sideVertex1(e));
  o2 = mesh.point(mesh.sideVertex2(e));
}

}  // namespace

SetEdge::SetEdge() : HashStruct<MEdge>(hashe, cmpe) {}

// Returns 1 when swapping lowers the larger circumradius of the two triangles, which steers the
// mesh away from skinny triangles.
int CircumRadiusSwapCrit(const GMesh& mesh, Edge e) {
  assertx(!mesh.isBoundary(e));
  Point p1, p2, o1, o2;
  points_of(mesh, e, p1, p2, o1, o2);
  float before = std::max(CircumRadius(p1, p2, o1), CircumRadius(p1, o2, p2));
  float after = std::max(CircumRadius(p1, o2, o1), CircumRadius(p2, o1, o2));
  return before > after;
}

// Prefers the shorter diagonal; for example dist2(p1,p2)=5 against dist2(o1,o2)=3 returns 1, so
// the swap is made.
int DiagonalDistanceSwapCrit(const GMesh& mesh, Edge e) {
  assertx(!mesh.isBoundary(e));
  Point p1, p2, o1, o2;
  points_of(mesh, e, p1, p2, o1, o2);
  return dist2(p1, p2) > dist2(o1, o2);
}

// Drains sete one edge at a time and returns the number of swaps made. An edge is skipped if
// either fold test falls below mincos, if the swap is illegal, or if fdoswap declines. After a
// swap with recurse set, the edges of the two new faces join the set again so improvements spread.
int retriangulate(GMesh& mesh, SetEdge& sete, int recurse, Set<MVertex*>* setvr, float mincos,
                  EDGEF fdoswap, EDGEF fdel, EDGEF fadd) {
  assertx(fdoswap);
  // SetEdge::remove and add below hash through g_hash_mesh.
  g_hash_mesh = &mesh;
  int nswaps = 0;
  while (!sete.empty()) {
    Edge e = sete.removeone();
    assertx(!mesh.isBoundary(e));
    Point p1, p2, o1, o2;
    points_of(mesh, e, p1, p2, o1, o2);
    // The test is made from both sides of the edge. Since a cosine is never below -1, a mincos of
    // -2 (as TriangulateFace passes) never skips an edge.
    if (DihedralAngleCos(p1, p2, o1, o2) < mincos) continue;
    if (DihedralAngleCos(o1, o2, p2, p1) < mincos) continue;
    if (!mesh.legalEdgeSwap(e)) continue;
    if (!fdoswap(mesh, e)) continue;
    // fdel sees e before it is replaced, and fadd sees the new edge afterwards.
    if (fdel) fdel(mesh, e);
    Face fs[2] = {mesh.face1(e), mesh.face2(e)};
    // The edges of both old faces leave the work set before the swap. Without recursion they stay
    // out, so at most this one swap comes from them.
    for (Face f : fs) {
      FaceEdgeIter it(mesh, f);
      for (Edge ee; (ee = it.next());) sete.remove(ee);
    }
    Edge ne = mesh.swapEdge(e);
    if (fadd) fadd(mesh, ne);
    nswaps++;
    if (!recurse) continue;
    Face nfs[2] = {mesh.face1(ne), mesh.face2(ne)};
    for (Face f : nfs) {
      FaceEdgeIter it(mesh, f);
      for (Edge ee; (ee = it.next());) {
        if (ee == ne || mesh.isBoundary(ee)) continue;
        // With setvr, only edges whose two side vertices are both in setvr are queued again, which
        // keeps TriangulateFace's swaps inside the original polygon.
        if (setvr && (!setvr->contains(mesh.sideVertex1(ee)) || !setvr->contains(mesh.sideVertex2(ee))))
          continue;
        sete.add(ee);
      }
    }
  }
  return nswaps;
}

// Seeds the work set with every interior edge and lets the swaps spread.
int RetriangulateAll(GMesh& mesh, float mincos, EDGEF fdoswap, EDGEF fdel, EDGEF fadd) {
  g_hash_mesh = &mesh;
  SetEdge sete;
  MeshEdgeIter ei(mesh);
  for (Edge e; (e = ei.next());)
    if (!mesh.isBoundary(e)) sete.enter(e);
  return retriangulate(mesh, sete, 1, nullptr, mincos, fdoswap, fdel, fadd);
}

// Starts from a single edge but spreads to the neighbours of each swap.
int RetriangulateFromEdge(GMesh& mesh, Edge e, float mincos, EDGEF fdoswap, EDGEF fdel,
                          EDGEF fadd) {
  g_hash_mesh = &mesh;
  SetEdge sete;
  sete.enter(e);
  return retriangulate(mesh, sete, 1, nullptr, mincos, fdoswap, fdel, fadd);
}

// No recursion, so this returns 0 or 1.
int RetriangulateOneEdge(GMesh& mesh, Edge e, float mincos, EDGEF fdoswap, EDGEF fdel,
                         EDGEF fadd) {
  g_hash_mesh = &mesh;
  SetEdge sete;
  sete.enter(e);
  return retriangulate(mesh, sete, 0, nullptr, mincos, fdoswap, fdel, fadd);
}

// Splits a polygon into a fan from va[0], then improves the fan with circumradius swaps that stay
// among its own vertices. A pentagon va0..va4 becomes (0,1,2), (0,2,3) and (0,3,4), with diagonals
// 0-2 and 0-3 seeded. A face with 3 or fewer vertices is left alone and still returns 1. It
// returns 0, leaving the face as it was, if a fan diagonal already exists as a mesh edge.
int TriangulateFace(GMesh& mesh, Face f) {
  Array<Vertex> va;
  mesh.vertices(f, va);
  int nv = va.num();
  if (nv <= 3) {
    assertw1(nv>3);
    return 1;
  }
  for (int i = 2; i <= nv - 2; i++)
    if (mesh.queryEdge(va[0], va[i])) {
      assertw1(!mesh.queryEdge(va[0],va[i]));
      return 0;
    }
  mesh.destroyFace(f);
  for (int j = 0; j <= nv - 3; j++) mesh.createFace(va[0], va[j + 1], va[j + 2]);
  g_hash_mesh = &mesh;
  SetEdge sete;
  for (int i = 2; i <= nv - 2; i++) sete.enter(mesh.edge(va[0], va[i]));
  Set<MVertex*> setvr;
  for (int i = 0; i < nv; i++) setvr.enter(va[i]);
  retriangulate(mesh, sete, 1, &setvr, -2.f, CircumRadiusSwapCrit, nullptr, nullptr);
  return 1;
}

// ---------------------------------------------------------------- angles and costs

float EdgeDihedralAngleCos(const GMesh& mesh, Edge e) {
  // For non-triangular faces, the midpoint of the two face vertices next to the edge's ends stands
  // in for the opposite vertex. A boundary edge fails the f2 assert.
  Face f1 = mesh.face1(e), f2 = mesh.face2(e);
  assertx(f2);
  Vertex v1 = mesh.vertex1(e), v2 = mesh.vertex2(e);
  Point s1, s2;
  if (mesh.isTriangle(f1) && mesh.isTriangle(f2)) {
    s1 = mesh.point(mesh.sideVertex1(e));
    s2 = mesh.point(mesh.sideVertex2(e));
  } else {
    s1 = midpoint(mesh.point(mesh.ccwVertex(f1, v2)), mesh.point(mesh.clwVertex(f1, v1)));
    s2 = midpoint(mesh.point(mesh.ccwVertex(f2, v1)), mesh.point(mesh.clwVertex(f2, v2)));
  }
  return DihedralAngleCos(mesh.point(v1), mesh.point(v2), s1, s2);
}

// Only for interior vertices. The counter-clockwise ring is reversed before SolidAngle is called.
float VertexSolidAngle(const GMesh& mesh, Vertex v) {
  assertx(!mesh.numBoundaries(v));
  Array<Point> pa;
  VertexCcwVertexIter it(mesh, v);
  for (Vertex w; (w = it.next());) pa += mesh.point(w);
  Array<Point> rev(pa.num());
  for (int i = 0; i < pa.num(); i++) rev[i] = pa[pa.num() - 1 - i];
  return SolidAngle(mesh.point(v), rev, rev.num());
}

// Edge length times the smaller inradius of the adjacent triangles; it is small for short edges or
// skinny neighbours. A boundary edge uses only face1.
float CollapseEdgeHackCriterion(const GMesh& mesh, Edge e) {
  Point p1 = mesh.point(mesh.vertex1(e)), p2 = mesh.point(mesh.vertex2(e));
  float r = InRadius(p1, p2, mesh.point(mesh.sideVertex1(e)));
  if (mesh.face2(e)) r = std::min(r, InRadius(p1, mesh.point(mesh.sideVertex2(e)), p2));
  return dist(p1, p2) * r;
}

namespace {

// The faces around either end of e, each once, in visiting order.
void collapse_faces(const Mesh& mesh, Edge e, Array<Face>& af) {
  af.init(0);
  Face f1 = mesh.face1(e), f2 = mesh.face2(e);
  {
    VertexFaceIter it(mesh, mesh.vertex1(e));
    for (Face f; (f = it.next());) af += f;
  }
  // f1 and f2 hold both endpoints and were already added from vertex1's fan, so they are not added
  // again.
  VertexFaceIter it(mesh, mesh.vertex2(e));
  for (Face f; (f = it.next());)
    if (f != f1 && f != f2) af += f;
}

// The three points of a triangle, with its corners at v1 or v2 moved to newp.
void triangle_points(const GMesh& mesh, Face f, Vertex v1, Vertex v2, const Point* newp,
                     Polygon& poly) {
  mesh.polygon(f, poly);
  assertx(poly.num()==3);
  if (!newp) return;
  // The i-th half-edge from f->herep is paired with poly[i].
  HEdge he = f->herep;
  for (int i = 0; i < 3; i++, he = he->next)
    if (he->vert == v1 || he->vert == v2) poly[i] = *newp;
}

// Scalar triple product of the three corners taken as vectors from the origin, i.e. six times the
// signed volume of the tetrahedron they form with the origin.
float triple(const Polygon& poly) { return dot(cross(tovec(poly[0]), tovec(poly[1])), tovec(poly[2])); }

}  // namespace

// Cost is the absolute change in summed triple products when both ends move to their midpoint and
// f1 and f2 disappear, which is proportional to the enclosed volume change. A boundary vertex, or
// any remaining face whose normal turns by more than 90 degrees, returns 1e30 as an effective ban.
// ar_normals is filled and read in the same face order, so nnor pairs each face with its own
// normal.
float CollapseEdgeVolumeCriterion(const GMesh& mesh, Edge e) {
  Vertex v1 = mesh.vertex1(e), v2 = mesh.vertex2(e);
  if (mesh.isBoundary(v1) || mesh.isBoundary(v2)) return 1e30f;
  Face f1 = mesh.face1(e), f2 = mesh.face2(e);
  Array<Face> af;
  collapse_faces(mesh, e, af);
  Array<Vector> ar_normals;
  Polygon poly;
  float before = 0.f;
  for (int i = 0; i < af.num(); i++) {
    triangle_points(mesh, af[i], v1, v2, nullptr, poly);
    before += triple(poly);
    if (af[i] != f1 && af[i] != f2) ar_normals += poly.getnormaldir();
  }
  Point newp = midpoint(mesh.point(v1), mesh.point(v2));
  float after = 0.f;
  int nnor = 0;
  for (int i = 0; i < af.num(); i++) {
    if (af[i] == f1 || af[i] == f2) continue;
    triangle_points(mesh, af[i], v1, v2, &newp, poly);
    after += triple(poly);
    if (dot(poly.getnormaldir(), ar_normals[nnor++]) < 0.f) return 1e30f;
  }
  assertx(nnor==ar_normals.num());
  return std::fabs(after - before);
}

float CollapseEdgeQemCriterion(const GMesh& mesh, Edge e) {
  Vertex v1 = mesh.vertex1(e), v2 = mesh.vertex2(e);
  int b1 = mesh.isBoundary(v1), b2 = mesh.isBoundary(v2);
  // ii gives an interp fraction of 0, .5 or 1: the midpoint when both or neither end is on the
  // boundary, an endpoint when exactly one is.
  int ii = b1 && !b2 ? 2 : !b1 && b2 ? 0 : 1;
  Point newp = interp(mesh.point(v1), mesh.point(v2), float(ii) * .5f);
  Face f1 = mesh.face1(e), f2 = mesh.face2(e);
  Array<Face> af;
  collapse_faces(mesh, e, af);
  Array<Vector> ar_normals;
  Polygon poly;
  float sum = 0.f;
  for (int i = 0; i < af.num(); i++) {
    triangle_points(mesh, af[i], v1, v2, nullptr, poly);
    Vector n = poly.getnormal();
    // Signed distance from newp to the face's plane, since n is a unit normal; every face around
    // either end, including f1 and f2, adds its square.
    float d = pvdot(newp, n) - pvdot(poly[0], n);
    sum += d * d;
    if (af[i] != f1 && af[i] != f2) ar_normals += n;
  }
  int nnor = 0;
  for (int i = 0; i < af.num(); i++) {
    if (af[i] == f1 || af[i] == f2) continue;
    triangle_points(mesh, af[i], v1, v2, &newp, poly);
    if (dot(poly.getnormaldir(), ar_normals[nnor++]) < 0.f) return 1e30f;
  }
  assertx(nnor==ar_normals.num());
  return sum;
}

// ---------------------------------------------------------------- vertex normals

void Vnors::clear() {
  // Frees every per-face vector and then the map; resetting _mfnor makes later calls return at
  // once and tells ComputeVnors there is no per-face map.
  if (!_mfnor) return;
  for (MapIter<MFace*, Vector*> mi(*_mfnor); mi; mi.next()) delete mi.value();
  delete _mfnor;
  _mfnor = nullptr;
}

// Clamps rounding overshoot into acos's domain, so 1.0000003 gives 0, and warns only when the
// overshoot passes 0.001.
float myacos(float a) {
  if (a < -1.f) {
    assertw(a>-1.001f);
    a = -1.f;
  }
  if (a > 1.f) {
    assertw(a<1.001f);
    a = 1.f;
  }
  return std::acos(a);
}

// An edge counts as sharp at v if it is a boundary edge, carries SHARPE, or the corners at v on
// its two sides have different "wid" values. A missing corner, string or key makes it not sharp.
int sharp(const GMesh& mesh, Vertex v, Edge e) {
  if (mesh.isBoundary(e)) return 1;
  if (e->flags & GMesh::SHARPE) return 1;
  Corner cc = mesh.ccwCorner(v, e);
  if (!cc || !cc->string) return 0;
  Corner cw = mesh.clwCorner(v, e);
  if (!cw || !cw->string) return 0;
  const char* w1 = GMesh::string_key(cc->string, "wid");
  if (!w1) return 0;
  std::string s1 = w1;
  const char* w2 = GMesh::string_key(cw->string, "wid");
  if (!w2) return 0;
  return s1 != w2;
}

// Returns 0 for a regular crease: a boundary vertex with 4 neighbours, or an interior vertex with
// 6 neighbours whose two sharp edges are opposite. For example, sharp edges at ring indices 1 and
// 4 differ by 3, giving 0. An interior valence-6 vertex with other than two sharp edges fails the
// assert.
int extraordinarycreasev(const GMesh& mesh, Vertex v) {
  Array<Vertex> ring;
  VertexCcwVertexIter it(mesh, v);
  for (Vertex w; (w = it.next());) ring += w;
  if (mesh.isBoundary(v)) return ring.num() == 4 ? 0 : 1;
  if (ring.num() != 6) return 1;
  int sharpef = 0, first = -1, second = -1;
  for (int i = 0; i < 6; i++)
    if (sharp(mesh, v, mesh.edge(v, ring[i]))) {
      if (!sharpef) first = i;
      else second = i;
      sharpef++;
    }
  assertx(sharpef==2);
  return second - first == 3 ? 0 : 1;
}

namespace {

Vnors::NorType default_rule() {
  // The environment is read on the first call only; later calls return the cached choice.
  static int decided = 0;
  static Vnors::NorType default_nor_type = Vnors::DEFAULT_NOR;
  if (!decided) {
    decided = 1;
    if (GetenvValue("SUM_NOR"))
      default_nor_type = Vnors::SUM_NOR;
    else if (GetenvValue("AREA_NOR"))
      default_nor_type = Vnors::AREA_NOR;
    else if (GetenvValue("TARVO_NOR"))
      default_nor_type = Vnors::TARVO_NOR;
    else if (GetenvValue("SUBDIV_NOR"))
      default_nor_type = Vnors::SUBDIV_NOR;
    else if (GetenvValue("ANGLE_NOR"))
      default_nor_type = Vnors::ANGLE_NOR;
    if (default_nor_type != Vnors::DEFAULT_NOR)
      assertw(default_nor_type==Vnors::DEFAULT_NOR);
    else
      default_nor_type = Vnors::ANGLE_NOR;
  }
  return default_nor_type;
}

int parse_normal(const char* s, Vector& nor) {
  // Expects "( x y z )" and returns 1 only when all three numbers are read.
  return !assertw(sscanf(s,"( %g %g %g )", &nor[0],&nor[1],&nor[2])==3);
}

Vector face_unit_normal(const GMesh& mesh, Face f) {
  // One static Polygon is shared between calls.
  static Polygon poly;
  mesh.polygon(f, poly);
  return poly.getnormal();
}

// Weighted sum of points whose weights add up to 0: a vector.
struct WSum {
  Homogeneous h;
  void add(const Point& p, float w) { h += p * w; }
  Vector vec() const { return toVector(h); }
};

}  // namespace

// Computes the normal(s) at v and returns the number of regions, which are fans of faces bounded
// by sharp edges. The result is either one normal in vnors._nor or a per-face map in vnors._mfnor.
// String normals take precedence: a vertex "normal" with no corner normals is returned as is, and
// corner normals override the estimated per-face values at the end.
int ComputeVnors(const GMesh& mesh, Vertex v, Vnors& vnors, Vnors::NorType nortype) {
  static Set<MFace*> setfvis;
  static Array<Vertex> av;
  static Array<Face> af;
  // 1. Normals stored in the strings.
  Vector vnor(0.f, 0.f, 0.f);
  bool have_vnor = false;
  if (const char* s = GMesh::string_key(v->string, "normal")) have_vnor = parse_normal(s, vnor);
  int ncnor = 0;
  {
    VertexHEdgeIter it(mesh, v);
    for (Corner c; (c = it.next());)
      if (GMesh::string_key(c->string, "normal")) ncnor++;
  }
  if (have_vnor && ncnor) krwarning("Have both vertex and corner normals");
  if (have_vnor && !ncnor) {
    vnors.clear();
    vnors._nor = vnor;
    return 1;
  }
  // 2. Rule.
  if (nortype == Vnors::DEFAULT_NOR) nortype = default_rule();
  if (nortype == Vnors::SUBDIV_NOR && !mesh.isNice(v)) {
    krwarning("attempt to eval subdiv normal at non-nice vertex");
    nortype = Vnors::ANGLE_NOR;
  }
  // 3. Preparation.
  const Point vp = mesh.point(v);
  int nfaces = 0;
  {
    VertexFaceIter it(mesh, v);
    for (Face f; (f = it.next());) {
      nfaces++;
      // A per-face map left from an earlier call is kept only if its keys are exactly the faces
      // around v; the count check below catches extra keys.
      if (vnors._mfnor && !vnors._mfnor->contains(f)) vnors.clear();
    }
  }
  if (vnors._mfnor && vnors._mfnor->num() != nfaces) vnors.clear();
  int nsharpe = 0;
  {
    VertexEdgeIter it(mesh, v);
    for (Edge e; (e = it.next());)
      if (sharp(mesh, v, e)) nsharpe++;
  }
  bool iscusp = v->flags & GMesh::CUSPV;
  setfvis.clear();
  // 4. Regions.
  int nregions = 0;
  Array<Face> faces;
  {
    VertexFaceIter it(mesh, v);
    for (Face f; (f = it.next());) faces += f;
  }
  for (int fi = 0; fi < faces.num(); fi++) {
    Face f0 = faces[fi];
    if (setfvis.contains(f0)) continue;
    nregions++;
    // Find the start of the region. At a cusp with at most one sharp edge
    // every face is a region of its own, so the walk starts at the face.
    Face fs = f0;
    bool closed = false;
    // Walks backwards across non-sharp edges until a sharp edge marks the region's start, or until
    // it returns to f0, meaning the fan has no sharp edge and is closed.
    for (; !(iscusp && nsharpe <= 1);) {
      Edge e = mesh.ccwEdge(fs, v);
      if (sharp(mesh, v, e)) break;
      Face fn = mesh.oppFace(fs, e);
      if (fn == f0) {
        closed = true;
        break;
      }
      fs = fn;
    }
    av.init(0);
    af.init(0);
    // Walks forward, collecting each face and the corner vertex after v. An open region also gets
    // the vertex across its closing sharp edge, so avn = faces + 1 there, while avn = faces for a
    // closed fan.
    for (Face fc = fs;;) {
      Corner c = mesh.corner(v, fc);
      av += c->next->vert;
      af += fc;
      Edge e = c->edge;
      Vertex across = c->prev->vert;
      // At a cusp with at most one sharp edge, each face is its own region, holding its two other
      // vertices.
      if (iscusp && nsharpe <= 1) {
        av += across;
        break;
      }
      if (!closed && sharp(mesh, v, e)) {
        if (across != av[0]) av += across;
        break;
      }
      fc = mesh.oppFace(fc, e);
      if (closed && fc == fs) break;
    }
    int avn = av.num();
    Vector vec(0.f, 0.f, 0.f);
    switch (nortype) {
      case Vnors::SUM_NOR:
        for (int i = 0; i < af.num(); i++) vec += face_unit_normal(mesh, af[i]);
        break;
      case Vnors::AREA_NOR:
        for (int i = 0; i < af.num(); i++) vec += face_unit_normal(mesh, af[i]) * mesh.area(af[i]);
        break;
      case Vnors::TARVO_NOR:
        for (int i = 0; i < af.num(); i++) {
          float area = mesh.area(af[i]);
          if (!area) {
            assertw1(area);
            continue;
          }
          // The TARVO rule weights each unit normal by 1/area², and a zero-area face is skipped
          // rather than dividing by zero.
          vec += face_unit_normal(mesh, af[i]) / (area * area);
        }
        break;
      case Vnors::SUBDIV_NOR: {
        Vector F(0.f, 0.f, 0.f);
        // F is a rough fan normal from consecutive ring cross products, used only to orient the
        // tangent cross products below.
        for (int i = 0; i + 1 < avn; i++) F += cross(av[i]->point - vp, av[i + 1]->point - vp);
        const Point& first = av[0]->point;
        const Point& last = av[avn - 1]->point;
        if (nsharpe > 2 || iscusp) {
          vec = cross(first - vp, last - vp);
          if (avn > 2 && dot(vec, F) < 0.f) {
            krwarning("flipnor_corner");
            vec = -vec;
          }
        } else if (nsharpe == 2 && !extraordinarycreasev(mesh, v)) {
          assertx(avn==4);
          Vector t1 = av[3]->point - av[0]->point;
          WSum t2;
          t2.add(vp, 1.f);
          t2.add(av[0]->point, .5f);
          t2.add(av[3]->point, .5f);
          t2.add(av[1]->point, -1.f);
          t2.add(av[2]->point, -1.f);
          vec = cross(t1, t2.vec());
          if (dot(vec, F) < 0.f) {
            krwarning("flipnor_regcrease");
            vec = -vec;
          }
        } else if (nsharpe == 2) {
          Vector t1 = last - first;
          WSum t2;
          if (avn == 2) {
            t2.add(vp, 2.f);
            t2.add(av[0]->point, -1.f);
            t2.add(av[1]->point, -1.f);
          } else if (avn == 3) {
            t2.add(vp, 1.f);
            t2.add(av[1]->point, -1.f);
          } else {
            int k = avn - 1;
            // Extraordinary crease with k = avn - 1 interior segments: for avn=5, k=4 and theta =
            // pi/4, so the end points get weight sin(pi/4) and av[i] gets (2cos(pi/4) -
            // 2)sin(i*pi/4) for i = 1..3.
            float theta = 3.14159265f / float(k);
            t2.add(first, std::sin(theta));
            t2.add(last, std::sin(theta));
            for (int i = 1; i <= k - 1; i++)
              t2.add(av[i]->point, (2.f * std::cos(theta) - 2.f) * std::sin(float(i) * theta));
          }
          vec = cross(t1, t2.vec());
          if (avn > 2 && dot(vec, F) < 0.f) {
            krwarning("flipnor_crease");
            vec = -vec;
          }
        } else {
          WSum t1, t2;
          // Smooth case: two tangents from the ring weighted by Trig's cosine and sine values at i
          // of avn.
          for (int i = 0; i < avn; i++) {
            t1.add(av[i]->point, Trig::cosf(i, avn));
            t2.add(av[i]->point, Trig::sinf(i, avn));
          }
          vec = cross(t1.vec(), t2.vec());
        }
        break;
      }
      default:  // ANGLE_NOR
        for (int i = 0; i < af.num(); i++) {
          // Angle-weighted sum. The modulo wraps only in a closed fan, where av and af are the
          // same length; an open fan already has one extra vertex.
          Vector d1 = av[i]->point - vp, d2 = av[(i + 1) % avn]->point - vp;
          d1.normalize();
          d2.normalize();
          vec += face_unit_normal(mesh, af[i]) * myacos(dot(d1, d2));
        }
        break;
    }
    if (!vec.normalize()) assertw1(vec.normalize());
    // One region covering every face means a single normal for v, so the per-face map is dropped
    // and the loop ends.
    if (af.num() == nfaces) {
      vnors.clear();
      vnors._nor = vec;
      break;
    }
    // The map is created lazily with an entry for every face, so get never misses for faces around
    // v.
    if (!vnors._mfnor) {
      vnors._mfnor = new Map<MFace*, Vector*>;
      for (int i = 0; i < faces.num(); i++) vnors._mfnor->enter(faces[i], new Vector(0.f, 0.f, 0.f));
    }
    for (int i = 0; i < af.num(); i++) {
      *vnors._mfnor->get(af[i]) = vec;
      setfvis.enter(af[i]);
    }
  }
  // 5. Corner normals from the strings.
  if (ncnor) {
    // Faces without a valid corner normal keep the vertex normal when there is one, otherwise the
    // estimated value.
    if (have_vnor) vnors._nor = vnor;
    if (!vnors._mfnor) {
      vnors._mfnor = new Map<MFace*, Vector*>;
      for (int i = 0; i < faces.num(); i++) vnors._mfnor->enter(faces[i], new Vector(vnors._nor));
    }
    VertexHEdgeIter it(mesh, v);
    for (Corner c; (c = it.next());) {
      Vector nor;
      const char* s = GMesh::string_key(c->string, "normal");
      if (s && parse_normal(s, nor)) {
        *vnors._mfnor->get(c->face) = nor;
      } else if (have_vnor) {
        krwarning("Missing corner normal, using vertex normal");
        *vnors._mfnor->get(c->face) = vnor;
      } else {
        krwarning("Missing corner normal, using estimated normal");
      }
    }
  }
  return nregions;
}

// ---------------------------------------------------------------- projection

float LBDistPTri(const Point& p, const Point& p1, const Point& p2, const Point& p3) {
  // Lower bound on the distance from p to the triangle: the largest per-axis gap to its bounding
  // box, or 0 inside the box. For p.x=5 with the box spanning x 0..2, the gap is 3.
  float d = 0.f;
  for (int c = 0; c < 3; c++) {
    float lo = std::min(p1[c], std::min(p2[c], p3[c]));
    float hi = std::max(p1[c], std::max(p2[c], p3[c]));
    float g = std::max(lo - p[c], p[c] - hi);
    if (g > d) d = g;
  }
  return d;
}

float ProjectPNeighb(const GMesh& mesh, const Point& p, Face& pf, Bary& ret_bary,
                     Point& ret_clp, int fast) {
  // Set from the environment once; it forces the neighbourhood search on every call.
  static const int slowproj = GetenvValue("SLOWPROJECT");
  static Pqueue<MFace*> pq;
  static Stat Sprojquick("Sprojquick", 1, 1), Sprojnei("Sprojnei", 1, 1), Sprojf("Sprojf", 1, 1),
      Sprojunexp("Sprojunexp", 1, 1);
  if (slowproj) {
    assertw1(!slowproj);
    fast = 0;
  }
  auto smooth_of = [&mesh, fast](Face f) {
    if (!fast) return 0;
    FaceEdgeIter it(mesh, f);
    for (Edge e; (e = it.next());)
      if (e->flags & GMesh::SHARPE) return 0;
    return 1;
  };
  auto project = [&mesh, &p](Face f, Bary& b, Point& clp) {
    Array<Vertex> va;
    mesh.vertices(f, va);
    assertx(va.num()==3);
    return ProjectPTri(p, va[0]->point, va[1]->point, va[2]->point, b, clp);
  };
  // smooth is true only in fast mode for a face with no sharp edge; only then may a result well
  // inside the face be returned at once.
  int smooth = smooth_of(pf);
  Bary b;
  Point clp;
  float mind2 = project(pf, b, clp);
  float nearestedge = std::min(b[0], std::min(b[1], b[2]));
  // The smallest of three barycentric coordinates is at most 1/3; under .08 the closest point lies
  // near an edge, so neighbours may be closer.
  assertx(nearestedge>=0 && nearestedge<.34);
  bool start_near = nearestedge < .08f;
  if (smooth && !start_near) {
    Sprojquick.enter(1.f);
    ret_bary = b;
    ret_clp = clp;
    return mind2;
  }
  Sprojquick.enter(0.f);
  Set<MFace*> visited;
  visited.enter(pf);
  int rings = 0, nconsidered = 1;
  // Each round queues the unvisited faces around pf's vertices by squared lower bound and projects
  // only those whose bound beats the best distance so far. If a new face wins, the candidates
  // become visited and the search repeats around it; otherwise the search stops.
  for (;;) {
    Array<Vertex> va;
    mesh.vertices(pf, va);
    assertx(va.num()==3);
    Array<Face> cands;
    pq.clear();
    for (int j = 0; j < 3; j++) {
      // In the smooth case, vertex j is skipped when both other coordinates exceed .08, i.e. the
      // closest point is away from both edges at va[j].
      if (smooth && b[(j + 1) % 3] > .08f && b[(j + 2) % 3] > .08f) continue;
      VertexFaceIter it(mesh, va[j]);
      for (Face f; (f = it.next());) {
        if (visited.contains(f) || cands.contains(f)) continue;
        cands += f;
        Array<Vertex> fv;
        mesh.vertices(f, fv);
        assertx(fv.num()==3);
        float lb = LBDistPTri(p, fv[0]->point, fv[1]->point, fv[2]->point);
        pq.enter(f, lb * lb);
      }
    }
    nconsidered += cands.num();
    Face oldpf = pf;
    while (!pq.empty() && pq.minpriority() < mind2) {
      Face f = pq.removemin();
      Bary fb;
      Point fclp;
      float d2 = project(f, fb, fclp);
      if (d2 < mind2) {
        mind2 = d2;
        pf = f;
        b = fb;
        clp = fclp;
        smooth = smooth_of(f);
      }
    }
    if (pf != oldpf && !visited.contains(pf)) {
      for (int i = 0; i < cands.num(); i++) visited.enter(cands[i]);
      rings++;
      continue;
    }
    break;
  }
  Sprojnei.enter(float(rings));
  Sprojf.enter(float(nconsidered));
  // Records whether a neighbour search that went past the first face started from a point that was
  // not near an edge.
  if (rings) Sprojunexp.enter(start_near ? 0.f : 1.f);
  ret_bary = b;
  ret_clp = clp;
  return mind2;
}

// Trelso: greedy edge-collapse simplification of a triangle mesh, priced by a
// least-squares fit of geometry and appearance to point samples of the input
// surface (or by simpler measures chosen by option), with reversible records.
#include "trelso/Trelso.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Kr/Bbox.h"
#include "Kr/FileIO.h"
#include "Kr/Facedistance.h"
#include "Kr/GMesh.h"
#include "Kr/GeomOp.h"
#include "Kr/Kr.h"
#include "Kr/MeshOp.h"
#include "Kr/Options.h"
#include "Kr/Pqueue.h"
#include "Kr/Random.h"
#include "Kr/Stat.h"
#include "Kr/Timer.h"
#include "trelso/Qem.h"

namespace {

// BIGFLOAT in the first component of a colour, normal or uv marks that attribute as absent.
// BADCOST marks an edge that cannot be collapsed. BAD_DIH is the penalty for a bad dihedral when
// -dihallow is set.
constexpr float BIGFLOAT = 1e30f;
constexpr float BADCOST = 1e30f;
constexpr float BAD_DIH = 1e20f;

// ------------------------------------------------------------------ options

int numpts = -1;
// Target face count. optimize stops once the mesh has this many faces or fewer, and then resets it
// to 0.
int nfaces = 0;
float colfac = 0.1f;
float norfac = 0.02f;
float desdfac = 0.f;
float desnfac = 0.f;
float bspherefac = 0.f;
float edgepathfac = 0.f;
float tvcfac = 0.f;
float tvcpqa = 0.f;
int tvcowid = 0;
int dihallow = 0;
int strict_sharp = 0;
int no_fit_geom = 0;
int fit_colors = 1;
int fit_normals = 0;
int nooutput = 0;
// A negative value means that perhaps_initialize chooses it: 1 with -minqem, 4 otherwise.
float neptfac = -1.f;
int affectpq = 2;
int miniiall = 0;
int minii1 = 0;
int nominii1 = 0;
int minii2 = 0;
int no_simp_bnd = 0;
int attrib_project = 0;
float gspring = 0.f;
// Threshold on the cosine of the dihedral angle, used by bad_dihedral.
float gmindih = -1.f / 3.f;
int rnor001 = 0;
int relerr = 0;
int maxerr = 0;
const char* ter_grid = nullptr;
int terrain = 0;
int jittervertices = 0;
int innerhull = 0;
int hull = 0;
int minvolume = 0;
int minarea = 0;
int minedgelength = 0;
int minvdist = 0;
int minqem = 0;
int minaps = 0;
int qembrask = 0;
int qemlocal = 1;
int qemvolume = 1;
int qemweight = 1;
int qemcache = 0;
int wedge_materials = 1;
float mresid = 0.f;
// A value of 0 turns off the valence check in try_ecol_legal.
int maxvalence = 32;

int verb = 1;
int sdebug = GetenvValue("DEBUG");

// ------------------------------------------------------------------- state

GMesh mesh;
Bbox gbbox;
float gdiam = 0.f;
// gcolc and gnorc are the squares of gdiam times colfac and norfac, and they scale colour and
// normal errors into squared-distance units. offset_cost is added to every collapse cost.
float gcolc = 0.f, gnorc = 0.f, offset_cost = 0.f;
int have_ccolors = 0;
int has_wad2 = 0;
float sqrt_neptfac = 0.f;
int g_necols = 0;
// Set only by -progressive. Its presence also turns on the residual computation in
// reproject_locally.
std::unique_ptr<WFile> wfile_prog;
int prog_announced = 0;

// Attributes of one wedge, a set of corners at a vertex that share colour, normal and uv. A
// component equal to BIGFLOAT means the attribute is absent.
struct WedgeInfo {
  float col[3];
  Vector nor;
  float uv[2];
};
// Indexed by wedge id, as stored in each corner's c_wedge_id slot.
std::vector<WedgeInfo> gwinfo;
// Indexed by material id. Each entry is the face string written back to faces of that material.
std::vector<std::string> material_strings;

// Samples of the input surface. Each face and each sharp edge keeps the
// indices of the samples attached to it; a sample remembers its place in that
// list so that it can leave it in constant time.
struct FPt {
  // cmf is the face the sample is attached to, and dist2 is its squared distance to that face
  // after the last reprojection. col_err2 and nor_err2 are the squared colour and normal
  // differences there. pos is its index in cmf's list, or -1 when detached.
  Point p;
  Face cmf = nullptr;
  float dist2 = 0.f;
  Vector nor;
  float nor_err2 = 0.f;
  float col[3] = {0.f, 0.f, 0.f};
  float col_err2 = 0.f;
  int pos = -1;
};
struct EPt {
  Point p;
  Edge cme = nullptr;
  float dist2 = 0.f;
  int pos = -1;
};
std::vector<FPt> fpts;
std::vector<EPt> epts;
typedef std::vector<int> IndexList;

// ------------------------------------------------- per-element attribute slots

void construct_null_list(void* p) { *static_cast<IndexList**>(p) = nullptr; }
// Frees the sample list owned by a face or an edge slot when that element is destroyed.
void destroy_list(void* p) {
  delete *static_cast<IndexList**>(p);
  *static_cast<IndexList**>(p) = nullptr;
}

// Per-element slots are allocated once, at static initialisation, for corners (wedge ids), faces
// (material id and sample list), edges (sample list and mark) and vertices (descendant counts).
const int k_c_wid = Sac<MHEdge>::allocate(sizeof(int));
const int k_c_owid = Sac<MHEdge>::allocate(sizeof(int));
const int k_f_matid = Sac<MFace>::allocate(sizeof(int));
const int k_f_pts = Sac<MFace>::allocate(sizeof(IndexList*), construct_null_list, destroy_list);
const int k_e_pts = Sac<MEdge>::allocate(sizeof(IndexList*), construct_null_list, destroy_list);
const int k_e_mark = Sac<MEdge>::allocate(sizeof(int));
const int k_v_desn = Sac<MVertex>::allocate(sizeof(int));
const int k_v_desh = Sac<MVertex>::allocate(sizeof(int));
// Bounding spheres by vertex id (ids never grow during simplification).
std::vector<Point> g_bsc;
std::vector<float> g_bsr;

inline int& c_wedge_id(Corner c) { return c->sac.access<int>(k_c_wid); }
inline int& c_tvc_owid(Corner c) { return c->sac.access<int>(k_c_owid); }
inline int& f_matid(Face f) { return f->sac.access<int>(k_f_matid); }
inline IndexList*& f_setpts(Face f) { return f->sac.access<IndexList*>(k_f_pts); }
inline IndexList*& e_setpts(Edge e) { return e->sac.access<IndexList*>(k_e_pts); }
inline int& e_mark(Edge e) { return e->sac.access<int>(k_e_mark); }
inline int& v_desn(Vertex v) { return v->sac.access<int>(k_v_desn); }
inline int& v_desh(Vertex v) { return v->sac.access<int>(k_v_desh); }
inline Point& v_bsc(Vertex v) { return g_bsc[v->id]; }
inline float& v_bsr(Vertex v) { return g_bsr[v->id]; }

// A null list means the element has never held a sample, so it counts as zero.
int num_pts(Face f) { return f_setpts(f) ? int(f_setpts(f)->size()) : 0; }
int num_pts(Edge e) { return e_setpts(e) ? int(e_setpts(e)->size()) : 0; }

// ------------------------------------------------------------ mesh walking

template <typename F>
void for_vertices(F fn) {
  for (MapIter<int, MVertex*> mi(mesh.fastiter_vertices()); mi; mi.next()) fn(mi.value());
}
template <typename F>
void for_faces(F fn) {
  for (MapIter<int, MFace*> mi(mesh.fastiter_faces()); mi; mi.next()) fn(mi.value());
}
template <typename F>
void for_edges(F fn) {
  MeshEdgeIter it(mesh);
  for (Edge e; (e = it.next());) fn(e);
}

// The half-edge from v to w, or null.
inline Vector vec(const Point& p) { return Vector(p[0], p[1], p[2]); }
inline HEdge hedge(Vertex v, Vertex w) { return mesh.queryHEdge(v, w); }
// Face across the edge (v, w) from face f, or null.
Face face_across(Face f, Vertex v, Vertex w) {
  // On a boundary edge the other face is null, and null is returned.
  Edge e = mesh.queryEdge(v, w);
  if (!e) return nullptr;
  Face a = mesh.face1(e), b = mesh.face2(e);
  return a == f ? b : a;
}
// The wedge id of v's corner in face f.
inline int w_of(Vertex v, Face f) { return c_wedge_id(mesh.corner(v, f)); }

// Statistics named as the system names them; created on first use.
#define TSTAT(name)                            \
  static Stat name(#name, verb > 1, 1);        \
  name

// ------------------------------------------------------ discontinuities

int same_discrete(Face f1, Face f2) { return f_matid(f1) == f_matid(f2); }
// Requires an interior edge, because both faces are read.
int edge_discrete_bnd(Edge e) {
  assertx(!mesh.isBoundary(e));
  return f_matid(mesh.face1(e)) != f_matid(mesh.face2(e));
}
int same_scalar(Corner c1, Corner c2) { return c_wedge_id(c1) == c_wedge_id(c2); }
// True when the corners on the two sides of e at v belong to different wedges.
int hedge_scalar_bnd(Vertex v, Edge e) {
  assertx(!mesh.isBoundary(e));
  return c_wedge_id(mesh.ccwCorner(v, e)) != c_wedge_id(mesh.clwCorner(v, e));
}
int edge_scalar_bnd(Edge e) {
  return hedge_scalar_bnd(mesh.vertex1(e), e) || hedge_scalar_bnd(mesh.vertex2(e), e);
}
// An edge is sharp when it is on the boundary, separates two materials, or separates two wedges at
// either end.
int edge_sharp(Edge e) {
  return mesh.isBoundary(e) || edge_discrete_bnd(e) || edge_scalar_bnd(e);
}
int vertex_num_sharpe(Vertex v) {
  int n = 0;
  VertexEdgeIter it(mesh, v);
  for (Edge e; (e = it.next());) n += edge_sharp(e);
  return n;
}
// Boundary edges count as well, so the result is non-zero exactly when the attributes at v are not
// single-valued.
int vertex_num_hedge_scalar_bnd(Vertex v) {
  int n = 0;
  VertexEdgeIter it(mesh, v);
  for (Edge e; (e = it.next());) n += mesh.isBoundary(e) || hedge_scalar_bnd(v, e);
  return n;
}

// ------------------------------------------------------- wedge records

int differ(float a, float b) { return std::fabs(a - b) > 1e-6f; }
// Returns 1 when any component differs by more than 1e-6. Two absent attributes both hold BIGFLOAT
// and compare equal.
int compare_wi(const WedgeInfo& a, const WedgeInfo& b) {
  for (int c = 0; c < 3; c++)
    if (differ(a.col[c], b.col[c]) || differ(a.nor[c], b.nor[c])) return 1;
  return differ(a.uv[0], b.uv[0]) || differ(a.uv[1], b.uv[1]);
}

void interp_floats(float* out, const float* a, const float* b, int n, int ii) {
  assertx(ii>=0 && ii<=2);
  // ii counts halves of weight on a: 2 gives a, 0 gives b, and 1 the mean. The result is undefined
  // only if a side that carries weight is undefined. For example, with ii 0 the weight on a is 0,
  // so an undefined a is ignored.
  if ((a[0] == BIGFLOAT && ii > 0) || (b[0] == BIGFLOAT && ii <= 1)) {
    for (int i = 0; i < n; i++) out[i] = BIGFLOAT;
    return;
  }
  float fa = ii / 2.f, fb = 1.f - fa;
  for (int i = 0; i < n; i++) out[i] = fa * a[i] + fb * b[i];
}

void normalize_if_defined(Vector& v) {
  // Undefined normals are left as they are, and a zero vector is left unchanged rather than
  // divided by zero.
  if (v[0] == BIGFLOAT) return;
  float m2 = mag2(v);
  if (m2 > 0.f) v = v / std::sqrt(m2);
}

void interp_wi(WedgeInfo& out, const WedgeInfo& a, const WedgeInfo& b, int ii) {
  interp_floats(out.col, a.col, b.col, 3, ii);
  float na[3] = {a.nor[0], a.nor[1], a.nor[2]}, nb[3] = {b.nor[0], b.nor[1], b.nor[2]}, no[3];
  interp_floats(no, na, nb, 3, ii);
  out.nor = Vector(no[0], no[1], no[2]);
  normalize_if_defined(out.nor);
  interp_floats(out.uv, a.uv, b.uv, 2, ii);
}

// Colour and uv come from the corner's string keys and default to BIGFLOAT. The normal is read
// from the precomputed vertex normals of the corner's face, and a zero normal is replaced by
// (1,0,0).
void construct_wi(Corner c, const Vnors& vnors, WedgeInfo& wi) {
  for (int i = 0; i < 3; i++) wi.col[i] = BIGFLOAT;
  if (const char* s = mesh.corner_key(c, "rgb"))
    assertw(sscanf(s,"( %g %g %g )",&wi.col[0],&wi.col[1],&wi.col[2])==3);
  Vector nor = vnors.norm(mesh.corner_face(c));
  assertx(nor[0]!=BIGFLOAT);
  float m2 = mag2(nor);
  if (m2 > 0.f) {
    nor = nor / std::sqrt(m2);
  } else {
    krassert(1, "assertw1(nor.normalize())", __FILE__, __LINE__);
    krwarning("Normal is zero, setting arbitrarily to (1,0,0)");
    nor = Vector(1.f, 0.f, 0.f);
  }
  wi.nor = nor;
  wi.uv[0] = wi.uv[1] = BIGFLOAT;
  if (const char* s = mesh.corner_key(c, "uv")) assertw(sscanf(s,"( %g %g )",&wi.uv[0],&wi.uv[1])==2);
}

// ------------------------------------------------------- attribute parsing

void parse_mesh_material_identifiers() {
  // Distinct face strings in the order of their first face.
  std::unordered_map<std::string, int> index;
  // distinct holds each face string once, index maps a string to its position, and face_str
  // remembers which string each face had.
  std::vector<std::string> distinct;
  std::vector<std::pair<Face, int>> face_str;
  for_faces([&](Face f) {
    assertx(mesh.isTriangle(f));
    std::string s = f->string ? f->string : "";
    auto it = index.find(s);
    int i;
    if (it == index.end()) {
      i = int(distinct.size());
      index.emplace(s, i);
      distinct.push_back(s);
    } else {
      i = it->second;
    }
    face_str.emplace_back(f, i);
  });
  // Maps each distinct string to its material id, or -1 until one is given.
  std::vector<int> matid_of(distinct.size(), -1);
  std::vector<char> claimed;
  material_strings.clear();
  int nwith = 0;
  // Strings that already carry a matid keep it. Two strings claiming the same id fail the
  // assertion, and ids skipped between them leave empty entries.
  for (size_t i = 0; i < distinct.size(); i++) {
    const char* v = GMesh::string_key(distinct[i].c_str(), "matid");
    if (!v) continue;
    int matid = atoi(v);
    assertx(matid>=0);
    if (int(material_strings.size()) <= matid) {
      material_strings.resize(matid + 1);
      claimed.resize(matid + 1, 0);
    }
    assertx(!claimed[matid]);
    claimed[matid] = 1;
    material_strings[matid] = distinct[i];
    matid_of[i] = matid;
    nwith++;
  }
  // Counts the ids below the largest explicit one that no string claimed.
  int unused = int(material_strings.size()) - nwith;
  int nwithout = 0;
  // Strings without a matid receive fresh ids after the largest explicit one. The new id is also
  // written into the stored string, so the output names it.
  for (size_t i = 0; i < distinct.size(); i++) {
    if (matid_of[i] >= 0) continue;
    int m = int(material_strings.size());
    const char* s = GMesh::string_update(distinct[i].c_str(), "matid", hform("%d", m));
    material_strings.push_back(s ? s : "");
    matid_of[i] = m;
    nwithout++;
  }
  SHOWDF("Materials=%d: %d with matid (%d unused), %d without matid\n",
         int(material_strings.size()), nwith, unused, nwithout);
  SHOWFF("nmaterials=%d\n", int(material_strings.size()));
  for (const std::string& s : material_strings) SHOWFF("%s\n", s.c_str());
  // Faces are given their material id only after every string has an id.
  for (auto& fs : face_str) f_matid(fs.first) = matid_of[fs.second];
}

int parse_int_key(const char* s) { return s ? atoi(s) : 0; }

void parse_mesh_wedge_identifiers() {
  // nwidfound counts corners that carry a wid key, and maxvid sizes the wedge table when no wids
  // are given.
  int maxvid = 1, nwidfound = 0, maxwid = 0;
  for_vertices([&](Vertex v) {
    maxvid = std::max(maxvid, v->id);
    VertexHEdgeIter it(mesh, v);
    for (Corner c; (c = it.next());) {
      const char* s = mesh.corner_key(c, "wid");
      if (!s) continue;
      nwidfound++;
      int wid = atoi(s);
      assertx(wid>0);
      maxwid = std::max(maxwid, wid);
    }
  });
  SHOWFF("Found %d/%d existing wid's\n", nwidfound, maxwid);
  // Wids must be on every corner or on none; a partial set fails.
  assertx(!nwidfound || nwidfound==mesh.numFaces()*3);
  gwinfo.clear();
  // Without given wids, the first wedge of each vertex reuses the vertex id, so the table is sized
  // by the largest vertex id. Further wedges are appended.
  if (!nwidfound) gwinfo.resize(maxvid + 1);
  int ncolored = 0;
  for_vertices([&](Vertex v) {
    if (const char* s = GMesh::string_key(v->string, "normal")) {
      Vector nor;
      assertx(sscanf(s,"( %g %g %g )",&nor[0],&nor[1],&nor[2])==3);
      // Explicit zero normals are removed from the strings before normals are computed, so they
      // cannot yield an unnormalisable wedge normal.
      if (nor[0] == 0.f && nor[1] == 0.f && nor[2] == 0.f) {
        krwarning("Removing explicit zero normal from vertex.");
        mesh.updateString(v, "normal", nullptr);
      }
    }
    {
      VertexHEdgeIter it(mesh, v);
      for (Corner c; (c = it.next());) {
        const char* s = GMesh::string_key(c->string, "normal");
        if (!s) continue;
        Vector nor;
        assertx(sscanf(s,"( %g %g %g )",&nor[0],&nor[1],&nor[2])==3);
        if (nor[0] == 0.f && nor[1] == 0.f && nor[2] == 0.f) {
          krwarning("Removing explicit zero normal from corner.");
          mesh.updateString(c, "normal", nullptr);
        }
      }
    }
    Vnors vnors;
    ComputeVnors(mesh, v, vnors, Vnors::DEFAULT_NOR);
    std::vector<Corner> visited;
    auto is_visited = [&](Corner c) { return std::find(visited.begin(), visited.end(), c) != visited.end(); };
    VertexHEdgeIter it(mesh, v);
    // Each corner not yet visited starts a new wedge. It then grows counterclockwise, and
    // afterwards clockwise, while neighbouring corners have equal attributes and, with
    // -wedge_materials, the same material.
    for (Corner c; (c = it.next());) {
      if (is_visited(c)) continue;
      visited.push_back(c);
      WedgeInfo wi;
      construct_wi(c, vnors, wi);
      int id;
      if (nwidfound) {
        id = parse_int_key(mesh.corner_key(c, "wid"));
        if (!id) assertnever("assertv(atoi(mesh.corner_key(crep,\"wid\")))");
        if (int(gwinfo.size()) <= id) gwinfo.resize(id + 1);
      } else if (visited.size() == 1) {
        id = v->id;
      } else {
        id = int(gwinfo.size());
        gwinfo.emplace_back();
      }
      gwinfo[id] = wi;
      c_wedge_id(c) = id;
      int m = f_matid(mesh.corner_face(c));
      bool fullturn = false;
      for (int dir = 0; dir < 2 && !fullturn; dir++) {
        for (Corner c2 = c;;) {
          c2 = dir == 0 ? Mesh::ccwHEdge(c2) : Mesh::clwHEdge(c2);
          if (!c2) break;
          // Coming back to the start corner means the vertex is interior and the wedge closes a
          // full turn, so the clockwise pass is skipped.
          if (c2 == c) {
            assertx(dir==0);
            fullturn = true;
            break;
          }
          WedgeInfo wi2;
          construct_wi(c2, vnors, wi2);
          int dif = (wedge_materials && f_matid(mesh.corner_face(c2)) != m) || compare_wi(wi, wi2);
          if (nwidfound) {
            int wid2 = parse_int_key(mesh.corner_key(c2, "wid"));
            if (!wid2) assertnever("assertv(atoi(mesh.corner_key(c,\"wid\")))");
            int cmp = dif;
            // When wids are given, they must split the corners exactly as the attribute comparison
            // does.
            assertx(cmp==(id!=wid2));
          }
          if (dif || is_visited(c2)) break;
          visited.push_back(c2);
          c_wedge_id(c2) = id;
        }
      }
    }
    VertexHEdgeIter it2(mesh, v);
    // Any coloured corner turns colour handling on for the whole run.
    for (Corner c; (c = it2.next());) ncolored += gwinfo[c_wedge_id(c)].col[0] != BIGFLOAT;
  });
  if (ncolored) have_ccolors = 1;
}

// ------------------------------------------------------- attribute strings

void create_vertex_corner_strings(Vertex v, int force) {
  // Checks whether every corner of v has the same wedge. num counts the corners and must be
  // positive.
  int num = 0, wid = -1, same = 1;
  VertexHEdgeIter it(mesh, v);
  for (Corner c; (c = it.next());) {
    if (num++ && c_wedge_id(c) != wid) same = 0;
    wid = c_wedge_id(c);
  }
  assertx(num);
  auto set_keys = [&](auto&& update, int w) {
    const WedgeInfo& wi = gwinfo[w];
    update("wid", hform("%d", w));
    if (wi.col[0] != BIGFLOAT) update("rgb", hform("(%g %g %g)", wi.col[0], wi.col[1], wi.col[2]));
    if (wi.nor[0] != BIGFLOAT) update("normal", hform("(%g %g %g)", wi.nor[0], wi.nor[1], wi.nor[2]));
    if (wi.uv[0] != BIGFLOAT) update("uv", hform("(%g %g)", wi.uv[0], wi.uv[1]));
  };
  // A single wedge is written once on the vertex string. Otherwise, or when force is set, every
  // corner gets its own wid, rgb, normal and uv keys; absent attributes write no key.
  if (same && !force) {
    set_keys([&](const char* k, const char* val) { mesh.updateString(v, k, val); }, wid);
  } else {
    VertexHEdgeIter it2(mesh, v);
    for (Corner c; (c = it2.next());)
      set_keys([&](const char* k, const char* val) { mesh.updateString(c, k, val); }, c_wedge_id(c));
  }
}

// Clears the vertex string and every corner string at v.
void clear_vertex_corner_strings(Vertex v) {
  GMesh::setString(v->string, nullptr);
  VertexHEdgeIter it(mesh, v);
  for (Corner c; (c = it.next());) GMesh::setString(c->string, nullptr);
}
void create_face_string(Face f) { GMesh::setString(f->string, material_strings[f_matid(f)].c_str()); }
void clear_face_string(Face f) { GMesh::setString(f->string, nullptr); }

void clear_mesh_strings() {
  for_vertices([](Vertex v) { clear_vertex_corner_strings(v); });
  for_edges([](Edge e) {
    if (GMesh::string_key(e->string, "sharp")) mesh.updateString(e, "sharp", nullptr);
  });
  for_faces([](Face f) { clear_face_string(f); });
}

// Builds strings only for the write and clears them afterwards, so during simplification the
// attributes live only in gwinfo and the slots.
void write_mesh(std::ostream& os) {
  for_vertices([](Vertex v) { create_vertex_corner_strings(v, 0); });
  for_faces([](Face f) { create_face_string(f); });
  mesh.write(os);
  assertx(os);
  clear_mesh_strings();
}

// ------------------------------------------------------------ samples

void point_change_face(int s, Face f) {
  // Moving a sample to its current face does nothing. Otherwise it is removed from the old face's
  // list by moving the list's last entry into its place. For example, taking sample 4 from [4,7,9]
  // leaves [9,7] and sets fpts[9].pos to 0.
  FPt& pt = fpts[s];
  if (pt.cmf == f) return;
  if (Face oldf = pt.cmf) {
    IndexList* l = f_setpts(oldf);
    assertx(l && pt.pos >= 0 && pt.pos < int(l->size()) && (*l)[pt.pos] == s);
    int last = l->back();
    (*l)[pt.pos] = last;
    fpts[last].pos = pt.pos;
    l->pop_back();
  }
  pt.cmf = f;
  pt.pos = -1;
  if (f) {
    IndexList*& l = f_setpts(f);
    if (!l) l = new IndexList;
    pt.pos = int(l->size());
    l->push_back(s);
  }
}

// Keeps the same swap-with-last rule as point_change_face for the samples on sharp edges. A null
// edge detaches the sample.
void point_change_edge(int s, Edge e) {
  EPt& pt = epts[s];
  if (pt.cme == e) return;
  if (Edge olde = pt.cme) {
    IndexList* l = e_setpts(olde);
    assertx(l && pt.pos >= 0 && pt.pos < int(l->size()) && (*l)[pt.pos] == s);
    int last = l->back();
    (*l)[pt.pos] = last;
    epts[last].pos = pt.pos;
    l->pop_back();
  }
  pt.cme = e;
  pt.pos = -1;
  if (e) {
    IndexList*& l = e_setpts(e);
    if (!l) l = new IndexList;
    pt.pos = int(l->size());
    l->push_back(s);
  }
}

// Corners of a triangle in face order.
void face_corners(Face f, Corner c[3]) {
  // Corners in face order, starting at herep.
  c[0] = f->herep;
  c[1] = c[0]->next;
  c[2] = c[1]->next;
}

// bary[0] and bary[1] weight c[0] and c[1], and the rest weights c[2]. When interpolate is 0, the
// sample's colour and normal are left undefined and are skipped by every error sum.
void add_face_point(Face f, const Bary& bary, int interpolate) {
  Corner c[3];
  face_corners(f, c);
  FPt s;
  float b2 = 1.f - bary[0] - bary[1];
  const Point &p0 = c[0]->vert->point, &p1 = c[1]->vert->point, &p2 = c[2]->vert->point;
  for (int k = 0; k < 3; k++) s.p[k] = bary[0] * p0[k] + bary[1] * p1[k] + b2 * p2[k];
  if (have_ccolors) {
    for (int k = 0; k < 3; k++)
      s.col[k] = interpolate ? bary[0] * gwinfo[c_wedge_id(c[0])].col[k] +
                                   bary[1] * gwinfo[c_wedge_id(c[1])].col[k] +
                                   b2 * gwinfo[c_wedge_id(c[2])].col[k]
                             : BIGFLOAT;
  }
  if (norfac) {
    if (interpolate) {
      Vector n = bary[0] * gwinfo[c_wedge_id(c[0])].nor + bary[1] * gwinfo[c_wedge_id(c[1])].nor +
                 b2 * gwinfo[c_wedge_id(c[2])].nor;
      float m2 = mag2(n);
      if (m2 > 0.f)
        n = n / std::sqrt(m2);
      else
        krassert(1, "assertw1(fpt.ptnor().normalize())", __FILE__, __LINE__);
      s.nor = n;
    } else {
      s.nor = Vector(BIGFLOAT, BIGFLOAT, BIGFLOAT);
    }
  }
  fpts.push_back(s);
}

void sample_pts() {
  Timer timer("_sample_pts");
  timer.start();
  // The measures chosen by these options use no samples, so numpts must already be 0.
  if (terrain || minarea || minvolume || minedgelength || minvdist || minqem || minaps) {
    assertx(!fpts.size());
    assertx(!numpts);
    SHOWFF("No points sampled.\n");
    timer.stop();
    return;
  }
  double area = 0.;
  std::vector<Face> faces;
  faces.reserve(mesh.numFaces());
  for_faces([&](Face f) { faces.push_back(f); });
  std::vector<float> cum;
  cum.reserve(faces.size() + 1);
  for (Face f : faces) area += mesh.area(f);
  float mesh_area = float(area);
  if (numpts == -1) {
    numpts = mesh.numFaces();
    SHOWFF("Setting number of random points to %d\n", numpts);
  }
  assertx(!fpts.size());
  // Room for one sample per vertex plus the random ones, which keeps the vector from growing
  // during sampling.
  fpts.reserve(size_t(mesh.numVertices()) + size_t(std::max(numpts, 0)));
  std::vector<Face> owner;
  owner.reserve(fpts.capacity());
  double acc = 0.;
  // cum[i] is the fraction of the total area that lies before face i. For areas 1 and 3, cum
  // becomes 0, 0.25 and the sentinel; y = 0.4 then picks face 1 by upper_bound minus one.
  for (Face f : faces) {
    cum.push_back(float(acc / mesh_area));
    acc += mesh.area(f);
  }
  // A sentinel above 1 guarantees that upper_bound finds a position for every y below 1.
  cum.push_back(1.00001f);
  for (int i = 0; i < numpts; i++) {
    float y = Random::G.unif();
    int fi = int(std::upper_bound(cum.begin(), cum.end(), y) - cum.begin()) - 1;
    fi = std::max(0, std::min(fi, int(faces.size()) - 1));
    float a = Random::G.unif(), b = Random::G.unif();
    // Folding the unit square along its diagonal gives points spread evenly over the triangle.
    if (a + b > 1.f) {
      a = 1.f - a;
      b = 1.f - b;
    }
    add_face_point(faces[fi], Bary(a, b, 1.f - a - b), 1);
    owner.push_back(faces[fi]);
  }
  SHOWFF("Created %d random points\n", numpts);
  int nvp = 0;
  for_vertices([&](Vertex v) {
    // Samples at a vertex carry attributes only when no wedge or boundary edge meets it, because
    // there the attributes have a single value.
    int interpolate = !vertex_num_hedge_scalar_bnd(v);
    Face f;
    // With jittering, a random face around v is chosen. Otherwise the most clockwise face is used,
    // and it must exist.
    if (jittervertices) {
      int nf = 0;
      VertexFaceIter it(mesh, v);
      while (it.next()) nf++;
      int k = int(Random::G.getuint() % unsigned(nf));
      VertexFaceIter it2(mesh, v);
      f = it2.next();
      for (int i = 0; i < k; i++) f = it2.next();
    } else {
      f = assertv(mesh.mostClwFace(v));
    }
    Corner c[3];
    face_corners(f, c);
    int j = c[0]->vert == v ? 0 : c[1]->vert == v ? 1 : 2;
    Bary bary(0.f, 0.f, 0.f);
    bary[j] = 1.f;
    if (jittervertices) {
      float a = Random::G.unif(), b = Random::G.unif();
      if (a + b > 1.f) {
        a = 1.f - a;
        b = 1.f - b;
      }
      // Halving a and b keeps the jittered sample in the half of the face nearest v, with v's
      // weight at least 0.5.
      a /= 2.f;
      b /= 2.f;
      bary[j] = 1.f - a - b;
      bary[(j + 1) % 3] = a;
      bary[(j + 2) % 3] = b;
    }
    assertx(std::fabs(bary[0]+bary[1]+bary[2]-1.f)<1e-6f);
    add_face_point(f, bary, interpolate);
    owner.push_back(f);
    nvp++;
  });
  SHOWFF("Created %d points at vertices\n", nvp);
  // Every sample is attached to its face only after all samples have been pushed.
  for (size_t i = 0; i < fpts.size(); i++) point_change_face(int(i), owner[i]);
  double elen = 0.;
  std::vector<Edge> sharp;
  for_edges([&](Edge e) {
    if (edge_sharp(e)) {
      sharp.push_back(e);
      elen += mesh.length(e);
    }
  });
  float mesh_elen = float(elen);
  SHOWFF("perimeter_ratio=%g\n", mesh_elen / tolerant_sqrt(mesh_area));
  // The number of edge samples is the sharp-edge length times the square root of the sample
  // density per unit area, times neptfac. For example, length 10 and density 100 give 10 * 10 * 4
  // = 400 with neptfac 4.
  int enp = int(mesh_elen * tolerant_sqrt(float(mesh.numVertices() + numpts) / mesh_area) * neptfac);
  SHOWFF("mesh_area=%g mesh_elen=%g enp=%d\n", mesh_area, mesh_elen, enp);
  std::vector<Edge> eowner;
  if (!enp) {
    krwarning("No points sampled on sharp edges");
  } else {
    float fac = (1.f / mesh_elen) * float(enp);
    for (Edge e : sharp) {
      // k segments give k+1 points including both ends, so a vertex shared by several sharp edges
      // receives a point from each of them.
      int k = int(mesh.length(e) * fac + 1.f);
      const Point &pa = mesh.point(mesh.vertex1(e)), &pb = mesh.point(mesh.vertex2(e));
      for (int i = 0; i <= k; i++) {
        float t = float(i) / float(k);
        EPt s;
        // t = 1 gives pa and t = 0 gives pb.
        for (int c = 0; c < 3; c++) s.p[c] = t * pa[c] + (1.f - t) * pb[c];
        epts.push_back(s);
        eowner.push_back(e);
      }
    }
  }
  SHOWFF("Created %d points on sharp edges\n", int(epts.size()));
  for (size_t i = 0; i < epts.size(); i++) point_change_edge(int(i), eowner[i]);
  timer.stop();
}

void analyze_mesh(const char* label) {
  int nsha = 0, nbnd = 0, ndis = 0, nsca = 0;
  for_edges([&](Edge e) {
    nsha += edge_sharp(e);
    if (mesh.isBoundary(e)) {
      nbnd++;
    } else {
      ndis += edge_discrete_bnd(e);
      nsca += edge_scalar_bnd(e);
    }
  });
  SHOWFF("%-12s: v=%d f=%d e=%d (sha=%d: bnd=%d dis=%d sca=%d)\n", label, mesh.numVertices(),
         mesh.numFaces(), mesh.numEdges(), nsha, nbnd, ndis, nsca);
  // With -minqem or -minaps no errors are tracked, so only the counts are shown.
  if (minqem || minaps) return;
  auto report = [&](const char* what, int n, double sum, float mx) {
    // The rms divides by at least 1, so an empty set reports 0.
    float rms = tolerant_sqrt(float(sum / std::max(n, 1))), m = tolerant_sqrt(mx);
    SHOWFF(" %s(%d): rms=%g (%.3f%%)  max=%g (%.3f%% of bbox)\n", what, n, rms, rms / gdiam * 100.f, m,
           m / gdiam * 100.f);
  };
  {
    double sum = 0.;
    float mx = 0.f;
    for (const FPt& s : fpts) {
      sum += s.dist2;
      mx = std::max(mx, s.dist2);
    }
    report("fdist", int(fpts.size()), sum, mx);
  }
  {
    double sum = 0.;
    float mx = 0.f;
    for (const EPt& s : epts) {
      sum += s.dist2;
      mx = std::max(mx, s.dist2);
    }
    report("edist", int(epts.size()), sum, mx);
  }
  if (have_ccolors) {
    int n = 0;
    double sum = 0.;
    float mx = 0.f;
    for (const FPt& s : fpts) {
      if (s.col[0] == BIGFLOAT) continue;
      n++;
      sum += s.col_err2;
      mx = std::max(mx, s.col_err2);
    }
    SHOWFF(" fcoldist(%d): rms=%g max=%g\n", n, tolerant_sqrt(float(sum / std::max(n, 1))), tolerant_sqrt(mx));
  }
  if (norfac) {
    int n = 0;
    double sum = 0.;
    float mx = 0.f;
    for (const FPt& s : fpts) {
      if (s.nor[0] == BIGFLOAT) continue;
      n++;
      sum += s.nor_err2;
      mx = std::max(mx, s.nor_err2);
    }
    SHOWFF(" fnordist(%d): rms=%g max=%g\n", n, tolerant_sqrt(float(sum / std::max(n, 1))), tolerant_sqrt(mx));
  }
}

// ------------------------------------------------------------ the queue

// Indexed min-heap of all edges with running totals of the priorities below
// the bad-dihedral level.
struct EdgeQueue {
  HPqueue<Edge> pq;
  // Sum and count of priorities in [0, BAD_DIH). BADCOST entries, bad-dihedral penalties and
  // negative costs are left out of both.
  double total = 0.;
  int tnum = 0;
  void add_total(float c) {
    if (c >= 0.f && c < BAD_DIH) {
      total += c;
      tnum++;
    }
  }
  void sub_total(float c) {
    if (c >= 0.f && c < BAD_DIH) {
      total -= c;
      tnum--;
    }
  }
  int num() const { return pq.num(); }
  void enter(Edge e, float c) {
    pq.enter(e, c);
    add_total(c);
  }
  float remove(Edge e) {
    float c = pq.remove(e);
    sub_total(c);
    return c;
  }
  // Moves e to the new priority and shifts the totals from the old value to the new one.
  float update(Edge e, float c) {
    float o = pq.update(e, c);
    sub_total(o);
    add_total(c);
    return o;
  }
};
EdgeQueue pqecost;

// ------------------------------------------------------------ set-up

void parse_mesh() {
  // The mesh must be non-empty and well formed. Materials are parsed before wedges because wedge
  // splitting can depend on face materials.
  assertx(mesh.numFaces());
  assertx(mesh.isNice());
  parse_mesh_material_identifiers();
  parse_mesh_wedge_identifiers();
  // Edge flags are cleared; sharpness is derived from materials and wedges.
  for_edges([](Edge e) { e->flags = 0; });
  // Strings are dropped after parsing, so the slots and gwinfo become the only copy of the
  // attributes until output.
  clear_mesh_strings();
  if (sdebug)
    for_faces([](Face f) {
      Corner c[3];
      face_corners(f, c);
      for (int i = 0; i < 3; i++) assertx(c_wedge_id(c[i]) >= 0 && c_wedge_id(c[i]) < int(gwinfo.size()));
    });
  for_vertices([](Vertex v) {
    v_desn(v) = 1;
    v_desh(v) = 1;
  });
  // The bounding sphere of a vertex and its neighbours is centred on their box centre, with radius
  // to the farthest of them.
  if (bspherefac) {
    int maxid = 0;
    for_vertices([&](Vertex v) { maxid = std::max(maxid, v->id); });
    g_bsc.assign(maxid + 1, Point(0.f, 0.f, 0.f));
    g_bsr.assign(maxid + 1, 0.f);
    for_vertices([](Vertex v) {
      Bbox b;
      b.clear();
      b.takeunion(mesh.point(v));
      VertexVertexIter it(mesh, v);
      for (Vertex w; (w = it.next());) b.takeunion(mesh.point(w));
      Point c = interp(b[0], b[1], 0.5f);
      float r = dist(c, mesh.point(v));
      VertexVertexIter it2(mesh, v);
      for (Vertex w; (w = it2.next());) r = std::max(r, dist(c, mesh.point(w)));
      v_bsc(v) = c;
      v_bsr(v) = r;
    });
  }
}

int gridx = 0, gridy = 0;

// Recognises a height field whose vertices are listed as a regular grid.
void detect_grid() {
  // Only vertex ids 1..n are tried, since the number of vertices must equal the largest id.
  gridx = gridy = 0;
  int n = mesh.numVertices(), maxid = 0;
  for_vertices([&](Vertex v) { maxid = std::max(maxid, v->id); });
  if (n != maxid) return;
  auto P = [](int id) { return mesh.point(mesh.idvertex(id)); };
  // gx counts the leading vertices, from id 1, whose y equals the minimum y of the box.
  int gx = 0;
  while (gx < n && P(gx + 1)[1] == gbbox[0][1]) gx++;
  if (!gx) return;
  int gy = n / gx;
  // Rows and columns must both exceed 3 and multiply to exactly n.
  if (gx <= 3 || gy <= 3 || gx * gy != n) return;
  // bfirst chooses between two listing orders, tested by whether vertex 2gx+2 lies on the minimum
  // x. The four corner vertices are then looked up under that order.
  bool bfirst = P(2 * gx + 2)[0] == gbbox[0][0];
  Point p11 = gbbox[0], pn1 = P(gx), p1n, pnn;
  if (bfirst) {
    p1n = P(gx + 1);
    pnn = P(2 * gx);
  } else {
    p1n = P((gy - 1) * gx + 1);
    pnn = P(gy * gx);
  }
  // The corners must share x along columns and y along rows; otherwise no grid is recorded.
  if (!(p11[0] == p1n[0] && pn1[0] == pnn[0] && p11[1] == pn1[1] && p1n[1] == pnn[1])) return;
  assertx(pn1[0]==gbbox[1][0]);
  assertx(p1n[1]==gbbox[1][1]);
  assertx(pnn[0]==gbbox[1][0]);
  assertx(pnn[1]==gbbox[1][1]);
  gridx = gx;
  gridy = gy;
  SHOWDF("Original mesh is likely grid of %dx%d\n", gridx, gridy);
  SHOWDF("Grid boundaries_first=%d\n", bfirst ? 1 : 0);
  Vertex v = mesh.idvertex(bfirst ? 2 * gridx + 2 * gridy - 3 : gridx + 2);
  if (!mesh.queryEdge(mesh.idvertex(1), v)) krassertx("assertx(mesh.edge(mesh.idvertex(1),v))", __FILE__, __LINE__);
}

void perhaps_initialize() {
  // A non-zero gdiam marks that initialisation has run, so each handler may call this freely.
  if (gdiam) return;
  if (neptfac < 0.f) neptfac = minqem ? 1.f : 4.f;
  sqrt_neptfac = std::sqrt(neptfac);
  if (terrain) {
    numpts = 0;
    norfac = 0.f;
    rnor001 = 1;
  }
  // Measures that need no samples force numpts to 0 before sample_pts checks it.
  if (minarea || minvolume || minedgelength || minvdist || minqem || minaps) numpts = 0;
  {
    Timer timer("_parsemesh");
    timer.start();
    parse_mesh();
    timer.stop();
  }
  gbbox.clear();
  for_vertices([](Vertex v) { gbbox.takeunion(mesh.point(v)); });
  // The diameter is the longest side of the bounding box, and it must be non-zero. The environment
  // may override it.
  gdiam = assertv(gbbox.max_side());
  float g;
  if (GetenvValueF("GDIAM", &g)) {
    gdiam = g;
    krwarning("gdiam overriden");
  }
  // With gdiam 2 and colfac 0.1, gcolc is 0.04. Without corner colours, colour costs and fitting
  // are switched off.
  gcolc = square(gdiam * colfac);
  if (!have_ccolors) {
    gcolc = 0.f;
    colfac = 0.f;
  }
  gnorc = square(gdiam * norfac);
  offset_cost = square(gdiam * 1e-5f);
  // Fitting is turned off when its weight is zero, so a zero factor cannot make a fit run.
  if (!have_ccolors || !gcolc) fit_colors = 0;
  if (!gnorc) fit_normals = 0;
  SHOWFF("PM: bounding box %g %g %g  %g %g %g\n", gbbox[0][0], gbbox[0][1], gbbox[0][2], gbbox[1][0],
         gbbox[1][1], gbbox[1][2]);
  SHOWDF("parameters: diam=%g fitcol=%d colfac=%g fitnor=%d norfac=%g\n", gdiam, fit_colors, colfac,
         fit_normals, norfac);
  // has_wad2 is set when any wedge attribute is changed, whether fitted or projected.
  if (fit_colors || fit_normals || attrib_project) {
    has_wad2 = 1;
    SHOWFF("PM: has_wad2\n");
  }
  sample_pts();
  analyze_mesh("INITIAL");
  assertx(!pqecost.num());
  if (!ter_grid) detect_grid();
  // The quadric count is only reported.
  if (minqem) {
    int qems = 3;
    if (norfac) qems = 6;
    if (colfac) qems += 3;
    SHOWDF("Qems=%d\n", qems);
  }
}

// ---------------------------------------------------- collapse neighbourhood

struct Corner3 {
  Corner c[3];  // at va[i], at va[i+1], at the centre
};

// Neighbourhood of a collapse. va is the ring of vertices around v1 and v2, with the first
// repeated at the end when closed. ar_corners gives one Corner3 per face that survives. ar_nwid is
// the new wedge of each face's centre corner. ar_rwid_v1 and ar_rwid_v2 are the wedge ids each new
// wedge reuses when v1 or v2 is kept. The sample lists hold face samples, edge samples with their
// crease index, and edge samples to retire.
struct NewMeshNei {
  std::vector<Vertex> va;
  std::vector<int> ar_vdisc;
  std::vector<Corner3> ar_corners;
  std::vector<int> ar_nwid;
  std::vector<int> ar_rwid_v1, ar_rwid_v2;
  std::vector<int> ar_fpts, ar_epts, ar_eptsretire, ar_eptsvdisc;
  bool closed = false;
  int nretire_l = 0, nretire_r = 0;
  int eretire = 0;
};

inline Vertex centre_of(const NewMeshNei& nn, int i) { return nn.ar_corners[i].c[2]->vert; }

// Walks the ring counterclockwise around one endpoint and switches to the other endpoint when it
// meets it. The faces met along the way are the faces the fan keeps after the collapse.
void gather_nn_1(Edge e, NewMeshNei& nn) {
  Vertex v1 = mesh.vertex1(e), v2 = mesh.vertex2(e);
  Face f1 = mesh.face1(e), f2 = mesh.face2(e);
  Vertex centre = v2, other = v1;
  // On an interior edge with a boundary end, the walk is centred on v1, so that it starts at the
  // boundary's most clockwise neighbour.
  if (!mesh.isBoundary(e) && mesh.isBoundary(v1)) std::swap(centre, other);
  Vertex w = mesh.mostClwVertex(centre);
  // Around an interior centre, the start is stepped clockwise, at most three times, until it is
  // neither other nor the vertex counterclockwise after other. This keeps the ends of e out of the
  // ring.
  if (!mesh.isBoundary(centre)) {
    Vertex after = mesh.ccwVertex(centre, other);
    for (int guard = 0; (w == other || w == after) && guard < 3; guard++) w = mesh.clwVertex(centre, w);
  }
  for (;;) {
    nn.va.push_back(w);
    HEdge he = hedge(centre, w);
    Face f = he ? he->face : nullptr;
    // f1 and f2 vanish in the collapse, so the face next to w is taken around the other endpoint
    // instead.
    if (f == f1 || f == f2) {
      he = hedge(other, w);
      f = he ? he->face : nullptr;
    }
    if (f) nn.ar_corners.push_back(Corner3{{he, he->next, he->prev}});
    Vertex wn = mesh.ccwVertex(centre, w);
    // Reaching other means the walk has passed around one end of e, so it continues around the
    // other end.
    if (wn == other) {
      std::swap(centre, other);
      wn = mesh.ccwVertex(centre, w);
    }
    // A null neighbour means a boundary was reached and the ring is open.
    if (!wn) break;
    if (wn == nn.va[0]) {
      nn.va.push_back(wn);
      nn.closed = true;
      break;
    }
    w = wn;
    assertx(nn.va.size() <= size_t(mesh.numVertices()) + 1);
  }
  if (sdebug) {
    assertx(nn.closed == (!mesh.isBoundary(v1) && !mesh.isBoundary(v2)));
    assertx(nn.ar_corners.size() + 1 == nn.va.size());
  }
}

// Rejects wedge layouts the collapse cannot carry. a1 and b1 say v1's wedge continues from f1 and
// f2 into the faces beyond vl and vr; a2 and b2 say the same for v2; P and Q say v1's or v2's
// wedge is shared across e.
int gather_nn_valid(Edge e) {
  Vertex v1 = mesh.vertex1(e), v2 = mesh.vertex2(e);
  Face f1 = mesh.face1(e), f2 = mesh.face2(e);
  Vertex vl = mesh.sideVertex1(e), vr = mesh.sideVertex2(e);
  Face g1 = face_across(f1, v1, vl), g2 = face_across(f1, v2, vl);
  Face h1 = f2 ? face_across(f2, v1, vr) : nullptr, h2 = f2 ? face_across(f2, v2, vr) : nullptr;
  bool a1 = g1 && w_of(v1, f1) == w_of(v1, g1);
  bool a2 = g2 && w_of(v2, f1) == w_of(v2, g2);
  bool b1 = h1 && w_of(v1, f2) == w_of(v1, h1);
  bool b2 = h2 && w_of(v2, f2) == w_of(v2, h2);
  bool P = f2 && w_of(v1, f1) == w_of(v1, f2);
  bool Q = f2 && w_of(v2, f1) == w_of(v2, f2);
  int s1 = vertex_num_hedge_scalar_bnd(v1), s2 = vertex_num_hedge_scalar_bnd(v2);
  const char* msg = nullptr;
  // A wedge that continues on both sides and across e, at a vertex that also has wedge or boundary
  // edges, would be split. A wedge joined through only one end of e would squash a dart.
  if (a1 && b1 && P && s1 > 0 && s2 > 0)
    msg = "Edge collapse would fragment wedge around vs";
  else if (a2 && b2 && Q && s1 > 0 && s2 > 0)
    msg = "Edge collapse would fragment wedge around vt";
  else if ((a1 && b1 && P && !Q) || (a2 && b2 && Q && !P))
    msg = "Edge collapse would squash dart";
  if (!msg) return 1;
  if (verb > 1) krwarning(msg);
  return 0;
}

// Groups the fan's faces into new wedges. Neighbouring faces j and k, which share ring vertex w,
// join when they have the same centre and the same wedge, or when their centres differ and both
// corners continue into the vanishing face opposite w. r1 and r2 are the old wedge ids at v1 and
// v2 that the new wedge reuses.
int gather_nn_2(Edge e, NewMeshNei& nn) {
  Vertex v1 = mesh.vertex1(e), v2 = mesh.vertex2(e);
  Face f1 = mesh.face1(e), f2 = mesh.face2(e);
  int nf = int(nn.ar_corners.size());
  assertx(nn.ar_nwid.empty());
  nn.ar_nwid.assign(nf, -1);
  auto cfor = [&](int i) { return nn.ar_corners[i].c[2]; };
  for (int i = 0; i < nf; i++) {
    if (nn.ar_nwid[i] != -1) continue;
    // New wedge numbers follow the order in which groups are found, so they index ar_rwid_v1 and
    // ar_rwid_v2.
    int nw = int(nn.ar_rwid_v1.size());
    nn.ar_nwid[i] = nw;
    int r1 = c_wedge_id(cfor(i)), r2 = r1;
    auto join = [&](int k) {
      nn.ar_nwid[k] = nw;
      if (centre_of(nn, k) == v1)
        r1 = c_wedge_id(cfor(k));
      else
        r2 = c_wedge_id(cfor(k));
    };
    // Continuity from face j to face k, whose shared ring vertex is w.
    auto continuous = [&](int j, int k, Vertex w) -> int {
      Corner c = cfor(j), c1 = cfor(k);
      // A face already grouped stops the walk, so every face lands in exactly one new wedge.
      if (c->vert == c1->vert) {
        if (nn.ar_nwid[k] != -1) return 0;
        return c_wedge_id(c) == c_wedge_id(c1);
      }
      if (nn.ar_nwid[k] != -1) return 0;
      Face F = (f1 && mesh.oppVertex(e, f1) == w) ? f1 : f2;
      if (!F) return 0;
      return w_of(c->vert, F) == c_wedge_id(c) && w_of(c1->vert, F) == c_wedge_id(c1);
    };
    // At an open end: the face beyond face j around its centre.
    auto extend_end = [&](int j, bool forward) {
      // At an open end of the fan, the vanishing face beyond it decides the wedge id at the
      // opposite endpoint, but only when its corner at this face's centre has this face's wedge.
      Vertex cen = centre_of(nn, j);
      HEdge he = forward ? hedge(cen, nn.va[j + 1]) : hedge(nn.va[j], cen);
      Face F = he ? he->face : nullptr;
      if (!F) return;
      assertx(F == f1 || F == f2);
      if (w_of(cen, F) != c_wedge_id(cfor(j))) return;
      Vertex o = cen == v1 ? v2 : v1;
      assertx(o == v1 || o == v2);
      if (o == v1)
        r1 = w_of(v1, F);
      else
        r2 = w_of(v2, F);
    };
    // The group grows forward and then backward from face i. On a closed ring it wraps around, and
    // it stops on returning to i.
    for (int j = i;;) {
      int k = j + 1;
      if (k == nf) {
        if (!nn.closed) {
          extend_end(j, true);
          break;
        }
        k = 0;
      }
      if (k == i) break;
      if (!continuous(j, k, nn.va[j + 1])) break;
      join(k);
      j = k;
    }
    for (int j = i;;) {
      int k = j - 1;
      if (k < 0) {
        if (!nn.closed) {
          extend_end(j, false);
          break;
        }
        k = nf - 1;
      }
      if (k == i) break;
      if (!continuous(j, k, nn.va[j])) break;
      join(k);
      j = k;
    }
    // Each old wedge id may be reused by only one new wedge; a clash refuses the collapse.
    for (size_t q = 0; q < nn.ar_rwid_v1.size(); q++) {
      int a = nn.ar_rwid_v1[q], b = nn.ar_rwid_v2[q];
      if (r1 == a || r1 == b || r2 == a || r2 == b) {
        krassert(1, "assertw1(r!=rwid_v1 && r!=rwid_v2)", __FILE__, __LINE__);
        return 0;
      }
    }
    nn.ar_rwid_v1.push_back(r1);
    nn.ar_rwid_v2.push_back(r2);
  }
  // Projecting attributes fills a single wedge at the unified vertex;
  // collapses that would keep several are refused rather than stopping the
  // run. Colour fitting solves one system per new wedge and needs no such rule.
  if (attrib_project && nn.ar_rwid_v1.size() != 1) return 0;
  return 1;
}

// Fills nn in three stages and refuses the collapse as soon as one stage fails. It then works out
// which sharp edges retire and gathers the samples on the neighbourhood's faces and sharp edges.
int gather_nn(Edge e, NewMeshNei& nn, int k1, int k2) {
  gather_nn_1(e, nn);
  if (!gather_nn_valid(e)) return 0;
  if (!gather_nn_2(e, nn)) return 0;
  Vertex v1 = mesh.vertex1(e), v2 = mesh.vertex2(e);
  Vertex vl = mesh.sideVertex1(e), vr = mesh.sideVertex2(e);
  int nf = int(nn.ar_corners.size());
  // Junctions are the ring vertices between two successive fan faces. An open fan has one fewer
  // than faces.
  int njunc = nn.closed ? nf : nf - 1;
  for (int i = 0; i < njunc; i++) {
    int k = (i + 1) % nf;
    Vertex w = nn.va[i + 1];
    Corner c0 = nn.ar_corners[i].c[1], c1 = nn.ar_corners[k].c[0];
    assertx(c0->vert == w && c1->vert == w && c0->face != c1->face);
    Vertex ci = centre_of(nn, i), ck = centre_of(nn, k);
    // A sharp edge at a junction vanishes when the two faces there end up with the same material,
    // wedge and new wedge. That is allowed only at vl or vr, where two edges merge into one.
    bool sh = edge_sharp(mesh.edge(ci, w)) || (ci != ck && edge_sharp(mesh.edge(ck, w)));
    if (!sh) continue;
    if (same_discrete(c0->face, c1->face) && same_scalar(c0, c1) && nn.ar_nwid[i] == nn.ar_nwid[k]) {
      if (w == vl) {
        nn.nretire_l++;
      } else if (w == vr) {
        nn.nretire_r++;
      } else {
        if (verb > 1) krwarning("Edge collapse would retire external edge");
        return 0;
      }
    }
  }
  int nret = nn.nretire_l + nn.nretire_r;
  if (nret) {
    TSTAT(Seoretire) += float(nret);
  }
  int esharp = edge_sharp(e);
  // Unless one endpoint has exactly nret+2 sharp edges, the samples on e are retired. The endpoint
  // that does have that count supplies the crease vertex that carries them.
  if (esharp && k1 != nret + 2 && k2 != nret + 2) {
    nn.eretire = 1;
    TSTAT(Seretire) += 1.f;
  }
  int crease = -1;
  // The repeated last entry of a closed ring is skipped, so each ring vertex is visited once.
  int ndist = nn.closed ? int(nn.va.size()) - 1 : int(nn.va.size());
  for (int i = 0; i < ndist; i++) {
    Vertex w = nn.va[i];
    for (Vertex cen : {v1, v2}) {
      Edge se = mesh.queryEdge(cen, w);
      if (!se) continue;
      if (!edge_sharp(se)) {
        assertx(!num_pts(se));
        continue;
      }
      // Samples on the merging edge beside a retiring side join the retired list; all others keep
      // the ring index of their far end.
      bool retire = (w == vl && nn.nretire_l) || (w == vr && nn.nretire_r);
      if (IndexList* l = e_setpts(se)) {
        for (int s : *l) {
          if (retire) {
            nn.ar_eptsretire.push_back(s);
          } else {
            nn.ar_epts.push_back(s);
            nn.ar_eptsvdisc.push_back(i);
          }
        }
      }
      if (retire) continue;
      // ar_vdisc lists, once each, the ring indices still reached by a sharp edge; these are the
      // crease vertices.
      if (std::find(nn.ar_vdisc.begin(), nn.ar_vdisc.end(), i) == nn.ar_vdisc.end()) nn.ar_vdisc.push_back(i);
      if (esharp && (cen == v1 ? k1 : k2) == nret + 2) crease = i;
    }
  }
  if (esharp) {
    if (IndexList* l = e_setpts(e)) {
      for (int s : *l) {
        if (nn.eretire) {
          nn.ar_eptsretire.push_back(s);
        } else {
          assertx(crease >= 0);
          nn.ar_epts.push_back(s);
          nn.ar_eptsvdisc.push_back(crease);
        }
      }
    }
  } else {
    assertx(!num_pts(e));
  }
  Face f1 = mesh.face1(e), f2 = mesh.face2(e);
  {
    // Faces around v1 and then around v2, skipping f1 and f2, so each face's samples are gathered
    // once.
    VertexFaceIter it(mesh, v1);
    for (Face f; (f = it.next());)
      if (IndexList* l = f_setpts(f)) nn.ar_fpts.insert(nn.ar_fpts.end(), l->begin(), l->end());
  }
  {
    VertexFaceIter it(mesh, v2);
    for (Face f; (f = it.next());) {
      if (f == f1 || f == f2) continue;
      if (IndexList* l = f_setpts(f)) nn.ar_fpts.insert(nn.ar_fpts.end(), l->begin(), l->end());
    }
  }
  return 1;
}

// A linear search over the fan for the face whose centre corner is c; -1 when c is not a centre
// corner.
int retrieve_nwid(const NewMeshNei& nn, Corner c) {
  for (size_t i = 0; i < nn.ar_corners.size(); i++)
    if (nn.ar_corners[i].c[2] == c) return nn.ar_nwid[i];
  return -1;
}
int find_nwid(const NewMeshNei& nn, Corner c) {
  assertx(c);
  int r = retrieve_nwid(nn, c);
  if (r < 0) assertnever("");
  return r;
}

// Needs exactly two crease vertices and returns the one that is not vi.
int other_creasevi(const NewMeshNei& nn, int vi) {
  assertx(nn.ar_vdisc.size()==2);
  if (nn.ar_vdisc[0] == vi) return nn.ar_vdisc[1];
  if (nn.ar_vdisc[1] == vi) return nn.ar_vdisc[0];
  assertnever("");
}

// ------------------------------------------------------- legality, dihedral

int try_ecol_legal(Edge e, Vertex v1, Vertex v2, int k1, int k2) {
  // The valence after collapse is the sum of the degrees minus the shared edges: 4 for an interior
  // edge, 3 for a boundary one. For example, degrees 6 and 6 on an interior edge give 8.
  if (no_simp_bnd && (mesh.isBoundary(v1) || mesh.isBoundary(v2))) return 0;
  if (maxvalence) {
    int val = mesh.degree(v1) + mesh.degree(v2) - (mesh.isBoundary(e) ? 3 : 4);
    if (val > maxvalence) return 0;
  }
  // Without -strict_sharp every collapse that passes the checks above is legal. The rules below
  // use k1 and k2, the numbers of sharp edges at v1 and v2.
  if (!strict_sharp) return 1;
  const char* msg = nullptr;
  if (edge_sharp(e)) {
    if (k1 > 2 && k2 > 2) {
      msg = "Edge collapse would offend sharp edges (b)";
    } else {
      for (Face f : {mesh.face1(e), mesh.face2(e)}) {
        if (!f) continue;
        Vertex vo = mesh.oppVertex(e, f);
        if (edge_sharp(mesh.edge(vo, v1)) && edge_sharp(mesh.edge(vo, v2)))
          msg = "Edge collapse would offend sharp edges (c)";
      }
      // On a sharp edge, an end with one sharp edge vanishes unless the other end continues the
      // crease with exactly two.
      if (!msg && ((k1 == 1 && k2 != 2) || (k2 == 1 && k1 != 2))) msg = "Edge collapse would cause dart to vanish";
    }
  } else if (k1 > 0 && k2 > 0) {
    msg = "Edge collapse would offend sharp edges (a)";
  }
  if (!msg) return 1;
  if (verb > 1) krwarning(msg);
  return 0;
}

// Takes the lowest dihedral cosine over the edges from p to the ring's interior vertices, found
// with DihedralAngleCos between neighbouring fan triangles. A closed ring wraps to ring[1] because
// its last entry repeats ring[0]. 10 means no edge was tested.
float min_local_dihedral(const std::vector<Vertex>& ring, const Point& p) {
  int nw = int(ring.size());
  assertx(nw>1);
  bool open = ring[0] != ring[nw - 1];
  float mincos = 10.f;
  int last = open ? nw - 2 : nw - 1;
  for (int i = 1; i <= last; i++) {
    const Point& a = mesh.point(ring[i - 1]);
    const Point& b = mesh.point(i == nw - 1 ? ring[1] : ring[i + 1]);
    mincos = std::min(mincos, DihedralAngleCos(p, mesh.point(ring[i]), b, a));
  }
  return mincos;
}

void gather_vertex_ring(Vertex v, std::vector<Vertex>& ring) {
  ring.clear();
  // Starts at the most clockwise neighbour and repeats it at the end when the walk closes.
  Vertex w0 = mesh.mostClwVertex(v);
  for (Vertex w = w0; w;) {
    ring.push_back(w);
    w = mesh.ccwVertex(v, w);
    if (w == w0) {
      ring.push_back(w);
      break;
    }
  }
}

float min_dihedral_about_vertex(Vertex v) {
  std::vector<Vertex> ring;
  gather_vertex_ring(v, ring);
  if (ring.size() < 2) return 10.f;
  return min_local_dihedral(ring, mesh.point(v));
}

// A dihedral is bad only when it falls below gmindih and is also worse than before, so an already
// poor neighbourhood may keep its angle.
int bad_dihedral(float before, float after) { return after < gmindih && after < before; }

// Returns 0, BADCOST, or BAD_DIH when -dihallow lets a bad angle through as a last resort.
float dihedral_penalty(float before, const NewMeshNei& nn, const Point& p) {
  if (nn.va.size() < 2) return 0.f;
  float diha = min_local_dihedral(nn.va, p);
  assertx(!std::isnan(diha));
  if (!bad_dihedral(before, diha)) return 0.f;
  return dihallow ? BAD_DIH : BADCOST;
}

// ------------------------------------------------------- local measures

float compute_volume_before(Edge e) {
  Vertex v1 = mesh.vertex1(e), v2 = mesh.vertex2(e);
  Face f1 = mesh.face1(e), f2 = mesh.face2(e);
  float sum = 0.f;
  auto add = [&](Face f) {
    Corner c[3];
    face_corners(f, c);
    // Each face adds the triple product c2.(c0 x c1), six times the signed volume of the
    // tetrahedron it forms with the origin.
    sum += pvdot(c[2]->vert->point, cross(vec(c[0]->vert->point), vec(c[1]->vert->point)));
  };
  VertexFaceIter it(mesh, v1);
  for (Face f; (f = it.next());) add(f);
  VertexFaceIter it2(mesh, v2);
  for (Face f; (f = it2.next());)
    if (f != f1 && f != f2) add(f);
  return sum;
}

// Sums the same triple product over the fan triangles (p, va[i], va[i+1]), so it can be compared
// with compute_volume_before.
float compute_volume_after(const NewMeshNei& nn, const Point& p) {
  float sum = 0.f;
  for (size_t i = 0; i + 1 < nn.va.size(); i++)
    sum += pvdot(p, cross(vec(mesh.point(nn.va[i])), vec(mesh.point(nn.va[i + 1]))));
  return sum;
}

float compute_area_before(Edge e) {
  Vertex v1 = mesh.vertex1(e), v2 = mesh.vertex2(e);
  Face f1 = mesh.face1(e), f2 = mesh.face2(e);
  float sum = 0.f;
  VertexFaceIter it(mesh, v1);
  for (Face f; (f = it.next());) sum += mesh.area(f);
  VertexFaceIter it2(mesh, v2);
  for (Face f; (f = it2.next());)
    if (f != f1 && f != f2) sum += mesh.area(f);
  return sum;
}

float compute_area_after(const NewMeshNei& nn, const Point& p) {
  float sum = 0.f;
  for (size_t i = 0; i + 1 < nn.va.size(); i++)
    sum += tolerant_sqrt(area2(mesh.point(nn.va[i]), mesh.point(nn.va[i + 1]), p));
  return sum;
}

int estimate_ii(Vertex v1, Vertex v2, const Point& p) {
  Vector d = mesh.point(v2) - mesh.point(v1);
  float d2 = mag2(d);
  if (!d2) return 1;
  float t = dot(d, p - mesh.point(v1)) / d2;
  return t < 0.2f ? 2 : t > 0.8f ? 0 : 1;
}

// Closest point of p on the faces around e.
float project_vnew_nn(Edge e, const Point& p, Face& fbest, Bary& bbest, Point& qbest) {
  Vertex v1 = mesh.vertex1(e), v2 = mesh.vertex2(e);
  Face f1 = mesh.face1(e), f2 = mesh.face2(e);
  float best = 1e30f;
  fbest = nullptr;
  auto tryf = [&](Face f) {
    Corner c[3];
    face_corners(f, c);
    Bary b;
    Point q;
    float d2 = ProjectPTri(p, c[0]->vert->point, c[1]->vert->point, c[2]->vert->point, b, q);
    if (d2 < best) {
      best = d2;
      fbest = f;
      bbest = b;
      qbest = q;
    }
  };
  VertexFaceIter it(mesh, v1);
  for (Face f; (f = it.next());) tryf(f);
  VertexFaceIter it2(mesh, v2);
  for (Face f; (f = it2.next());)
    if (f != f1 && f != f2) tryf(f);
  return best;
}

void interp3_floats(float* out, const float* a, const float* b, const float* c, int n, const Bary& w) {
  // Only a is tested for BIGFLOAT, so the undefined state follows the first corner.
  if (a[0] == BIGFLOAT) {
    for (int k = 0; k < n; k++) out[k] = BIGFLOAT;
    return;
  }
  for (int k = 0; k < n; k++) out[k] = w[0] * a[k] + w[1] * b[k] + (1.f - w[0] - w[1]) * c[k];
}

// Sets the single new wedge to the attributes interpolated at the closest point of p on the faces
// around e.
void perform_attrib_project(Edge e, const Point& p, std::vector<WedgeInfo>& ar_wi) {
  assertx(ar_wi.size()==1);
  Face f;
  Bary b(1.f, 0.f, 0.f);
  Point q;
  project_vnew_nn(e, p, f, b, q);
  assertx(f);
  Corner c[3];
  face_corners(f, c);
  const WedgeInfo &wa = gwinfo[c_wedge_id(c[0])], &wb = gwinfo[c_wedge_id(c[1])], &wc = gwinfo[c_wedge_id(c[2])];
  WedgeInfo& o = ar_wi[0];
  interp3_floats(o.col, wa.col, wb.col, wc.col, 3, b);
  float na[3] = {wa.nor[0], wa.nor[1], wa.nor[2]}, nb[3] = {wb.nor[0], wb.nor[1], wb.nor[2]},
        nc[3] = {wc.nor[0], wc.nor[1], wc.nor[2]}, no[3];
  interp3_floats(no, na, nb, nc, 3, b);
  o.nor = Vector(no[0], no[1], no[2]);
  normalize_if_defined(o.nor);
  interp3_floats(o.uv, wa.uv, wb.uv, wc.uv, 2, b);
}

// ----------------------------------------------------- geometric fit

struct Param {
  // For each face sample: the index k of the fan face it projects to, and its barycentric weights
  // on va[k] and va[k+1]. The centre vertex receives 1 - b1 - b2.
  std::vector<int> ar_face;
  std::vector<float> b1, b2;
};

float compute_spring(const NewMeshNei& nn) {
  int nf = int(nn.ar_corners.size()), np = int(nn.ar_fpts.size());
  // Fewer than 4 samples per face give 0.01, fewer than 8 give 1e-4, and more give 1e-8. gspring
  // -1 chooses this adaptive value; any other gspring is used directly, and 0 disables the spring.
  float adaptive = np < 4 * nf ? 0.01f : np < 8 * nf ? 0.0001f : 1e-8f;
  float r = gspring == -1.f ? adaptive : gspring;
  if (r > 0.f) {
    TSTAT(Slogspring) += std::log10(r);
  }
  return r;
}

struct FaceBox {
  float lo[3], hi[3];
};

// For each sample, the nearest of the triangles (p, va[k], va[k+1]): faces
// are visited by increasing lower bound until no bound can beat the best.
template <typename TRI>
void nearest_faces(int nf, const std::vector<Point>& samples, TRI tri, std::vector<int>& face_out,
                   std::vector<Bary>& bary_out, std::vector<float>& d2_out, std::vector<Point>* clp_out,
                   int& nproj) {
  // An axis-aligned box per candidate triangle gives each sample a cheap lower bound on its
  // distance.
  std::vector<FaceBox> boxes(nf);
  for (int k = 0; k < nf; k++) {
    const Point *a, *b, *c;
    tri(k, a, b, c);
    for (int x = 0; x < 3; x++) {
      boxes[k].lo[x] = std::min((*a)[x], std::min((*b)[x], (*c)[x]));
      boxes[k].hi[x] = std::max((*a)[x], std::max((*b)[x], (*c)[x]));
    }
  }
  std::vector<float> bound(nf);
  face_out.resize(samples.size());
  bary_out.resize(samples.size());
  d2_out.resize(samples.size());
  if (clp_out) clp_out->resize(samples.size());
  for (size_t s = 0; s < samples.size(); s++) {
    const Point& q = samples[s];
    for (int k = 0; k < nf; k++) {
      float g = 0.f;
      // The lower bound is the square of the largest per-axis gap between the sample and the box,
      // or 0 when the sample is inside it.
      for (int x = 0; x < 3; x++) g = std::max(g, std::max(boxes[k].lo[x] - q[x], q[x] - boxes[k].hi[x]));
      bound[k] = g * g;
    }
    float best = 1e30f;
    int min_i = -1;
    for (;;) {
      int tmin_i = -1;
      float tb = 1e31f;
      for (int k = 0; k < nf; k++)
        if (bound[k] < tb) {
          tb = bound[k];
          tmin_i = k;
        }
      // The search stops once the best exact distance is no more than the smallest remaining
      // bound.
      if (tmin_i < 0 || best <= tb) break;
      // A tested face gets a bound above every real one, so it is not picked again.
      bound[tmin_i] = 1e31f;
      const Point *a, *b, *c;
      tri(tmin_i, a, b, c);
      Bary bb;
      Point clp;
      float d2 = ProjectPTri(q, *a, *b, *c, bb, clp);
      nproj++;
      if (d2 < best) {
        best = d2;
        min_i = tmin_i;
        bary_out[s] = bb;
        if (clp_out) (*clp_out)[s] = clp;
      }
    }
    assertx(min_i>=0);
    face_out[s] = min_i;
    d2_out[s] = best;
  }
}

void project_fpts(const NewMeshNei& nn, const Point& p, Param& param) {
  int nf = int(nn.ar_corners.size());
  assertx(nf);
  int np = int(nn.ar_fpts.size());
  assertw1(np);
  std::vector<Point> samples(np);
  for (int i = 0; i < np; i++) samples[i] = fpts[nn.ar_fpts[i]].p;
  std::vector<Bary> bary;
  std::vector<float> d2;
  int nproj = 0;
  nearest_faces(
      nf, samples,
      [&](int k, const Point*& a, const Point*& b, const Point*& c) {
        // Fan face k is the triangle (p, va[k], va[k+1]), so bary[0] is p's weight.
        a = &p;
        b = &mesh.point(nn.va[k]);
        c = &mesh.point(nn.va[k + 1]);
      },
      param.ar_face, bary, d2, nullptr, nproj);
  param.b1.resize(np);
  param.b2.resize(np);
  for (int i = 0; i < np; i++) {
    param.b1[i] = bary[i][1];
    param.b2[i] = bary[i][2];
  }
  if (np) {
    TSTAT(Snproj) += float(nproj) / float(np);
  }
}

// Squared distance of edge sample s (crease index j) to its crease segment
// from the unified vertex at p, and the weight of the crease vertex.
float edge_sample_dist2(const NewMeshNei& nn, int si, int j, const Point& p, float& t, int& jused) {
  // ProjectPSeg gives t, where t * va[j] + (1 - t) * p is the closest point. With two crease
  // vertices, the nearer of the two segments wins and jused reports which one.
  const Point& s = epts[si].p;
  float d2 = ProjectPSeg(s, mesh.point(nn.va[j]), p, &t);
  jused = j;
  if (nn.ar_vdisc.size() == 2) {
    int j2 = other_creasevi(nn, j);
    float t2;
    float d22 = ProjectPSeg(s, mesh.point(nn.va[j2]), p, &t2);
    if (d22 < d2) {
      d2 = d22;
      t = t2;
      jused = j2;
    }
  }
  return d2;
}

int num_distinct_ring(const NewMeshNei& nn) { return nn.closed ? int(nn.va.size()) - 1 : int(nn.va.size()); }

// Fits each coordinate of p on its own by linear least squares. Every equation reads u x = r, so x
// = utr/utu and the residual is rtr - utr x. For example, equations (u 1, r 2) and (u 0.5, r 0.5)
// give x = 2.25/1.25 = 1.8.
double fit_geom(const NewMeshNei& nn, const Param& param, float spring, Point& p) {
  int nf = int(nn.ar_corners.size());
  assertx(nf);
  TSTAT(Sfit_nf) += float(nf);
  TSTAT(Sfit_nfp) += float(nn.ar_fpts.size());
  TSTAT(Sfit_nep) += float(nn.ar_epts.size());
  double utu[3] = {0, 0, 0}, utr[3] = {0, 0, 0}, rtr[3] = {0, 0, 0};
  auto eq = [&](int c, double u, double r) {
    utu[c] += u * u;
    utr[c] += u * r;
    rtr[c] += r * r;
  };
  for (size_t i = 0; i < nn.ar_fpts.size(); i++) {
    const Point& s = fpts[nn.ar_fpts[i]].p;
    int k = param.ar_face[i];
    float b1 = param.b1[i], b2 = param.b2[i];
    const Point &pa = mesh.point(nn.va[k]), &pb = mesh.point(nn.va[k + 1]);
    // A face sample asks that b1 pa + b2 pb + (1 - b1 - b2) p equal the sample.
    for (int c = 0; c < 3; c++) eq(c, 1.f - b1 - b2, s[c] - b1 * pa[c] - b2 * pb[c]);
  }
  for (size_t i = 0; i < nn.ar_epts.size(); i++) {
    float t;
    int j;
    // t is taken from the current p, so the edge equations are linearised at the start position.
    edge_sample_dist2(nn, nn.ar_epts[i], nn.ar_eptsvdisc[i], p, t, j);
    const Point& s = epts[nn.ar_epts[i]].p;
    const Point& pj = mesh.point(nn.va[j]);
    for (int c = 0; c < 3; c++) eq(c, 1.f - t, s[c] - t * pj[c]);
  }
  if (spring) {
    // Equations scaled by the square root of spring add spring times the squared distance from p
    // to each ring vertex.
    float w = std::sqrt(spring);
    int nd = num_distinct_ring(nn);
    for (int i = 0; i < nd; i++) {
      const Point& v = mesh.point(nn.va[i]);
      for (int c = 0; c < 3; c++) eq(c, w, w * v[c]);
    }
  }
  double rss = 0.;
  for (int c = 0; c < 3; c++) {
    // A coordinate that no equation involves keeps its start value, and all its residual counts.
    if (!utu[c]) {
      krassert(1, "assertw1(UtU[c])", __FILE__, __LINE__);
      rss += rtr[c];  // no equation moves this coordinate
      continue;
    }
    double x = utr[c] / utu[c];
    p[c] = float(x);
    rss += std::max(0., rtr[c] - utr[c] * x);
  }
  return rss;
}

// With use_max the largest squared distance is returned and the spring is left out. Otherwise
// distances and the spring term are summed, matching what fit_geom minimises.
double evaluate_geom(const NewMeshNei& nn, const Param& param, float spring, const Point& p, bool use_max) {
  double sum = 0.;
  auto acc = [&](double d2) { sum = use_max ? std::max(sum, d2) : sum + d2; };
  for (size_t i = 0; i < nn.ar_fpts.size(); i++) {
    const Point& s = fpts[nn.ar_fpts[i]].p;
    int k = param.ar_face[i];
    float b1 = param.b1[i], b2 = param.b2[i], b0 = 1.f - b1 - b2;
    const Point &pa = mesh.point(nn.va[k]), &pb = mesh.point(nn.va[k + 1]);
    Point q;
    for (int c = 0; c < 3; c++) q[c] = b1 * pa[c] + b2 * pb[c] + b0 * p[c];
    acc(dist2(s, q));
  }
  for (size_t i = 0; i < nn.ar_epts.size(); i++) {
    float t;
    int j;
    acc(edge_sample_dist2(nn, nn.ar_epts[i], nn.ar_eptsvdisc[i], p, t, j));
  }
  if (spring && !use_max) {
    double s = 0.;
    int nd = num_distinct_ring(nn);
    for (int i = 0; i < nd; i++) s += dist2(mesh.point(nn.va[i]), p);
    sum += spring * s;
  }
  return sum;
}

// ----------------------------------------------------- attribute fit

void update_initial_wi(Edge e, const NewMeshNei& nn, int ii, std::vector<WedgeInfo>& ar_wi) {
  // Starts every new wedge from the wedge it reuses at v1. For each side face of e, the new wedge
  // that continues past the side vertex vo then gets the two vanishing corners' attributes blended
  // by ii.
  ar_wi.clear();
  for (int id : nn.ar_rwid_v1) ar_wi.push_back(gwinfo[id]);
  Vertex v1 = mesh.vertex1(e), v2 = mesh.vertex2(e);
  struct Side {
    Corner cv1, cv2;
    bool s1, s2;
    int n1, n2;
  };
  Side sd[2];
  int ns = 0;
  for (Face f : {mesh.face1(e), mesh.face2(e)}) {
    if (!f) continue;
    Vertex vo = mesh.oppVertex(e, f);
    Side& s = sd[ns++];
    s.cv1 = mesh.corner(v1, f);
    s.cv2 = mesh.corner(v2, f);
    Face o1 = face_across(f, v1, vo), o2 = face_across(f, v2, vo);
    Corner co1 = o1 ? mesh.corner(v1, o1) : nullptr, co2 = o2 ? mesh.corner(v2, o2) : nullptr;
    // s1 is true when v1's wedge in the face crosses the edge toward vo; n1 is the new wedge of
    // the corner beyond it.
    s.s1 = co1 && c_wedge_id(co1) == c_wedge_id(s.cv1);
    s.s2 = co2 && c_wedge_id(co2) == c_wedge_id(s.cv2);
    s.n1 = co1 ? find_nwid(nn, co1) : -1;
    s.n2 = co2 ? find_nwid(nn, co2) : -1;
  }
  if (ns == 2) {
    const Side &a = sd[0], &b = sd[1];
    bool bad = (a.s2 && b.s2 && a.n2 == b.n2 && c_wedge_id(a.cv1) != c_wedge_id(b.cv1)) ||
               (a.s1 && b.s1 && a.n1 == b.n1 && c_wedge_id(a.cv2) != c_wedge_id(b.cv2));
    if (bad)
      krassertx("assertx(!(cv2f1smooth && cv2f2smooth && nwidv2f1o==nwidv2f2o && c_wedge_id(cv1f1)!=c_wedge_id(cv1f2) || cv1f1smooth && cv1f2smooth && nwidv1f1o==nwidv1f2o && c_wedge_id(cv2f1)!=c_wedge_id(cv2f2)))", __FILE__, __LINE__);
  }
  for (int i = 0; i < ns; i++) {
    const Side& s = sd[i];
    if (s.s1 && s.s2) assertx(s.n1==s.n2);
    // Both corners continuing must point into the same new wedge. A side with neither continuing
    // has no target.
    int target = s.s1 ? s.n1 : s.s2 ? s.n2 : -1;
    if (target < 0) continue;
    interp_wi(ar_wi[target], gwinfo[c_wedge_id(s.cv1)], gwinfo[c_wedge_id(s.cv2)], ii);
  }
}

// Squared colour difference between each coloured sample and the colour interpolated on its fan
// face, with the new wedge at the centre.
double color_error(const NewMeshNei& nn, const Param& param, const std::vector<WedgeInfo>& ar_wi) {
  double sum = 0.;
  for (size_t i = 0; i < nn.ar_fpts.size(); i++) {
    const FPt& s = fpts[nn.ar_fpts[i]];
    if (s.col[0] == BIGFLOAT) continue;
    int k = param.ar_face[i];
    float b1 = param.b1[i], b2 = param.b2[i], b0 = 1.f - b1 - b2;
    const WedgeInfo &w1 = gwinfo[c_wedge_id(nn.ar_corners[k].c[0])], &w2 = gwinfo[c_wedge_id(nn.ar_corners[k].c[1])];
    const WedgeInfo& w0 = ar_wi[nn.ar_nwid[k]];
    for (int c = 0; c < 3; c++) {
      float v = b1 * w1.col[c] + b2 * w2.col[c] + b0 * w0.col[c];
      sum += square(s.col[c] - v);
    }
  }
  return sum;
}

double evaluate_color(const NewMeshNei& nn, const Param& param, const std::vector<WedgeInfo>& ar_wi) {
  assertx(ar_wi.size()==nn.ar_rwid_v1.size());
  return color_error(nn, param, ar_wi) * gcolc;
}

// Fits each new wedge's colour channel by least squares, as fit_geom does for position. Channels
// are clamped to [0,1]. After any clamp the error is measured again, because the closed-form
// residual no longer holds.
double fit_color(const NewMeshNei& nn, const Param& param, std::vector<WedgeInfo>& ar_wi) {
  assertx(ar_wi.size()==nn.ar_rwid_v1.size());
  size_t nw = ar_wi.size();
  std::vector<double> utu(3 * nw, 0.), utr(3 * nw, 0.), rtr(3 * nw, 0.);
  for (size_t i = 0; i < nn.ar_fpts.size(); i++) {
    const FPt& s = fpts[nn.ar_fpts[i]];
    if (s.col[0] == BIGFLOAT) continue;
    int k = param.ar_face[i];
    int w = nn.ar_nwid[k];
    float b1 = param.b1[i], b2 = param.b2[i];
    const WedgeInfo &w1 = gwinfo[c_wedge_id(nn.ar_corners[k].c[0])], &w2 = gwinfo[c_wedge_id(nn.ar_corners[k].c[1])];
    for (int c = 0; c < 3; c++) {
      double u = 1.f - b1 - b2, r = s.col[c] - b1 * w1.col[c] - b2 * w2.col[c];
      utu[3 * w + c] += u * u;
      utr[3 * w + c] += u * r;
      rtr[3 * w + c] += r * r;
    }
  }
  double rss = 0.;
  int nclip = 0;
  for (size_t w = 0; w < nw; w++)
    for (int c = 0; c < 3; c++) {
      size_t q = 3 * w + c;
      // A channel no sample reaches keeps its start value.
      if (!utu[q]) {
        if (rtr[q]) krassert(1, "assertw1(UtU[c])", __FILE__, __LINE__);
        continue;
      }
      double x = utr[q] / utu[q];
      ar_wi[w].col[c] = float(x);
      rss += std::max(0., rtr[q] - utr[q] * x);
      float& v = ar_wi[w].col[c];
      if (v < 0.f) {
        v = 0.f;
        nclip++;
      } else if (v > 1.f) {
        v = 1.f;
        nclip++;
      }
    }
  TSTAT(Scliprgb) += float(nclip);
  if (nclip) rss = color_error(nn, param, ar_wi);
  return rss * gcolc;
}

// Interpolated normals are renormalised before comparison, and a zero sum is left unnormalised.
double evaluate_normal(const NewMeshNei& nn, const Param& param, const std::vector<WedgeInfo>& ar_wi) {
  assertx(ar_wi.size()==nn.ar_rwid_v1.size());
  double sum = 0.;
  for (size_t i = 0; i < nn.ar_fpts.size(); i++) {
    const FPt& s = fpts[nn.ar_fpts[i]];
    if (s.nor[0] == BIGFLOAT) continue;
    int k = param.ar_face[i];
    float b1 = param.b1[i], b2 = param.b2[i], b0 = 1.f - b1 - b2;
    const WedgeInfo &w1 = gwinfo[c_wedge_id(nn.ar_corners[k].c[0])], &w2 = gwinfo[c_wedge_id(nn.ar_corners[k].c[1])];
    const WedgeInfo& w0 = ar_wi[nn.ar_nwid[k]];
    Vector n = b1 * w1.nor + b2 * w2.nor + b0 * w0.nor;
    float m2 = mag2(n);
    if (m2 > 0.f) n = n / std::sqrt(m2);
    sum += mag2(s.nor - n);
  }
  return sum * gnorc;
}

// Gives each fan centre corner the reused id of its new wedge and stores the fitted attributes
// there. It must run after the collapse, when the centre corners belong to vs.
void replace_wi(const NewMeshNei& nn, const std::vector<WedgeInfo>& ar_wi, const std::vector<int>& ar_rwid) {
  assertx(ar_wi.size()==ar_rwid.size());
  for (size_t k = 0; k < nn.ar_corners.size(); k++) c_wedge_id(nn.ar_corners[k].c[2]) = ar_rwid[nn.ar_nwid[k]];
  for (size_t i = 0; i < ar_rwid.size(); i++) gwinfo[ar_rwid[i]] = ar_wi[i];
}

// ------------------------------------------------- local reprojection

void compute_residual(const std::vector<Vector>& ar_resid, const std::vector<float>& ar_dist2, const Vector& vn,
                      float& uni, float& dir) {
  // an is each residual's normal part, taken as the distance along vn when that distance is used,
  // and at is the tangential part. N and T are their maxima. With T zero, dir is N and uni is 0.
  // Otherwise, with ratio = N/T (at least 1.001), uni grows until each residual fits and dir = uni
  // * ratio. For example, N 2 and T 1 give ratio 2 and k = 1/sqrt(3).
  uni = dir = 0.f;
  int n = int(ar_resid.size());
  if (!n) {
    if (numpts) krassert(1, "assertw1(ar_resid.num())", __FILE__, __LINE__);
    return;
  }
  std::vector<float> an(n), at(n);
  int npnor = 0, nnor = 0;
  float N = 0.f, T = 0.f;
  for (int i = 0; i < n; i++) {
    const Vector& r = ar_resid[i];
    float x = ar_dist2[i];
    if (x != BIGFLOAT) npnor++;
    float r2 = mag2(r);
    // The distance along vn is used when -rnor001 is set and it is defined, or when the residual
    // is longer than half that distance. An undefined distance is BIGFLOAT, which selects it only
    // for enormous residuals.
    if ((rnor001 && x != BIGFLOAT) || 4.f * r2 > x) {
      an[i] = tolerant_sqrt(x);
      at[i] = 0.f;
      nnor++;
    } else {
      an[i] = std::fabs(dot(r, vn));
      at[i] = tolerant_sqrt(r2 - an[i] * an[i]);
    }
    N = std::max(N, an[i]);
    T = std::max(T, at[i]);
  }
  TSTAT(Sres_npnor) += float(npnor) / float(n);
  TSTAT(Sres_nnor) += float(nnor) / float(n);
  if (T == 0.f) {
    uni = 0.f;
    dir = N;
  } else {
    float ratio = N ? N / T : 0.f;
    ratio = std::max(ratio, 1.001f);
    float k = 1.f / std::sqrt(ratio * ratio - 1.f);
    uni = 0.f;
    for (int i = 0; i < n; i++) {
      float a = an[i], b = at[i];
      if (b == 0.f) {
        if (a > uni * ratio) uni = a / ratio;
      } else if (a / b <= k) {
        float m = mag(ar_resid[i]);
        if (m > uni) uni = m;
      } else if (a + b / k > uni * ratio) {
        uni = (a + b / k) / ratio;
      }
    }
    dir = uni * ratio;
    TSTAT(Sres_ufrac) += 1.f / ratio;
  }
  TSTAT(Sres_uni) += uni;
  TSTAT(Sres_dir) += dir;
}

// Enlarges a triangle slightly about its centroid.
void widen_triangle(Point t[3]) {
  // The weights 1.001, -0.0005 and -0.0005 sum to 1, so each corner moves away from the other two
  // by a tenth of a percent.
  float a = 0.001f, wm = 1.f + a, ws = -a / 2.f, wl = 1.f - wm - ws;
  Point o[3];
  for (int i = 0; i < 3; i++)
    for (int c = 0; c < 3; c++) o[i][c] = wm * t[i][c] + ws * t[(i + 1) % 3][c] + wl * t[(i + 2) % 3][c];
  for (int i = 0; i < 3; i++) t[i] = o[i];
}

// Intersection of the line through s along d with triangle t; 1 on a hit.
int line_hits_triangle(const Point& s, const Vector& d, const Point t[3], Point& hit) {
  // Line test in barycentric form. u and v must lie in the triangle, and tt may be negative
  // because a line, not a ray, is tested.
  Vector e1 = t[1] - t[0], e2 = t[2] - t[0];
  Vector pv = cross(d, e2);
  float det = dot(e1, pv);
  if (std::fabs(det) < 1e-30f) return 0;
  Vector tv = s - t[0];
  float u = dot(tv, pv) / det;
  if (u < 0.f || u > 1.f) return 0;
  Vector qv = cross(tv, e1);
  float v = dot(d, qv) / det;
  if (v < 0.f || u + v > 1.f) return 0;
  float tt = dot(e2, qv) / det;
  hit = s + d * tt;
  return 1;
}

// Reattaches each face sample to its nearest new face and updates its distance and attribute
// errors. Each edge sample is reattached to the edge from vs to its crease vertex. Residuals are
// gathered only when a progressive file is being written.
void reproject_locally(const NewMeshNei& nn, Vertex vs, float& uni, float& dir) {
  uni = dir = 0.f;
  int nf = int(nn.ar_corners.size());
  bool want_resid = wfile_prog != nullptr;
  std::vector<Vector> ar_resid;
  std::vector<float> ar_dist2;
  Vector vn(0.f, 0.f, 1.f);
  std::vector<Face> faces(nf);
  for (int k = 0; k < nf; k++) faces[k] = nn.ar_corners[k].c[2]->face;
  // vn is the normalised sum of the new wedge normals. It stays (0,0,1) with -rnor001.
  if (want_resid && !rnor001) {
    Vector sum(0.f, 0.f, 0.f);
    for (int k = 0; k < nf; k++) {
      const Vector& n = gwinfo[c_wedge_id(nn.ar_corners[k].c[2])].nor;
      assertx(n[0]!=BIGFLOAT);
      sum = sum + n;
    }
    float m2 = mag2(sum);
    if (m2 > 0.f)
      vn = sum / std::sqrt(m2);
    else
      krassert(1, "assertw1(vnormal.normalize())", __FILE__, __LINE__);
  }
  auto face_pts = [&](int k, Point t[3]) {
    Corner c[3];
    face_corners(faces[k], c);
    for (int i = 0; i < 3; i++) t[i] = c[i]->vert->point;
  };
  int np = int(nn.ar_fpts.size());
  if (np) {
    std::vector<Point> samples(np);
    for (int i = 0; i < np; i++) samples[i] = fpts[nn.ar_fpts[i]].p;
    std::vector<int> fi;
    std::vector<Bary> bary;
    std::vector<float> d2;
    std::vector<Point> clp;
    int nproj = 0;
    std::vector<Point> tris(3 * nf);
    for (int k = 0; k < nf; k++) face_pts(k, &tris[3 * k]);
    nearest_faces(
        nf, samples,
        [&](int k, const Point*& a, const Point*& b, const Point*& c) {
          a = &tris[3 * k];
          b = &tris[3 * k + 1];
          c = &tris[3 * k + 2];
        },
        fi, bary, d2, &clp, nproj);
    for (int i = 0; i < np; i++) {
      int si = nn.ar_fpts[i];
      FPt& s = fpts[si];
      Face f = faces[fi[i]];
      s.dist2 = d2[i];
      Corner c[3];
      face_corners(f, c);
      const Bary& b = bary[i];
      float b2 = 1.f - b[0] - b[1];
      if (have_ccolors && s.col[0] != BIGFLOAT) {
        float e = 0.f;
        for (int q = 0; q < 3; q++) {
          float v = b[0] * gwinfo[c_wedge_id(c[0])].col[q] + b[1] * gwinfo[c_wedge_id(c[1])].col[q] +
                    b2 * gwinfo[c_wedge_id(c[2])].col[q];
          e += square(s.col[q] - v);
        }
        s.col_err2 = e;
      }
      if (norfac && s.nor[0] != BIGFLOAT) {
        Vector n = b[0] * gwinfo[c_wedge_id(c[0])].nor + b[1] * gwinfo[c_wedge_id(c[1])].nor +
                   b2 * gwinfo[c_wedge_id(c[2])].nor;
        float m2 = mag2(n);
        if (m2 > 0.f) n = n / std::sqrt(m2);
        s.nor_err2 = mag2(s.nor - n);
      }
      point_change_face(si, f);
      if (want_resid) {
        ar_resid.push_back(s.p - clp[i]);
        float x = BIGFLOAT;
        Point hit;
        Point t[3];
        face_pts(fi[i], t);
        // The line along vn is tried first on the sample's own face and then on the slightly
        // widened fan faces. A miss everywhere leaves x as BIGFLOAT.
        if (line_hits_triangle(s.p, vn, t, hit)) {
          x = dist2(s.p, hit);
        } else {
          for (int k = 0; k < nf; k++) {
            face_pts(k, t);
            widen_triangle(t);
            if (line_hits_triangle(s.p, vn, t, hit)) {
              x = dist2(s.p, hit);
              break;
            }
          }
        }
        ar_dist2.push_back(x);
      }
    }
  }
  for (size_t i = 0; i < nn.ar_epts.size(); i++) {
    int si = nn.ar_epts[i];
    float t;
    int j;
    float d2 = edge_sample_dist2(nn, si, nn.ar_eptsvdisc[i], mesh.point(vs), t, j);
    epts[si].dist2 = d2;
    point_change_edge(si, mesh.edge(vs, nn.va[j]));
    if (want_resid) {
      const Point& pj = mesh.point(nn.va[j]);
      Point q;
      for (int c = 0; c < 3; c++) q[c] = t * pj[c] + (1.f - t) * mesh.point(vs)[c];
      ar_resid.push_back(epts[si].p - q);
      // Edge residuals have no distance along the normal.
      ar_dist2.push_back(BIGFLOAT);
    }
  }
  if (want_resid) compute_residual(ar_resid, ar_dist2, vn, uni, dir);
}

// ----------------------------------------------------- progressive records

void write_corner_lines(std::ostream& os, Vertex v, bool warn_missing) {
  // Corners without a string are skipped, and the warning is raised only when asked.
  VertexHEdgeIter it(mesh, v);
  for (Corner c; (c = it.next());) {
    if (!c->string) {
      if (warn_missing) krassert(1, "assertw1(sinfo)", __FILE__, __LINE__);
      continue;
    }
    os << "Corner " << v->id << " " << mesh.corner_face(c)->id << " {" << c->string << "}\n";
  }
}

void write_face_line(std::ostream& os, Face f) {
  os << "Face " << f->id << " ";
  Corner c[3];
  face_corners(f, c);
  for (int i = 0; i < 3; i++) os << " " << c[i]->vert->id;
  if (f->string) os << " {" << f->string << "}";
  os << "\n";
}

// Writes the state before a collapse. Strings are built with force, so every corner carries its
// own keys. Then come the corners at vl and vr, vs and vt with their corners, the faces fl and fr,
// and the REcol line. The strings are cleared again afterwards.
void write_record_head(Vertex vs, Vertex vt, Vertex vl, Vertex vr, Face fl, Face fr, int ii) {
  std::ostream& os = (*wfile_prog)();
  Vertex vv[4] = {vs, vt, vl, vr};
  for (Vertex v : vv)
    if (v) create_vertex_corner_strings(v, 1);
  create_face_string(fl);
  if (fr) create_face_string(fr);
  os << "# Beg REcol\n";
  if (Corner c = mesh.corner(vl, fl); c->string)
    os << "Corner " << vl->id << " " << fl->id << " {" << c->string << "}\n";
  if (fr)
    if (Corner c = mesh.corner(vr, fr); c->string)
      os << "Corner " << vr->id << " " << fr->id << " {" << c->string << "}\n";
  for (Vertex v : {vs, vt}) {
    const Point& p = mesh.point(v);
    os << "MVertex " << v->id << "  " << p[0] << " " << p[1] << " " << p[2] << "\n";
    write_corner_lines(os, v, true);
  }
  write_face_line(os, fl);
  if (fr) write_face_line(os, fr);
  // vs is written twice. A missing vl, vr or fr is written as id 0, and ii is written last.
  os << hform("REcol %d  %d %d  %d %d  %d %d  %d\n", vs->id, vs->id, vt->id, vl ? vl->id : 0, vr ? vr->id : 0,
              fl->id, fr ? fr->id : 0, ii);
  for (Vertex v : vv)
    if (v) clear_vertex_corner_strings(v);
  clear_face_string(fl);
  if (fr) clear_face_string(fr);
}

// Writes vs at its new position with its corners after the collapse, followed by the residual
// pair, and closes the record.
void write_record_tail(Vertex vs, float uni, float dir) {
  std::ostream& os = (*wfile_prog)();
  create_vertex_corner_strings(vs, 1);
  const Point& p = mesh.point(vs);
  os << "MVertex " << vs->id << "  " << p[0] << " " << p[1] << " " << p[2];
  if (vs->string) os << " {" << vs->string << "}";
  os << "\n";
  write_corner_lines(os, vs, false);
  os << hform("# Residuals %g %g\n", uni, dir);
  os << "# End REcol\n";
  clear_vertex_corner_strings(vs);
  assertx(os);
}

// ----------------------------------------------------- evaluation, commit

enum { OR_success = 0, OR_nocandidate = 1, OR_illegal = 2 };



// Prices the collapse of e, and carries it out when commit is set. Positions at v1, at the
// midpoint and at v2 are tried, plus the quadric optimum in QEM mode. The cheapest gives cost =
// error after - error before + offset_cost, at least 1e-20; a refused collapse leaves cost at
// BADCOST.
int try_ecol(Edge e, int commit, float& cost, int& ret_ii, Vertex& ret_vs) {
  cost = BADCOST;
  Vertex v1 = mesh.vertex1(e), v2 = mesh.vertex2(e);
  Face f1 = mesh.face1(e), f2 = mesh.face2(e);
  Vertex vl = mesh.sideVertex1(e), vr = mesh.sideVertex2(e);
  if (!mesh.niceEdgeCollapse(e)) return OR_illegal;
  int k1 = vertex_num_sharpe(v1), k2 = vertex_num_sharpe(v2);
  if (!try_ecol_legal(e, v1, v2, k1, k2)) return OR_illegal;
  NewMeshNei nn;
  if (!gather_nn(e, nn, k1, k2)) return OR_illegal;
  // The worse dihedral before the collapse; only positions that make it worse below gmindih are
  // penalised.
  float dih_before = std::min(min_dihedral_about_vertex(v2), min_dihedral_about_vertex(v1));
  int esharp = edge_sharp(e);
  Point bsc;
  float bsr = 0.f;
  if (bspherefac) {
    Point c1 = v_bsc(v1), c2 = v_bsc(v2);
    float r1 = v_bsr(v1), r2 = v_bsr(v2), d = dist(c1, c2);
    // When one sphere holds the other, that sphere is kept. Otherwise the smallest sphere around
    // both is used. For example, centres 4 apart with radii 1 and 1 give t 0.5 and radius 3.
    if (r1 >= d + r2) {
      bsc = c1;
      bsr = r1;
    } else if (r2 >= d + r1) {
      bsc = c2;
      bsr = r2;
    } else {
      float t = ((r1 - r2) / d + 1.f) * 0.5f;
      bsc = interp(c1, c2, t);
      bsr = (d + r1 + r2) * 0.5f;
    }
  }
  float spring = compute_spring(nn);
  double rssf = 0.;
  // With -relerr the error before the collapse is subtracted, so the cost is the increase. Without
  // it, rssf starts at 0 and only the penalties below apply.
  if (relerr) {
    if (minvolume) {
      rssf = compute_volume_before(e);
    } else if (minarea) {
      rssf = compute_area_before(e);
    } else if (minedgelength) {
      rssf = 0.;
    } else if (minqem) {
      assertnever("never use relerr with minqem");
    } else {
      assertx(!maxerr);
      double G = 0., C = 0., N = 0.;
      for (int s : nn.ar_fpts) G += fpts[s].dist2;
      for (int s : nn.ar_epts) G += epts[s].dist2;
      if (spring) {
        double s2 = 0.;
        for (Vertex v : {v1, v2}) {
          VertexEdgeIter it(mesh, v);
          for (Edge ee; (ee = it.next());)
            if (!(v == v2 && ee == e)) s2 += mesh.length2(ee);
        }
        G += spring * s2;
      }
      if (have_ccolors && gcolc) {
        for (int s : nn.ar_fpts) C += fpts[s].col_err2;
        C *= gcolc;
      }
      if (gnorc) {
        for (int s : nn.ar_fpts) N += fpts[s].nor_err2;
        N *= gnorc;
      }
      rssf = G + C + N;
    }
  }
  {
    // Penalties are subtracted from the baseline so that they add to the cost. Each retired edge
    // sample costs the squared length of e, and the descendant terms depend on the two vertices'
    // records.
    float P = 0.f;
    for (size_t i = 0; i < nn.ar_eptsretire.size(); i++) P += mesh.length2(e);
    if (desdfac) P += square(desdfac * gdiam) * float(std::abs(v_desh(v1) - v_desh(v2)));
    if (desnfac) P += square(desnfac * gdiam) * float(v_desn(v1) + v_desn(v2));
    rssf -= P;
  }
  std::vector<std::unique_ptr<Qem>> ar_q;
  if (minqem) qem_gather(mesh, e, qemweight, gdiam, ar_q);
  double min_rssa = 1e30;
  int min_ii = -1;
  Point min_p;
  std::vector<WedgeInfo> min_wi, ar_wi;
  // In QEM mode with geometry fitting, a fourth try uses the quadric optimum.
  bool has_it3 = minqem && !no_fit_geom;
  int nit = has_it3 ? 4 : 3;
  Param param;
  for (int it = 0; it < nit; it++) {
    int ii = it;
    bool fixed = false;
    // For the fourth try, a vertex that is more constrained by sharp edges pins the position to
    // itself (ii 2 at v1, 0 at v2) and stops ii from being re-estimated.
    if (it == 3) {
      ii = 1;
      if (esharp && !(k1 > 2 && k2 > 2)) {
        if (k1 > 2) {
          ii = 2;
          fixed = true;
        } else if (k2 > 2) {
          ii = 0;
          fixed = true;
        }
      } else if (!esharp && !(k1 > 0 && k2 > 0)) {
        if (k1 > 0) {
          ii = 2;
          fixed = true;
        } else if (k2 > 0) {
          ii = 0;
          fixed = true;
        }
      }
    }
    // With -qemvolume only the fourth try runs.
    if (has_it3 && it <= 2 && qemvolume) continue;
    if ((minii1 && ii != 1) || (nominii1 && ii == 1)) continue;
    if (minii2) {
      if (ii == 1) continue;
      if (!mesh.isBoundary(e)) {
        if (mesh.isBoundary(v1) && ii != 2) continue;
        if (mesh.isBoundary(v2) && ii != 0) continue;
      } else {
        if (ii != 2) continue;
        if (mesh.isBoundary(mesh.ccwEdge(f1, e))) continue;
      }
    }
    // The fixed positions must respect the sharp edges. An end with more sharp edges keeps its
    // place unless -minii1 is set, and free interiors try only the midpoint unless an option
    // widens the search.
    if (it <= 2) {
      bool pass;
      if (esharp && k1 > 2 && k2 > 2) {
        assertx(!strict_sharp);
        pass = true;
      } else if (esharp && k1 > 2) {
        pass = ii == 2 || minii1;
      } else if (esharp && k2 > 2) {
        pass = ii == 0 || minii1;
      } else if (!esharp && k1 > 0 && k2 > 0) {
        assertx(!strict_sharp);
        pass = true;
      } else if (k1 > 0) {
        pass = ii == 2 || minii1;
      } else if (k2 > 0) {
        pass = ii == 0 || minii1;
      } else {
        pass = minqem || ii == 1 || miniiall || nominii1 || minii2;
      }
      if (!pass) continue;
    }
    Point p = interp(mesh.point(v1), mesh.point(v2), ii / 2.f);
    // Attributes are reset for each try, because fitting changes ar_wi.
    update_initial_wi(e, nn, ii, ar_wi);
    float dih = 0.f;
    if (it <= 2) {
      dih = dihedral_penalty(dih_before, nn, p);
      // A forbidden dihedral at the start position skips this try. Fitted positions are tested
      // again after fitting.
      if (dih == BADCOST) continue;
    }
    double rssa;
    if (minvolume) {
      rssa = compute_volume_after(nn, p);
    } else if (minarea) {
      rssa = compute_area_after(nn, p);
    } else if (minedgelength) {
      rssa = mesh.length2(e);
    } else if (minqem) {
      if (it == 3) {
        if (!qem_minimize(mesh, e, *ar_q[0], qemvolume, gdiam, p)) continue;
        dih = dihedral_penalty(dih_before, nn, p);
        if (dih == BADCOST) continue;
        if (!fixed) {
          ii = estimate_ii(v1, v2, p);
          TSTAT(Sestii) += float(ii);
        }
        update_initial_wi(e, nn, ii, ar_wi);
        if (attrib_project) perform_attrib_project(e, p, ar_wi);
      }
      rssa = qem_evaluate(ar_q, p);
      // Rounding can make a quadric slightly negative, so the value is clamped at 0.
      if (rssa < 0.) rssa = 0.;
    } else {
      double E = 0.;
      // When both ends lie on sharp features not joined along e, each edge sample is charged the
      // squared length of e.
      if ((!esharp && k1 > 0 && k2 > 0) || (esharp && k1 > 2 && k2 > 2)) E = double(mesh.length2(e)) * nn.ar_epts.size();
      project_fpts(nn, p, param);
      double G;
      if (!no_fit_geom) {
        G = fit_geom(nn, param, spring, p);
        dih = dihedral_penalty(dih_before, nn, p);
        if (dih == BADCOST) continue;
        if (attrib_project) perform_attrib_project(e, p, ar_wi);
        // The samples are projected again after p moves, so colours are fitted against the new
        // barycentrics.
        if (fit_colors) project_fpts(nn, p, param);
      } else {
        G = evaluate_geom(nn, param, spring, p, false);
      }
      // With -maxerr the geometric term becomes the largest squared distance at the fitted p.
      if (maxerr) G = evaluate_geom(nn, param, spring, p, true);
      double C = 0., N = 0.;
      if (have_ccolors) {
        if (fit_colors) {
          C = fit_color(nn, param, ar_wi);
        } else if (gcolc) {
          krwarning("Not tested");
          C = evaluate_color(nn, param, ar_wi);
        }
      }
      if (gnorc) N = evaluate_normal(nn, param, ar_wi);
      rssa = G + C + N + E;
    }
    assertx(rssa<BAD_DIH*.1f);
    rssa += dih;
    // Adds the square of the merged sphere's far reach from p, scaled by the factor.
    if (bspherefac) rssa += square((dist(p, bsc) + bsr) * bspherefac);
    if (edgepathfac) {
      assertx(ii==0 || ii==2);
      Vertex vgo = ii == 2 ? v2 : v1;
      VertexVertexIter vit(mesh, vgo);
      for (Vertex d; (d = vit.next());)
        if (d != v1 && d != v2 && d != vl && d != vr)
          rssa += edgepathfac * tolerant_sqrt(area2(mesh.point(v1), mesh.point(v2), mesh.point(d)));
    }
    assertx(!std::isnan(float(rssa)));
    // A zero fitted normal cannot be normalised, so that position is dropped.
    bool zero_normal = false;
    for (const WedgeInfo& wi : ar_wi)
      if (wi.nor[0] == 0.f && wi.nor[1] == 0.f && wi.nor[2] == 0.f) zero_normal = true;
    if (zero_normal) {
      krwarning("Edge collapse would introduce zero normal");
      continue;
    }
    // Ties keep the earlier try, so the position at v2 wins over later equal costs.
    if (rssa < min_rssa) {
      min_rssa = rssa;
      min_ii = ii;
      min_p = p;
      min_wi = ar_wi;
    }
  }
  if (min_ii < 0) return OR_nocandidate;
  float drss = float(min_rssa - rssf);
  cost = drss + offset_cost;
  if (drss < 0.f) {
    TSTAT(Snegcost) += drss;
  }
  // The floor keeps every successful cost positive.
  if (cost < 1e-20f) cost = 1e-20f;
  if (!commit) return OR_success;

  // ---- commit
  if (verb > 2) SHOWF("# ecol: rssf=%g rssa=%g drss=%g\n", rssf, min_rssa, drss);
  if (wfile_prog) g_necols++;
  // desn adds up the descendants and desh is one more than the taller height.
  int desn = v_desn(v1) + v_desn(v2), desh = std::max(v_desh(v1), v_desh(v2)) + 1;
  if (desdfac || desnfac) {
    TSTAT(Sdesn) += float(desn);
    TSTAT(Sdesh) += float(desh);
    TSTAT(Sdesd) += float(std::abs(v_desn(v1) - v_desn(v2)));
  }
  if (!strict_sharp && verb > 1) {
    if (esharp && k1 > 2 && k2 > 2) krwarning("Edge collapse offends sharp edges (b)");
    if (esharp && ((k1 == 1 && k2 != 2) || (k2 == 1 && k1 != 2))) krwarning("Edge collapse causes dart to vanish");
    if (!esharp && k1 > 0 && k2 > 0) krwarning("Edge collapse offends sharp edges (a)");
  }
  int swap = 0;
  // Counts the steps from vl to vr counterclockwise around v1 and clockwise around v2. A boundary
  // hit counts as -1, and -minii2 skips a direction. swap is set only when the walk around v1 is
  // strictly shorter or the only valid one, and it makes v2 the kept vertex vs.
  if (f2) {
    int steps[2] = {-1, -1};
    for (int d = 0; d < 2; d++) {
      if (minii2 && ((d == 1 && min_ii == 0) || (d == 0 && min_ii == 2))) continue;
      Vertex v = vl;
      int j = 0;
      for (;;) {
        v = d == 0 ? mesh.ccwVertex(v1, v) : mesh.clwVertex(v2, v);
        j++;
        if (!v) {
          j = -1;
          break;
        }
        if (v == vr) break;
        assertx(v!=vl);
      }
      steps[d] = j;
    }
    int dir = -1, jmin = 1 << 30;
    for (int d = 0; d < 2; d++)
      if (steps[d] > 0 && steps[d] <= jmin) {
        jmin = steps[d];
        dir = d;
      }
    assertx(dir>=0 && dir<=1);
    assertx(jmin>=1);
    swap = dir == 0;
  }
  TSTAT(Sswap) += float(swap);
  Vertex vs = swap ? v2 : v1, vt = swap ? v1 : v2;
  Vertex rvl = swap ? vr : vl, rvr = swap ? vl : vr;
  Face fl = swap ? f2 : f1, fr = swap ? f1 : f2;
  TSTAT(Sminii0) += float(min_ii);
  // ii was measured from v1, so it is mirrored when v2 is kept.
  if (swap) min_ii = 2 - min_ii;
  if (minii2) assertx(min_ii==2);
  TSTAT(Sminii1) += float(min_ii);
  ret_ii = min_ii;
  ret_vs = vs;
  // Samples are detached before the collapse, so no face or edge that disappears still lists them.
  // Retired edge samples also get zero distance.
  for (int s : nn.ar_epts) point_change_edge(s, nullptr);
  for (int s : nn.ar_eptsretire) {
    point_change_edge(s, nullptr);
    epts[s].dist2 = 0.f;
  }
  for (int s : nn.ar_fpts) point_change_face(s, nullptr);
  assertx(!num_pts(f1) && (!f2 || !num_pts(f2)));
  // The record head is written before the collapse because it needs vt and the two faces.
  if (wfile_prog) write_record_head(vs, vt, rvl, rvr, fl, fr, min_ii);
  mesh.collapseEdgeVertex(e, vs);
  mesh.setPoint(vs, min_p);
  // Reuses the wedge ids that belonged to the kept end.
  replace_wi(nn, min_wi, swap ? nn.ar_rwid_v2 : nn.ar_rwid_v1);
  v_desn(vs) = desn;
  v_desh(vs) = desh;
  if (bspherefac) {
    v_bsc(vs) = bsc;
    v_bsr(vs) = bsr;
  }
  float uni = 0.f, dir = 0.f;
  // The samples gathered before the collapse are attached again to the new faces around vs.
  reproject_locally(nn, vs, uni, dir);
  if (wfile_prog) write_record_tail(vs, uni, dir);
  return OR_success;
}

// ---------------------------------------------------------- priority loop

std::vector<Edge> g_recompute;
// Raised once per commit, so edges marked in earlier rounds need no clearing.
int g_mark_stamp = 0;

// On the first call every edge is priced in random order and the heap is sorted once. Each round
// then re-prices the cheapest edge and accepts it only if it still beats the next priority;
// otherwise it goes back with its fresh cost. After a commit the edges around the kept vertex are
// priced again.
void optimize() {
  if (!pqecost.num()) {
    Pqueue<Edge> pqrand;
    for_edges([&](Edge e) { pqrand.enter(e, Random::G.unif()); });
    ConsoleProgress cprogress;
    int i = 0;
    while (!pqrand.empty()) {
      Edge e = pqrand.removemin();
      float cost;
      int ii;
      Vertex vs;
      try_ecol(e, 0, cost, ii, vs);
      pqecost.pq.enterUnsorted(e, cost);
      pqecost.add_total(cost);
      if (verb > 2) SHOWDF("adding edge with cost=%g\n", cost - offset_cost);
      if (verb > 0 && ++i % 1000 == 0) cprogress.update(float(pqecost.num()) / float(mesh.numEdges()));
    }
    pqecost.pq.sort();
  }
  ConsoleProgress cprogress;
  int n0 = mesh.numFaces();
  int it = 0, ncommit = 0, nf_tick = mesh.numFaces(), neval = 0, nnotbest = 0;
  for (;;) {
    // The queue always holds every edge of the mesh, each exactly once.
    assertx(pqecost.num()==mesh.numEdges());
    if (verb > 0 && it % 1000 == 0) {
      nf_tick = mesh.numFaces();
      neval = nnotbest = 0;
      cprogress.update(float(n0 - mesh.numFaces()) / float(std::max(1, n0 - nfaces)));
    }
    if (mesh.numFaces() <= nfaces) {
      cprogress.clear();
      SHOWFF("Stop. Number of faces reached.\n");
      break;
    }
    // If the cheapest remaining cost is BADCOST, every remaining entry is too, so the running
    // totals must be empty.
    if (!pqecost.num() || pqecost.pq.minpriority() == BADCOST) {
      cprogress.clear();
      SHOWFF("Stop. No more good edge collapses.\n");
      assertx(pqecost.tnum==0);
      assertx(std::abs(pqecost.total)<1e-6f);
      break;
    }
    float expect = pqecost.pq.minpriority();
    pqecost.sub_total(expect);
    Edge e = pqecost.pq.removemin();
    assertx(mesh.valid(e));
    float next = pqecost.num() ? pqecost.pq.minpriority() : BADCOST;
    // This comes to the next priority plus 1e-20. Stored costs can be stale because only some
    // neighbours are re-priced after a commit.
    float thresh = (next - expect) + expect + 1e-20f;
    it++;
    float cost;
    int ii;
    Vertex vs = nullptr;
    int u = try_ecol(e, 0, cost, ii, vs);
    if (verb > 3)
      SHOWDF("op, expect=%e got=%e thresh=%e %s\n", expect, cost, thresh,
             u == OR_success ? hform(" success (%.2f)", cost / thresh) : "");
    if (cost > thresh || cost == BADCOST) {
      if (cost != BADCOST) {
        TSTAT(Snotbest) += expect - cost;
        nnotbest++;
      }
      pqecost.enter(e, cost);
      continue;
    }
    assertx(u==OR_success);
    Vertex ev1 = mesh.vertex1(e), ev2 = mesh.vertex2(e);
    // Every edge at either end leaves the queue before the commit, because the collapse deletes or
    // merges them.
    for (Vertex v : {ev1, ev2}) {
      VertexEdgeIter vit(mesh, v);
      for (Edge ee; (ee = vit.next());)
        if (ee != e) assertx(pqecost.remove(ee)>=0);
    }
    u = try_ecol(e, 1, cost, ii, vs);
    assertx(u==OR_success);
    ncommit++;
    g_mark_stamp++;
    g_recompute.clear();
    auto add_rec = [&](Edge ee) {
      if (e_mark(ee) == g_mark_stamp) return 0;
      e_mark(ee) = g_mark_stamp;
      g_recompute.push_back(ee);
      return 1;
    };
    {
      VertexEdgeIter vit(mesh, vs);
      for (Edge ee; (ee = vit.next());) {
        // New edges at vs enter with BADCOST and are priced below. Marking them first keeps them
        // from being priced twice.
        pqecost.enter(ee, BADCOST);
        add_rec(ee);
      }
    }
    assertx(affectpq>=2);
    {
      VertexFaceIter fit(mesh, vs);
      for (Face f; (f = fit.next());) {
        Edge ee = mesh.oppEdge(vs, f);
        // With affectpq 2, only opposite edges and neighbours' edges whose stored cost is BADCOST
        // are priced again. With 3 or more, all of them are.
        if (affectpq >= 3 || pqecost.pq.retrieve(ee) == BADCOST) assertx(add_rec(ee));
      }
    }
    {
      VertexVertexIter vit(mesh, vs);
      for (Vertex w; (w = vit.next());) {
        VertexEdgeIter eit(mesh, w);
        for (Edge ee; (ee = eit.next());)
          if (affectpq >= 3 || pqecost.pq.retrieve(ee) == BADCOST) add_rec(ee);
      }
    }
    TSTAT(Serecompute) += float(g_recompute.size());
    for (Edge ee : g_recompute) {
      float c;
      int i2;
      Vertex v2;
      try_ecol(ee, 0, c, i2, v2);
      pqecost.update(ee, c);
      neval++;
    }
  }
  cprogress.clear();
  if (verb > 1) {
    SHOWDF("it %5d, pq%5d/%-5d nf=%d (%3d) eval=%-2d notbest=%-2d\n", it, pqecost.num(), mesh.numEdges(),
           mesh.numFaces(), mesh.numFaces() - nf_tick, neval, nnotbest);
    SHOWDF("Finished optimization.  |pq|=%d/%dtot  min=%g\n", pqecost.num(), mesh.numEdges(),
           pqecost.num() ? pqecost.pq.minpriority() : 0.f);
    SHOWDF("Operations successful: %d/%d  (%.1f%%)\n", ncommit, it, ncommit / float(std::max(it, 1)) * 100.f);
  }
  // Resetting the target lets a later -simplify run until no good collapse is left, unless -nfaces
  // is given again.
  nfaces = 0;
}

// ------------------------------------------------------------- handlers

int do_progressive(int argc, const char** argv) {
  // Returns 2, the number of arguments used. An empty file name writes no records, and a second
  // -progressive is ignored.
  assertx(argc>1);
  if (wfile_prog) {
    krwarning("Second '-prog' ignored");
    return 2;
  }
  if (*argv[1]) wfile_prog = std::make_unique<WFile>(argv[1]);
  return 2;
}

void unsupported_modes() {
  // Any of these modes stops the program with status 1.
  const char* what = terrain ? "-terrain" : hull ? "-hull" : minaps ? "-minaps" : minvdist ? "-minvdist"
                     : tvcfac ? "-tvcfac" : strict_sharp > 1 ? "-strict_sharp 2" : nullptr;
  if (what) {
    std::fprintf(stderr, "Trelso: %s is not supported by this build\n", what);
    std::exit(1);
  }
}

void do_simplify() {
  unsupported_modes();
  Timer timer("_simplify");
  timer.start();
  perhaps_initialize();
  // The counts are printed only once, before the first simplification that writes records.
  if (wfile_prog && !prog_announced) {
    prog_announced = 1;
    std::vector<int> wids;
    for_faces([&](Face f) {
      Corner c[3];
      face_corners(f, c);
      for (int i = 0; i < 3; i++) wids.push_back(c_wedge_id(c[i]));
    });
    std::sort(wids.begin(), wids.end());
    int nw = int(std::unique(wids.begin(), wids.end()) - wids.begin());
    SHOWDF("PM: nvertices=%d nwedges=%d nfaces=%d\n", mesh.numVertices(), nw, mesh.numFaces());
  }
  optimize();
  timer.stop();
}

// Empties the queue so that the next optimize prices every edge again. Any entry other than
// BADCOST raises a warning.
void do_rebuildpq() {
  assertx(pqecost.num()==mesh.numEdges());
  for_edges([](Edge e) {
    float c = pqecost.remove(e);
    if (c != BADCOST) krassert(1, "assertw1(pqecost.remove(e)==BADCOST)", __FILE__, __LINE__);
  });
  assertx(!pqecost.num());
}

int do_verb(int argc, const char** argv) {
  assertx(argc>1);
  verb = atoi(argv[1]);
  // At verbosity 1 or less, timer display is switched off unless it was set already.
  if (verb <= 1 && Timer::showtimes() == 0) Timer::showtimes(-1);
  return 2;
}

int do_outmesh(int argc, const char** argv) {
  perhaps_initialize();
  assertx(argc>1);
  WFile fo(argv[1]);
  write_mesh(fo());
  assertx(fo());
  return 2;
}

void do_vsgeom() {
  no_fit_geom = 1;
  minii2 = 1;
}

void do_tvcreinit() {
  for_faces([](Face f) {
    Corner c[3];
    face_corners(f, c);
    // Records each corner's current wedge id in the owid slot.
    for (int i = 0; i < 3; i++) c_tvc_owid(c[i]) = c_wedge_id(c[i]);
  });
}

void do_removesharp() {
  for_edges([](Edge e) {
    GMesh::setString(e->string, nullptr);
    e->flags = 0;
  });
  for_faces([](Face f) {
    Corner c[3];
    face_corners(f, c);
    for (int i = 0; i < 3; i++) GMesh::setString(c[i]->string, nullptr);
  });
}

void do_removeinfo() {
  for_vertices([](Vertex v) {
    GMesh::setString(v->string, nullptr);
    v->flags = 0;
  });
  for_faces([](Face f) {
    GMesh::setString(f->string, nullptr);
    f->flags = 0;
  });
  do_removesharp();
}

template <bool FACES>
int do_pclp(int argc, const char** argv) {
  assertx(argc>1);
  WFile fo(argv[1]);
  WSA3dStream oa3d(fo());
  perhaps_initialize();
  A3dElem el;
  A3dVertexColor white(A3dColor(1.f, 1.f, 1.f));
  auto line = [&](const Point& a, const Point& b) {
    el.init(A3dElem::TPolyline);
    el += A3dVertex(a, Vector(0.f, 0.f, 0.f), white);
    el += A3dVertex(b, Vector(0.f, 0.f, 0.f), white);
    oa3d.write(el);
  };
  if (FACES) {
    for (const FPt& s : fpts) {
      if (!s.cmf) {
        krassert(1, "assertw1(fpt.cmf)", __FILE__, __LINE__);
        continue;
      }
      Corner c[3];
      face_corners(s.cmf, c);
      Bary b;
      Point q;
      ProjectPTri(s.p, c[0]->vert->point, c[1]->vert->point, c[2]->vert->point, b, q);
      oa3d.writeComment(hform("Face %d", s.cmf->id));
      line(s.p, q);
    }
  } else {
    for (const EPt& s : epts) {
      if (!s.cme) continue;
      Vertex a = mesh.vertex1(s.cme), b = mesh.vertex2(s.cme);
      float t;
      ProjectPSeg(s.p, mesh.point(a), mesh.point(b), &t);
      Point q = interp(mesh.point(a), mesh.point(b), t);
      oa3d.writeComment(hform("Edge %d %d", a->id, b->id));
      line(s.p, q);
    }
  }
  oa3d.flush();
  return 2;
}

// Detaches every sample, which empties all face and edge lists. Edge samples already without an
// edge are counted as retired.
void wrap_up() {
  SHOWFF("PM: necols=%d\n", g_necols);
  analyze_mesh("FINAL");
  for (size_t i = 0; i < fpts.size(); i++) point_change_face(int(i), nullptr);
  int nretired = 0;
  for (size_t i = 0; i < epts.size(); i++) {
    if (epts[i].cme)
      point_change_edge(int(i), nullptr);
    else
      nretired++;
  }
  SHOWFF("number of retired edge points: %d/%d\n", nretired, int(epts.size()));
}

}  // namespace

// Reads the mesh from the first argument when it does not start with a dash, otherwise from
// standard input. It then parses the options and reports. Unless -nooutput is given, it writes the
// final mesh to standard output.
int trelso_main(int argc, char** argv) {
  Options opts("");
  opts.p("-numpts", numpts, "n : set number of random pts to sample");
  opts.p("-nfaces", nfaces, "n : number of faces desired");
  opts.p("-progressive", do_progressive, "file.prog : record reversible ecol/vsplit");
  opts.p("-simplify", do_simplify, ": apply mesh simplification schedule");
  opts.c("", ":");
  opts.p("-colfac", colfac, "f : weight of color (frac of diam.; def=.1)");
  opts.p("-norfac", norfac, "f : weight of normals (f of diam.; def=.02)");
  opts.p("-desdfac", desdfac, "f : weight on diff in height of descendants");
  opts.p("-desnfac", desnfac, "f : weight on sum of # descendants");
  opts.p("-bspherefac", bspherefac, "f : weight on hier. bounding sphere radius");
  opts.p("-edgepathfac", edgepathfac, "f : weight on edge path error");
  opts.p("-tvcfac", tvcfac, "f : weight on tvc coherence");
  opts.p("-tvcpqa", tvcpqa, "bool : tvcfac*pqecost_average_cost");
  opts.p("-tvcowid", tvcowid, "bool : compare tvc wedges in original mesh");
  opts.p("-tvcreinit", do_tvcreinit, ": reinitialize owid and vertex cache");
  opts.f("-dihallow", dihallow, ": allow bad dihedral as last resort");
  opts.c("", ":");
  opts.p("-strict_sharp", strict_sharp, "i : preserve topology of discont. curves");
  opts.f("-no_fit_geom", no_fit_geom, ": do not optimize over geometry");
  opts.p("-fit_colors", fit_colors, "f : modify colors (wad2) (def=1)");
  opts.p("-fit_normals", fit_normals, "f : modify normals (wad2) (def=0)");
  opts.f("-nooutput", nooutput, ": don't print final mesh on stdout");
  opts.c("", ":");
  opts.p("-outmesh", do_outmesh, "file.m : output current mesh to file");
  opts.p("-fpclp", do_pclp<true>, "file.pclp : print proj. onto mesh (lines)");
  opts.p("-epclp", do_pclp<false>, "file.eclp : print proj. onto mesh (lines)");
  opts.p("-rebuildpq", do_rebuildpq, ": reevaluate all edges");
  opts.p("-verb", do_verb, "i : verbosity level (1=avg,2=more,3=lots)");
  opts.p("-neptfac", neptfac, "f : fac # samples on sharp edges (def=4)");
  opts.p("-affectpq", affectpq, "i :  (1=little,2=avg,3=all) (def=2)");
  opts.p("-vsgeom", do_vsgeom, ": for SR, -minii2 -no_fit_geom");
  opts.f("-miniiall", miniiall, ": search 3 new vertex pos");
  opts.f("-minii1", minii1, ": force minii==1 always");
  opts.f("-nominii1", nominii1, ": force minii!=1 always");
  opts.f("-minii2", minii2, ": force minii==2 in output always");
  opts.f("-no_simp_bnd", no_simp_bnd, ": do not involve boundary vertices");
  opts.f("-attrib_project", attrib_project, ": project vunified to update wedge attribs");
  opts.p("-gspring", gspring, "spr : force spring setting (-1 adaptive)");
  opts.p("-gmindih", gmindih, "dihcos : set min acceptable dihedral angle");
  opts.f("-rnor001", rnor001, ": compute residuals wrt Vector(0,0,1)");
  opts.f("-relerr", relerr, ": measure err'-err instead of err' (OLD)");
  opts.f("-maxerr", maxerr, ": use L^infty norm instead of L^2");
  opts.p("-ter_grid", ter_grid, "file.floats : use as terrain grid");
  opts.f("-terrain", terrain, ": measure max error wrt original grid");
  opts.f("-jittervertices", jittervertices, ": jitter samples points off vertices");
  opts.p("-innerhull", innerhull, "bool : inner instead of outer hull");
  opts.f("-hull", hull, ": build progressive hull");
  opts.f("-minvolume", minvolume, ": minimize volume (no point samples)");
  opts.f("-minarea", minarea, ": minimize area (no point samples)");
  opts.f("-minedgelength", minedgelength, ": always pick shortest edge");
  opts.f("-minvdist", minvdist, ": minimize dist(vunified,previous_mesh)");
  opts.f("-minqem", minqem, ": use quadric error metric");
  opts.f("-minaps", minaps, ": use appearance-preserving simplification");
  opts.p("-qembrask", qembrask, "bool : use scalar QEM from Brask (vs. Lunet)");
  opts.p("-qemlocal", qemlocal, "bool : use memoryless QEM (def. 1)");
  opts.p("-qemvolume", qemvolume, "bool : constrain to preserve volume (def. 1)");
  opts.p("-qemweight", qemweight, "bool : weight qem by area/length (def. 1)");
  opts.p("-qemcache", qemcache, "bool : cache Q on faces for qemlocal");
  opts.p("-removesharp", do_removesharp, ": delete attributes at edges and corners");
  opts.p("-removeinfo", do_removeinfo, ": delete all attributes");
  opts.p("-wedge_materials", wedge_materials, "bool : material boundaries imply wedge bnds");
  opts.p("-mresid", mresid, "maxresidual : then stop simplification");
  opts.p("-maxvalence", maxvalence, "val : prevent ecols creating verts >valence");
  {
    // Sets the default verbosity through the same handler that -verb uses.
    const char* vargs[] = {"-verb", "1", nullptr};
    do_verb(2, vargs);
  }
  Timer ttot("Trelso");
  ttot.start();
  Timer trate(nullptr, Timer::Noprint);
  trate.start();
  // A null-terminated copy of argv, which the option parser and the header use.
  std::vector<const char*> args(argv, argv + argc);
  args.push_back(nullptr);
  int ac = argc;
  const char** av = args.data();
  if (ac > 1 && !strcmp(av[1], "-?")) {
    opts.parse(ac, av);
    return 1;
  }
  int nf_initial;
  {
    Timer tread("_readmesh");
    tread.start();
    bool named = ac > 1 && av[1][0] != '-';
    const char* name = named ? av[1] : "-";
    RFile fi(name);
    std::istream& is = fi();
    // Header comment lines of the input are echoed, each cut to 999 characters, without their
    // first two characters.
    while (is.peek() == '#') {
      std::string line;
      std::getline(is, line);
      if (line.size() > 999) line.resize(999);
      if (line.size() >= 2) SHOWFF("|%s\n", line.c_str() + 2);
    }
    SHOWFF("%s", CreateHeader2(ac, av));
    if (named) {
      ac--;
      av++;
    }
    mesh.read(is, named ? name : "(stdin)");
    nf_initial = mesh.numFaces();
    tread.stop();
  }
  bool had_help = false;
  for (int i = 1; i < ac; i++)
    if (!strcmp(av[i], "-?")) had_help = true;
  opts.allmustparse();
  // Arguments left over after parsing count as an error. Help is printed unless -? was among them.
  if (!opts.parse(ac, av) || ac > 1) {
    if (!had_help) opts.print_help(std::cerr);
    mesh.clear();
    return 1;
  }
  unsupported_modes();
  // Runs again after parsing so that sampling and the first analysis happen even when no option
  // triggered them. It does nothing when they have already run.
  perhaps_initialize();
  wrap_up();
  trate.stop();
  float rate = float(nf_initial - mesh.numFaces()) / std::max(trate.user(), 0.001f);
  SHOWDF("Time: u%.2f r%.2f  rate:%.2f f/sec\n", trate.user(), trate.real(), rate);
  ttot.stop();
  ttot.terminate();
  FlushTimers();
  FlushStats();
  FlushWarnings();
  if (!nooutput) {
    write_mesh(std::cout);
    std::cout.flush();
  }
  wfile_prog.reset();
  gwinfo.clear();
  gwinfo.shrink_to_fit();
  return 0;
}

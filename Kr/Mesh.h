// Half-edge polygon mesh: vertices, faces, edges and half-edges with flag
// words, owned attribute strings and per-element attribute areas, constant-time
// adjacency, navigation queries, iterators, consistency checks and virtual
// topological edits.
#pragma once

#include <cstddef>

#include "Kr/Array.h"
#include "Kr/BSac.h"
#include "Kr/Geometry.h"
#include "Kr/Kr.h"
#include "Kr/Map.h"
#include "Kr/Pool.h"
#include "Kr/Pqueue.h"
#include "Kr/Set.h"
#include "Kr/Stack.h"

class Random;
class MVertex;
class MFace;
class MEdge;
class MHEdge;
typedef MVertex* Vertex;
typedef MFace* Face;
typedef MEdge* Edge;
typedef MHEdge* HEdge;
// A corner is the half-edge that enters its vertex within a face, so Corner and HEdge are the same
// type.
typedef MHEdge* Corner;

// Pooled mesh element whose attribute area (registered in Sac<X>) follows the
// object: the pool's element size is fixed at its first growth.
#define KR_MESH_ELEMENT_POOL(X, poolname)                                   \
 public:                                                                    \
  static inline Pool pool;                                                  \
  static void* operator new(size_t s) {                                     \
    if (!pool.esize()) pool.growSize(int(s) + Sac<X>::size);                \
    return pool.alloc();                                                    \
  }                                                                         \
  static void operator delete(void* p, size_t) { pool.free(p); }            \
  class PoolInit {                                                          \
   public:                                                                  \
    PoolInit() {                                                            \
      if (!count++) pool.construct(0, poolname);                            \
    }                                                                       \
    ~PoolInit() {                                                           \
      if (!--count) pool.destroy();                                         \
    }                                                                       \
    PoolInit(const PoolInit&) = delete;                                     \
    PoolInit& operator=(const PoolInit&) = delete;                          \
                                                                            \
   private:                                                                 \
    static inline int count = 0;                                            \
  }

// Vertex record kept in Mesh's id map. new takes it from the class pool, with the Sac attribute
// area placed after the object.
class MVertex {
 public:
  MVertex() : id(0), flags(0), string(nullptr) {}
  // string is released with delete[], so it must be null or come from new[].
  ~MVertex() { delete[] string; }
  MVertex(const MVertex&) = delete;
  MVertex& operator=(const MVertex&) = delete;
  const Stack<MHEdge*>& fastiter_hedges() const { return sthe; }
  static int allocateFlag();

  Stack<MHEdge*> sthe;  // leaving half-edges, one per incident face
  // Key in the mesh's vertex map; at least 1 while registered.
  int id;
  // Holds bits obtained from allocateFlag, tested with flag().
  int flags;
  char* string;
  Point point;
  // Number of flag bits already handed out, shared by every vertex.
  static inline int _s_flag = 0;
  KR_MESH_ELEMENT_POOL(MVertex, "MVertex");

 public:
  // Attribute area registered in Sac<MVertex>; the pool sizes each element to include it.
  Sac<MVertex> sac;
};
KR_POOL_INIT(MVertex, kr_pool_init_MVertex)

class MFace {
 public:
  MFace() : herep(nullptr), id(0), flags(0), string(nullptr) {}
  ~MFace() { delete[] string; }
  MFace(const MFace&) = delete;
  MFace& operator=(const MFace&) = delete;
  MHEdge* fastiter_herep() const { return herep; }
  static int allocateFlag();

  // One half-edge of the ring, from which every ring walk starts and stops.
  MHEdge* herep;
  int id;
  int flags;
  char* string;
  static inline int _s_flag = 0;
  KR_MESH_ELEMENT_POOL(MFace, "MFace");

 public:
  Sac<MFace> sac;
};
KR_POOL_INIT(MFace, kr_pool_init_MFace)

class MEdge {
 public:
  MEdge() : herep(nullptr), flags(0), string(nullptr) {}
  ~MEdge() { delete[] string; }
  MEdge(const MEdge&) = delete;
  MEdge& operator=(const MEdge&) = delete;
  MHEdge* fastiter_herep() const { return herep; }
  static int allocateFlag();

  // Representative side. vertex1, vertex2 and face1 are read from it, and on a boundary it is the
  // only side.
  MHEdge* herep;
  int flags;
  char* string;
  static inline int _s_flag = 0;
  KR_MESH_ELEMENT_POOL(MEdge, "MEdge");

 public:
  Sac<MEdge> sac;
};
KR_POOL_INIT(MEdge, kr_pool_init_MEdge)

// One side of an edge inside one face, and the corner of its head vertex.
class MHEdge {
 public:
  MHEdge()
      : prev(nullptr), next(nullptr), sym(nullptr), vert(nullptr), face(nullptr),
        edge(nullptr), string(nullptr) {}
  ~MHEdge() { delete[] string; }
  MHEdge(const MHEdge&) = delete;
  MHEdge& operator=(const MHEdge&) = delete;
  MHEdge* fastiter_next() const { return next; }
  MHEdge* fastiter_prev() const { return prev; }
  MHEdge* fastiter_sym() const { return sym; }
  MVertex* fastiter_vert() const { return vert; }
  MFace* fastiter_face() const { return face; }
  MEdge* fastiter_edge() const { return edge; }

  MHEdge* prev;
  // While a temporary half-edge exists during an edit, next holds its tail vertex rather than a
  // ring link.
  MHEdge* next;
  // Opposite half-edge in the neighbouring face; null on a boundary.
  MHEdge* sym;
  // The tail is not stored; it is prev->vert.
  MVertex* vert;  // head
  MFace* face;
  // Shared by both sides of an edge.
  MEdge* edge;
  char* string;
  KR_MESH_ELEMENT_POOL(MHEdge, "MHEdge");

 public:
  Sac<MHEdge> sac;
};
KR_POOL_INIT(MHEdge, kr_pool_init_MHEdge)

inline int flag(const MVertex* v, int f) { return v->flags & f; }
// Returns the masked bits, not just 1, so the result is nonzero when any bit of f is set.
inline int flag(const MEdge* e, int f) { return e->flags & f; }
inline int flag(const MFace* f, int fl) { return f->flags & fl; }

// Owns every vertex, face, edge and half-edge it creates, and frees them in clear() when
// destroyed.
class Mesh {
 public:
  Mesh();
  virtual ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  // ---- virtual operations, in slot order ----
  virtual void destroyVertex(Vertex v);
  virtual void destroyFace(Face f);
  virtual void collapseEdgeVertex(Edge e, Vertex vs);
  virtual void collapseEdge(Edge e);
  virtual Vertex splitEdge(Edge e, int id = 0);
  virtual Edge swapEdge(Edge e);
  virtual Vertex splitVertex(Vertex v, Vertex vs1, Vertex vs2, int id);
  virtual Vertex center_split_face(Face f);
  virtual Edge split_face(Face f, Vertex v1, Vertex v2);
  virtual Face coalesce_faces(Edge e);
  virtual Vertex insert_vertex_on_edge(Edge e);
  virtual Edge remove_vertex_between_edges(Vertex vr);
  // Every vertex and face creation passes through these two virtual members, id-less creation
  // included.
  virtual Vertex createVertexI(int id);
  virtual Face createFaceI(int id, const Array<Vertex>& va);

  // ---- whole mesh ----
  void clear();
  void copy(const Mesh& m);
  void renumber();
  int numVertices() const { return _id2vertex.num(); }
  int numFaces() const { return _id2face.num(); }
  // Kept by enterHEdge and removeHEdge, not by counting.
  int numEdges() const { return _nedges; }
  const Map<int, MVertex*>& fastiter_vertices() const { return _id2vertex; }
  const Map<int, MFace*>& fastiter_faces() const { return _id2face; }
  Vertex randomVertex(Random& r) const;
  Face randomFace(Random& r) const;
  Edge randomEdge(Random& r) const;

  // ---- creation ----
  Vertex createVertex() { return createVertexI(_next_vertex_id); }
  int legalCreateFace(const Array<Vertex>& va) const;
  // The ring order sets the face's orientation. An illegal ring is caught only when sdebug is
  // above 0.
  Face createFace(const Array<Vertex>& va) { return createFaceI(_next_face_id, va); }
  Face createFace(Vertex v1, Vertex v2, Vertex v3);

  // ---- ids ----
  int vertexid(const MVertex* v) const { return v->id; }
  int faceid(const MFace* f) const { return f->id; }
  Vertex idvertex(int i) const { return _id2vertex.get(i); }
  Face idface(int i) const { return _id2face.get(i); }
  Vertex queryidvertex(int i) const { return _id2vertex.retrieve(i); }
  Face queryidface(int i) const { return _id2face.retrieve(i); }

  // ---- half-edge bookkeeping ----
  void enterHEdge(HEdge he, Vertex v1);
  void removeHEdge(HEdge he, Vertex v1);
  HEdge queryHEdge(Vertex v1, Vertex v2) const;
  HEdge getHEdge(Vertex v, Face f) const;
  HEdge hefromev1(Edge e, Vertex v) const;
  HEdge hefromev2(Edge e, Vertex v) const;
  HEdge hefromef(Edge e, Face f) const;
  // For a half-edge entering v, gives the next half-edge entering v on the clockwise side, or null
  // at a boundary gap. Its next leaves v, and that side's sym comes back into v.
  static HEdge clwHEdge(HEdge he) { return he->next->sym; }
  // Inverse of clwHEdge; null when he is a boundary side.
  static HEdge ccwHEdge(HEdge he) { return he->sym ? he->sym->prev : nullptr; }
  HEdge mostClwHEdge(Vertex v) const;
  HEdge mostCcwHEdge(Vertex v) const;
  // A half-edge entering v, namely the prev of the top outgoing one; null for an isolated vertex.
  // Which one is returned depends on stack order.
  HEdge herep(Vertex v) const { return v->sthe.empty() ? nullptr : v->sthe.top()->prev; }
  HEdge herep(Face f) const { return f->herep; }
  HEdge herep(Edge e) const { return e->herep; }

  // ---- queries ----
  Vertex vertex1(Edge e) const { return e->herep->prev->vert; }
  Vertex vertex2(Edge e) const { return e->herep->vert; }
  Face face1(Edge e) const { return e->herep->face; }
  Face face2(Edge e) const { return e->herep->sym ? e->herep->sym->face : nullptr; }
  static int isBoundary(HEdge he) { return !he->sym; }
  int isBoundary(Edge e) const { return !e->herep->sym; }
  int numBoundaries(Vertex v) const;
  int isBoundary(Vertex v) const;
  int degree(Vertex v) const;
  int isBoundary(Face f) const;
  int numVertices(Face f) const;
  int isTriangle(Face f) const;
  void vertices(Face f, Array<Vertex>& va) const;
  void corners(Face f, Array<Corner>& ca) const;
  Corner corner(Vertex v, Face f) const { return getHEdge(v, f); }
  static Face corner_face(Corner c) { return c->face; }
  Vertex oppVertex(Vertex v, Edge e) const;
  Vertex oppVertex(Edge e, Face f) const;
  Vertex sideVertex1(Edge e) const;
  Vertex sideVertex2(Edge e) const;
  Edge oppEdge(Vertex v, Face f) const;
  Face oppFace(Face f, Edge e) const;
  Face oppFace(Vertex v, Face f) const;
  Edge queryEdge(Vertex v, Vertex w) const;
  Edge edge(Vertex v, Vertex w) const;
  Edge orderedEdge(Vertex v1, Vertex v2) const;
  Face face(Vertex v, Vertex w) const;
  Vertex clwVertex(Vertex v, Vertex vext) const;
  Vertex ccwVertex(Vertex v, Vertex vext) const;
  Vertex mostClwVertex(Vertex v) const;
  Vertex mostCcwVertex(Vertex v) const;
  Face mostClwFace(Vertex v) const;
  Face mostCcwFace(Vertex v) const;
  Edge mostClwEdge(Vertex v) const;
  Edge mostCcwEdge(Vertex v) const;
  Corner clwCorner(Vertex v, Edge e) const { return hefromev2(e, v); }
  Corner ccwCorner(Vertex v, Edge e) const;
  Edge clwEdge(Vertex v, Edge e) const;
  Edge ccwEdge(Vertex v, Edge e) const;
  Face clwFace(Vertex v, Edge e) const;
  Face ccwFace(Vertex v, Edge e) const;
  // Previous vertex in f's ring; the vertex-face overloads below read v's corner in f.
  Vertex clwVertex(Face f, Vertex v) const { return getHEdge(v, f)->prev->vert; }
  Vertex ccwVertex(Face f, Vertex v) const { return getHEdge(v, f)->next->vert; }
  Edge clwEdge(Face f, Vertex v) const { return getHEdge(v, f)->edge; }
  Edge ccwEdge(Face f, Vertex v) const { return getHEdge(v, f)->next->edge; }
  Edge clwEdge(Face f, Edge e) const { return hefromef(e, f)->prev->edge; }
  Edge ccwEdge(Face f, Edge e) const { return hefromef(e, f)->next->edge; }
  // Asserts when v's side in f is a boundary edge, since oppFace then finds no face.
  Face clwFace(Vertex v, Face f) const { return oppFace(f, ccwEdge(f, v)); }
  Face ccwFace(Vertex v, Face f) const { return oppFace(f, clwEdge(f, v)); }
  Edge oppBoundary(Edge e, Vertex v) const;
  // The other boundary edge at vertex2.
  Edge clwBoundary(Edge e) const { return oppBoundary(e, vertex2(e)); }
  Edge ccwBoundary(Edge e) const { return oppBoundary(e, vertex1(e)); }

  // ---- validity ----
  int valid(Vertex v) const;
  int valid(Face f) const;
  int valid(Edge e) const;
  int valid(HEdge he) const;
  int isNice(Vertex v) const;
  int isNice(Face f) const;
  int isNice() const;
  void OK() const;

  // ---- legality tests of the edits ----
  int legalEdgeCollapse(Edge e) const;
  int niceEdgeCollapse(Edge e) const;
  int legalEdgeSwap(Edge e) const;
  int legal_coalesce_faces(Edge e) const;
  void gatheredgecoalescevertices(Edge e, Array<Vertex>& va) const;

  int flags;
  static int sdebug;
  static inline int _s_flag = 0;

 protected:
  // Must be paired with remove_bogus_hedges on the same array within a single edit.
  void create_bogus_hedges(Array<HEdge>& ar_he);
  void remove_bogus_hedges(const Array<HEdge>& ar_he);
  void release_hedge(HEdge he);
  // The half-edges of the rings of f1 and f2 (f2 may be null).
  void gather_hedges(Face f1, Face f2, Array<HEdge>& ar_he) const;
  void move_corner(Corner c, Vertex vold, Vertex vnew);
  // An id of 0 selects the next free id.
  Vertex create_vertex_with(int id) { return id ? createVertexI(id) : createVertex(); }

  Map<int, MVertex*> _id2vertex;
  Map<int, MFace*> _id2face;
  // Stays above every vertex id in use; with ids {1,5} it is 6.
  int _next_vertex_id;
  int _next_face_id;
  int _nedges;
  int _nbogus = 0;  // temporary half-edges alive during an edit
};

// ---- iterators: next() returns the next item, null at the end ----

class MeshHEdgeIter {
 public:
  // Visits every half-edge by walking each vertex's stack in map order. _si begins on an empty
  // stack so that advance() loads the first nonempty one.
  explicit MeshHEdgeIter(const Mesh& m) : _mi(m.fastiter_vertices()), _si(_empty) { advance(); }
  HEdge next();

 private:
  void advance();
  MapIter<int, MVertex*> _mi;
  StackIter<MHEdge*> _si;
  static inline Stack<MHEdge*> _empty;
};

// Reports each edge once, when the half-edge reached is its herep.
class MeshEdgeIter {
 public:
  explicit MeshEdgeIter(const Mesh& m) : _it(m) {}
  Edge next() {
    for (;;) {
      HEdge he = _it.next();
      if (!he) return nullptr;
      if (he->edge->herep == he) return he->edge;
    }
  }

 private:
  MeshHEdgeIter _it;
};

// Holds the pointers taken at construction and hands them out in increasing id order.
class MeshOrderedVertexIter {
 public:
  explicit MeshOrderedVertexIter(const Mesh& m);
  Vertex next() { return _pq.empty() ? nullptr : _pq.removemin(); }

 private:
  Pqueue<MVertex*> _pq;
};

class MeshOrderedFaceIter {
 public:
  explicit MeshOrderedFaceIter(const Mesh& m);
  Face next() { return _pq.empty() ? nullptr : _pq.removemin(); }

 private:
  Pqueue<MFace*> _pq;
};

// Yields the corners of v, i.e. the prev of each outgoing half-edge, in stack order rather than
// rotational order.
class VertexHEdgeIter {
 public:
  VertexHEdgeIter(const Mesh&, Vertex v) : _si(v->sthe) {}
  Corner next() { return _si ? _si.next()->prev : nullptr; }

 private:
  StackIter<MHEdge*> _si;
};

class VertexFaceIter {
 public:
  VertexFaceIter(const Mesh& m, Vertex v) : _it(m, v) {}
  Face next() {
    Corner c = _it.next();
    return c ? c->face : nullptr;
  }

 private:
  VertexHEdgeIter _it;
};

// For each outgoing half-edge, returns the vertex before v in that face. A boundary side adds its
// head as an extra. On a single fan, every neighbour therefore comes out once.
class VertexVertexIter {
 public:
  VertexVertexIter(const Mesh&, Vertex v) : _si(v->sthe), _extrav(nullptr) {}
  Vertex next() {
    if (_extrav) {
      Vertex r = _extrav;
      _extrav = nullptr;
      return r;
    }
    if (!_si) return nullptr;
    HEdge he = _si.next();
    if (!he->sym) _extrav = he->vert;
    return he->prev->prev->vert;
  }

 private:
  StackIter<MHEdge*> _si;
  Vertex _extrav;
};

// Edge version of VertexVertexIter: the edge entering v in each face, plus the boundary edge
// leaving v.
class VertexEdgeIter {
 public:
  VertexEdgeIter(const Mesh&, Vertex v) : _si(v->sthe), _extrae(nullptr) {}
  Edge next() {
    if (_extrae) {
      Edge r = _extrae;
      _extrae = nullptr;
      return r;
    }
    if (!_si) return nullptr;
    HEdge he = _si.next();
    if (!he->sym) _extrae = he->edge;
    return he->prev->edge;
  }

 private:
  StackIter<MHEdge*> _si;
  Edge _extrae;
};

class FaceHEdgeIter {
 public:
  // Starts at herep and ends when the ring returns to it; _started tells the first visit apart
  // from the return.
  FaceHEdgeIter(const Mesh&, Face f) : _hef(f->herep), _he(nullptr) {}
  HEdge next() {
    _he = _he ? _he->next : _hef;
    if (_he == _hef && _started) return nullptr;
    _started = true;
    return _he;
  }

 private:
  HEdge _hef;
  HEdge _he;
  bool _started = false;
};

class FaceVertexIter {
 public:
  FaceVertexIter(const Mesh& m, Face f) : _it(m, f) {}
  Vertex next() {
    HEdge he = _it.next();
    return he ? he->vert : nullptr;
  }

 private:
  FaceHEdgeIter _it;
};

class FaceEdgeIter {
 public:
  FaceEdgeIter(const Mesh& m, Face f) : _it(m, f) {}
  Edge next() {
    HEdge he = _it.next();
    return he ? he->edge : nullptr;
  }

 private:
  FaceHEdgeIter _it;
};

// Skips boundary sides. A neighbour sharing two sides with f is returned twice.
class FaceFaceIter {
 public:
  FaceFaceIter(const Mesh& m, Face f) : _it(m, f) {}
  Face next() {
    for (;;) {
      HEdge he = _it.next();
      if (!he) return nullptr;
      if (he->sym) return he->sym->face;
    }
  }

 private:
  FaceHEdgeIter _it;
};

class EdgeVertexIter {
 public:
  // Returns vertex2 (the head) first, then vertex1.
  EdgeVertexIter(const Mesh&, Edge e) : _he(e->herep), _i(0) {}
  Vertex next() {
    switch (_i++) {
      case 0: return _he->vert;
      case 1: return _he->prev->vert;
      default: return nullptr;
    }
  }

 private:
  HEdge _he;
  int _i;
};

class EdgeFaceIter {
 public:
  // Returns face1 and then face2. On a boundary edge face2 is null, which also ends the iteration.
  EdgeFaceIter(const Mesh&, Edge e) : _he(e->herep), _i(0) {}
  Face next() {
    switch (_i++) {
      case 0: return _he->face;
      case 1: return _he->sym ? _he->sym->face : nullptr;
      default: return nullptr;
    }
  }

 private:
  HEdge _he;
  int _i;
};

class VertexCcwHEdgeIter {
 public:
  // Goes in rotational order: the first call takes mostClwHEdge, which asserts that v is nice.
  // Each later call steps with ccwHEdge until the fan closes on the start or reaches a gap.
  VertexCcwHEdgeIter(const Mesh& m, Vertex v) : _mesh(m), _v(v), _hec(nullptr), _hef(nullptr) {}
  HEdge next() {
    if (!_hef) {
      _hef = _hec = _mesh.mostClwHEdge(_v);
      return _hec;
    }
    if (!_hec) return nullptr;
    _hec = Mesh::ccwHEdge(_hec);
    if (_hec == _hef) _hec = nullptr;
    return _hec;
  }

 private:
  const Mesh& _mesh;
  Vertex _v;
  HEdge _hec;
  HEdge _hef;
};

class VertexCcwVertexIter {
 public:
  // Each corner yields the vertex after v in its face. A corner with no sym also yields the vertex
  // before v, which closes the open fan.
  VertexCcwVertexIter(const Mesh& m, Vertex v) : _it(m, v), _extrav(nullptr) {}
  Vertex next() {
    if (_extrav) {
      Vertex r = _extrav;
      _extrav = nullptr;
      return r;
    }
    HEdge c = _it.next();
    if (!c) return nullptr;
    if (!c->sym) _extrav = c->prev->vert;
    return c->next->vert;
  }

 private:
  VertexCcwHEdgeIter _it;
  Vertex _extrav;
};

class VertexCcwFaceIter {
 public:
  // Faces in the same counter-clockwise corner order.
  VertexCcwFaceIter(const Mesh& m, Vertex v) : _it(m, v) {}
  Face next() {
    HEdge c = _it.next();
    return c ? c->face : nullptr;
  }

 private:
  VertexCcwHEdgeIter _it;
};

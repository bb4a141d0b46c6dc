/*
 * Implements a half-edge mesh. Each vertex keeps a stack of the half-edges leaving it, each face a
 * ring of half-edges linked by next and prev, and each edge one representative half-edge whose
 * sym, when present, is the opposite half-edge in the neighbouring face. Faces and vertices live
 * in id maps. createFaceI builds rings and pairs half-edges through enterHEdge, and destroyFace
 * undoes this through removeHEdge. Every topological edit destroys the affected faces and
 * recreates them, after pinning the sides still needed with temporary half-edges so that their
 * MEdge objects and flags survive.
 */
#include "Kr/Mesh.h"

#include "Kr/Random.h"

namespace {
int kr_init = Kr_init();
int marker = f_optimize_this_file();
}  // namespace

// Debug level read at static initialisation. Above 0 it turns on per-element validity checks;
// above 2 a full OK() runs after each face creation or destruction that happens outside an edit.
int Mesh::sdebug = GetenvValue("MESH_DEBUG");

// Hands out the next unused bit of the vertex flag word. The assert stops at 31 so that 1 <<
// _s_flag stays inside a positive int; the third call, for example, returns 1 << 2 = 4.
int MVertex::allocateFlag() {
  assertx(_s_flag<31);
  return 1 << _s_flag++;
}

// Same scheme with a counter of its own, so face bits may share values with vertex bits.
int MFace::allocateFlag() {
  assertx(_s_flag<31);
  return 1 << _s_flag++;
}

// Edge bits also use their own counter.
int MEdge::allocateFlag() {
  assertx(_s_flag<31);
  return 1 << _s_flag++;
}

// ---------------------------------------------------------------- iterators

void MeshHEdgeIter::advance() {
  // Skips vertices whose stacks are empty, loading the next vertex's stack until one has items or
  // the map runs out. As a result, _si is empty only when every half-edge has been visited.
  while (!_si && _mi) {
    _si.reinit(_mi.value()->sthe);
    _mi.next();
  }
}

HEdge MeshHEdgeIter::next() {
  if (!_si) return nullptr;
  HEdge he = _si.next();
  // Refills right after the last item of a stack is taken, so that an empty _si at the top of
  // next() can only mean the end.
  if (!_si) advance();
  return he;
}

// Keys the queue on the id, so removemin yields vertices in increasing id order. Ids become
// floats, and the warning fires from 2^23, near where a float stops holding every integer exactly.
MeshOrderedVertexIter::MeshOrderedVertexIter(const Mesh& m) : _pq(m.numVertices()) {
  for (MapIter<int, MVertex*> mi(m.fastiter_vertices()); mi; mi.next()) {
    int vi = mi.key();
    assertw1(vi<(1<<23));
    _pq.enterUnsorted(mi.value(), float(vi));
  }
  _pq.sort();
}

// Same as the vertex version, over face ids.
MeshOrderedFaceIter::MeshOrderedFaceIter(const Mesh& m) : _pq(m.numFaces()) {
  for (MapIter<int, MFace*> mi(m.fastiter_faces()); mi; mi.next()) {
    int fi = mi.key();
    assertw1(fi<(1<<23));
    _pq.enterUnsorted(mi.value(), float(fi));
  }
  _pq.sort();
}

// ---------------------------------------------------------------- life cycle

Mesh::Mesh() : flags(0), _next_vertex_id(1), _next_face_id(1), _nedges(0) {
  if (sdebug) assertw1(!sdebug);
}

Mesh::~Mesh() { clear(); }

void Mesh::clear() {
  // Faces must go before vertices, because destroyVertex asserts that the vertex has no half-edges
  // left. With debugging on, the structure is first checked whole.
  if (sdebug > 0) OK();
  while (numFaces()) destroyFace(MapIter<int, MFace*>(_id2face).value());
  while (numVertices()) destroyVertex(MapIter<int, MVertex*>(_id2vertex).value());
  // An empty mesh restarts both id sequences at 1.
  _next_vertex_id = 1;
  _next_face_id = 1;
  _nedges = 0;
}

// Requires this mesh to be empty. Rebuilds m's connectivity with the same vertex and face ids and
// ORs in the mesh, vertex, face and edge flags; nothing else of the elements is copied here.
void Mesh::copy(const Mesh& m) {
  assertx(!numVertices());
  flags |= m.flags;
  for (MapIter<int, MVertex*> mi(m._id2vertex); mi; mi.next()) {
    Vertex v = createVertexI(mi.key());
    v->flags |= mi.value()->flags;
  }
  Array<Vertex> va;
  for (MapIter<int, MFace*> mi(m._id2face); mi; mi.next()) {
    Face fs = mi.value();
    m.vertices(fs, va);
    // Maps each source vertex to the vertex of this mesh that has the same id.
    for (int i = 0; i < va.num(); i++) va[i] = idvertex(va[i]->id);
    Face f = createFaceI(fs->id, va);
    f->flags |= fs->flags;
  }
  // Only flagged edges need work. Each is looked up through the directed pair of the source's
  // herep, and orderedEdge asserts that the copy chose the same side as representative.
  MeshEdgeIter ei(m);
  for (Edge es; (es = ei.next());) {
    if (!es->flags) continue;
    orderedEdge(idvertex(m.vertex1(es)->id), idvertex(m.vertex2(es)->id))->flags |= es->flags;
  }
}

// Compacts ids to 1..n in their old increasing order, separately for vertices and faces. New ids
// cannot collide: element i gets i+1, which is at most its old id and below the old id of every
// later element. For example, old ids 2, 5, 9 become 1, 2, 3.
void Mesh::renumber() {
  Array<Vertex> av;
  {
    MeshOrderedVertexIter it(*this);
    for (Vertex v; (v = it.next());) av += v;
  }
  for (int i = 0; i < av.num(); i++) {
    Vertex v = av[i];
    assertx(_id2vertex.remove(v->id)==v);
    v->id = i + 1;
    _id2vertex.enter(v->id, v);
  }
  Array<Face> af;
  {
    MeshOrderedFaceIter it(*this);
    for (Face f; (f = it.next());) af += f;
  }
  for (int i = 0; i < af.num(); i++) {
    Face f = af[i];
    assertx(_id2face.remove(f->id)==f);
    f->id = i + 1;
    _id2face.enter(f->id, f);
  }
}

// Positions a map iterator using r and returns its entry; asserts on an empty mesh.
Vertex Mesh::randomVertex(Random& r) const {
  MapIter<int, MVertex*> mi(_id2vertex, r);
  assertx(mi);
  return mi.value();
}

Face Mesh::randomFace(Random& r) const {
  MapIter<int, MFace*> mi(_id2face, r);
  assertx(mi);
  return mi.value();
}

// Picks a random face, then walks a random k in 0..n-1 steps from its herep. An interior edge can
// be reached from two faces, so with triangles and a uniform face choice it is twice as likely as
// a boundary edge.
Edge Mesh::randomEdge(Random& r) const {
  Face f = randomFace(r);
  int k = int(r.getuint() % unsigned(numVertices(f)));
  HEdge hef = f->herep;
  for (int i = 0; i < k; i++) hef = hef->next;
  assertv(hef);
  return hef->edge;
}

// ---------------------------------------------------------------- creation

Vertex Mesh::createVertexI(int id) {
  assertx(id>=1);
  // Tested at every level: a second entry under one id would corrupt the map.
  assertx(!_id2vertex.contains(id));
  Vertex v = new MVertex;
  v->id = id;
  _id2vertex.enter(id, v);
  // Keeps _next_vertex_id above every id in use. Creating id 10 while the next id is 4 moves it to
  // 11.
  if (id + 1 > _next_vertex_id) _next_vertex_id = id + 1;
  return v;
}

void Mesh::destroyVertex(Vertex v) {
  // Only an isolated vertex may be destroyed; every face around it must already be gone.
  assertx(!herep(v));
  assertx(v->sthe.empty());
  assertx(_id2vertex.remove(v->id));
  // Only the topmost id is given back. With ids 1..5, destroying 5 makes 5 the next id, while
  // destroying 3 leaves a gap that createVertex does not reuse.
  if (v->id == _next_vertex_id - 1) _next_vertex_id--;
  delete v;
}

// Returns 0 when a vertex repeats, or when a directed side va[i-1]→va[i] already exists, because
// one directed vertex pair can carry only one half-edge. The reverse direction is allowed; it
// makes the new face a neighbour of the existing one.
int Mesh::legalCreateFace(const Array<Vertex>& va) const {
  assertx(va.num()>=3);
  int n = va.num();
  if (sdebug > 0)
    for (int i = 0; i < n; i++) valid(va[i]);
  for (int i = 0; i < n; i++)
    for (int j = 0; j < i; j++)
      if (va[i] == va[j]) return 0;
  for (int i = 0; i < n; i++)
    if (queryHEdge(va[i ? i - 1 : n - 1], va[i])) return 0;
  return 1;
}

Face Mesh::createFace(Vertex v1, Vertex v2, Vertex v3) {
  // One static three-entry array is shared by every call and refilled each time.
  static Array<Vertex> va(3);
  va[0] = v1;
  va[1] = v2;
  va[2] = v3;
  return createFace(va);
}

Face Mesh::createFaceI(int id, const Array<Vertex>& va) {
  assertx(id>=1);
  assertx(va.num()>=3);
  if (sdebug > 0) assertx(legalCreateFace(va));
  assertx(!_id2face.contains(id));
  Face f = new MFace;
  f->id = id;
  _id2face.enter(id, f);
  int n = va.num();
  HEdge first = nullptr, prev = nullptr;
  // Half-edge i runs from va[i] to va[i+1], wrapping to va[0], and is filed in the stack of its
  // tail va[i]. For (a,b,c) the ring is a→b, b→c, c→a.
  for (int i = 0; i < n; i++) {
    HEdge he = new MHEdge;
    he->vert = va[i + 1 < n ? i + 1 : 0];
    he->face = f;
    enterHEdge(he, va[i]);
    he->prev = prev;
    if (prev)
      prev->next = he;
    else
      first = he;
    prev = he;
  }
  // Closes the doubly linked ring.
  first->prev = prev;
  prev->next = first;
  // herep is the last half-edge created, c→a in that example, whose head is va[0].
  f->herep = prev;
  // Same id bookkeeping as for vertices.
  if (id + 1 > _next_face_id) _next_face_id = id + 1;
  // Inside an edit the temporary half-edges are not yet a valid mesh.
  if (sdebug > 2 && !_nbogus) OK();
  return f;
}

void Mesh::release_hedge(HEdge he) { delete he; }

void Mesh::destroyFace(Face f) {
  HEdge hef = assertv(herep(f));
  HEdge he = hef;
  // Every half-edge is unlinked from its tail's stack and from its sym while the ring is still
  // whole, because removeHEdge reads he->prev->vert. Only after that are the half-edges freed.
  do {
    removeHEdge(he, he->prev->vert);
    he = he->next;
  } while (he != hef);
  for (he = hef->next; he != hef;) {
    HEdge hn = he->next;
    release_hedge(he);
    he = hn;
  }
  release_hedge(hef);
  assertx(_id2face.remove(f->id));
  // Frees the id only when it is the topmost one, as destroyVertex does.
  if (f->id == _next_face_id - 1) _next_face_id--;
  delete f;
  if (sdebug >= 3 && !_nbogus) OK();
}

// ------------------------------------------------------ half-edge bookkeeping

void Mesh::enterHEdge(HEdge he, Vertex v1) {
  // he must already have its head set; v1 is its tail.
  Vertex v2 = he->vert;
  Stack<MHEdge*>& stack = v1->sthe;
  if (sdebug > 0) {
    valid(v1);
    valid(v2);
    assertx(!queryHEdge(v1,v2) && !stack.contains(he));
  }
  stack.push(he);
  // Pairs he with the opposite half-edge when one exists, and shares its MEdge. Otherwise a new
  // MEdge is made with he as herep and counted in _nedges.
  HEdge hes = queryHEdge(v2, v1);
  he->sym = hes;
  if (hes) {
    // The opposite half-edge must still be unpaired, which holds while each directed pair has at
    // most one half-edge.
    assertx(!hes->sym);
    hes->sym = he;
    he->edge = hes->edge;
    // Once both sides exist, herep is the side leaving the lower id. For ids 3 and 7 it runs 3→7,
    // whichever side was entered first.
    if (v1->id < v2->id) he->edge->herep = he;
  } else {
    _nedges++;
    Edge e = new MEdge;
    e->herep = he;
    he->edge = e;
  }
}

void Mesh::removeHEdge(HEdge he, Vertex v1) {
  Vertex v2 = he->vert;
  if (sdebug > 0) {
    valid(v1);
    valid(v2);
    assertx(he==queryHEdge(v1,v2));
    assertx(he->sym==queryHEdge(v2,v1));
  }
  // When the other side remains, the MEdge survives and that side becomes herep if needed. A
  // half-edge on the boundary deletes its edge.
  if (he->sym) {
    HEdge hes = he->sym;
    hes->sym = nullptr;
    if (he->edge->herep == he) he->edge->herep = hes;
  } else {
    _nedges--;
    delete he->edge;
  }
  Stack<MHEdge*>& stack = v1->sthe;
  // The assert also catches a half-edge that was never filed under v1.
  assertx(stack.remove(he));
}

HEdge Mesh::queryHEdge(Vertex v1, Vertex v2) const {
  // Linear scan of v1's outgoing stack, so the cost grows with the number of faces at v1.
  for (StackIter<MHEdge*> si(v1->sthe); si;) {
    HEdge he = si.next();
    if (he->vert == v2) return he;
  }
  return nullptr;
}

HEdge Mesh::getHEdge(Vertex v, Face f) const {
  // Finds the half-edge leaving v in f and returns its prev, which is the half-edge of f whose
  // head is v, i.e. v's corner in f.
  for (StackIter<MHEdge*> si(v->sthe); si;) {
    HEdge he = si.next();
    if (he->face == f) return he->prev;
  }
  assertnever("Face not adjacent to Vertex");
}

HEdge Mesh::hefromev1(Edge e, Vertex v) const {
  // Returns the side of e whose tail is v. That is herep when v is vertex1; otherwise it is
  // herep->sym, which is null on a boundary.
  HEdge he = e->herep;
  if (v == he->prev->vert) return he;
  if (v == he->vert) return he->sym;
  assertnever("Vertex not on Edge");
}

HEdge Mesh::hefromev2(Edge e, Vertex v) const {
  // Returns the side of e whose head is v; null when that side is missing on a boundary.
  HEdge he = e->herep;
  if (v == he->vert) return he;
  if (v == he->prev->vert) return he->sym;
  assertnever("Vertex not on Edge");
}

HEdge Mesh::hefromef(Edge e, Face f) const {
  // Returns the side of e lying in f.
  HEdge he = e->herep;
  if (he->face == f) return he;
  if (he->sym && he->sym->face == f) return he->sym;
  assertnever("Face not adjacent to edge");
}

HEdge Mesh::mostClwHEdge(Vertex v) const {
  // Starts from a half-edge entering v and steps with clwHEdge until a boundary gap gives null.
  // The result is null for an isolated vertex. On a closed fan, the step that would return to the
  // start ends the walk.
  assertx(isNice(v));
  HEdge c0 = herep(v);
  if (!c0) return nullptr;
  HEdge c = c0;
  for (;;) {
    HEdge n = clwHEdge(c);
    if (!n || n == c0) return c;
    c = n;
  }
}

HEdge Mesh::mostCcwHEdge(Vertex v) const {
  // Mirror of mostClwHEdge, stepping with ccwHEdge.
  assertx(isNice(v));
  HEdge c0 = herep(v);
  if (!c0) return nullptr;
  HEdge c = c0;
  for (;;) {
    HEdge n = ccwHEdge(c);
    if (!n || n == c0) return c;
    c = n;
  }
}

// ---------------------------------------------------------------- queries

int Mesh::numBoundaries(Vertex v) const {
  int nb = 0;
  // Counts outgoing half-edges that have no sym. Each one is the start of one boundary gap in v's
  // fan.
  for (StackIter<MHEdge*> si(v->sthe); si;)
    if (!si.next()->sym) nb++;
  return nb;
}

int Mesh::isBoundary(Vertex v) const {
  // Asserts on an isolated vertex, and on one with two or more gaps.
  assertx(herep(v));
  int nb = numBoundaries(v);
  assertx(nb<2);
  return nb;
}

int Mesh::degree(Vertex v) const {
  int d = 0;
  // Each outgoing half-edge adds its own neighbour, and a boundary one adds one more for the far
  // side of the gap. A boundary vertex with triangles (v,a,b) and (v,b,c) has v→a without sym and
  // v→b with sym, giving 2+1 = 3 neighbours: a, b and c.
  for (StackIter<MHEdge*> si(v->sthe); si;) d += si.next()->sym ? 1 : 2;
  return d;
}

int Mesh::isBoundary(Face f) const {
  // True when any vertex of f is on the boundary, even if none of f's own sides is.
  HEdge hef = f->herep, he = hef;
  do {
    if (isBoundary(he->vert)) return 1;
    he = he->next;
  } while (he != hef);
  return 0;
}

int Mesh::numVertices(Face f) const {
  int n = 0;
  HEdge hef = f->herep, he = hef;
  do {
    n++;
    he = he->next;
  } while (he != hef);
  return n;
}

int Mesh::isTriangle(Face f) const {
  HEdge he = f->herep;
  // Three steps back to the start means a ring of exactly three.
  return he->next->next->next == he;
}

void Mesh::vertices(Face f, Array<Vertex>& va) const {
  va.init(0);
  HEdge hef = f->herep, he = hef;
  do {
    va += he->vert;
    he = he->next;
  } while (he != hef);
}

void Mesh::corners(Face f, Array<Corner>& ca) const {
  ca.init(0);
  HEdge hef = f->herep, he = hef;
  do {
    ca += he;
    he = he->next;
  } while (he != hef);
}

Vertex Mesh::oppVertex(Vertex v, Edge e) const {
  // Returns the other end of e; asserts when v is not on e.
  HEdge he = e->herep;
  if (v == he->prev->vert) return he->vert;
  if (v == he->vert) return he->prev->vert;
  assertnever("Vertex not on Edge");
}

Vertex Mesh::oppVertex(Edge e, Face f) const {
  // Triangles only: the vertex of f not on e is the head of the half-edge after e's side in f.
  HEdge he = hefromef(e, f);
  assertx(he->next->next->next==he);
  return he->next->vert;
}

Vertex Mesh::sideVertex1(Edge e) const {
  // Apex of the triangle on herep's side; this side always exists.
  HEdge he = e->herep;
  assertx(he->next->next->next==he);
  return he->next->vert;
}

Vertex Mesh::sideVertex2(Edge e) const {
  // Apex on the sym side, null for a boundary edge.
  HEdge he = e->herep->sym;
  if (!he) return nullptr;
  assertx(he->next->next->next==he);
  return he->next->vert;
}

Edge Mesh::oppEdge(Vertex v, Face f) const {
  assertx(isTriangle(f));
  // In triangle a→b→c, c's corner is b→c, and its prev a→b carries the edge opposite c.
  return getHEdge(v, f)->prev->edge;
}

Face Mesh::oppFace(Face f, Edge e) const {
  // Null is returned when f borders e on a boundary, since face2 is then null.
  if (face1(e) == f) return face2(e);
  if (face2(e) == f) return face1(e);
  assertnever("Face not adjacent to Edge");
}

Face Mesh::oppFace(Vertex v, Face f) const { return oppFace(f, oppEdge(v, f)); }

Edge Mesh::queryEdge(Vertex v, Vertex w) const {
  // Tries both directions, because a boundary edge has only one side.
  HEdge he = queryHEdge(v, w);
  if (he) return he->edge;
  he = queryHEdge(w, v);
  return he ? he->edge : nullptr;
}

Edge Mesh::edge(Vertex v, Vertex w) const { return assertv(queryEdge(v,w)); }

Edge Mesh::orderedEdge(Vertex v1, Vertex v2) const {
  // Asserts unless v1→v2 is the edge's representative direction, not just an existing side.
  HEdge he = assertv(queryHEdge(v1,v2));
  Edge e = he->edge;
  assertx(e->herep==he);
  return e;
}

Face Mesh::face(Vertex v, Vertex w) const {
  // Returns the face holding v→w, or null when only w→v exists; asserts when the vertices are not
  // adjacent at all.
  HEdge he = queryHEdge(v, w);
  if (he) return he->face;
  assertv(queryEdge(v,w));
  return nullptr;
}

Vertex Mesh::clwVertex(Vertex v, Vertex vext) const {
  // Uses the face holding vext→v, in which the vertex after v is the result. Null when that side
  // is a boundary.
  HEdge he = queryHEdge(vext, v);
  if (!he) {
    if (sdebug > 0) assertx(queryHEdge(v,vext));
    return nullptr;
  }
  return he->next->vert;
}

Vertex Mesh::ccwVertex(Vertex v, Vertex vext) const {
  // In the face holding v→vext, returns the vertex before v; null when that side is a boundary.
  HEdge he = queryHEdge(v, vext);
  if (!he) {
    if (sdebug > 0) assertx(queryHEdge(vext,v));
    return nullptr;
  }
  return he->prev->prev->vert;
}

Vertex Mesh::mostClwVertex(Vertex v) const {
  HEdge c = mostClwHEdge(v);
  // The extreme half-edge enters v, so its next leads out to the outermost neighbour on that side.
  return c ? c->next->vert : nullptr;
}

Vertex Mesh::mostCcwVertex(Vertex v) const {
  HEdge c = mostCcwHEdge(v);
  return c ? c->prev->vert : nullptr;
}

Face Mesh::mostClwFace(Vertex v) const {
  HEdge c = mostClwHEdge(v);
  return c ? c->face : nullptr;
}

Face Mesh::mostCcwFace(Vertex v) const {
  HEdge c = mostCcwHEdge(v);
  return c ? c->face : nullptr;
}

Edge Mesh::mostClwEdge(Vertex v) const {
  HEdge c = mostClwHEdge(v);
  return c ? c->next->edge : nullptr;
}

Edge Mesh::mostCcwEdge(Vertex v) const {
  HEdge c = mostCcwHEdge(v);
  return c ? c->edge : nullptr;
}

Corner Mesh::ccwCorner(Vertex v, Edge e) const {
  HEdge he = hefromev1(e, v);
  // The side of e leaving v is followed back one step to v's corner in that face.
  return he ? he->prev : nullptr;
}

Edge Mesh::clwEdge(Vertex v, Edge e) const {
  // Takes the side of e entering v and returns the edge leaving v after it in the same face.
  HEdge he = hefromev2(e, v);
  return he ? he->next->edge : nullptr;
}

Edge Mesh::ccwEdge(Vertex v, Edge e) const {
  // Takes the side of e leaving v and returns the edge entering v before it in the same face.
  HEdge he = hefromev1(e, v);
  return he ? he->prev->edge : nullptr;
}

Face Mesh::clwFace(Vertex v, Edge e) const {
  // Either result may be null on a boundary edge.
  if (v == vertex1(e)) return face2(e);
  if (v == vertex2(e)) return face1(e);
  assertnever("Vertex not on edge");
}

Face Mesh::ccwFace(Vertex v, Edge e) const {
  if (v == vertex1(e)) return face1(e);
  if (v == vertex2(e)) return face2(e);
  assertnever("Vertex not on edge");
}

Edge Mesh::oppBoundary(Edge e, Vertex v) const {
  // From a boundary edge, rotates around v to the other boundary edge at v. From vertex2 it steps
  // clockwise out of herep until the gap and returns the edge leaving v there. From vertex1 it
  // starts at the corner before herep and steps counter-clockwise.
  HEdge he = e->herep;
  assertx(isBoundary(he));
  if (v == vertex2(e)) {
    HEdge c = he;
    for (HEdge n; (n = clwHEdge(c));) c = n;
    return c->next->edge;
  }
  if (v == vertex1(e)) {
    HEdge c = he->prev;
    for (HEdge n; (n = ccwHEdge(c));) c = n;
    return c->edge;
  }
  assertnever("Vertex not on Edge");
}

// ---------------------------------------------------------------- validity

int Mesh::valid(Vertex v) const {
  // Never returns 0; a failure asserts instead. v must be the element registered under its own id.
  assertx(v && v==_id2vertex.get(vertexid(v)));
  return 1;
}

int Mesh::valid(Face f) const {
  assertx(f && f==_id2face.get(faceid(f)));
  return 1;
}

int Mesh::valid(Edge e) const {
  assertx(e);
  // Checks face1 only, since face2 may be null.
  valid(vertex1(e));
  valid(vertex2(e));
  valid(face1(e));
  assertx(orderedEdge(vertex1(e),vertex2(e))==e);
  return 1;
}

int Mesh::valid(HEdge he) const {
  assertx(he && he->next && he->prev && he->face && he->vert);
  Edge e = assertv(he->edge);
  // The side of the edge whose head is he->vert must be he itself.
  assertx(hefromev2(e,he->vert)==he);
  return 1;
}

int Mesh::isNice(Vertex v) const {
  // A vertex is nice when its faces form one fan. The loop counts corners reached clockwise from
  // herep, and counter-clockwise too if a gap stopped it, then compares that with the number of
  // incident faces. Two separate fans of two faces reach 2 against a height of 4, so that vertex
  // is not nice.
  HEdge c0 = herep(v);
  if (!c0) return 1;
  int count = 0;
  HEdge c = c0;
  for (;;) {
    c = clwHEdge(c);
    count++;
    if (!c || c == c0) break;
  }
  if (!c)
    for (c = ccwHEdge(c0); c; c = ccwHEdge(c)) count++;
  return count == v->sthe.height();
}

int Mesh::isNice(Face f) const {
  FaceFaceIter it(*this, f);
  Face first = it.next();
  if (!first) return 1;
  int n = 1;
  for (Face g; (g = it.next()); n++)
    if (g != first) return 1;
  return n < 2;
}

int Mesh::isNice() const {
  // Returns 0 at the first vertex or face that is not nice.
  for (MapIter<int, MVertex*> mi(_id2vertex); mi; mi.next())
    if (!isNice(mi.value())) return 0;
  for (MapIter<int, MFace*> mi(_id2face); mi; mi.next())
    if (!isNice(mi.value())) return 0;
  return 1;
}

void Mesh::OK() const {
  // Full consistency check. Map keys must match ids, sym links must agree both ways, every face
  // ring must have three or more distinct vertices, and the edge count must match _nedges.
  _id2vertex.OK();
  _id2face.OK();
  for (MapIter<int, MVertex*> mi(_id2vertex); mi; mi.next()) {
    int id = mi.key();
    Vertex v = mi.value();
    valid(v);
    assertx(v->id==id);
  }
  for (MapIter<int, MFace*> mi(_id2face); mi; mi.next()) {
    int id = mi.key();
    Face f = mi.value();
    valid(f);
    assertx(f->id==id);
  }
  // Each half-edge is added once from its tail's stack and removed once from its face's ring. An
  // empty set at the end shows that stacks and rings hold the same half-edges.
  Set<MHEdge*> sethe;
  for (MapIter<int, MVertex*> mi(_id2vertex); mi; mi.next()) {
    Vertex v1 = mi.value();
    assertx(_id2vertex.get(v1->id)==v1);
    Set<MVertex*> set;
    for (StackIter<MHEdge*> si(v1->sthe); si;) {
      HEdge he = si.next();
      valid(he);
      assertx(he->prev->vert==v1);
      Vertex v2 = he->vert;
      // Two half-edges from v1 to one head would break the single answer of queryHEdge.
      assertx(set.add(v2));
      assertx(queryHEdge(v2,v1)==he->sym);
      if (he->sym) {
        valid(he->sym);
        assertx(he->sym->edge==he->edge);
        assertx(he->sym->sym==he);
        assertx(he->sym->vert==he->prev->vert);
        assertx(he->sym->prev->vert==he->vert);
      }
      assertx(sethe.add(he));
      valid(he->face);
      bool found = false;
      HEdge hef = he->face->herep, h = hef;
      do {
        if (h == he) found = true;
        h = h->next;
      } while (h != hef);
      assertx(found);
      valid(he->edge);
    }
  }
  for (MapIter<int, MFace*> mi(_id2face); mi; mi.next()) {
    Face f = mi.value();
    assertx(_id2face.get(f->id)==f);
    assertx(herep(f)->face==f);
    valid(herep(f)->edge);
    Set<MVertex*> set;
    HEdge hef = f->herep, he = hef;
    do {
      Vertex v = he->vert;
      assertx(set.add(v));
      valid(v);
      he = he->next;
    } while (he != hef);
    assertx(set.num()>=3);
    he = hef;
    do {
      assertx(he->face==f);
      assertx(sethe.remove(he));
      he = he->next;
    } while (he != hef);
  }
  assertx(sethe.empty());
  int i = 0;
  MeshEdgeIter ei(*this);
  while (ei.next()) i++;
  // Each edge is counted once through its herep.
  assertx(_nedges==i);
}

// ---------------------------------------------------------------- legality

int Mesh::legalEdgeCollapse(Edge e) const {
  // Refuses when a and b share a neighbour other than the two side vertices, since merging them
  // would join two edges into one. sideVertex1 asserts that face1 is a triangle.
  if (sdebug > 0) valid(e);
  Vertex a = vertex1(e), b = vertex2(e);
  Vertex vo1 = sideVertex1(e), vo2 = sideVertex2(e);
  VertexVertexIter it(*this, b);
  for (Vertex w; (w = it.next());) {
    if (w == a || w == vo1 || w == vo2) continue;
    if (queryEdge(w, a)) return 0;
  }
  return 1;
}

int Mesh::niceEdgeCollapse(Edge e) const {
  if (sdebug > 0) valid(e);
  if (!legalEdgeCollapse(e)) return 0;
  Face f1 = face1(e), f2 = face2(e);
  assertx(isTriangle(f1));
  if (f2) assertx(isTriangle(f2));
  Vertex v1 = vertex1(e), v2 = vertex2(e);
  if (sdebug > 0) assertx(isNice(v1) && isNice(v2));
  int eboundary = isBoundary(e);
  int b1 = isBoundary(v1), b2 = isBoundary(v2);
  // An interior edge whose two ends are both on the boundary is refused.
  if (!eboundary && b1 && b2) return 0;
  Vertex vo1 = sideVertex1(e), vo2 = sideVertex2(e);
  // Small linear set: vertex degrees are low.
  static Array<Vertex> S;
  // S collects v1's neighbours other than the side vertices, including v2 itself.
  S.init(0);
  {
    VertexVertexIter it(*this, v1);
    for (Vertex w; (w = it.next());)
      if (w != vo1 && w != vo2 && !S.contains(w)) S += w;
  }
  {
    VertexVertexIter it(*this, v2);
    for (Vertex w; (w = it.next());) {
      if (w == vo1 || w == vo2) continue;
      // A neighbour of v2 already in S is shared with v1 outside the side vertices, so the
      // collapse is refused.
      if (S.contains(w)) return 0;
      S += w;
    }
  }
  // In a tetrahedron, S ends as {v2, v1}, the edge is interior and neither end is on the boundary,
  // so the collapse is refused.
  if (S.num() == 2 && (eboundary || (!b1 && !b2))) return 0;
  return 1;
}

int Mesh::legalEdgeSwap(Edge e) const {
  if (sdebug > 0) valid(e);
  // The edge needs two faces, and the new diagonal vo1–vo2 must not already exist.
  if (isBoundary(e)) return 0;
  if (queryEdge(sideVertex1(e), sideVertex2(e))) return 0;
  return 1;
}

void Mesh::gatheredgecoalescevertices(Edge e, Array<Vertex>& va) const {
  // Builds the ring of the single face that replaces face1 and face2. It finds vertex1 in both
  // rings and slides back over the shared run: A steps backward while B steps forward, because
  // shared sides run opposite ways. It then measures the run length m and joins A from the run's
  // end with B's remaining vertices. For example, (a,b,c) and (b,a,d) give i=0, j=1, m=2 and the
  // ring (b,c,a,d).
  static Array<Vertex> A, B;
  va.init(0);
  vertices(face1(e), A);
  vertices(face2(e), B);
  int nv1 = A.num(), nv2 = B.num();
  Vertex a = vertex1(e);
  int i1 = 0, i2 = 0;
  while (i1 < nv1 && A[i1] != a) i1++;
  while (i2 < nv2 && B[i2] != a) i2++;
  assertx(i1<nv1 && i2<nv2);
  // Modulo that stays non-negative for negative offsets, e.g. -1 maps to nv1-1.
  auto ma = [nv1](int i) { return ((i % nv1) + nv1) % nv1; };
  auto mb = [nv2](int i) { return ((i % nv2) + nv2) % nv2; };
  int i = i1, j = i2;
  for (int k = 0; k < nv1 && A[ma(i - 1)] == B[mb(j + 1)]; k++) {
    i--;
    j++;
  }
  int m = 0;
  while (m < nv1 && m < nv2 && A[ma(i + m)] == B[mb(j - m)]) m++;
  for (int k = 0; k <= nv1 - m; k++) va += A[ma(i + m - 1 + k)];
  for (int k = 0; k <= nv2 - m; k++) va += B[mb(j + k)];
}

int Mesh::legal_coalesce_faces(Edge e) const {
  // A boundary edge has no second face to merge with.
  if (isBoundary(e)) {
    assertw(!isBoundary(e));
    return 0;
  }
  Array<Vertex> va;
  gatheredgecoalescevertices(e, va);
  // A vertex appearing twice in the merged ring would make an illegal face.
  for (int i = 0; i < va.num(); i++)
    for (int j = 0; j < i; j++)
      if (va[i] == va[j]) return 0;
  Face f1 = face1(e), f2 = face2(e);
  int count = 0;
  Face fcand = nullptr;
  Face rings[2] = {f1, f2};
  // Searches for a single outside face bordering both rings across their other sides. If fcand
  // survives, the merge is refused with a warning.
  for (Face f : rings) {
    HEdge hef = f->herep, he = hef;
    do {
      if (!he->sym) {
        fcand = nullptr;
        break;
      }
      Face fo = he->sym->face;
      if (fo != f1 && fo != f2) {
        if (!count++) {
          fcand = fo;
        } else if (fo != fcand) {
          fcand = nullptr;
          break;
        }
      }
      he = he->next;
    } while (he != hef);
  }
  if (fcand) {
    krwarning("coalesce -> non-nice face");
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------- edits

void Mesh::gather_hedges(Face f1, Face f2, Array<HEdge>& ar_he) const {
  ar_he.init(0);
  Face fs[2] = {f1, f2};
  for (Face f : fs) {
    if (!f) continue;
    HEdge hef = f->herep, he = hef;
    do {
      ar_he += he;
      he = he->next;
    } while (he != hef);
  }
}

void Mesh::create_bogus_hedges(Array<HEdge>& ar_he) {
  // For each boundary half-edge, enters a reverse half-edge hb whose head is he's tail. This keeps
  // the MEdge alive when he's face is destroyed, and a recreated side on the same directed pair
  // pairs with hb and inherits that edge. Entries that already have a sym are nulled, since the
  // neighbour holds their edge. The array ends up listing the temporaries for remove_bogus_hedges.
  for (int i = 0; i < ar_he.num(); i++) {
    HEdge he = ar_he[i];
    if (he->sym) {
      ar_he[i] = nullptr;
      continue;
    }
    HEdge hb = new MHEdge;
    hb->vert = he->prev->vert;
    enterHEdge(hb, he->vert);
    // A temporary half-edge is in no face ring; its unused next field keeps
    // its tail until it is removed.
    hb->next = reinterpret_cast<HEdge>(he->vert);
    ar_he[i] = hb;
    // While this count is nonzero, createFaceI and destroyFace skip OK().
    _nbogus++;
  }
}

void Mesh::remove_bogus_hedges(const Array<HEdge>& ar_he) {
  // Must receive the array that create_bogus_hedges rewrote. Each temporary is unpaired, leaving
  // the recreated side as the edge's only side and herep; an edge that nothing took over is
  // deleted here.
  for (int i = 0; i < ar_he.num(); i++) {
    HEdge hb = ar_he[i];
    if (!hb) continue;
    // Recovers the tail that was stored in next.
    Vertex tail = reinterpret_cast<Vertex>(hb->next);
    hb->next = nullptr;
    removeHEdge(hb, tail);
    release_hedge(hb);
    _nbogus--;
  }
}

void Mesh::move_corner(Corner c, Vertex vold, Vertex vnew) {
  // Re-aims corner c from vold to vnew. Both half-edges touching vold in c's face, c entering and
  // hn leaving, are unfiled before c->vert changes, because removeHEdge reads the head. They are
  // then refiled, so they pair with half-edges already joined to vnew. The ring itself does not
  // change.
  HEdge hn = c->next;
  Vertex tail = c->prev->vert;
  removeHEdge(c, tail);
  removeHEdge(hn, vold);
  c->vert = vnew;
  enterHEdge(c, tail);
  enterHEdge(hn, vnew);
}

void Mesh::collapseEdgeVertex(Edge e, Vertex vs) {
  // Keeps vs and removes vt, the other end of e. The one or two triangles on e are destroyed with
  // their sides at vs pinned. Every remaining corner of vt then moves to vs, so sides that came
  // from vt pair with the pinned edges at vs.
  assertx(legalEdgeCollapse(e));
  HEdge he1 = hefromev1(e, vs), he2 = hefromev2(e, vs);
  // On a boundary edge, one of he1 and he2 is null, so vt is read from the side that exists.
  Vertex vt = he1 ? he1->vert : he2->prev->vert;
  assertx(vt==oppVertex(vs,e));
  Array<HEdge> ar_he;
  if (he1) ar_he += he1->prev;
  if (he2) ar_he += he2->next;
  create_bogus_hedges(ar_he);
  if (he1) {
    assertx(isTriangle(he1->face));
    destroyFace(he1->face);
  }
  if (he2) {
    assertx(isTriangle(he2->face));
    destroyFace(he2->face);
  }
  Array<Corner> ac;
  // Corners are collected first, because move_corner edits vt's stack.
  for (StackIter<MHEdge*> si(vt->sthe); si;) ac += si.next()->prev;
  for (int i = 0; i < ac.num(); i++) move_corner(ac[i], vt, vs);
  destroyVertex(vt);
  remove_bogus_hedges(ar_he);
}

// Keeps vertex1.
void Mesh::collapseEdge(Edge e) { collapseEdgeVertex(e, vertex1(e)); }

Vertex Mesh::splitEdge(Edge e, int id) {
  // Splits e at a new vertex vm, replacing each adjacent triangle with two. vm takes id, or the
  // next free id when id is 0.
  if (sdebug > 0) valid(e);
  Vertex a = vertex1(e), b = vertex2(e);
  Face f1 = face1(e), f2 = face2(e);
  Vertex vo1 = sideVertex1(e), vo2 = sideVertex2(e);
  Array<HEdge> ar_he;
  gather_hedges(f1, f2, ar_he);
  int k = 0;
  for (int i = 0; i < ar_he.num(); i++)
    if (ar_he[i]->edge != e) ar_he[k++] = ar_he[i];
  ar_he.init(k);
  create_bogus_hedges(ar_he);
  destroyFace(f1);
  if (f2) destroyFace(f2);
  Vertex vm = create_vertex_with(id);
  // f1 is a→b→vo1, so (vm,b,vo1) and (vm,vo1,a) keep its orientation and cover its three sides.
  createFace(vm, b, vo1);
  createFace(vm, vo1, a);
  if (f2) {
    createFace(vm, a, vo2);
    createFace(vm, vo2, b);
  }
  remove_bogus_hedges(ar_he);
  return vm;
}

Edge Mesh::swapEdge(Edge e) {
  // Replaces a→b→vo1 and b→a→vo2 with (a,vo2,vo1) and (b,vo1,vo2). Each outer side keeps its
  // direction, and the new diagonal is returned.
  assertx(legalEdgeSwap(e));
  Vertex a = vertex1(e), b = vertex2(e);
  Face f1 = face1(e), f2 = face2(e);
  Vertex vo1 = sideVertex1(e), vo2 = sideVertex2(e);
  Array<HEdge> ar_he;
  gather_hedges(f1, f2, ar_he);
  create_bogus_hedges(ar_he);
  destroyFace(f1);
  destroyFace(f2);
  createFace(a, vo2, vo1);
  createFace(b, vo1, vo2);
  remove_bogus_hedges(ar_he);
  return edge(vo1, vo2);
}

Vertex Mesh::splitVertex(Vertex v, Vertex vs1, Vertex vs2, int id) {
  // Moves a run of v's corners to a new vertex vn. The walk starts at the corner on v–vs1 and goes
  // clockwise until the corner whose next head is vs2. If it hits a gap, or vs1 is null, corners
  // counter-clockwise from v–vs2 are added too. No face is created between v and vn.
  Vertex vn = create_vertex_with(id);
  Array<Corner> ac;
  bool ended_null = true;
  if (vs1) {
    for (Corner c = clwCorner(v, edge(v, vs1)); c; c = clwHEdge(c)) {
      ac += c;
      if (c->next->vert == vs2) {
        ended_null = false;
        break;
      }
    }
  }
  if (ended_null && vs2) {
    for (Corner c = ccwCorner(v, edge(v, vs2)); c; c = ccwHEdge(c)) {
      if (vs1 && c->prev->vert == vs1) assertnever("");
      ac += c;
    }
  }
  for (int i = 0; i < ac.num(); i++) move_corner(ac[i], v, vn);
  return vn;
}

Vertex Mesh::center_split_face(Face f) {
  // Replaces f with a fan of n triangles (va[i], va[i+1], vc) around a new vertex, so a quad gives
  // four triangles.
  if (sdebug > 0) valid(f);
  Array<Vertex> va;
  vertices(f, va);
  Array<HEdge> ar_he;
  gather_hedges(f, nullptr, ar_he);
  create_bogus_hedges(ar_he);
  destroyFace(f);
  Vertex vc = createVertex();
  int n = va.num();
  for (int i = 0; i < n; i++) createFace(va[i], va[(i + 1) % n], vc);
  remove_bogus_hedges(ar_he);
  return vc;
}

Edge Mesh::split_face(Face f, Vertex v1, Vertex v2) {
  // Cuts f along a new edge v1–v2. walk collects the ring from one vertex forward to the other,
  // with both ends included. A quad (p,q,r,s) split at p and r gives (p,q,r) and (r,s,p).
  if (sdebug > 0) {
    valid(v1);
    valid(v2);
  }
  assertx(!queryEdge(v1,v2));
  int n = numVertices(f);
  Array<Vertex> va1, va2;
  auto walk = [&](Vertex from, Vertex to, Array<Vertex>& va) {
    HEdge he = getHEdge(from, f);
    va += from;
    for (int k = 0; k < n; k++) {
      he = he->next;
      va += he->vert;
      if (he->vert == to) return;
    }
    assertnever("Face not adjacent to Vertex");
  };
  walk(v1, v2, va1);
  walk(v2, v1, va2);
  Array<HEdge> ar_he;
  gather_hedges(f, nullptr, ar_he);
  create_bogus_hedges(ar_he);
  destroyFace(f);
  if (sdebug > 0) assertx(legalCreateFace(va1) && legalCreateFace(va2));
  createFace(va1);
  createFace(va2);
  remove_bogus_hedges(ar_he);
  return edge(v1, v2);
}

Face Mesh::coalesce_faces(Edge e) {
  // Merges the two faces of e into one face with the ring from gatheredgecoalescevertices. vold
  // gathers every vertex of both rings, so the shared-run vertices left out of the new ring can be
  // destroyed once they are isolated.
  if (sdebug > 0) assertx(legal_coalesce_faces(e));
  Array<Vertex> va;
  gatheredgecoalescevertices(e, va);
  Face f1 = face1(e), f2 = face2(e);
  Array<Vertex> vold, v2;
  vertices(f1, vold);
  vertices(f2, v2);
  for (int i = 0; i < v2.num(); i++)
    if (!vold.contains(v2[i])) vold += v2[i];
  Array<HEdge> ar_he;
  gather_hedges(f1, f2, ar_he);
  create_bogus_hedges(ar_he);
  destroyFace(f1);
  destroyFace(f2);
  if (sdebug > 0) assertx(legalCreateFace(va));
  Face fn = createFace(va);
  remove_bogus_hedges(ar_he);
  // Inner vertices of the shared chain, in ring order.
  for (int i = 0; i < vold.num(); i++)
    if (!va.contains(vold[i])) destroyVertex(vold[i]);
  if (sdebug > 2) OK();
  return fn;
}

Vertex Mesh::insert_vertex_on_edge(Edge e) {
  if (sdebug > 0) valid(e);
  Face f1 = face1(e), f2 = face2(e);
  Array<HEdge> ar_he;
  gather_hedges(f1, f2, ar_he);
  // Reads f's ring starting after e's side in f, so it begins with e's head and ends with its
  // tail. The new vertex appended last then lands between them: triangle a→b→c with e = a→b gives
  // (b,c,a,vn).
  auto ring_from = [&](Face f, Array<Vertex>& va) {
    va.init(0);
    HEdge hef = hefromef(e, f), he = hef;
    do {
      va += he->vert;
      he = he->next;
    } while (he != hef);
  };
  Array<Vertex> va1, va2;
  ring_from(f1, va1);
  if (f2) ring_from(f2, va2);
  create_bogus_hedges(ar_he);
  destroyFace(f1);
  if (f2) destroyFace(f2);
  Vertex vn = createVertex();
  va1 += vn;
  createFace(va1);
  if (f2) {
    va2 += vn;
    createFace(va2);
  }
  remove_bogus_hedges(ar_he);
  return vn;
}

Edge Mesh::remove_vertex_between_edges(Vertex vr) {
  // Removes vr and rebuilds every face around it without vr. Faces are collected in
  // counter-clockwise order from the clockwise-most corner. Only sides that do not touch vr are
  // pinned.
  Array<Face> af;
  HEdge c0 = mostClwHEdge(vr);
  for (HEdge c = c0; c;) {
    af += c->face;
    c = ccwHEdge(c);
    if (c == c0) break;
  }
  Array<HEdge> ar_he, keep;
  for (int i = 0; i < af.num(); i++) {
    gather_hedges(af[i], nullptr, keep);
    for (int j = 0; j < keep.num(); j++)
      if (keep[j]->vert != vr && keep[j]->prev->vert != vr) ar_he += keep[j];
  }
  Array<Array<Vertex>> rings(af.num());
  for (int i = 0; i < af.num(); i++) {
    HEdge c = getHEdge(vr, af[i]);
    // Ring i lists the face's vertices from the one after vr around to the one before it.
    for (HEdge he = c->next; he != c; he = he->next) rings[i] += he->vert;
  }
  create_bogus_hedges(ar_he);
  for (int i = 0; i < af.num(); i++) destroyFace(af[i]);
  destroyVertex(vr);
  for (int i = 0; i < af.num(); i++) createFace(rings[i]);
  remove_bogus_hedges(ar_he);
  // The two former neighbours of vr in the first face become adjacent, and that edge is returned.
  return edge(rings[0][0], rings[0].last());
}

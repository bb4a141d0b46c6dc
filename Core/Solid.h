#ifndef TESKEL_CORE_SOLID_H
#define TESKEL_CORE_SOLID_H

#include <iosfwd>
#include <string>

#include "Core/Elements.h"
#include "Core/Exceptions.h"
#include "Core/Trait.h"
#include "Core/avltree.h"

namespace Teskel {

// Face normal kept on each face by the normal computation; it stays there
// until the mesh is destroyed.
class FaceNormalTrait : public Trait {
public:
    FaceNormalTrait() {}
    Point m_normal;
};

// The half-edge triangle mesh. Vertices and faces live in trees keyed by id,
// edges in a tree keyed by (smaller vertex id, larger vertex id); every
// whole-mesh walk follows that order. The mesh owns all its elements, their
// strings and their traits.
class Solid {
public:
    Solid();
    virtual ~Solid();
    Solid(const Solid&) = delete;
    Solid& operator=(const Solid&) = delete;

    int numVertices() const { return m_verts.size; }
    int numEdges() const { return m_edges.size; }
    int numFaces() const { return m_faces.size; }

    // Lookups return null when absent.
    Vertex* idVertex(int id);
    Face* idFace(int id);
    Edge* idEdge(int id0, int id1);
    Edge* vertexEdge(Vertex* v0, Vertex* v1);
    // The half-edge from a to b; TopologyException when there is none.
    HalfEdge* idHalfedge(int srcId, int tgtId);
    HalfEdge* vertexHalfedge(Vertex* src, Vertex* tgt);
    // The half-edge of f whose target is v, or null.
    HalfEdge* corner(Vertex* v, Face* f);
    int vertexId(Vertex* v) { return v->m_id; }
    int faceId(Face* f) { return f->m_id; }

    // Navigation.
    bool isBoundary(Vertex* v) { return v->m_boundary; }
    bool isBoundary(Edge* e) { return !e->m_halfedge[0] || !e->m_halfedge[1]; }
    bool isBoundary(HalfEdge* he) { return he->he_sym() == nullptr; }
    Face* halfedgeFace(HalfEdge* he) { return he->m_face; }
    Vertex* halfedgeVertex(HalfEdge* he) { return he->m_vertex; }
    // Source and target of slot 0 (the smaller-id end first on an interior
    // edge of a consistently oriented mesh).
    Vertex* edgeVertex1(Edge* e);
    Vertex* edgeVertex2(Edge* e);
    Face* edgeFace1(Edge* e);
    Face* edgeFace2(Edge* e);
    double edgeLength(Edge* e);

    HalfEdge* vertexMostCcwInHalfEdge(Vertex* v) { return v->most_ccw_in_halfedge(); }
    HalfEdge* vertexMostClwInHalfEdge(Vertex* v) { return v->most_clw_in_halfedge(); }
    HalfEdge* vertexMostCcwOutHalfEdge(Vertex* v) { return v->most_ccw_out_halfedge(); }
    HalfEdge* vertexMostClwOutHalfEdge(Vertex* v) { return v->most_clw_out_halfedge(); }
    HalfEdge* vertexNextCcwInHalfEdge(HalfEdge* he);
    HalfEdge* vertexNextClwInHalfEdge(HalfEdge* he) { return he->clw_rotate_about_target(); }
    HalfEdge* vertexNextCcwOutHalfEdge(HalfEdge* he) { return he->ccw_rotate_about_source(); }
    HalfEdge* vertexNextClwOutHalfEdge(HalfEdge* he);
    HalfEdge* faceMostCcwHalfEdge(Face* f) { return f->m_halfedge; }
    HalfEdge* faceMostClwHalfEdge(Face* f) { return f->m_halfedge->m_next; }
    HalfEdge* faceNextCcwHalfEdge(HalfEdge* he) { return he->m_next; }
    HalfEdge* faceNextClwHalfEdge(HalfEdge* he) { return he->m_prev; }

    // Sets (never clears) the boundary flag of both ends of every edge with
    // one half-edge.
    void labelBoundaryEdges();
    // Frees every vertex that belongs to no face.
    void removeDanglingVertices();

    // Face normals into each face's FaceNormalTrait, then vertex normals.
    void UpdateNormals();
    void _FaceNormal(Solid* mesh);
    void _VertexNormal(Solid* unused);

    // Copies this mesh into an empty mesh (ids, points, vertex and face
    // strings, boundary flags; not edge or corner strings, normals, traits).
    void copy(Solid& dst);
    void copyto(Solid& dst) { copy(dst); }
    // Copies src into this mesh.
    void add(Solid& src) { src.copy(*this); }

    // The .m format. The readers add to this mesh; on malformed input they
    // report file and line on the error stream, leave the mesh empty and
    // return false. The path reader also reports an unopenable file.
    bool read(std::istream& is, const char* name = "input");
    bool read(const char* path);
    bool read(const std::string& path) { return read(path.c_str()); }
    void write(std::ostream& os);
    // Writes the whole file or nothing: FException when it cannot be written.
    void write(const char* path);
    void write(const std::string& path) { write(path.c_str()); }
    bool readBYU(std::istream& is);
    void writeBYU(std::ostream& os);

    // Splits e at a new vertex (id above every vertex id, point left at the
    // origin); each face of e is replaced by two new faces.
    Vertex* edgeSplit(Edge* e);

protected:
    Vertex* createVertex(int id);
    Edge* createEdge(int id0, int id1);
    Face* createFace(int v[3], int id);
    Face* createFace(int id);

    void destroyVertex(Vertex* v);
    void destroyEdge(Edge* e);
    void destroyHalfEdge(HalfEdge* he);
    void destroyFace(Face* f);
    void collapseEdge(Edge* e);
    void collapseEdgeVertex(Edge* e, Vertex* keep);
    bool collapsable(HalfEdge* he);

    // Frees every element; the mesh is empty afterwards.
    void clear();

    AVL::Tree<Edge> m_edges;
    AVL::Tree<Vertex> m_verts;
    AVL::Tree<Face> m_faces;

private:
    // es, when given, holds the edges (a,c), (b,a), (c,b), already in the tree.
    Face* createFaceOn(Vertex* v[3], int id, Edge* const* es = nullptr);
    void attach(HalfEdge* he, Edge* e);
    int maxVertexId();
    int maxFaceId();

    friend class SolidVertexIterator;
    friend class SolidFaceIterator;
    friend class SolidEdgeIterator;
    friend class SolidDelegate;
    friend class MeshReader;
};

// Walks every vertex of a mesh in ascending id.
class SolidVertexIterator {
public:
    explicit SolidVertexIterator(Solid* s) : m_solid(s), m_iter(s->m_verts) {}
    Vertex* value() { return *m_iter; }
    Vertex* operator*() { return *m_iter; }
    void operator++() {
        if (m_iter.end()) throw TopologyException("iterators");
        ++m_iter;
    }
    bool end() const { return m_iter.end(); }
    void reset() { m_iter.reset(); }

    Solid* m_solid;
    AVL::TreeIterator<Vertex> m_iter;
};

// Walks every face of a mesh in ascending id.
class SolidFaceIterator {
public:
    explicit SolidFaceIterator(Solid* s) : m_solid(s), m_iter(s->m_faces) {}
    Face* value() { return *m_iter; }
    Face* operator*() { return *m_iter; }
    void operator++() {
        if (m_iter.end()) throw TopologyException("iterators");
        ++m_iter;
    }
    bool end() const { return m_iter.end(); }
    void reset() { m_iter.reset(); }

    Solid* m_solid;
    AVL::TreeIterator<Face> m_iter;
};

// Walks every edge of a mesh in ascending key.
class SolidEdgeIterator {
public:
    explicit SolidEdgeIterator(Solid* s) : m_solid(s), m_iter(s->m_edges) {}
    Edge* value() { return *m_iter; }
    Edge* operator*() { return *m_iter; }
    void operator++() {
        if (m_iter.end()) throw TopologyException("iterators");
        ++m_iter;
    }
    bool end() const { return m_iter.end(); }
    void reset() { m_iter.reset(); }

    Solid* m_solid;
    AVL::TreeIterator<Edge> m_iter;
};

// The neighbours of a vertex, counter-clockwise. Around a boundary vertex the
// walk ends with the source of its most counter-clockwise incoming half-edge
// (and moves the vertex's stored half-edge there).
class VertexVertexIterator {
public:
    explicit VertexVertexIterator(Vertex* v);
    Vertex* value() {
        if (m_vertex->m_boundary && m_halfedge == m_vertex->most_ccw_in_halfedge())
            return m_halfedge->source();
        return m_halfedge->target();
    }
    Vertex* operator*() { return value(); }
    void operator++();
    bool end() const { return m_halfedge == nullptr; }

    Vertex* m_vertex;
    HalfEdge* m_halfedge;
};

// The three vertices, edges or half-edges of a face, from its m_halfedge on.
class FaceVertexIterator {
public:
    explicit FaceVertexIterator(Face* f) : m_face(f), m_halfedge(f->m_halfedge) {}
    Vertex* value() { return m_halfedge->m_vertex; }
    Vertex* operator*() { return value(); }
    void operator++() {
        if (!m_halfedge) throw TopologyException("iterators");
        m_halfedge = m_halfedge->m_next;
        if (m_halfedge == m_face->m_halfedge) m_halfedge = nullptr;
    }
    bool end() const { return m_halfedge == nullptr; }

    Face* m_face;
    HalfEdge* m_halfedge;
};

class FaceEdgeIterator {
public:
    explicit FaceEdgeIterator(Face* f) : m_face(f), m_halfedge(f->m_halfedge) {}
    Edge* value() { return m_halfedge->m_edge; }
    Edge* operator*() { return value(); }
    void operator++() {
        if (!m_halfedge) throw TopologyException("iterators");
        m_halfedge = m_halfedge->m_next;
        if (m_halfedge == m_face->m_halfedge) m_halfedge = nullptr;
    }
    bool end() const { return m_halfedge == nullptr; }

    Face* m_face;
    HalfEdge* m_halfedge;
};

class FaceHalfedgeIterator {
public:
    explicit FaceHalfedgeIterator(Face* f) : m_face(f), m_halfedge(f->m_halfedge) {}
    HalfEdge* value() { return m_halfedge; }
    HalfEdge* operator*() { return value(); }
    void operator++() {
        if (!m_halfedge) throw TopologyException("iterators");
        m_halfedge = m_halfedge->m_next;
        if (m_halfedge == m_face->m_halfedge) m_halfedge = nullptr;
    }
    bool end() const { return m_halfedge == nullptr; }

    Face* m_face;
    HalfEdge* m_halfedge;
};

}  // namespace Teskel

#endif

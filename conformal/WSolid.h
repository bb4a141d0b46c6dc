// Cutting a mesh open along its edges marked "sharp": every source vertex is
// split into one vertex per wedge (a fan of corners bounded by sharp or
// boundary edges), and the sliced mesh is built from the source faces with
// their corners re-attached to the wedge vertices.
#ifndef TESKEL_CONFORMAL_WSOLID_H
#define TESKEL_CONFORMAL_WSOLID_H

#include <iosfwd>

#include "Core/SList.h"
#include "Core/Solid.h"
#include "Core/BlockPool.h"

namespace Teskel {

class Wedge;

class WedgeEdgeTrait : public Trait {
public:
    TESKEL_BLOCK_POOLED(WedgeEdgeTrait)
    WedgeEdgeTrait() : m_sharp(false) {}
    ~WedgeEdgeTrait() override {}
    // Sets m_sharp when a blank- or newline-separated token equals "sharp".
    void read() override;
    bool m_sharp;
};

class WedgeHalfEdgeTrait : public Trait {
public:
    TESKEL_BLOCK_POOLED(WedgeHalfEdgeTrait)
    WedgeHalfEdgeTrait() : m_wedge(nullptr) {}
    ~WedgeHalfEdgeTrait() override {}
    Wedge* m_wedge;
};

class WedgeVertexTrait : public Trait {
public:
    TESKEL_BLOCK_POOLED(WedgeVertexTrait)
    WedgeVertexTrait() : m_father(0), m_wedge(nullptr), m_visited(false) {}
    ~WedgeVertexTrait() override {}
    // Appends "sfather=(<father id>)" to the trait's own text.
    void write() override;
    int m_father;
    Wedge* m_wedge;
    bool m_visited;
};

class Wedge {
public:
    TESKEL_BLOCK_POOLED(Wedge)
    Wedge();
    // The wedge at h's target that starts at h's edge.
    Wedge(Solid* s, HalfEdge* h);
    ~Wedge() {}

    HalfEdge* mostCcwHalfEdge() { return m_mostCcw; }
    HalfEdge* mostClwHalfEdge() { return m_mostClw; }
    Vertex* vertex() { return m_vertex; }
    Vertex*& wvertex() { return m_wvertex; }
    Point& uv() { return m_uv; }
    Wedge*& next() { return m_next; }
    Wedge*& prev() { return m_prev; }

    HalfEdge* ClwHalfEdge(HalfEdge* c);
    HalfEdge* CcwHalfEdge(HalfEdge* c);
    bool half();
    bool in(HalfEdge* h);
    bool boundary();
    Wedge* mostCcwWedge();
    Wedge* mostClwWedge();
    Wedge* ClwWedge(Wedge* w);

    Solid* m_solid;
    Point m_uv;
    Vertex* m_vertex;
    HalfEdge* m_mostCcw;
    HalfEdge* m_mostClw;
    Wedge* m_next;
    Wedge* m_prev;
    Vertex* m_wvertex;
};

class WSolid : public Solid {
public:
    WSolid();
    explicit WSolid(Solid* solid);
    ~WSolid() override;

    void split();
    void construct();
    void convert();
    Solid* wsolid() { return &m_wsolid; }
    int topovalence(Vertex* v);
    void save(std::ostream& os);

    Solid* m_solid;
    Solid m_wsolid;
    List<Wedge> m_wedges;
};

}  // namespace Teskel

#endif

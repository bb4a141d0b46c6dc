#ifndef TESKEL_CONFORMAL_ZEROPOINT_H
#define TESKEL_CONFORMAL_ZEROPOINT_H

#include <iosfwd>
#include <vector>

#include "Core/DList.h"
#include "Core/SList.h"
#include "Core/Solid.h"

namespace Teskel {

// One-form value of an edge, measured along its slot-0 half-edge, and the
// edge's stretch factor.
class ZeropointEdgeTrait : public Trait {
public:
    ZeropointEdgeTrait() : m_factor(0.0), m_sharp(false) {}
    Point& duv() { return m_duv; }
    // Reads every "duv=(u v)" token of the trait's own text into m_duv.
    void read() override;
    void write() override {}

    Point m_duv;
    double m_factor;
    bool m_sharp;
};

// Conformal factor, colour and hop distance of a vertex.
class ZeropointVertexTrait : public Trait {
public:
    ZeropointVertexTrait() : m_lambda(0.0), m_distance(-1), m_label(0) {}
    double& lambda() { return m_lambda; }
    Point& rgb() { return m_rgb; }
    int& distance() { return m_distance; }
    void read() override {}
    void write() override {}

    double m_lambda;
    Point m_rgb;
    int m_distance;
    int m_label;
};

// Conformal factor and zero points of a holomorphic one-form. The caller
// fills the duv of every edge's ZeropointEdgeTrait after construction, then
// calls conformal_factor or zeropoint, reads the results and destroys the
// object before the mesh.
class Zeropoint {
public:
    explicit Zeropoint(Solid* solid);
    ~Zeropoint();
    Zeropoint(const Zeropoint&) = delete;
    Zeropoint& operator=(const Zeropoint&) = delete;

    // Per-edge stretch |duv| / length, averaged at the vertices and scaled to
    // [0, 1] over the mesh; the grey colour follows the scaled factor.
    void conformal_factor();
    // Runs conformal_factor, then appends to m_zeros every interior vertex of
    // scaled factor below 0.1 around which the ring of vertices `level` hops
    // away carries a winding number of magnitude 2 or more.
    void zeropoint(int level);
    // Hop distances from v into every vertex's m_distance (-1 when unreached);
    // vertices up to `depth` hops are expanded, those at depth + 1 labelled.
    void distance_transform(Vertex* v, int depth);
    // Number of turns of the one-form's direction along a closed chain of
    // half-edges: negative for a clockwise walk.
    int winding_number(DList<HalfEdge>& ring);

    // Diagnostic meshes: factor colours (low factors red), distance rings
    // (edges within one ring marked sharp), plain colours.
    void color_encode_conformal_factor(std::ostream& os);
    void color_encode_distance(std::ostream& os);
    void save(std::ostream& os);

    List<Vertex>& zeros() { return m_zeros; }

    List<Vertex> m_zeros;
    Solid* m_solid;

private:
    // The closed ring at `level` hops around c, or false when there is none.
    bool ring(Vertex* c, int level, DList<HalfEdge>& out);
    void writeFaces(std::ostream& os);

    // Vertices whose m_distance the last transform set (all others hold -1).
    std::vector<Vertex*> m_reached;
};

}  // namespace Teskel

#endif

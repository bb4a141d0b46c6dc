// Tracing a level line of one component of an edge one-form across a mesh,
// splitting the crossed edges and marking the line's edges "sharp".
#ifndef TESKEL_CONFORMAL_TRACER_H
#define TESKEL_CONFORMAL_TRACER_H

#include <iosfwd>
#include <vector>

#include "Core/SList.h"
#include "Core/Solid.h"

namespace Teskel {

// Barycentric coordinates of q in the triangle p[0], p[1], p[2], in corner
// order; std::domain_error for a triangle of (twice) area below 1e-10.
class Barry : public Point {
public:
    Barry(Point* p, Point& q);
};

class TracerEdgeTrait : public Trait {
public:
    TracerEdgeTrait() : m_ratio(0.0), m_sharp(false) {}
    ~TracerEdgeTrait() override {}
    // Takes a "duv" value: the text split at "=" and line ends, the piece
    // after "duv" read as "(du dv)".
    void read() override;
    Point& duv() { return m_duv; }

    Point m_cross;  // where the line crosses the edge
    Point m_duv;    // value along the edge's first half-edge
    double m_ratio; // crossing as a fraction from the edge's first vertex
    bool m_sharp;   // crossed, or on the traced line after the cut
};

class TracerFaceTrait : public Trait {
public:
    TracerFaceTrait() : m_visited(false) {}
    ~TracerFaceTrait() override {}
    bool m_visited;
};

// Construct on the mesh to cut with the traced component (dir modulo 2),
// write every edge's value through TracerEdgeTrait::duv, call trace once.
class Tracer {
public:
    Tracer(Solid* solid, int dir);
    ~Tracer();
    Tracer(const Tracer&) = delete;
    Tracer& operator=(const Tracer&) = delete;

    // Follows the level line through the face's centroid both ways, splits
    // every crossed edge and marks the line. A line through a vertex is
    // taken through the vertex itself (no split there), and a side lying
    // on the line is not split.
    void trace(Face* start);
    // One face: marks the sides the level line through p crosses.
    void trace(Face* f, Point& p);

    List<Edge>& split_edges() { return m_split_edges; }
    void save(std::ostream& os);

    Solid* m_solid;
    List<Edge> m_split_edges;
    int tDir;

private:
    // A point of the line: a crossed edge or a vertex the line runs through.
    struct Hit {
        Edge* edge;
        Vertex* vertex;
    };
    double value(HalfEdge* h);
    void enterVertex(Vertex* v);
    void cut();
    void markSegments(std::vector<std::pair<Hit, Hit>>& segs, std::vector<std::pair<Edge*, Vertex*>>& splits);

    std::vector<Vertex*> m_snapped;          // vertices the line runs through
    std::vector<Vertex*> m_pendingVertices;  // walk queue entries at vertices
    std::vector<std::pair<Hit, Hit>> m_segments;  // pieces ending at a vertex
};

}  // namespace Teskel

#endif

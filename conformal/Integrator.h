// Integration of an edge one-form over a mesh cut open into a disk: every
// corner receives the parameter coordinates (uv) of its wedge.
#ifndef TESKEL_CONFORMAL_INTEGRATOR_H
#define TESKEL_CONFORMAL_INTEGRATOR_H

#include <iosfwd>

#include "Core/Solid.h"
#include "conformal/WSolid.h"

namespace Teskel {

// One-form value of an edge, measured along its first half-edge. read()
// takes a "duv=(du dv)" token of the trait's text.
class IntegratorEdgeTrait : public Trait {
public:
    IntegratorEdgeTrait() : m_w(0.0) {}
    ~IntegratorEdgeTrait() override {}
    void read() override;
    double m_w;
    Point m_duv;
};

// Coordinates of one corner.
class IntegratorHalfEdgeTrait : public Trait {
public:
    IntegratorHalfEdgeTrait() {}
    ~IntegratorHalfEdgeTrait() override {}
    Point m_uv;
};

// Edge value of the breadth-first vertex integration, with the ids of the
// vertices the value runs from and to.
class EdgeHolomorphicIntegrationTrait : public Trait {
public:
    EdgeHolomorphicIntegrationTrait() : m_v1(0), m_v2(0) {}
    ~EdgeHolomorphicIntegrationTrait() override {}
    Point& duv() { return m_duv; }
    int& v1() { return m_v1; }
    int& v2() { return m_v2; }
    Point m_duv;
    int m_v1;
    int m_v2;
};

class VertexIntegrationTrait : public Trait {
public:
    VertexIntegrationTrait() : m_touched(false) {}
    ~VertexIntegrationTrait() override {}
    Point& uv() { return m_uv; }
    bool& touched() { return m_touched; }
    Point m_uv;
    bool m_touched;
};

// Cuts m_solid along its sharp-flagged edges and integrates the values held
// on the edges of m_target breadth first from the smallest sliced vertex.
// Vertices and faces of the two meshes are matched by id; callers pass the
// same mesh twice.
class Integrator {
public:
    Integrator();
    Integrator(Solid* solid, Solid* target);
    ~Integrator();
    Integrator(const Integrator&) = delete;
    Integrator& operator=(const Integrator&) = delete;

    void split_domain();
    // Corner coordinates from m_duv (all three components).
    void IntegrateHolomorphicForm();
    // Slices, then integrates m_w into the first coordinate of the wedges.
    void IntegrateHarmonicForm();
    // m_solid with corner coordinates scaled by one common range into [0, 1].
    void save(std::ostream& os);
    // The sliced mesh with the wedge coordinates as vertex "uv".
    void write(std::ostream& os);

    Solid* m_solid;
    Solid* m_target;
    WSolid m_slicer;

private:
    template <class Step>
    void walk(Vertex* start, Step step, const char* what);
};

}  // namespace Teskel

#endif

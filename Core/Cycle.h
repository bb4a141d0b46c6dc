#ifndef TESKEL_CORE_CYCLE_H
#define TESKEL_CORE_CYCLE_H

#include "Core/Array.h"
#include "Core/DList.h"
#include "Core/Solid.h"

namespace Teskel {

// A closed loop of edges on a mesh, in the order the caller appends them.
class Cycle {
public:
    explicit Cycle(Solid* mesh) : m_solid(mesh) {}
    DList<Edge>& loop() { return m_loop; }
    Array<Vertex>& vertexLoop() { return m_vertex_loop; }
    Solid* solid() { return m_solid; }

private:
    Solid* m_solid;
    DList<Edge> m_loop;
    Array<Vertex> m_vertex_loop;
};

}  // namespace Teskel

#endif

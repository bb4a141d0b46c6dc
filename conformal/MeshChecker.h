// Census of a mesh: counts, boundary loops, genus, type code and the
// distinct attribute keys of its vertices, edges, faces and corners.
#ifndef TESKEL_CONFORMAL_MESHCHECKER_H
#define TESKEL_CONFORMAL_MESHCHECKER_H

#include <string>

#include "Core/SList.h"
#include "Core/Solid.h"
#include "conformal/Topology.h"

namespace Teskel {

class MeshChecker {
public:
    MeshChecker();
    ~MeshChecker();
    MeshChecker(const MeshChecker&) = delete;
    MeshChecker& operator=(const MeshChecker&) = delete;

    // Takes the whole census; a null mesh does nothing. Throws
    // TopologyException when a boundary walk leaves the boundary or does not
    // come back to its start (boundary loops touching at a vertex, or flags
    // that do not match the mesh).
    void Initialize(Solid* solid);
    List<OrientedCycle>& boundaryCycles() { return m_cycles; }
    void boundary();
    void key();

    int numVertices() const { return m_V; }
    int numEdges() const { return m_E; }
    int numFaces() const { return m_F; }
    int numBoundaries() const { return m_b; }
    int genus() const { return m_genus; }
    int type() const { return m_type; }

    Solid* m_solid;
    int m_V;
    int m_E;
    int m_F;
    int m_b;
    int m_genus;
    int m_type;
    List<OrientedCycle> m_cycles;
    List<std::string> m_vkeys;
    List<std::string> m_ekeys;
    List<std::string> m_fkeys;
    List<std::string> m_ckeys;
};

}  // namespace Teskel

#endif

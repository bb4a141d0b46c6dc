/*
 * Takes a census of a Solid. Initialize reads the vertex, edge and face counts, then walks the
 * boundary into heap OrientedCycles, and their number becomes m_b. It derives the genus from the
 * Euler characteristic, gathers the distinct attribute keys of each element kind and sets the type
 * code. boundary() must run before the genus line because that line reads m_b. The cycles and key
 * strings belong to this object and are freed in the destructor.
 */
#include "conformal/MeshChecker.h"

#include <unordered_set>
#include <vector>

#include "Core/Parser.h"

namespace Teskel {

MeshChecker::MeshChecker()
    : m_solid(nullptr), m_V(0), m_E(0), m_F(0), m_b(0), m_genus(0), m_type(0)
{
}

MeshChecker::~MeshChecker()
{
    for (ListNode<OrientedCycle>* n = m_cycles.head(); n; n = n->next()) delete n->data();
    m_cycles.clear();
    List<std::string>* lists[4] = {&m_vkeys, &m_ekeys, &m_fkeys, &m_ckeys};
    for (List<std::string>* l : lists) {
        for (ListNode<std::string>* n = l->head(); n; n = n->next()) delete n->data();
        l->clear();
    }
}

void MeshChecker::Initialize(Solid* solid)
{
    if (!solid) return;
    m_solid = solid;
    m_V = solid->numVertices();
    m_E = solid->numEdges();
    m_F = solid->numFaces();
    boundary();
    // Follows from V - E + F = 2 - 2g - b. A tube with V - E + F = 0 and b = 2 gives 1 - (0 + 2) /
    // 2 = 0. A tetrahedron gives 1 - (4 + 0 + 4 - 6) / 2 = 0. The division truncates toward zero.
    m_genus = 1 - (m_V + m_b + m_F - m_E) / 2;
    key();
    // Type codes: -1 when the genus or the loop count is negative, 0 for genus zero with boundary,
    // 1 for closed genus zero, 2 for higher genus with boundary and 3 for closed higher genus.
    if (m_genus < 0 || m_b < 0) m_type = -1;
    else if (m_b > 0) m_type = m_genus == 0 ? 0 : 2;
    else m_type = m_genus == 0 ? 1 : 3;
}

void MeshChecker::boundary()
{
    std::vector<HalfEdge*> pending;
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it)
        if ((*it)->boundary()) pending.push_back((*it)->m_halfedge[0]);
    std::unordered_set<HalfEdge*> done;
    const size_t limit = pending.size();
    for (HalfEdge* h : pending) {
        if (done.count(h)) continue;
        OrientedCycle* loop = new OrientedCycle(m_solid);
        // The loop is appended before the walk, so the destructor frees it even when the walk
        // throws.
        m_cycles.Append(loop);
        HalfEdge* turn = h->target()->most_clw_out_halfedge();
        // The direction is fixed once per loop. It is clockwise when the most clockwise outgoing
        // half-edge at the target lies on the boundary, and counterclockwise otherwise.
        const bool clockwise = turn && turn->edge()->boundary();
        HalfEdge* c = h;
        size_t steps = 0;
        do {
            // A simple loop cannot take more steps than there are boundary edges. Exceeding that
            // count, leaving the boundary or meeting a visited half-edge therefore means the walk
            // does not close.
            if (!c || !c->edge()->boundary() || ++steps > limit || done.count(c))
                throw TopologyException("boundary loop is not a simple closed walk");
            loop->m_loop.Append(c);
            done.insert(c);
            c = clockwise ? c->target()->most_clw_out_halfedge() : c->target()->most_ccw_out_halfedge();
        } while (c != h);
    }
    m_b = m_cycles.size();
}

namespace {

void collectKeys(const std::string& s, List<std::string>& keys, std::unordered_set<std::string>& seen)
{
    if (s.empty()) return;
    Parser p(s);
    for (ListNode<Token>* n = p.m_tokens.head(); n; n = n->next())
        if (seen.insert(n->data()->m_key).second) keys.Append(new std::string(n->data()->m_key));
}

}  // namespace

void MeshChecker::key()
{
    std::unordered_set<std::string> seen;
    for (SolidVertexIterator it(m_solid); !it.end(); ++it) collectKeys((*it)->string(), m_vkeys, seen);
    // The seen set is cleared between element kinds. A key is listed once per kind but may recur
    // across the four lists.
    seen.clear();
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it) collectKeys((*it)->string(), m_ekeys, seen);
    seen.clear();
    for (SolidFaceIterator it(m_solid); !it.end(); ++it) collectKeys((*it)->string(), m_fkeys, seen);
    seen.clear();
    for (SolidEdgeIterator it(m_solid); !it.end(); ++it)
        for (int i = 0; i < 2; ++i)
            if ((*it)->m_halfedge[i]) collectKeys((*it)->m_halfedge[i]->string(), m_ckeys, seen);
}

}  // namespace Teskel

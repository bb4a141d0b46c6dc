/*
 * Adds vertices and faces to a Solid while keeping its own id indexes, so lookups skip the Solid's
 * trees. Each vertex record lives in a deque, so its address stays valid as more are added. A
 * record is reached through a dense vector for small non-negative ids, or through FlatIndex for
 * every other id. Each record also chains the edges whose smaller id is that vertex. createFace
 * makes every check before it creates missing edges, then hands the face to Solid::createFaceOn.
 */
#include "Core/SolidBuilder.h"

#include <algorithm>
#include <cstdint>

namespace Teskel {

SolidBuilder::VertexRec* SolidBuilder::find(int id) const {
    // A null direct slot falls through to the sparse index, because an id stored there while out
    // of range can later lie inside a grown vector.
    if (id >= 0 && static_cast<size_t>(id) < m_direct.size() && m_direct[id]) return m_direct[id];
    return m_sparse.find(static_cast<uint32_t>(id));
}

Edge* SolidBuilder::findEdge(const VertexRec* low, int t) {
    for (EdgeRec* r = low->edges; r; r = r->next)
        if (r->t == t) return r->e;
    return nullptr;
}

Vertex* SolidBuilder::vertex(int id) const {
    VertexRec* r = find(id);
    return r ? r->v : nullptr;
}

Edge* SolidBuilder::edge(int a, int b) const {
    VertexRec* low = find(std::min(a, b));
    return low ? findEdge(low, std::max(a, b)) : nullptr;
}

Vertex* SolidBuilder::createVertex(int id) {
    Vertex* v = m_s.createVertex(id);
    m_vrecs.push_back(VertexRec{v, nullptr});
    VertexRec* r = &m_vrecs.back();
    // With 10 records the limit is 4*10+65536 = 65576, so ids 0..65575 go direct; larger or
    // negative ids go sparse, so one huge id cannot force a huge vector.
    const size_t limit = 4 * m_vrecs.size() + 65536;
    if (id >= 0 && static_cast<size_t>(id) < limit) {
        if (static_cast<size_t>(id) >= m_direct.size())
            m_direct.resize(std::max(static_cast<size_t>(id) + 1, 2 * m_direct.size()));
        m_direct[id] = r;
    } else {
        m_sparse.insert(static_cast<uint32_t>(id), r);
    }
    return v;
}

Face* SolidBuilder::createFace(int ids[3], int id) {
    VertexRec* recs[3];
    Vertex* vs[3];
    for (int i = 0; i < 3; ++i) {
        recs[i] = find(ids[i]);
        if (!recs[i]) throw TopologyException("face names a vertex that does not exist");
        vs[i] = recs[i]->v;
    }
    // The edges (a,c), (b,a), (c,b) in the order the face attaches them.
    const int pairs[3][2] = {{0, 2}, {1, 0}, {2, 1}};
    Edge* es[3];
    VertexRec* lows[3];
    int highs[3];
    // Every check comes before the first change, so a refused face leaves
    // the mesh as it was.
    for (int i = 0; i < 3; ++i) {
        const int p = pairs[i][0], q = pairs[i][1];
        // An edge is filed at its smaller id's record, with the larger id as the chain key t.
        lows[i] = ids[p] < ids[q] ? recs[p] : recs[q];
        highs[i] = ids[p] < ids[q] ? ids[q] : ids[p];
        es[i] = findEdge(lows[i], highs[i]);
        // An edge that already holds two half-edges cannot take a third face.
        if (es[i] && es[i]->m_halfedge[1]) throw TopologyException();
    }
    for (int i = 0; i < 3; ++i) {
        if (es[i]) continue;
        Edge* e = new Edge;
        e->key = EdgeKey(ids[pairs[i][0]], ids[pairs[i][1]]);
        m_s.m_edges.insert(e);
        // The new record is pushed onto the front of the low vertex's chain.
        m_erecs.push_back(EdgeRec{e, highs[i], lows[i]->edges});
        lows[i]->edges = &m_erecs.back();
        es[i] = e;
    }
    return m_s.createFaceOn(vs, id, es);
}

}  // namespace Teskel

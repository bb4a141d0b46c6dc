/*
 * Splits a triangle mesh into face-connected components, where faces are joined by a shared edge.
 * The constructor tags each source face with a visited mark and runs a breadth-first flood fill
 * only to count the components. genCC clears the marks and runs the same fill again, copying each
 * component's vertices and faces into its own Solid in m_cc. ccMesh calls genCC on first use.
 */
#include "Core/CCSolid.h"

#include <deque>
#include <stdexcept>
#include <unordered_set>
#include <vector>

#include "Core/SolidDelegate.h"

namespace Teskel {

CCSolid::CCSolid() : m_ccnum(0), m_cc(nullptr), m_solid(nullptr) {}

CCSolid::CCSolid(Solid* source) : m_ccnum(0), m_cc(nullptr), m_solid(source) {
    for (SolidFaceIterator it(source); !it.end(); ++it) add_trait(*it, new CCFaceTrait);
    search([this](const std::vector<Face*>&) { ++m_ccnum; });
}

CCSolid::~CCSolid() { delete[] m_cc; }

template <class Visit>
void CCSolid::search(Visit visit) {
    SolidFaceIterator next(m_solid);
    std::deque<Face*> work;
    std::vector<Face*> members;
    for (;;) {
        while (!next.end() && trait<CCFaceTrait>(*next).m_visited) ++next;
        if (next.end()) break;
        Face* seed = *next;
        trait<CCFaceTrait>(seed).m_visited = true;
        work.push_back(seed);
        members.clear();
        while (!work.empty()) {
            Face* f = work.front();
            work.pop_front();
            members.push_back(f);
            HalfEdge* h = f->m_halfedge;
            // Looks at both half-edges of each of the triangle's three edges. The face's own side
            // is already marked, so only the neighbours across each edge get queued.
            for (int i = 0; i < 3; ++i, h = h->m_next)
                for (HalfEdge* side : h->m_edge->m_halfedge) {
                    if (!side) continue;
                    CCFaceTrait& t = trait<CCFaceTrait>(side->m_face);
                    if (t.m_visited) continue;
                    t.m_visited = true;
                    work.push_back(side->m_face);
                }
        }
        visit(members);
    }
}

bool CCSolid::genCC() {
    if (!m_solid) return false;
    delete[] m_cc;
    m_cc = new Solid[m_ccnum];
    // The marks left by the counting pass must be cleared, or the second fill would find no seed
    // and copy nothing.
    for (SolidFaceIterator it(m_solid); !it.end(); ++it) trait<CCFaceTrait>(*it).m_visited = false;
    int c = 0;
    SolidDelegate d;
    search([&](const std::vector<Face*>& members) {
        Solid* mesh = &m_cc[c++];
        std::unordered_set<Vertex*> seen;
        for (Face* f : members) {
            HalfEdge* h = f->m_halfedge;
            for (int i = 0; i < 3; ++i, h = h->m_next) {
                Vertex* v = h->target();
                // A vertex shared by several faces is created once per component and keeps its
                // source id.
                if (!seen.insert(v).second) continue;
                Vertex* w = d.createVertex(mesh, v->m_id);
                w->m_string = v->m_string;
                w->m_point = v->m_point;
            }
        }
        // Faces are added only after every vertex of the component exists, with corners given as
        // source vertex ids.
        for (Face* f : members) {
            HalfEdge* h = f->m_halfedge;
            int ids[3] = {h->target()->m_id, h->m_next->target()->m_id, h->m_next->m_next->target()->m_id};
            d.createFace(mesh, ids, f->m_id)->m_string = f->m_string;
        }
    });
    return true;
}

Solid* CCSolid::ccMesh(int i) {
    if (!m_cc && !genCC()) throw std::out_of_range("no source mesh");
    if (i < 0 || i >= m_ccnum) throw std::out_of_range("invalid component index");
    return &m_cc[i];
}

}  // namespace Teskel

/*
 * Builds the double cover of an open triangle mesh in m_double and writes it out. doubling first
 * splits edges with fix_boundary, then gives each single-sheet vertex a DoublingVertexTrait
 * holding the ids of its front and back copies, and creates each face twice from those ids. The
 * traits on the copies carry the father id into the vertex text. The destructor removes the traits
 * from both meshes.
 */
#include "conformal/TDSolid.h"
#include "conformal/TraitLookup.h"

#include <cstdio>
#include <ostream>
#include <vector>

#include "Core/SolidDelegate.h"

namespace Teskel {

void DoublingVertexTrait::write()
{
    char buf[1024];
    std::snprintf(buf, sizeof buf, "dfather=(%d)", m_father);
    m_string += buf;
}

TDSolid::~TDSolid()
{
    for (SolidVertexIterator it(this); !it.end(); ++it)
        del_trait(*it, pTrait<DoublingVertexTrait>(*it));
    for (SolidVertexIterator it(&m_double); !it.end(); ++it)
        del_trait(*it, pTrait<DoublingVertexTrait>(*it));
}

bool TDSolid::fix_boundary()
{
    // Edges are gathered first and split afterwards, so edgeSplit never changes the mesh while the
    // edge iterator is walking it.
    std::vector<Edge*> edges;
    for (SolidEdgeIterator it(this); !it.end(); ++it) {
        Edge* e = *it;
        // An edge with a missing half is skipped even when both of its ends lie on the boundary.
        if (!e->m_halfedge[0] || !e->m_halfedge[1]) continue;
        HalfEdge* h = e->m_halfedge[0];
        if (h->source()->boundary() && h->target()->boundary()) edges.push_back(e);
    }
    for (Edge* e : edges) {
        HalfEdge* h = e->m_halfedge[0];
        const Point p = h->source()->point();
        const Point q = h->target()->point();
        Vertex* m = edgeSplit(e);
        m->point() = Point((p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2);
    }
    return true;
}

bool TDSolid::doubling()
{
    fix_boundary();
    bool anyBoundary = false;
    for (SolidVertexIterator it(this); !it.end() && !anyBoundary; ++it)
        anyBoundary = (*it)->boundary();
    if (!anyBoundary) return false;

    for (SolidVertexIterator it(this); !it.end(); ++it) add_trait(*it, new DoublingVertexTrait);

    SolidDelegate delegate;
    for (SolidVertexIterator it(this); !it.end(); ++it) {
        Vertex* v = *it;
        const int i = v->id();
        DoublingVertexTrait& vt = headTrait<DoublingVertexTrait>(v);
        // A boundary vertex gets one copy that both sheets share, which glues the sheets together;
        // an interior vertex gets two. For example, interior vertex 5 becomes 10 and 11, while
        // boundary vertex 7 becomes 14 only.
        const int copies = v->boundary() ? 1 : 2;
        for (int c = 0; c < copies; ++c) {
            Vertex* d = delegate.createVertex(&m_double, 2 * i + c);
            d->point() = v->point();
            d->string() = v->string();
            DoublingVertexTrait* dt = new DoublingVertexTrait;
            dt->m_father = i;
            add_trait(d, dt);
        }
        vt.m_front = 2 * i;
        vt.m_back = v->boundary() ? 2 * i : 2 * i + 1;
    }

    int k = 1;
    // Face k, counted from 1, becomes faces 2k-1 and 2k. Filling back from its end reverses the
    // corner order, so the back copy has the opposite orientation.
    for (SolidFaceIterator it(this); !it.end(); ++it, ++k) {
        Face* f = *it;
        HalfEdge* h = f->halfedge();
        Vertex* c[3] = {h->target(), h->he_next()->target(), h->he_next()->he_next()->target()};
        int front[3], back[3];
        for (int j = 0; j < 3; ++j) {
            DoublingVertexTrait& t = headTrait<DoublingVertexTrait>(c[j]);
            front[j] = t.m_front;
            back[2 - j] = t.m_back;
        }
        delegate.createFace(&m_double, front, 2 * k - 1);
        delegate.createFace(&m_double, back, 2 * k);
    }
    m_double.labelBoundaryEdges();

    for (SolidVertexIterator it(&m_double); !it.end(); ++it) {
        Vertex* d = *it;
        DoublingVertexTrait& t = headTrait<DoublingVertexTrait>(d);
        t.write();
        // The trait text follows any existing vertex text after a blank.
        if (!d->string().empty()) d->string() += ' ';
        d->string() += t.string();
    }
    return true;
}

void TDSolid::save(std::ostream& os)
{
    for (SolidVertexIterator it(&m_double); !it.end(); ++it) {
        Vertex* v = *it;
        os << "Vertex " << v->id() << " " << v->point()[0] << " " << v->point()[1] << " "
           << v->point()[2] << " {father=(" << headTrait<DoublingVertexTrait>(v).m_father << ")}"
           << std::endl;
    }
    for (SolidFaceIterator it(&m_double); !it.end(); ++it) {
        Face* f = *it;
        os << "Face " << f->id() << " ";
        HalfEdge* h = f->halfedge();
        do {
            os << h->target()->id() << " ";
            h = h->he_next();
        } while (h != f->halfedge());
        os << "\n";
    }
}

}  // namespace Teskel

// Holomorphic basis: the input is sliced along its sharp edges, the single
// sheet doubled into a closed surface, and on a working copy of the double
// the dual forms of the homology basis are made harmonic and conjugated.
// Each holomorphic form is read back on the sheet through the odd-id faces,
// whose vertices 2i stand for sheet vertex i.

#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "Core/Exceptions.h"
#include "NonGenusZero/GSurfParam.h"
#include "NonGenusZero/PipelineFiles.h"
#include "conformal/CGHarmonic.h"
#include "conformal/Cochain.h"
#include "conformal/SymmetricTopology.h"
#include "conformal/Topology.h"
#include "conformal/WSolid.h"

namespace Teskel {

namespace {

std::vector<Edge*> edgesInKeyOrder(Solid& s)
{
    std::vector<Edge*> edges;
    edges.reserve(s.numEdges());
    for (SolidEdgeIterator it(&s); !it.end(); ++it) edges.push_back(*it);
    return edges;
}

// Releases the forms of an array it owns.
template <class T>
struct OwnedArray {
    Array<T> a;
    ~OwnedArray()
    {
        for (int i = 0; i < a.GetSize(); ++i) delete a[i];
    }
};

// Sheet edge values come from the odd faces of the double: every half-edge
// of such a face names a double edge and, through the fathers of its first
// half-edge's ends, a sheet edge. A boundary edge of the sheet is stored
// along its only half-edge, hence the sign.
struct Projection {
    int from;     // index of the double edge in key order
    int to;       // index of the sheet edge in key order
    double sign;
};

}  // namespace

bool GSurfParam::HolomorphicOneFormComputation()
{
    if (!m_mesh) {
        std::cerr << "holomorphic basis: no input mesh" << std::endl;
        return false;
    }
    if (m_pDmesh.numVertices() != 0) {
        std::cerr << "holomorphic basis: the single sheet is already filled" << std::endl;
        return false;
    }

    WSolid slicer(m_mesh);
    slicer.split();
    slicer.wsolid()->copy(m_pDmesh);
    if (!m_pDmesh.doubling()) {
        std::cerr << m_name << ": the surface has no boundary once cut along its sharp edges; "
                  << "it cannot be doubled" << std::endl;
        return false;
    }

    Solid work;
    m_pDmesh.m_double.copy(work);
    writeMeshFile(m_pDmesh, m_name + "_fxbd.m");

    {
        SolidVertexIterator d(&m_pDmesh.m_double), w(&work);
        for (; !d.end() && !w.end(); ++d, ++w) {
            if ((*d)->id() != (*w)->id()) throw TopologyException("double cover copy differs");
            add_trait(*w, new FatherTrait(trait<DoublingVertexTrait>(*d).m_father));
        }
    }

    const std::vector<Edge*> wedges = edgesInKeyOrder(work);
    const int E = int(wedges.size());

    OwnedArray<OneForm> closed;
    {
        SymmetricTopology topo(&work);
        topo.sortFaces();
        topo.homology();
        const int n = topo.m_loops.size();
        std::vector<SymmetricTopologyEdgeTrait*> st(E);
        for (int k = 0; k < E; ++k) st[k] = &trait<SymmetricTopologyEdgeTrait>(wedges[k]);
        for (int i = 0; i < n; ++i) {
            OneForm* f = new OneForm(E);
            closed.a.Add(f);
            topo.cohomology(i);
            for (int k = 0; k < E; ++k)
                f->add(work.edgeVertex1(wedges[k])->id(), work.edgeVertex2(wedges[k])->id(), st[k]->m_w);
        }
    }
    const int n = closed.a.GetSize();

    OwnedArray<OneForm> harmonic;
    if (n > 0) {
        CGHarmonic cg(&work);
        std::vector<HarmonicEdgeTrait*> ht(E);
        for (int k = 0; k < E; ++k) ht[k] = &trait<HarmonicEdgeTrait>(wedges[k]);
        for (int j = 0; j < n; ++j) {
            OneForm& c = *closed.a[j];
            for (int k = 0; k < E; ++k) {
                const OneFormNode& item = c.m_ws[k];
                Edge* e = wedges[k];
                if (item.m_id[0] != work.edgeVertex1(e)->id() || item.m_id[1] != work.edgeVertex2(e)->id() ||
                    item.m_id[0] >= item.m_id[1])
                    throw std::logic_error("solid constraint check fail");
                ht[k]->m_w = item.m_w;
            }
            cg.conjugate_gradient(1e-7);
            m_cgIterations.push_back(cg.iterations());
            OneForm* h = new OneForm(E);
            harmonic.a.Add(h);
            for (int k = 0; k < E; ++k) {
                const int a = work.edgeVertex1(wedges[k])->id(), b = work.edgeVertex2(wedges[k])->id();
                if (a >= b) throw std::logic_error("solid constraint(target is is bigger) check error");
                h->add(a, b, ht[k]->m_w);
            }
        }
    }

    OwnedArray<ComplexOneForm> holo;
    if (n > 0) {
        for (int j = 0; j < n; ++j) holo.a.Add(new ComplexOneForm(E));
        Cochain cochain(&work);
        cochain.conjugate(harmonic.a, holo.a);
    }

    // Projection onto the sheet.
    Solid& sheet = m_pDmesh;
    const std::vector<Edge*> sedges = edgesInKeyOrder(sheet);
    const int S = int(sedges.size());
    std::vector<ProjectionEdgeTrait*> sp(S), wp(E);
    for (int k = 0; k < S; ++k) {
        sp[k] = new ProjectionEdgeTrait;
        add_trait(sedges[k], sp[k]);
    }
    for (int k = 0; k < E; ++k) {
        wp[k] = new ProjectionEdgeTrait;
        add_trait(wedges[k], wp[k]);
    }

    if (n > 0) {
        // Positions of the edges in key order, through a trait-free index:
        // the edge trees give the order, a search by key gives the position.
        auto position = [](const std::vector<Edge*>& edges, Edge* e) {
            size_t lo = 0, hi = edges.size();
            while (lo < hi) {
                size_t mid = (lo + hi) / 2;
                if (edges[mid]->key < e->key)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            return int(lo);
        };
        std::vector<Projection> plan;
        plan.reserve(3 * work.numFaces() / 2 + 3);
        for (SolidFaceIterator it(&work); !it.end(); ++it) {
            Face* f = *it;
            if (f->id() % 2 == 0) continue;
            HalfEdge* h = f->halfedge();
            do {
                Edge* e = h->edge();
                HalfEdge* first = e->m_halfedge[0] ? e->m_halfedge[0] : e->m_halfedge[1];
                const int a = trait<FatherTrait>(first->source()).m_father;
                const int b = trait<FatherTrait>(first->target()).m_father;
                Edge* s = sheet.idEdge(a, b);
                if (!s) throw TopologyException("double cover edge without a sheet edge");
                double sign = 1.0;
                if (sheet.isBoundary(s) && sheet.edgeVertex1(s)->id() != a) sign = -1.0;
                plan.push_back({position(wedges, e), position(sedges, s), sign});
                h = h->he_next();
            } while (h != f->halfedge());
        }

        char name[64];
        for (int l = 0; l < n; ++l) {
            ComplexOneForm& z = *holo.a[l];
            for (int k = 0; k < z.GetSize(); ++k) {
                ComplexFormNode& item = z[k];
                ProjectionEdgeTrait* t = nullptr;
                if (k < E && wedges[k]->key == EdgeKey(item.m_id[0], item.m_id[1])) {
                    t = wp[k];
                } else {
                    Edge* e = work.idEdge(item.m_id[0], item.m_id[1]);
                    if (!e) throw TopologyException("holomorphic form names no edge of the double");
                    t = &trait<ProjectionEdgeTrait>(e);
                }
                t->m_value = item.m_w;
            }
            for (const Projection& p : plan) sp[p.to]->m_value = wp[p.from]->m_value * p.sign;

            ComplexOneForm* form = new ComplexOneForm(S);
            for (int k = 0; k < S; ++k)
                form->insert(sheet.edgeVertex1(sedges[k])->id(), sheet.edgeVertex2(sedges[k])->id(), sp[k]->m_value);
            m_coForm.Add(form);
            std::snprintf(name, sizeof name, "_holo%d.fm", l);
            writeOneFormFile(*form, m_name + name);
        }
    }

    for (int k = 0; k < S; ++k) del_trait(sedges[k], sp[k]);
    for (int k = 0; k < E; ++k) del_trait(wedges[k], wp[k]);
    for (SolidVertexIterator it(&work); !it.end(); ++it) del_trait(*it, pTrait<FatherTrait>(*it));
    return true;
}

}  // namespace Teskel

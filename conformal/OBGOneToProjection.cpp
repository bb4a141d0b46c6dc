// The canonical holomorphic one-form of a tube from its double cover.
#include <memory>
#include <stdexcept>
#include <vector>

#include "NonGenusZero/ParamTraits.h"
#include "conformal/CGHarmonic.h"
#include "conformal/Cochain.h"
#include "conformal/OBGOneSurfParam.h"
#include "conformal/SymmetricTopology.h"
#include "conformal/TDSolid.h"

namespace Teskel {

namespace {

// Frees the forms an array points to when it goes out of scope.
template <class T>
struct OwnedArray {
    // Owns the array and every element in it. Setting a to null hands both over, as harmonic and
    // holomorphic do on success. A throw frees whatever has been built.
    Array<T>* a;
    explicit OwnedArray(Array<T>* p = nullptr) : a(p) {}
    ~OwnedArray()
    {
        if (!a) return;
        for (int i = 0; i < a->GetSize(); ++i) delete (*a)[i];
        delete a;
    }
    OwnedArray(const OwnedArray&) = delete;
    OwnedArray& operator=(const OwnedArray&) = delete;
};

// True when both half-edges are present, or neither. False for a one-sided edge.
bool twoSided(Edge* e) { return (e->m_halfedge[0] != nullptr) == (e->m_halfedge[1] != nullptr); }

}  // namespace

Solid* OBGOneSurfParam::doubling(Solid*& single)
{
    TDSolid builder;
    m_mesh->copy(builder);
    // When the builder cannot double, null is returned and *single is left as it was. Otherwise
    // the double goes to a new Solid, and the builder's own single sheet is copied into *single,
    // which must point to a Solid.
    if (!builder.doubling()) return nullptr;
    Solid* dbl = new Solid;
    builder.m_double.copy(*dbl);
    builder.copy(*single);
    return dbl;
}

ComplexOneForm* OBGOneSurfParam::projection_edge(Solid* single, Solid* dbl, ComplexOneForm* form)
{
    // Every edge of both meshes gets a fresh projection value. Single-sheet edges that no odd face
    // reaches keep the default.
    for (SolidEdgeIterator it(single); !it.end(); ++it) add_trait(*it, new ProjectionEdgeTrait);
    for (SolidEdgeIterator it(dbl); !it.end(); ++it) add_trait(*it, new ProjectionEdgeTrait);
    for (int i = 0; i < form->filled(); ++i) {
        ComplexFormNode& item = (*form)[i];
        Edge* e = dbl->idEdge(item.m_id[0], item.m_id[1]);
        if (!e) throw std::invalid_argument("projection: a form item names no edge of the double");
        trait<ProjectionEdgeTrait>(e).m_value = item.m_w;
    }
    for (SolidFaceIterator it(dbl); !it.end(); ++it) {
        Face* f = *it;
        // Only odd-id faces of the double are read. Each of their edges maps to the single sheet
        // through the FatherTrait of its first half-edge's endpoints, so those traits must already
        // be attached.
        if (f->id() % 2 == 0) continue;
        for (FaceHalfedgeIterator h(f); !h.end(); ++h) {
            Edge* E = (*h)->edge();
            HalfEdge* G = E->m_halfedge[0];
            const int fs = trait<FatherTrait>(G->source()).m_father;
            const int ft = trait<FatherTrait>(G->target()).m_father;
            Edge* S = single->idEdge(fs, ft);
            if (!S) throw TopologyException("projection: no single-sheet edge for an edge of the double");
            const Point& value = trait<ProjectionEdgeTrait>(E).m_value;
            // Two-sided single edges take the value unchanged. On a one-sided edge the sign flips
            // when the edge's first vertex is not the father of G's source.
            if (twoSided(S) || single->edgeVertex1(S)->id() == fs)
                trait<ProjectionEdgeTrait>(S).m_value = value;
            else
                trait<ProjectionEdgeTrait>(S).m_value = -value;
        }
    }
    // The output has one item per single edge in iteration order, keyed by its first and second
    // vertex ids.
    ComplexOneForm* out = new ComplexOneForm(single->numEdges());
    for (SolidEdgeIterator it(single); !it.end(); ++it)
        out->insert(single->edgeVertex1(*it)->id(), single->edgeVertex2(*it)->id(),
                    trait<ProjectionEdgeTrait>(*it).m_value);
    return out;
}

int OBGOneSurfParam::topology(Solid* mesh, Array<OrientedCycle>*& loops, Array<OneForm>*& forms, int mode)
{
    // Missing arrays are created for the caller. An empty mesh then returns 0 with nothing
    // appended.
    if (!loops) loops = new Array<OrientedCycle>;
    if (!forms) forms = new Array<OneForm>;
    SolidFaceIterator first(mesh);
    if (first.end()) return 0;
    if (mode == 1 || mode == 2) {
        Topology topo(mesh, *first);
        topo.sortFaces();
        topo.homology();
        int n = 0;
        for (ListNode<DList<HalfEdge>>* l = topo.m_loops.head(); l; l = l->next(), ++n) {
            OrientedCycle* c = new OrientedCycle(mesh);
            for (DListIterator<HalfEdge> it(*l->data()); !it.end(); ++it) c->m_loop.Append(*it);
            loops->Add(c);
        }
        if (mode == 2) return n;
        for (int j = 0; j < n; ++j) {
            // cohomology(j) leaves the closed form dual to loop j in the edge traits, which are
            // read into a form with one item per edge. A two-sided edge whose first id is not
            // below its second throws, and f frees the partial form.
            topo.cohomology(j);
            std::unique_ptr<OneForm> f(new OneForm(mesh->numEdges()));
            for (SolidEdgeIterator it(mesh); !it.end(); ++it) {
                Edge* e = *it;
                const int a = mesh->edgeVertex1(e)->id(), b = mesh->edgeVertex2(e)->id();
                if (twoSided(e) && a >= b) throw TopologyException("solid constraint check fail");
                f->add(a, b, trait<TopologyEdgeTrait>(e).m_w);
            }
            forms->Add(f.release());
        }
        return n;
    }
    if (mode == 0) {
        SymmetricTopology topo(mesh);
        topo.sortFaces();
        topo.homology();
        int n = 0;
        for (ListNode<OrientedCycle>* l = topo.m_loops.head(); l; l = l->next(), ++n) {
            OrientedCycle* c = new OrientedCycle(mesh);
            for (DListIterator<HalfEdge> it(l->data()->m_loop); !it.end(); ++it) c->m_loop.Append(*it);
            loops->Add(c);
        }
        for (int j = 0; j < n; ++j) {
            topo.cohomology(j);
            std::unique_ptr<OneForm> f(new OneForm(mesh->numEdges()));
            for (SolidEdgeIterator it(mesh); !it.end(); ++it) {
                Edge* e = *it;
                const int a = mesh->edgeVertex1(e)->id(), b = mesh->edgeVertex2(e)->id();
                // The loops and any forms already built stay in the caller's arrays when this
                // returns.
                if (twoSided(e) && a >= b) return -1;
                f->add(a, b, trait<SymmetricTopologyEdgeTrait>(e).m_w);
            }
            forms->Add(f.release());
        }
        return n;
    }
    return 0;
}

Array<OneForm>* OBGOneSurfParam::harmonic(Array<OneForm>* forms, Solid* mesh)
{
    OwnedArray<OneForm> result(new Array<OneForm>);
    CGHarmonic cg(mesh);
    for (int k = 0; k < forms->GetSize(); ++k) {
        OneForm* in = (*forms)[k];
        int j = 0;
        // Items are matched to edges by position and must name the same ids in increasing order.
        // The first mismatch throws, and the OwnedArray frees the forms made so far.
        for (SolidEdgeIterator it(mesh); !it.end() && j < in->m_size; ++it, ++j) {
            Edge* e = *it;
            OneFormNode& n = in->m_ws[j];
            if (n.m_id[0] != mesh->edgeVertex1(e)->id() || n.m_id[1] != mesh->edgeVertex2(e)->id() ||
                n.m_id[0] >= n.m_id[1])
                throw std::logic_error("solid constraint check fail");
            trait<HarmonicEdgeTrait>(e).m_w = n.m_w;
        }
        // Each form is solved to tolerance 1e-7 and read back from the same edge traits it was
        // loaded into.
        cg.conjugate_gradient(1e-7);
        std::unique_ptr<OneForm> out(new OneForm(mesh->numEdges()));
        for (SolidEdgeIterator it(mesh); !it.end(); ++it) {
            Edge* e = *it;
            const int a = mesh->edgeVertex1(e)->id(), b = mesh->edgeVertex2(e)->id();
            // Unlike the loading loop, this check covers every edge, one-sided or not, and
            // requires its first id to be below its second.
            if (a >= b) throw std::logic_error("solid constraint(target is is bigger) check error");
            out->add(a, b, trait<HarmonicEdgeTrait>(e).m_w);
        }
        result.a->Add(out.release());
    }
    Array<OneForm>* r = result.a;
    result.a = nullptr;
    return r;
}

Array<ComplexOneForm>* OBGOneSurfParam::holomorphic(Array<OneForm>* forms, Solid* mesh)
{
    OwnedArray<ComplexOneForm> result(new Array<ComplexOneForm>);
    Cochain cochain(mesh);
    // One empty form is made per input, and conjugate fills them all in one call.
    for (int k = 0; k < forms->GetSize(); ++k) result.a->Add(new ComplexOneForm(mesh->numEdges()));
    cochain.conjugate(*forms, *result.a);
    Array<ComplexOneForm>* r = result.a;
    result.a = nullptr;
    return r;
}

bool OBGOneSurfParam::OneToProjection(const char*)
{
    std::unique_ptr<Solid> single(new Solid);
    Solid* raw = single.get();
    // raw is the single sheet that doubling fills. Both meshes are freed on return, so the results
    // are copied out below.
    std::unique_ptr<Solid> dbl(doubling(raw));
    if (!dbl) return false;

    // Double vertex ids k map to single vertex k / 2, so 6 and 7 both have father 3.
    for (SolidVertexIterator it(dbl.get()); !it.end(); ++it) add_trait(*it, new FatherTrait((*it)->id() / 2));

    OwnedArray<OneForm> closed(new Array<OneForm>);
    {
        SymmetricTopology topo(dbl.get());
        topo.sortFaces();
        topo.homology();
        const int n = topo.m_loops.size();
        for (int i = 0; i < n; ++i) {
            topo.cohomology(i);
            std::unique_ptr<OneForm> f(new OneForm(dbl->numEdges()));
            for (SolidEdgeIterator it(dbl.get()); !it.end(); ++it) {
                Edge* e = *it;
                const int a = dbl->edgeVertex1(e)->id(), b = dbl->edgeVertex2(e)->id();
                // Unlike topology mode 0, a two-sided edge whose first id is not below its second
                // throws here.
                if (twoSided(e) && a >= b) throw TopologyException("fail to satisfy edge->vertexID constraint");
                f->add(a, b, trait<SymmetricTopologyEdgeTrait>(e).m_w);
            }
            closed.a->Add(f.release());
        }
    }
    OwnedArray<OneForm> harm(harmonic(closed.a, dbl.get()));
    OwnedArray<ComplexOneForm> holo(holomorphic(harm.a, dbl.get()));
    OwnedArray<ComplexOneForm> projected(new Array<ComplexOneForm>);
    for (int i = 0; i < holo.a->GetSize(); ++i) projected.a->Add(projection_edge(raw, dbl.get(), (*holo.a)[i]));
    // The canonical form is the second projected form, so fewer than two forms is an error.
    if (projected.a->GetSize() < 2) throw std::out_of_range("invalid index");

    std::unique_ptr<ComplexOneForm> canon(new ComplexOneForm(*(*projected.a)[1]));
    std::unique_ptr<Solid> fxbd(new Solid);
    raw->copy(*fxbd);
    // The stored form and mesh are replaced only after every step has succeeded, so a throw above
    // leaves the previous ones in place.
    delete m_pcanonCF;
    m_pcanonCF = canon.release();
    delete m_ownedFxbd;
    m_ownedFxbd = fxbd.release();
    m_mesh_fxbd = m_ownedFxbd;
    // The father traits are stripped from the double before unique_ptr frees it.
    for (SolidVertexIterator it(dbl.get()); !it.end(); ++it) del_trait(*it, pTrait<FatherTrait>(*it));
    return true;
}

}  // namespace Teskel

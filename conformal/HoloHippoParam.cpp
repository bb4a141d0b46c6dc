/*
 * Builds the uv parameterization of a surface from a complex one-form. OneFromTracerTwice works on
 * a copy of the fixed-boundary mesh and cuts it twice with traceAndCut. The second cut starts from
 * a face that CylinderParam finds on the once-cut mesh, unless the caller supplied one.
 * Integration then walks the form breadth first and appends each vertex's coordinates to its
 * string. The edge and vertex traits it needs exist only during the call, and a scope guard
 * removes them.
 */
#include "conformal/HoloHippoParam.h"

#include <cstdio>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>

#include "NonGenusZero/CylinderParam.h"
#include "conformal/Integrator.h"

namespace Teskel {

HoloHippoParam::HoloHippoParam(Solid* mesh) : OBGOneSurfParam(mesh) { m_mesh_fxbd = mesh; }

void HoloHippoParam::LoadCanonCF(ComplexOneForm form)
{
    // Replaces any form held before; the new copy is owned here.
    delete m_pcanonCF;
    m_pcanonCF = new ComplexOneForm(form);
}

namespace {

// Removes the walk's traits however Integration ends.
struct IntegrationTraits {
    Solid* mesh;
    ~IntegrationTraits()
    {
        for (SolidVertexIterator it(mesh); !it.end(); ++it) del_trait(*it, pTrait<VertexIntegrationTrait>(*it));
        for (SolidEdgeIterator it(mesh); !it.end(); ++it)
            del_trait(*it, pTrait<EdgeHolomorphicIntegrationTrait>(*it));
    }
};

}  // namespace

void HoloHippoParam::Integration(Solid* mesh, ComplexOneForm* form)
{
    // Declared before any trait is added, so its destructor removes the traits whether Integration
    // returns or throws.
    IntegrationTraits guard{mesh};
    for (SolidEdgeIterator it(mesh); !it.end(); ++it) add_trait(*it, new EdgeHolomorphicIntegrationTrait);
    for (int i = 0; i < form->filled(); ++i) {
        ComplexFormNode& item = (*form)[i];
        Vertex* a = mesh->idVertex(item.m_id[0]);
        Vertex* b = mesh->idVertex(item.m_id[1]);
        // An unknown vertex id and a missing edge between two known vertices both end here as
        // nullptr.
        Edge* e = (a && b) ? mesh->vertexEdge(a, b) : nullptr;
        if (!e)
            throw std::invalid_argument("one-form item " + std::to_string(item.m_id[0]) + " " +
                                        std::to_string(item.m_id[1]) + " names no edge of the mesh");
        EdgeHolomorphicIntegrationTrait& t = trait<EdgeHolomorphicIntegrationTrait>(e);
        // duv is measured from vertex v1 to v2; the walk below adds or subtracts it according to
        // the direction it travels.
        t.duv() = item.m_w;
        t.v1() = item.m_id[0];
        t.v2() = item.m_id[1];
    }
    for (SolidVertexIterator it(mesh); !it.end(); ++it) add_trait(*it, new VertexIntegrationTrait);

    // One iterator serves both passes, so the second pass resumes at the first vertex the first
    // pass left untouched. At most two connected pieces are integrated, and each starts from its
    // trait's initial uv.
    SolidVertexIterator next(mesh);
    for (int pass = 0; pass < 2; ++pass) {
        while (!next.end() && trait<VertexIntegrationTrait>(*next).touched()) ++next;
        if (next.end()) break;
        std::deque<Vertex*> queue;
        trait<VertexIntegrationTrait>(*next).touched() = true;
        queue.push_back(*next);
        while (!queue.empty()) {
            Vertex* v = queue.front();
            queue.pop_front();
            // A vertex with no half-edge has no neighbours to walk.
            if (!v->halfedge()) continue;
            VertexIntegrationTrait& tv = trait<VertexIntegrationTrait>(v);
            for (VertexVertexIterator n(v); !n.end(); ++n) {
                Vertex* w = *n;
                VertexIntegrationTrait& tw = trait<VertexIntegrationTrait>(w);
                if (tw.touched()) continue;
                tw.touched() = true;
                queue.push_back(w);
                EdgeHolomorphicIntegrationTrait& et = trait<EdgeHolomorphicIntegrationTrait>(mesh->vertexEdge(v, w));
                // For an item with v1 = 7, v2 = 9 and duv = (1, 0), stepping from vertex 9 at (3,
                // 0) to vertex 7 gives (2, 0).
                tw.uv() = et.v1() == v->id() ? tv.uv() + et.duv() : tv.uv() - et.duv();
            }
        }
    }

    for (SolidVertexIterator it(mesh); !it.end(); ++it) {
        std::string& s = (*it)->string();
        // A string that already carries uv is left alone, so a repeated call appends nothing.
        if (s.find("uv=(") != std::string::npos) continue;
        const Point& uv = trait<VertexIntegrationTrait>(*it).uv();
        char buf[96];
        // The leading space is added only when the string already has text; snprintf truncates to
        // the 96-byte buffer.
        std::snprintf(buf, sizeof buf, s.empty() ? "uv=(%f %f)" : " uv=(%f %f)", uv[0], uv[1]);
        s += buf;
    }
}

bool HoloHippoParam::OneFromTracerTwice(int dir, std::vector<int> faces, const char* path)
{
    requireCanonicalForm();
    if (faces.empty()) throw std::invalid_argument("no start face given");
    std::unique_ptr<Solid> W(new Solid);
    m_mesh_fxbd->copy(*W);
    copyEdgeStrings(m_mesh_fxbd, W.get());

    std::unique_ptr<ComplexOneForm> C;
    std::unique_ptr<Solid> O;
    std::unique_ptr<ComplexOneForm> F;
    for (int p = 0; p < 2; ++p) {
        O.reset(new Solid);
        // Pass 0 cuts with the canonical form. Pass 1 cuts the once-cut mesh with the form
        // traceAndCut returned for it, and F owns each returned form.
        F.reset(traceAndCut(*W, C ? *C : *m_pcanonCF, dir, faces[p], *O));
        if (p == 0) {
            CylinderParam locator(O.get());
            // The located face is appended after the caller's faces. It is used only when the
            // caller gave a single face; with two or more, faces[1] starts the second trace.
            faces.push_back(locator.LocateFacebyExtPoint(false));
            // The once-cut mesh and its form become the input of pass 1, so after the loop O and F
            // hold the twice-cut mesh.
            W = std::move(O);
            C = std::move(F);
        }
    }
    Integration(O.get(), F.get());
    O->write(path);
    // Failures throw, so the result is always true.
    return true;
}

}  // namespace Teskel

// Tracing one trajectory of the canonical form, cutting along it and
// integrating the carried form to uv.
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "Core/OutputStem.h"
#include "NonGenusZero/ParamTraits.h"
#include "conformal/OBGOneSurfParam.h"
#include "conformal/Tracer.h"
#include "conformal/WSolid.h"

namespace Teskel {

namespace {

// The id in the "sfather=(id)" token of a cut vertex.
int fatherId(Vertex* v)
{
    // Finds "sfather", then the first '(' after it, then the first ')' after that. Any missing
    // piece leaves npos, which carries through to close. "sfather=(12)" gives 12. No digits after
    // '(' also throws.
    const std::string& s = v->string();
    const size_t k = s.find("sfather");
    const size_t open = k == std::string::npos ? k : s.find('(', k);
    const size_t close = open == std::string::npos ? open : s.find(')', open);
    int id = 0;
    if (close == std::string::npos || std::sscanf(s.c_str() + open + 1, "%d", &id) != 1)
        throw std::invalid_argument("vertex " + std::to_string(v->id()) + " of the cut mesh names no source vertex");
    return id;
}

}  // namespace

ComplexOneForm* OBGOneSurfParam::traceAndCut(Solid& work, ComplexOneForm& form, int dir, int faceID, Solid& cut)
{
    Face* start = work.idFace(faceID);
    if (!start) throw std::invalid_argument("no face " + std::to_string(faceID) + " in the mesh");
    std::vector<ComplexFormNode> traced;
    {
        // The tracer lives only in this block. Its results are copied into `traced`, keyed by
        // vertex ids, before the block ends and before the mesh is split.
        Tracer tracer(&work, dir);
        for (int i = 0; i < form.filled(); ++i) {
            ComplexFormNode& item = form[i];
            Edge* e = work.idEdge(item.m_id[0], item.m_id[1]);
            if (!e)
                throw std::invalid_argument("one-form item " + std::to_string(item.m_id[0]) + " " +
                                            std::to_string(item.m_id[1]) + " names no edge of the mesh");
            // Loads each form item onto its edge's duv. trace then works from the start face, and
            // its result is read back from the same traits.
            trait<TracerEdgeTrait>(e).duv() = item.m_w;
        }
        tracer.trace(start);
        for (SolidEdgeIterator it(&work); !it.end(); ++it) {
            ComplexFormNode n;
            n.m_id[0] = work.edgeVertex1(*it)->id();
            n.m_id[1] = work.edgeVertex2(*it)->id();
            n.m_w = trait<TracerEdgeTrait>(*it).duv();
            traced.push_back(n);
        }
    }

    WSolid slicer(&work);
    slicer.split();
    slicer.wsolid()->copy(cut);

    // The traced values go back onto work's edges so the loop below can fetch them through each
    // cut edge's source edge.
    for (ComplexFormNode& n : traced) {
        CopyOneFormEdgeTrait* t = new CopyOneFormEdgeTrait;
        t->OneForm() = n.m_w;
        add_trait(work.idEdge(n.m_id[0], n.m_id[1]), t);
    }
    std::unique_ptr<ComplexOneForm> carried(new ComplexOneForm(cut.numEdges()));
    try {
        for (SolidEdgeIterator it(&cut); !it.end(); ++it) {
            Vertex* a = cut.edgeVertex1(*it);
            Vertex* b = cut.edgeVertex2(*it);
            const int fa = fatherId(a), fb = fatherId(b);
            Edge* src = work.idEdge(fa, fb);
            if (!src) throw std::invalid_argument("the cut mesh has an edge with no source edge");
            Point w = trait<CopyOneFormEdgeTrait>(src).OneForm();
            // The value runs from the source edge's first vertex to its second. It is negated when
            // the cut edge's endpoints map onto that edge in reverse.
            if (work.edgeVertex1(src)->id() != fa) w = -w;
            carried->insert(a->id(), b->id(), w);
        }
    } catch (...) {
        for (SolidEdgeIterator it(&work); !it.end(); ++it) del_trait(*it, pTrait<CopyOneFormEdgeTrait>(*it));
        throw;
    }
    for (SolidEdgeIterator it(&work); !it.end(); ++it) del_trait(*it, pTrait<CopyOneFormEdgeTrait>(*it));
    return carried.release();
}

bool OBGOneSurfParam::OneFromTracer(int dir, int faceID, const char* path)
{
    requireCanonicalForm();
    const std::string stem = outputStem(path, "result_fxbd");
    Solid W;
    m_mesh_fxbd->copy(W);
    copyEdgeStrings(m_mesh_fxbd, &W);

    Solid O;
    std::unique_ptr<ComplexOneForm> F(traceAndCut(W, *m_pcanonCF, dir, faceID, O));

    OrientedCycle loop(&O);
    cutLoop(&O, loop);
    std::unique_ptr<ComplexOneForm> corners(integration(&O, &O, &loop, F.get()));

    Solid P;
    O.copy(P);
    for (int i = 0; i < corners->GetSize(); ++i) {
        ComplexFormNode& item = (*corners)[i];
        Vertex* v = P.idVertex(item.m_id[0]);
        // Only the first corner item of a vertex writes its uv, because later items then find
        // "uv=(" in the string. The separating space is added only after existing text.
        if (!v || v->string().find("uv=(") != std::string::npos) continue;
        char buf[96];
        std::snprintf(buf, sizeof buf, v->string().empty() ? "uv=(%f %f)" : " uv=(%f %f)", item.m_w[0], item.m_w[1]);
        v->string() += buf;
    }
    P.write(path);

    Solid V;
    P.copy(V);
    for (int i = 0; i < corners->GetSize(); ++i) {
        ComplexFormNode& item = (*corners)[i];
        // The position is set for every corner item, so a vertex with several corners ends at the
        // uv of its last item, while its string kept the first.
        if (Vertex* v = V.idVertex(item.m_id[0])) v->point() = Point(item.m_w[0], item.m_w[1], 0.0);
    }
    V.write((stem + "_vis.m").c_str());
    return true;
}

bool OBGOneSurfParam::OneFromTracer(Solid* mesh, ComplexOneForm* form, int dir, int faceID, const char* path)
{
    // The old canonical form is freed unless it is the one passed in. From here the object owns
    // form, while mesh stays the caller's and m_ownedFxbd is left unchanged.
    if (form != m_pcanonCF) delete m_pcanonCF;
    m_mesh_fxbd = mesh;
    m_pcanonCF = form;
    return OneFromTracer(dir, faceID, path);
}

}  // namespace Teskel

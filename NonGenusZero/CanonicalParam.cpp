// Canonical conformal parameterization: the single sheet is cut open into a
// disk along a cut graph and the canonical one-form is integrated over it,
// giving every corner its uv.

#include <cstdio>
#include <iostream>
#include <vector>

#include "NonGenusZero/GSurfParam.h"
#include "NonGenusZero/PipelineFiles.h"
#include "conformal/Integrator.h"
#include "conformal/Topology.h"
#include "conformal/WSolid.h"

namespace Teskel {

bool GSurfParam::CanonicalConformalParameterization()
{
    Solid& sheet = m_pDmesh;
    // The canonical form exists only after step 3 has succeeded.
    if (!m_pcanonCF) {
        std::cerr << m_name << ": no canonical one-form; no uv written" << std::endl;
        return false;
    }
    // The first face seeds the Topology that builds the cut graph, so a sheet with no face cannot
    // go further.
    SolidFaceIterator firstFace(&sheet);
    if (firstFace.end()) {
        std::cerr << m_name << ": the single sheet has no face; no uv written" << std::endl;
        return false;
    }
    std::vector<Edge*> edges;
    edges.reserve(sheet.numEdges());
    for (SolidEdgeIterator it(&sheet); !it.end(); ++it) edges.push_back(*it);
    const int K = m_pcanonCF->GetSize();
    // Form values are matched to edges by position in edge iteration order, so the two counts must
    // be equal.
    if (K != int(edges.size())) {
        std::cerr << m_name << ": the canonical one-form has " << K << " values for " << edges.size()
                  << " edges; no uv written" << std::endl;
        return false;
    }

    Topology topo(&sheet, *firstFace);
    topo.sortFaces();
    std::vector<HalfEdge*> cut;
    if (DListNode<HalfEdge>* head = topo.m_boundary.m_head) {
        DListNode<HalfEdge>* n = head;
        do {
            cut.push_back(n->m_data);
            n = n->m_next;
        } while (n != head);
    }

    Integrator integrator(&sheet, &sheet);
    // Every edge is cleared first, so that only the cut edges are sharp when split_domain runs.
    for (Edge* e : edges) trait<WedgeEdgeTrait>(e).m_sharp = false;
    for (HalfEdge* h : cut) {
        Edge* e = sheet.idEdge(h->source()->id(), h->target()->id());
        trait<WedgeEdgeTrait>(e).m_sharp = true;
    }
    // The split has to come after the sharp marking and before the integration.
    integrator.split_domain();
    for (int i = 0; i < K; ++i) trait<IntegratorEdgeTrait>(edges[i]).m_duv = (*m_pcanonCF)[i].m_w;
    integrator.IntegrateHolomorphicForm();

    // Each corner is keyed by (target vertex id, face id), one for each existing half-edge. A
    // boundary edge has only one half-edge, and the missing one is skipped.
    ComplexOneForm corners(3 * sheet.numFaces());
    std::vector<HalfEdge*> cornerHalfEdges;
    cornerHalfEdges.reserve(3 * sheet.numFaces());
    for (Edge* e : edges)
        for (int i = 0; i < 2; ++i) {
            HalfEdge* h = e->m_halfedge[i];
            if (!h) continue;
            corners.insert(h->target()->id(), h->face()->id(), trait<IntegratorHalfEdgeTrait>(h).m_uv);
            cornerHalfEdges.push_back(h);
        }
    writeOneFormFile(corners, m_name + "_cuv.fm");

    char text[128];
    // corners and cornerHalfEdges were filled in the same order, so index k pairs a uv with its
    // half-edge. The uv text, for example uv=(0.5 0.25), is appended after a blank to any text
    // already there.
    for (size_t k = 0; k < cornerHalfEdges.size(); ++k) {
        const Point& uv = corners[int(k)].m_w;
        std::snprintf(text, sizeof text, "uv=(%g %g)", uv[0], uv[1]);
        std::string& s = cornerHalfEdges[k]->string();
        if (!s.empty()) s += ' ';
        s += text;
    }
    // The mesh file is written only after every half-edge string has its uv.
    writeMeshPathFile(sheet, m_name + "_wuv.m");
    return true;
}

}  // namespace Teskel

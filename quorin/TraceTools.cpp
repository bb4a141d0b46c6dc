// Tools around a trace: cleaning after it, tracing and writing, pieces of a
// cut mesh, integration of a form to corner uv.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "Core/CCSolid.h"
#include "Core/MeshSort.h"
#include "Core/OutputStem.h"
#include "Core/SolidDelegate.h"
#include "conformal/OBGOneSurfParam.h"
#include "conformal/Topology.h"
#include "conformal/Tracer.h"
#include "conformal/WSolid.h"
#include "quorin/OneFormTools.h"

namespace Teskel {

// Each collapse changes the edge set, so the scan starts again from the first edge; the loop ends
// only after a full pass finds no edge shorter than 1e-5 that the delegate accepts.
void PostTracer(Solid* mesh)
{
    SolidDelegate delegate;
    for (;;) {
        Edge* found = nullptr;
        for (SolidEdgeIterator it(mesh); !it.end(); ++it) {
            Edge* e = *it;
            if (e->length() < 1e-5 && delegate.collapsable(mesh, e)) {
                found = e;
                break;
            }
        }
        if (!found) return;
        // The ids are printed before the collapse, while the edge still exists.
        std::cout << "remove edge " << mesh->edgeVertex1(found)->id() << " " << mesh->edgeVertex2(found)->id()
                  << std::endl;
        delegate.collapseEdge(mesh, found);
    }
}

namespace {

Edge* itemEdge(Solid* mesh, ComplexFormNode& item)
{
    Edge* e = mesh->idEdge(item.m_id[0], item.m_id[1]);
    if (!e)
        throw std::invalid_argument("one-form item " + std::to_string(item.m_id[0]) + " " +
                                    std::to_string(item.m_id[1]) + " names no edge of the mesh");
    return e;
}

void writeForm(ComplexOneForm& form, const std::string& path)
{
    if (!form.write(path.c_str())) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int TTracing(Solid* mesh, ComplexOneForm* form, int faceId, int dir, const char* meshPath, const char* formPath)
{
    Face* start = mesh->idFace(faceId);
    if (!start) throw std::invalid_argument("no face " + std::to_string(faceId) + " in the mesh");
    std::vector<Edge*> edges;
    // Every item is mapped to an edge before the Tracer is built, so a bad item throws with the
    // mesh unchanged and nothing written; edges[i] belongs to item i.
    for (int i = 0; i < form->filled(); ++i) edges.push_back(itemEdge(mesh, (*form)[i]));

    Tracer tracer(mesh, dir);
    for (int i = 0; i < form->filled(); ++i) trait<TracerEdgeTrait>(edges[i]).duv() = (*form)[i].m_w;
    tracer.trace(start);

    ComplexOneForm traced(mesh->numEdges());
    // The traced values are read back per edge in edge iteration order, keyed by the two vertex
    // ids.
    for (SolidEdgeIterator it(mesh); !it.end(); ++it)
        traced.insert(mesh->edgeVertex1(*it)->id(), mesh->edgeVertex2(*it)->id(), trait<TracerEdgeTrait>(*it).duv());
    // The mesh is written first, so a failure writing the form leaves the new mesh file in place.
    mesh->write(meshPath);
    writeForm(traced, formPath);
    return 1;
}

void GenCC(Solid* mesh, const char* prefix)
{
    WSolid slicer(mesh);
    slicer.split();
    Solid cut;
    slicer.wsolid()->copy(cut);
    CCSolid cc(&cut);
    cc.genCC();
    std::vector<MeshSort> order;
    for (int i = 0; i < cc.ccNum(); ++i) {
        std::cout << "Mesh " << i << std::endl;
        order.push_back(MeshSort(i, cc.ccMesh(i)->numVertices()));
    }
    // Pieces of equal size keep their order.
    std::stable_sort(order.begin(), order.end(), CompMeshRev());
    // The j in each name is the position after sorting, not the component index kept in mind;
    // prefix "part" gives part_0.m, part_1.m and so on.
    for (size_t j = 0; j < order.size(); ++j) {
        const std::string name = std::string(prefix) + "_" + std::to_string(j) + ".m";
        std::cout << name << std::endl;
        cc.ccMesh(order[j].mind)->write(name.c_str());
    }
}

void TIntegration(Solid* mesh, ComplexOneForm* form, const char* name)
{
    const std::string stem = outputStem(name, "result_fxbd");
    SolidFaceIterator first(mesh);
    if (first.end()) throw std::invalid_argument("the mesh has no faces");
    // The values go to the edges by position: item i must name edge i.
    if (form->GetSize() > mesh->numEdges())
        throw std::invalid_argument("the one-form has " + std::to_string(form->GetSize()) +
                                    " values for a mesh of " + std::to_string(mesh->numEdges()) + " edges");
    {
        int i = 0;
        // Only the first GetSize items are checked, so a shorter form passes; for edges visited as
        // (1,2) then (1,3), item 0 must be 1 2 or 2 1, and item 1 must be 1 3 or 3 1.
        for (SolidEdgeIterator it(mesh); !it.end() && i < form->GetSize(); ++it, ++i) {
            ComplexFormNode& item = (*form)[i];
            if (!(*it)->include_vertex(mesh->idVertex(item.m_id[0])) ||
                !(*it)->include_vertex(mesh->idVertex(item.m_id[1])) || item.m_id[0] == item.m_id[1])
                throw std::invalid_argument("one-form item " + std::to_string(i) + " (" +
                                            std::to_string(item.m_id[0]) + " " + std::to_string(item.m_id[1]) +
                                            ") does not name edge " + std::to_string(i) + " of the mesh");
        }
    }
    // Topology starts from the first face; after sortFaces and homology, its m_boundary
    // half-edges, in list order, form the loop passed to the integration.
    Topology topo(mesh, *first);
    topo.sortFaces();
    topo.homology();
    OrientedCycle loop(mesh);
    for (DListIterator<HalfEdge> it(topo.m_boundary); !it.end(); ++it) loop.m_loop.Append(*it);

    OBGOneSurfParam param;
    // The returned form is held by unique_ptr and deleted when the function returns.
    std::unique_ptr<ComplexOneForm> corners(param.integration(mesh, mesh, &loop, form));
    writeForm(*corners, stem + "_corneruv.fm");
    for (int i = 0; i < corners->GetSize(); ++i) {
        ComplexFormNode& item = (*corners)[i];
        // Each corner item names a vertex in m_id[0] and a face in m_id[1]; an item whose vertex,
        // face or corner is missing is skipped without a message.
        Face* f = mesh->idFace(item.m_id[1]);
        Vertex* v = mesh->idVertex(item.m_id[0]);
        HalfEdge* h = (f && v) ? mesh->corner(v, f) : nullptr;
        if (!h) continue;
        char buf[96];
        std::snprintf(buf, sizeof buf, "uv=(%g %g)", item.m_w[0], item.m_w[1]);
        std::string& s = h->string();
        // The uv token is appended after a space; an existing uv token in the string is kept, not
        // replaced.
        if (!s.empty()) s += ' ';
        s += buf;
    }
    mesh->write((stem + "_visuv.m").c_str());
}

ComplexOneForm* DuvOneForm(Solid* mesh)
{
    // The form is held by unique_ptr while filling and released at the end; an edge without duv
    // ends the process inside GetDuv.
    std::unique_ptr<ComplexOneForm> form(new ComplexOneForm(mesh->numEdges()));
    for (SolidEdgeIterator it(mesh); !it.end(); ++it) {
        Edge* e = *it;
        double du = 0, dv = 0;
        GetDuv(e->string(), du, dv);
        form->insert(e->vertex(0), e->vertex(1), Point(du, dv, 0));
    }
    return form.release();
}

}  // namespace Teskel

/*
 * Integrates the canonical one-form of a tube to per-corner uv and maps it onto an annulus.
 * cutLoop takes the boundary of a Topology grown from a face as the cut. integration flags that
 * loop's edges sharp, splits the domain, loads the form and integrates. NormalizeUV puts the
 * corner uv back on half-edges to find the periodic coordinate and its period. Parameter2Annulus
 * chains these steps and applies the exponential map. The object frees m_pcanonCF and m_ownedFxbd,
 * and borrows m_mesh and any m_mesh_fxbd it did not make.
 */
#include "conformal/OBGOneSurfParam.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "Core/OutputStem.h"
#include "conformal/Integrator.h"

namespace Teskel {

OBGOneSurfParam::OBGOneSurfParam() : m_mesh(nullptr), m_mesh_fxbd(nullptr), m_pcanonCF(nullptr), m_ownedFxbd(nullptr) {}

OBGOneSurfParam::OBGOneSurfParam(Solid* mesh)
    : m_mesh(mesh), m_mesh_fxbd(nullptr), m_pcanonCF(nullptr), m_ownedFxbd(nullptr)
{
}

OBGOneSurfParam::~OBGOneSurfParam()
{
    delete m_pcanonCF;
    delete m_ownedFxbd;
}

void OBGOneSurfParam::requireCanonicalForm() const
{
    if (!m_mesh_fxbd || !m_pcanonCF)
        throw std::logic_error("no canonical one-form: the surface could not be parameterized");
}

void cutLoop(Solid* mesh, OrientedCycle& loop)
{
    SolidFaceIterator first(mesh);
    // An empty mesh leaves the loop untouched.
    if (first.end()) return;
    Topology topo(mesh, *first);
    topo.sortFaces();
    loop.m_solid = mesh;
    for (DListIterator<HalfEdge> it(topo.m_boundary); !it.end(); ++it) loop.m_loop.Append(*it);
}

void copyEdgeStrings(Solid* from, Solid* to)
{
    for (SolidEdgeIterator it(to); !it.end(); ++it) {
        Edge* e = *it;
        // Edges with no counterpart in from keep their own string.
        Edge* s = from->idEdge(e->vertex(0), e->vertex(1));
        if (s) e->string() = s->string();
    }
}

ComplexOneForm* OBGOneSurfParam::integration(Solid* mesh, Solid* cut, OrientedCycle* loop, ComplexOneForm* form)
{
    Integrator in(cut, mesh);
    // All flags are cleared first, so only the loop's edges are sharp when the domain is split.
    // Loop half-edges are matched by endpoint ids, so the loop may belong to another copy of the
    // mesh.
    for (SolidEdgeIterator it(cut); !it.end(); ++it) trait<WedgeEdgeTrait>(*it).m_sharp = false;
    if (loop)
        for (DListIterator<HalfEdge> it(loop->m_loop); !it.end(); ++it) {
            HalfEdge* h = *it;
            Edge* e = cut->idEdge(h->source()->id(), h->target()->id());
            if (e) trait<WedgeEdgeTrait>(e).m_sharp = true;
        }
    in.split_domain();
    // By position: the form lists the edges in key order; items beyond the
    // last edge have no edge to go to.
    int i = 0;
    const int n = form ? form->GetSize() : 0;
    for (SolidEdgeIterator it(mesh); !it.end() && i < n; ++it, ++i) trait<IntegratorEdgeTrait>(*it).m_duv = (*form)[i].m_w;
    in.IntegrateHolomorphicForm();

    ComplexOneForm* corners = new ComplexOneForm(3 * mesh->numFaces());
    for (SolidEdgeIterator it(mesh); !it.end(); ++it) {
        Edge* e = *it;
        for (int k = 0; k < 2; ++k) {
            HalfEdge* h = e->m_halfedge[k];
            if (!h) continue;
            // A face contributes one item per half-edge, three in all, each naming the corner at
            // that half-edge's target.
            corners->insert(h->target()->id(), h->face()->id(), trait<IntegratorHalfEdgeTrait>(h).m_uv);
        }
    }
    return corners;
}

namespace {

HalfEdge* itemCorner(Solid* mesh, ComplexFormNode& item)
{
    Vertex* v = mesh->idVertex(item.m_id[0]);
    Face* f = mesh->idFace(item.m_id[1]);
    HalfEdge* h = (v && f) ? mesh->corner(v, f) : nullptr;
    if (!h)
        throw std::invalid_argument("corner item names no corner: vertex " + std::to_string(item.m_id[0]) +
                                    " face " + std::to_string(item.m_id[1]));
    return h;
}

}  // namespace

int OBGOneSurfParam::NormalizeUV(Solid* mesh, ComplexOneForm* corners, double& period)
{
    for (SolidEdgeIterator it(mesh); !it.end(); ++it)
        for (int k = 0; k < 2; ++k)
            if ((*it)->m_halfedge[k]) add_trait((*it)->m_halfedge[k], new IntegratorHalfEdgeTrait);
    int result = 0;
    try {
        for (int i = 0; i < corners->GetSize(); ++i)
            trait<IntegratorHalfEdgeTrait>(itemCorner(mesh, (*corners)[i])).m_uv = (*corners)[i].m_w;
        for (SolidVertexIterator it(mesh); !it.end(); ++it) {
            Vertex* v = *it;
            if (!v->halfedge()) continue;
            double umin = 1e300, umax = -1e300, vmin = 1e300, vmax = -1e300;
            HalfEdge* last = v->most_ccw_out_halfedge();
            // Sweeps the outgoing half-edges from most clockwise to most counterclockwise. The uv
            // read is that of the previous half-edge, whose target is v, so it is v's corner in
            // that face.
            for (HalfEdge* h = v->most_clw_out_halfedge(); h; h = h->ccw_rotate_about_source()) {
                const Point& uv = trait<IntegratorHalfEdgeTrait>(h->he_prev()).m_uv;
                umin = std::min(umin, uv[0]);
                umax = std::max(umax, uv[0]);
                vmin = std::min(vmin, uv[1]);
                vmax = std::max(vmax, uv[1]);
                if (h == last) break;
            }
            // The coordinate with the larger spread is taken as periodic. Corners (0, 0.3) and (2,
            // 0.3) give result 0 and period 2. If no vertex has differing corners, 0 is returned
            // and period keeps the caller's value.
            if (umax != umin || vmax != vmin) {
                if (umax - umin > vmax - vmin) {
                    result = 0;
                    period = umax - umin;
                } else {
                    result = 1;
                    period = vmax - vmin;
                }
                break;
            }
        }
    } catch (...) {
        for (SolidEdgeIterator it(mesh); !it.end(); ++it)
            for (int k = 0; k < 2; ++k)
                if (HalfEdge* h = (*it)->m_halfedge[k]) del_trait(h, pTrait<IntegratorHalfEdgeTrait>(h));
        throw;
    }
    for (SolidEdgeIterator it(mesh); !it.end(); ++it)
        for (int k = 0; k < 2; ++k)
            if (HalfEdge* h = (*it)->m_halfedge[k]) del_trait(h, pTrait<IntegratorHalfEdgeTrait>(h));
    return result;
}

bool OBGOneSurfParam::Parameter2Annulus(const char* path)
{
    requireCanonicalForm();
    const std::string stem = outputStem(path, "result_fxbd");
    OrientedCycle loop;
    cutLoop(m_mesh_fxbd, loop);
    ComplexOneForm* corners = integration(m_mesh_fxbd, m_mesh_fxbd, &loop, m_pcanonCF);
    try {
        // uv is written onto a copy, so m_mesh_fxbd itself is not changed.
        Solid M;
        m_mesh_fxbd->copy(M);
        // This default period of 1.0 stands when NormalizeUV finds no vertex with differing
        // corners.
        double period = 1.0;
        const int periodic = NormalizeUV(&M, corners, period);
        for (int k = 0; k < 2; ++k) {
            // c is plus or minus 2 pi, so one period of the periodic coordinate makes a full turn.
            // Negating c for k = 1 maps each point to its reciprocal. With u periodic, u = period
            // / 4 and v = 0 give (0, 1) for k = 0 and (0, -1) for k = 1.
            const double c = k == 0 ? 6.283185307 : -6.283185307;
            for (int i = 0; i < corners->GetSize(); ++i) {
                ComplexFormNode& item = (*corners)[i];
                const double u = item.m_w[0] / period * c, v = item.m_w[1] / period * c;
                double X, Y;
                if (periodic == 1) {
                    X = std::exp(u) * std::cos(v);
                    Y = std::exp(u) * std::sin(v);
                } else {
                    X = std::exp(v) * std::cos(u);
                    Y = std::exp(v) * std::sin(u);
                }
                char buf[128];
                std::snprintf(buf, sizeof buf, "%f %f", X, Y);
                Vertex* vx = M.idVertex(item.m_id[0]);
                // Sets the vertex's uv token. A vertex with several corners keeps the last value
                // written, and the second pass overwrites the first pass's values before its own
                // write.
                if (vx) Trait::updateTraitString(vx->string(), "uv", std::string(buf));
            }
            M.write((stem + "_" + std::to_string(k) + ".m").c_str());
        }
    } catch (...) {
        delete corners;
        throw;
    }
    delete corners;
    return true;
}

}  // namespace Teskel

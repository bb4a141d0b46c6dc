// Canonical holomorphic one-form: the boundary loops of the single sheet are
// collected, the one reaching highest along the ranking axis is left out,
// and the basis forms are combined through the inverse of their real periods
// along the others, so that the real part of the result has period 1 along
// every kept loop.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Core/Cycle.h"
#include "Core/MeshSort.h"
#include "Core/SafeFile.h"
#include "NonGenusZero/GSurfParam.h"
#include "NonGenusZero/PipelineFiles.h"
#include "conformal/Matrix.h"

namespace Teskel {

namespace {

std::string edgeText(Edge* e)
{
    return "(" + std::to_string(e->key.s()) + " " + std::to_string(e->key.t()) + ")";
}

// The boundary loops in discovery order: every boundary edge not yet on a
// loop, in ascending key, starts one, walked along its half-edges. False,
// with the reason on the error stream, when a walk leaves the boundary or
// comes back to an edge other than its first (a mesh that is not a
// consistently oriented manifold).
bool collectBoundaryLoops(Solid& sheet, const std::string& name, std::vector<std::unique_ptr<Cycle>>& loops)
{
    std::vector<GetExclusiveCycleEdgeTrait*> marks;
    std::vector<Edge*> edges;
    for (SolidEdgeIterator it(&sheet); !it.end(); ++it) {
        GetExclusiveCycleEdgeTrait* t = new GetExclusiveCycleEdgeTrait;
        add_trait(*it, t);
        edges.push_back(*it);
        marks.push_back(t);
    }
    auto visited = [](Edge* e) -> bool& { return trait<GetExclusiveCycleEdgeTrait>(e).m_visited; };

    bool ok = true;
    for (size_t k = 0; k < edges.size() && ok; ++k) {
        Edge* e = edges[k];
        if (!sheet.isBoundary(e) || marks[k]->m_visited) continue;
        std::unique_ptr<Cycle> loop(new Cycle(&sheet));
        loop->loop().Append(e);
        marks[k]->m_visited = true;

        HalfEdge* h = e->m_halfedge[0] ? e->m_halfedge[0] : e->m_halfedge[1];
        Vertex* v = h->target();
        const bool clockwise = (h == sheet.vertexMostCcwInHalfEdge(v));
        HalfEdge* cur = clockwise ? sheet.vertexMostClwOutHalfEdge(v) : sheet.vertexMostCcwOutHalfEdge(v);
        for (;;) {
            if (!cur) {
                std::cerr << name << ": boundary loop from edge " << edgeText(e) << " breaks off" << std::endl;
                ok = false;
                break;
            }
            Edge* next = cur->edge();
            if (next == e) break;
            if (!sheet.isBoundary(next)) {
                std::cerr << name << ": boundary loop from edge " << edgeText(e) << " leaves the boundary at edge "
                          << edgeText(next) << std::endl;
                ok = false;
                break;
            }
            if (visited(next)) {
                std::cerr << name << ": boundary loop from edge " << edgeText(e) << " does not close (edge "
                          << edgeText(next) << " met twice)" << std::endl;
                ok = false;
                break;
            }
            loop->loop().Append(next);
            visited(next) = true;
            Vertex* t = cur->target();
            cur = clockwise ? sheet.vertexMostClwOutHalfEdge(t) : sheet.vertexMostCcwOutHalfEdge(t);
        }
        if (ok) loops.push_back(std::move(loop));
    }

    for (size_t k = 0; k < edges.size(); ++k) del_trait(edges[k], marks[k]);
    if (!ok) loops.clear();
    return ok;
}

// The highest reach of a loop: the largest coordinate among the smaller-id
// ends of its edges.
double loopHeight(Solid& sheet, Cycle& loop, int axis)
{
    DListNode<Edge>* head = loop.loop().m_head;
    DListNode<Edge>* n = head;
    double h = 0.0;
    bool first = true;
    do {
        Vertex* v = sheet.idVertex(n->m_data->key.s());
        const double c = v->point()[axis];
        if (first || c > h) h = c;
        first = false;
        n = n->m_next;
    } while (n != head);
    return h;
}

// Dumps the square period selection that could not be inverted.
void dumpSingular(const Matrix& q)
{
    SafeFile file("pM2.fm");
    if (!file.fp()) {
        std::cerr << "cannot write pM2.fm" << std::endl;
        return;
    }
    std::string text;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d %d\n", q.m_rows, q.m_cols);
    text += buf;
    for (int i = 0; i < q.m_rows; ++i) {
        for (int j = 0; j < q.m_cols; ++j) {
            std::snprintf(buf, sizeof buf, "%g ", q.m_entries[i][j]);
            text += buf;
        }
        text += '\n';
    }
    if (!file.write(text) || !file.commit()) std::cerr << "cannot write pM2.fm" << std::endl;
}

}  // namespace

bool GSurfParam::canonicalOneForm(int axis)
{
    Solid& sheet = m_pDmesh;

    std::vector<std::unique_ptr<Cycle>> loops;
    if (!collectBoundaryLoops(sheet, m_name, loops)) {
        std::cerr << m_name << ": no canonical one-form" << std::endl;
        return false;
    }
    if (loops.size() < 2) {
        std::cerr << m_name << ": " << loops.size()
                  << " boundary loop(s); a canonical one-form needs at least two" << std::endl;
        return false;
    }

    std::vector<MeshSort> rank;
    for (size_t i = 0; i < loops.size(); ++i) rank.emplace_back(int(i), -loopHeight(sheet, *loops[i], axis));
    std::stable_sort(rank.begin(), rank.end(), CompMesh());
    std::vector<Cycle*> kept;
    for (size_t i = 0; i < loops.size(); ++i)
        if (int(i) != rank[0].mind) kept.push_back(loops[i].get());

    const int n = int(kept.size());
    const int f = m_coForm.GetSize();
    if (f == 0) {
        std::cerr << m_name << ": no holomorphic one-form to combine" << std::endl;
        return false;
    }
    // The forms are combined item by item: they must list the same edges.
    const int K = m_coForm[0]->GetSize();
    for (int i = 0; i < f; ++i) {
        ComplexOneForm& form = *m_coForm[i];
        bool same = form.GetSize() == K;
        for (int k = 0; same && k < K; ++k)
            same = form[k].m_id[0] == (*m_coForm[0])[k].m_id[0] && form[k].m_id[1] == (*m_coForm[0])[k].m_id[1];
        if (!same) {
            std::cerr << m_name << ": one-form " << i << " does not list the edges of one-form 0" << std::endl;
            return false;
        }
    }

    // Real periods along the kept loops.
    std::vector<Edge*> edges;
    std::vector<IntCycleTrait*> values;
    for (SolidEdgeIterator it(&sheet); !it.end(); ++it) {
        IntCycleTrait* t = new IntCycleTrait;
        add_trait(*it, t);
        edges.push_back(*it);
        values.push_back(t);
    }
    Matrix P(f, n);
    bool fits = true;
    for (int i = 0; i < f && fits; ++i) {
        ComplexOneForm& form = *m_coForm[i];
        for (int k = 0; k < form.GetSize(); ++k) {
            ComplexFormNode& item = form[k];
            IntCycleTrait* t = nullptr;
            if (k < int(edges.size()) && edges[k]->key == EdgeKey(item.m_id[0], item.m_id[1])) {
                t = values[k];
            } else if (Edge* e = sheet.idEdge(item.m_id[0], item.m_id[1])) {
                t = &trait<IntCycleTrait>(e);
            } else {
                std::cerr << m_name << ": one-form " << i << " names (" << item.m_id[0] << " " << item.m_id[1]
                          << "), which is no edge of the mesh" << std::endl;
                fits = false;
                break;
            }
            t->m_value = item.m_w;
        }
        for (int j = 0; j < n && fits; ++j) {
            double sum = 0.0;
            DListNode<Edge>* head = kept[j]->loop().m_head;
            DListNode<Edge>* node = head;
            do {
                sum += trait<IntCycleTrait>(node->m_data).m_value[0];
                node = node->m_next;
            } while (node != head);
            P.m_entries[i][j] = sum;
        }
    }
    for (size_t k = 0; k < edges.size(); ++k) del_trait(edges[k], values[k]);
    if (!fits) return false;

    // A square selection of rows that are not all zero.
    Matrix Q(n, n);
    Q.zeroize();
    std::vector<int> s;
    for (int i = 0; i < f && int(s.size()) < n; ++i) {
        bool usable = false;
        for (int j = 0; j < n; ++j) usable = usable || std::fabs(P.m_entries[i][j]) > 1e-5;
        if (!usable) continue;
        for (int j = 0; j < n; ++j) Q.m_entries[s.size()][j] = P.m_entries[i][j];
        s.push_back(i);
    }
    if (int(s.size()) < n) {
        std::cerr << m_name << ": only " << s.size() << " of the " << n
                  << " period rows needed are usable; matrix written to pM2.fm" << std::endl;
        dumpSingular(Q);
        return false;
    }
    std::unique_ptr<Matrix> inv(Q.inverse());
    if (!inv) {
        std::cerr << m_name << ": the period matrix is singular; matrix written to pM2.fm" << std::endl;
        dumpSingular(Q);
        return false;
    }

    ComplexOneForm& first = *m_coForm[0];
    ComplexOneForm* canon = new ComplexOneForm(K);
    std::vector<Point> phi(n);
    for (int k = 0; k < K; ++k) {
        for (int j = 0; j < n; ++j) {
            Point sum;
            for (int l = 0; l < n; ++l) sum += (*m_coForm[s[l]])[k].m_w * inv->m_entries[j][l];
            phi[j] = sum;
        }
        Point total;
        for (int j = 0; j < n; ++j) total += phi[j];
        canon->insert(first[k].m_id[0], first[k].m_id[1], total);
    }
    delete m_pcanonCF;
    m_pcanonCF = canon;
    writeOneFormFile(*m_pcanonCF, m_name + "_CanonHOF.fm");
    return true;
}

}  // namespace Teskel

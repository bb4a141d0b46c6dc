/*
 * Aligns a disk-like uv parameterization to a rectangle. The constructor attaches a UVVertexTrait
 * holding each vertex's parsed "uv". It also picks a start vertex and direction for walking the
 * boundary. Every later boundary pass goes through next and prev, is capped at walkLimit steps,
 * and throws RectileError when it leaves the boundary or does not close. Labelling fills m_corners
 * with four uv-box corners and m_features with those plus optional extras; rectGeometry snaps the
 * uv boundary onto the box using m_corners, Align rescales, and UpdateUVValue writes the traits
 * back into the "uv" strings.
 */
#include "conformal/Rectile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Core/PriorityQueue.h"
#include "conformal/UVVertexTrait.h"

namespace Teskel {

namespace {

// Every step of a boundary walk after the first goes through here, so a next or prev that lands on
// an interior vertex ends the walk with an error instead of wandering into the mesh.
void requireBoundary(Vertex* v) {
    if (!v->m_boundary) throw RectileError("Error: the boundary walk left the boundary at vertex " +
                                           std::to_string(v->m_id));
}

}  // namespace

Rectile::Rectile(Solid* mesh)
    : m_mesh(mesh), m_minu(0), m_maxu(0), m_minv(0), m_maxv(0), m_clw(true), m_startv(nullptr) {
    init();
    try {
        ccwclw();
    } catch (...) {
        // No object to destroy: take the traits off here.
        for (SolidVertexIterator it(m_mesh); !it.end(); ++it) removeUVVertexTrait(*it);
        throw;
    }
}

Rectile::~Rectile() {
    // Traits are taken off every vertex, including any that init skipped because they already
    // carried one.
    for (SolidVertexIterator it(m_mesh); !it.end(); ++it) removeUVVertexTrait(*it);
    m_features.clear();
    m_corners.clear();
}

Point& Rectile::uv(Vertex* v) { return trait<UVVertexTrait>(v).m_uv; }

void Rectile::init() {
    for (SolidVertexIterator it(m_mesh); !it.end(); ++it) {
        Vertex* v = *it;
        // Working uv in single precision; a vertex without "uv" sits at 0.
        float u = 0, w = 0;
        const std::string value = Trait::getTraitValue(v->m_string, "uv");
        // If only the first number parses, the v coordinate stays 0.
        if (!value.empty()) std::sscanf(value.c_str(), "%f %f", &u, &w);
        // A vertex that already carries a UVVertexTrait keeps its uv, and the numbers just parsed
        // are dropped.
        if (pTrait<UVVertexTrait>(v)) continue;
        UVVertexTrait* t = new UVVertexTrait;
        t->m_uv = Point(u, w, 0);
        add_trait(v, t);
    }
}

void Rectile::ccwclw() {
    m_clw = true;
    m_startv = nullptr;
    for (SolidVertexIterator it(m_mesh); !it.end(); ++it) {
        Vertex* v = *it;
        // The first boundary vertex in iteration order that passes either test wins. The first
        // test (most ccw incoming and most clockwise outgoing half-edges both on boundary edges)
        // sets m_clw; the mirrored test clears it. A boundary vertex passing neither is skipped.
        if (!v->m_boundary) continue;
        if (v->most_ccw_in_halfedge()->m_edge->boundary() &&
            v->most_clw_out_halfedge()->m_edge->boundary()) {
            m_startv = v;
            m_clw = true;
            return;
        }
        if (v->most_clw_in_halfedge()->m_edge->boundary() &&
            v->most_ccw_out_halfedge()->m_edge->boundary()) {
            m_startv = v;
            m_clw = false;
            return;
        }
    }
    throw RectileError("Error: Could not find any boundary vertex! Aborting.");
}

// The clockwise flag walks along the boundary half-edges (interior on the
// left); the mirrored walk runs the same loop the other way.
Vertex* Rectile::next(Vertex* v) {
    return m_clw ? v->most_clw_out_halfedge()->target() : v->most_ccw_in_halfedge()->source();
}

Vertex* Rectile::prev(Vertex* v) {
    // prev uses the half-edge that next uses for the opposite flag, so flipping m_clw swaps the
    // two.
    return m_clw ? v->most_ccw_in_halfedge()->source() : v->most_clw_out_halfedge()->target();
}

bool Rectile::labelFeatureStepByStep(int mode) {
    // The four uv corners are always labelled first, so m_features already holds them when mode 1
    // reads its first two entries; the result is always true.
    LabelParamCornerFeatures();
    if (mode == 0)
        LabelCutCornerFeatures();
    else if (mode == 1)
        LabelZeroPointFeatures();
    return true;
}

namespace {

// Calls f on every vertex of the boundary loop from start (start first),
// stopping when the walk comes back to start.
template <class Next, class F>
void walkLoop(Vertex* start, Next next, int limit, F f) {
    Vertex* v = start;
    // A loop of n vertices returns after n steps, calling f n times; walkLimit is one more than
    // the vertex count, so only a walk that never returns to start, or one that leaves the
    // boundary, throws.
    for (int step = 0; step < limit; ++step) {
        f(v);
        v = next(v);
        if (v == start) return;
        requireBoundary(v);
    }
    throw RectileError("Error: the boundary walk from vertex " + std::to_string(start->m_id) +
                       " does not close");
}

}  // namespace

void Rectile::LabelParamCornerFeatures() {
    auto step = [this](Vertex* v) { return next(v); };
    // First pass: the bounding box of the boundary uv only.
    double umin = 1e9, vmin = 1e9, umax = -1e9, vmax = -1e9;
    walkLoop(m_startv, step, walkLimit(), [&](Vertex* v) {
        const Point& p = uv(v);
        if (p[0] < umin) umin = p[0];
        if (p[0] > umax) umax = p[0];
        if (p[1] < vmin) vmin = p[1];
        if (p[1] > vmax) vmax = p[1];
    });

    Vertex* cand[4] = {m_startv, m_startv, m_startv, m_startv};
    double best[4] = {1e9, 1e9, 1e9, 1e9};
    walkLoop(m_startv, step, walkLimit(), [&](Vertex* v) {
        const Point& p = uv(v);
        // s and t place the vertex in the unit box: for u in [2, 6], u = 5 gives s = 0.75.
        const double s = (p[0] - umin) / (umax - umin);
        const double t = (p[1] - vmin) / (vmax - vmin);
        // Each score is smallest at one box corner: s+t at (0,0), |s-t-1| at (1,0), |s+t-2| at
        // (1,1), |t-s-1| at (0,1). The half-box tests keep the two off-diagonal scores from
        // choosing vertices on the wrong side. Example: s = 1, t = 0 scores 1, 0, 1 and 1e9, so it
        // can only win slot 1.
        const double score[4] = {s + t, s > 0.5 ? std::fabs(s - t - 1) : 1e9, std::fabs(s + t - 2),
                                 t > 0.5 ? std::fabs(t - s - 1) : 1e9};
        for (int k = 0; k < 4; ++k) {
            // Strict less-than keeps the first vertex met along the walk when scores tie.
            if (score[k] < best[k]) {
                best[k] = score[k];
                cand[k] = v;
            }
        }
    });
    // Corners enter both lists in score order (0,0), (1,0), (1,1), (0,1), and a vertex that wins
    // two slots is appended twice.
    for (Vertex* c : cand) {
        m_features.Append(c);
        m_corners.Append(c);
    }
}

void Rectile::LabelCutCornerFeatures() {
    // Turn of the boundary in space at every vertex, sharpest first; equal
    // turns by id.
    std::vector<std::pair<double, int>> turns;
    walkLoop(m_startv, [this](Vertex* v) { return next(v); }, walkLimit(), [&](Vertex* v) {
        Point in = v->m_point - prev(v)->m_point;
        Point out = next(v)->m_point - v->m_point;
        // Difference of the unit directions: 0 for a straight pass, sqrt 2 for a right angle, 2
        // for a full reversal.
        double turn = (in / in.norm() - out / out.norm()).norm();
        // A zero-length edge gives NaN; -1 sorts it below every real turn.
        if (!std::isfinite(turn)) turn = -1;
        turns.emplace_back(turn, v->m_id);
    });
    std::sort(turns.begin(), turns.end(), [](const std::pair<double, int>& a, const std::pair<double, int>& b) {
        return a.first > b.first || (a.first == b.first && a.second < b.second);
    });
    std::vector<int> kept;
    for (size_t k = 0; k < turns.size() && k < 2; ++k) kept.push_back(turns[k].second);

    // Second walk: starting after the first feature, the two kept vertices are appended in
    // boundary order, not in order of sharpness. The closing step tests first itself before
    // returning.
    Vertex* first = m_features.first();
    Vertex* v = first;
    for (int step = 0; step < walkLimit(); ++step) {
        v = next(v);
        requireBoundary(v);
        if (std::find(kept.begin(), kept.end(), v->m_id) != kept.end()) m_features.Append(v);
        if (v == first) return;
    }
    throw RectileError("Error: the boundary walk from vertex " + std::to_string(first->m_id) +
                       " does not close");
}

int Rectile::scanSFather(Vertex* v) {
    const std::string value = Trait::getTraitValue(v->m_string, "sfather");
    int id = -1;
    // A stored value that does not start with an integer reads as missing, so a real id of -1 and
    // no id give the same result.
    if (value.empty() || std::sscanf(value.c_str(), "%d", &id) != 1) return -1;
    return id;
}

void Rectile::trace(Vertex* cv, Vertex* fv, Vertex*& cc, Vertex*& cf) {
    if (!cv->m_boundary || !fv->m_boundary)
        throw RectileError("Error: slit ends must lie on the boundary");
    // Starts one step past each end, moving from cv forwards and from fv backwards. When that
    // first pair is not copies, cc and cf keep the values the caller passed in.
    Vertex* a = next(cv);
    Vertex* b = prev(fv);
    for (int step = 0; step < walkLimit() && copies(a, b); ++step) {
        cc = a;
        cf = b;
        a = next(a);
        b = prev(b);
    }
}

void Rectile::LabelZeroPointFeatures() {
    // The first two consecutive features that are copies, or the last and
    // the first.
    Vertex* p = nullptr;
    Vertex* q = nullptr;
    // Only consecutive list pairs are scanned; the wrap from last back to first is used only when
    // none of them match.
    for (ListNode<Vertex>* n = m_features.head(); n && n->m_next; n = n->m_next) {
        if (copies(n->m_data, n->m_next->m_data)) {
            p = n->m_data;
            q = n->m_next->m_data;
            break;
        }
    }
    if (!p) {
        p = m_features.last();
        q = m_features.first();
    }

    if (!copies(p, q)) {
        // Reads the first two list entries, which labelFeatureStepByStep has filled with corners
        // before calling this.
        Vertex* f0 = m_features.head()->m_data;
        Vertex* f1 = m_features.head()->m_next->m_data;
        // A copy of F0 after F1 replaces F1; otherwise a copy of F1 after F0
        // replaces F0.
        Vertex* found = nullptr;
        Vertex* v = f1;
        for (int step = 0; step < walkLimit(); ++step) {
            v = next(v);
            requireBoundary(v);
            if (v == f1) break;
            if (v != f0 && copies(v, f0)) {
                found = v;
                break;
            }
        }
        if (found) {
            // found is inserted right after F1, and F1's node is then removed, so found takes F1's
            // place in the list.
            ListNode<Vertex>* node = m_features.findNode(f1);
            m_features.InsertAfter(f1, found);
            m_features.remove(node);
            p = f0;
            q = found;
        } else {
            v = f0;
            for (int step = 0; step < walkLimit(); ++step) {
                v = next(v);
                requireBoundary(v);
                if (v == f0) break;
                if (v != f1 && copies(v, f1)) {
                    found = v;
                    break;
                }
            }
            if (!found) throw RectileError("Error: Could not find ZERO points! Aborting.");
            // The head's data is overwritten in place, so found becomes the first feature without
            // changing the list shape.
            m_features.head()->m_data = found;
            p = found;
            q = f1;
        }
    }

    // Decides which end the slit leaves from: if the vertex before q and the vertex after p are
    // copies, it is traced forwards from p; otherwise forwards from q.
    Vertex* x = prev(q);
    Vertex* y = next(p);
    Vertex* cc = nullptr;
    Vertex* cf = nullptr;
    if (copies(x, y))
        trace(p, q, cc, cf);
    else
        trace(q, p, cc, cf);

    // Appends cc and cf in the order the walk meets them after the first feature; a null cc or cf
    // matches no vertex and adds nothing.
    Vertex* first = m_features.first();
    Vertex* v = first;
    for (int step = 0; step < walkLimit(); ++step) {
        v = next(v);
        requireBoundary(v);
        if (v == first) return;
        if (v == cc) m_features.Append(v);
        if (v == cf) m_features.Append(v);
    }
    throw RectileError("Error: the boundary walk from vertex " + std::to_string(first->m_id) +
                       " does not close");
}

void Rectile::append_feature_string() {
    // Every vertex is reset first, so one that is no longer a feature carries -9999 rather than an
    // old index.
    for (SolidVertexIterator it(m_mesh); !it.end(); ++it)
        Trait::updateTraitString((*it)->m_string, "featpoint", "-9999");
    int k = 0;
    // Indices follow m_features order, starting at 0.
    for (ListIterator<Vertex> it(m_features); !it.end(); ++it, ++k)
        Trait::updateTraitString((*it)->m_string, "featpoint", std::to_string(k));
}

void Rectile::rectGeometry() {
    // The box covers every vertex's uv, interior ones included; the limits are rounded through
    // float when stored.
    double minu = 9999, minv = 9999, maxu = -9999, maxv = -9999;
    for (SolidVertexIterator it(m_mesh); !it.end(); ++it) {
        const Point& p = uv(*it);
        if (p[0] < minu) minu = p[0];
        if (p[0] > maxu) maxu = p[0];
        if (p[1] < minv) minv = p[1];
        if (p[1] > maxv) maxv = p[1];
    }
    m_minu = static_cast<float>(minu);
    m_maxu = static_cast<float>(maxu);
    m_minv = static_cast<float>(minv);
    m_maxv = static_cast<float>(maxv);
    if (m_corners.empty()) return;  // nothing labelled yet: no corners to place

    // The two corners of least u go to the left side, the two of greatest u
    // to the right; of each pair the lower one goes to the bottom.
    PQueue<double, Vertex> left, right;
    for (ListIterator<Vertex> it(m_corners); !it.end(); ++it) {
        // Adding u to 1000 in one queue and subtracting it in the other makes the two queues rank
        // corners by opposite u.
        left.insert(1000 + uv(*it)[0], *it);
        right.insert(1000 - uv(*it)[0], *it);
    }
    auto twoSmallest = [](PQueue<double, Vertex>& q, Vertex*& a, Vertex*& b) {
        a = q.top();
        q.pop();
        b = q.top();
        if (!b) b = a;  // one corner vertex serves every corner
    };
    Vertex *l1, *l2, *r1, *r2;
    twoSmallest(left, l1, l2);
    twoSmallest(right, r1, r2);
    // Both corners of a side get the same u, and the one with lower v goes to m_minv. Example: a
    // at v 0.2 and b at 0.8 puts a at the bottom and b at the top; on equal v, a goes to the top.
    auto place = [this](Vertex* a, Vertex* b, double u) {
        uv(a)[0] = u;
        uv(b)[0] = u;
        if (uv(b)[1] <= uv(a)[1]) {
            uv(a)[1] = m_maxv;
            uv(b)[1] = m_minv;
        } else {
            uv(a)[1] = m_minv;
            uv(b)[1] = m_maxv;
        }
    };
    place(l1, l2, m_minu);
    place(r1, r2, m_maxu);

    // Every side between two corners becomes straight: vertical when its
    // corners share u, horizontal otherwise.
    for (ListIterator<Vertex> it(m_corners); !it.end(); ++it) {
        Vertex* c = *it;
        std::vector<Vertex*> between;
        // Collects the boundary vertices after c up to the next corner in walk order, so the last
        // corner's side wraps round to the first.
        Vertex* v = next(c);
        int step = 0;
        for (; step < walkLimit() && !m_corners.contains(v); ++step) {
            requireBoundary(v);
            between.push_back(v);
            v = next(v);
        }
        if (step == walkLimit())
            throw RectileError("Error: the boundary walk from vertex " + std::to_string(c->m_id) +
                               " does not close");
        // This must run after place: the test reads the snapped corner u, so both corners of a
        // left or right side share it exactly.
        const bool vertical = std::fabs(uv(c)[0] - uv(v)[0]) < 1e-7;
        for (Vertex* w : between) {
            if (vertical)
                uv(w)[0] = uv(c)[0];
            else
                uv(w)[1] = uv(c)[1];
        }
    }
}

void Rectile::Align() {
    // One span for both axes keeps the aspect ratio. Example: u in [0, 2] and v in [1, 3] give lo
    // 0 and span 3, so u lands in [0, 2/3] and v in [1/3, 1]; subtracting the box centre (1/3,
    // 2/3) then leaves both in [-1/3, 1/3].
    const double lo = std::min(m_minv, m_minu);
    const double hi = std::max(m_maxu, m_maxv);
    const double span = hi - lo;
    for (SolidVertexIterator it(m_mesh); !it.end(); ++it) {
        Point& p = uv(*it);
        p[0] = (p[0] - lo) / span;
        p[1] = (p[1] - lo) / span;
    }
    // The centre is mapped with the same lo and span, so the second loop moves the box centre to
    // the origin.
    const double cu = ((m_maxu + m_minu) * 0.5 - lo) / span;
    const double cv = ((m_maxv + m_minv) * 0.5 - lo) / span;
    for (SolidVertexIterator it(m_mesh); !it.end(); ++it) {
        Point& p = uv(*it);
        p[0] -= cu;
        p[1] -= cv;
    }
}

void Rectile::UpdateUVValue() {
    for (SolidVertexIterator it(m_mesh); !it.end(); ++it) {
        Vertex* v = *it;
        const Point& p = uv(v);
        char buf[768];  // room for any double in %f
        // %f writes six decimals, so that rounding is what ends up in the string.
        std::snprintf(buf, sizeof buf, "%f %f", p[0], p[1]);
        Trait::updateTraitString(v->m_string, "uv", std::string(buf));
    }
}

}  // namespace Teskel

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Core/DList.h"
#include "Core/Solid.h"
#include "GridFixtures.h"
#include "conformal/Zeropoint.h"

using namespace Teskel;
using cplx = std::complex<double>;
using gridfix::Vec3;

namespace {

const double kPi = std::acos(-1.0);

// Sets every edge's one-form value from a function of its two end ids,
// measured from edgeVertex1 to edgeVertex2.
void fillForm(Solid& m, const std::function<cplx(Edge*, Vertex*, Vertex*)>& value) {
    for (SolidEdgeIterator it(&m); !it.end(); ++it) {
        Edge* e = *it;
        cplx w = value(e, m.edgeVertex1(e), m.edgeVertex2(e));
        trait<ZeropointEdgeTrait>(e).duv() = Point(w.real(), w.imag(), 0);
    }
}

cplx at(Vertex* v) { return cplx(v->m_point[0], v->m_point[1]); }

// A wheel: centre 1 and n rim vertices 2..n+1 counter-clockwise.
std::string wheel(int n) {
    std::ostringstream os;
    os << "Vertex 1 0 0 0\n";
    for (int k = 0; k < n; ++k)
        os << "Vertex " << k + 2 << " " << std::cos(2 * kPi * k / n) << " " << std::sin(2 * kPi * k / n)
           << " 0\n";
    for (int k = 0; k < n; ++k) os << "Face " << k + 1 << " 1 " << k + 2 << " " << (k + 1) % n + 2 << "\n";
    return os.str();
}

// A (2K+1) x (2K+1) grid with step h centred on the origin; ids optionally
// reversed.
std::string disk(int K, double h, bool reversed) {
    const int W = 2 * K + 1;
    return gridfix::gridText(
        W, W, [&](int i, int j) { return Vec3{(j - K) * h, (i - K) * h, 0}; }, nullptr,
        [&](int k) { return reversed ? W * W + 1 - k : k; });
}

}  // namespace

TEST(Zeropoint, WindingNumberCountsFullTurnsEitherWay) {
    // The rim half-edges of a wheel carry directions turning by a fixed step;
    // the list is walked forwards or backwards.
    struct Case {
        int n;
        double stepDeg;
        bool backwards;
        int expected;
    };
    const Case cases[] = {
        {12, 60, false, 2}, {12, 60, true, -2},  {6, 120, false, 2}, {6, 120, true, -2},
        {8, 135, false, 3}, {12, 30, false, 1},  {12, 0, false, 0},
    };
    for (const Case& c : cases) {
        Solid m;
        gridfix::readText(m, wheel(c.n));
        Zeropoint zp(&m);
        std::vector<HalfEdge*> rim;
        for (int k = 0; k < c.n; ++k) {
            HalfEdge* he = m.idHalfedge(k + 2, (k + 1) % c.n + 2);
            const double a = c.stepDeg * kPi / 180 * k;
            Point dir(std::cos(a), std::sin(a), 0);
            trait<ZeropointEdgeTrait>(he->m_edge).duv() = he->m_edge->m_halfedge[0] == he ? dir : -dir;
            rim.push_back(he);
        }
        DList<HalfEdge> ring;
        if (c.backwards)
            for (auto it = rim.rbegin(); it != rim.rend(); ++it) ring.Append(*it);
        else
            for (HalfEdge* he : rim) ring.Append(he);
        EXPECT_EQ(zp.winding_number(ring), c.expected) << c.n << " steps of " << c.stepDeg;

        DList<HalfEdge> single;
        single.Append(rim[0]);
        EXPECT_EQ(zp.winding_number(single), 0);
    }
}

TEST(Zeropoint, FindsTheZeroOfPolynomialFormsOnADisk) {
    // f(z) dz on a 21 x 21 grid of step 0.1; the form's value on an edge is
    // f at the midpoint times the edge vector. A zero shows as a small
    // cluster of candidates whose rings all enclose it: none lies farther
    // from it than a ring reaches, three diagonal hops.
    const int K = 10;
    const double h = 0.1;
    enum Expect { kZero, kNone, kOpenRing };
    struct Case {
        const char* name;
        std::function<cplx(cplx)> f;
        Expect expect;
        cplx zero;
    };
    const cplx a(0.3, -0.2), b(0.9, 0.0);
    const Case cases[] = {
        {"z dz", [](cplx z) { return z; }, kZero, 0.0},
        {"(z - a) dz", [&](cplx z) { return z - a; }, kZero, a},
        {"z^2 dz", [](cplx z) { return z * z; }, kZero, 0.0},
        {"i z dz", [](cplx z) { return cplx(0, 1) * z; }, kZero, 0.0},
        {"dz", [](cplx) { return cplx(1, 0); }, kNone, 0.0},
        // b is one hop from the rim: its own ring runs off the mesh and is
        // open; only candidates three hops or more inside, whose rings close,
        // may report it.
        {"(z - b) dz", [&](cplx z) { return z - b; }, kOpenRing, b},
    };
    for (const Case& c : cases) {
        for (bool reversed : {false, true}) {
            Solid m;
            gridfix::readText(m, disk(K, h, reversed));
            Zeropoint zp(&m);
            fillForm(m, [&](Edge*, Vertex* p, Vertex* q) {
                return c.f(0.5 * (at(p) + at(q))) * (at(q) - at(p));
            });
            zp.zeropoint(3);
            std::string where = std::string(c.name) + (reversed ? ", ids reversed" : "");
            if (c.expect == kNone) {
                EXPECT_EQ(zp.zeros().size(), 0) << where;
                continue;
            }
            bool exact = false;
            for (ListIterator<Vertex> it(zp.zeros()); !it.end(); ++it) {
                const cplx p = at(*it);
                EXPECT_LT(std::abs(p - c.zero), 3 * std::sqrt(2.0) * h + 1e-9) << where;
                if (c.expect == kOpenRing) {
                    EXPECT_LE(std::max(std::abs(p.real()), std::abs(p.imag())), 0.7 + 1e-9) << where;
                }
                exact = exact || std::abs(p - c.zero) < 1e-9;
                EXPECT_EQ(trait<ZeropointVertexTrait>(*it).rgb(), Point(1, 0, 0));
            }
            EXPECT_EQ(exact, c.expect == kZero) << where;
        }
    }
}

TEST(Zeropoint, ConformalFactorAndRepeatedSearch) {
    Solid m;
    gridfix::readText(m, disk(10, 0.1, false));
    Zeropoint zp(&m);
    fillForm(m, [](Edge*, Vertex* p, Vertex* q) { return 0.5 * (at(p) + at(q)) * (at(q) - at(p)); });
    zp.zeropoint(3);
    const int once = zp.zeros().size();
    ASSERT_GT(once, 0);
    zp.zeropoint(3);
    EXPECT_EQ(zp.zeros().size(), 2 * once);

    // |z| stretches least at the centre and most at the corners; the factor
    // is scaled to [0, 1] and doubles as the grey level elsewhere.
    Vertex* centre = m.idVertex(10 * 21 + 11);
    EXPECT_EQ(trait<ZeropointVertexTrait>(centre).lambda(), 0.0);
    EXPECT_DOUBLE_EQ(trait<ZeropointVertexTrait>(m.idVertex(21 * 21)).lambda(), 1.0);
    Vertex* mid = m.idVertex(5 * 21 + 6);
    ZeropointVertexTrait& t = trait<ZeropointVertexTrait>(mid);
    EXPECT_GT(t.lambda(), 0.1);
    EXPECT_EQ(t.rgb(), Point(t.lambda(), t.lambda(), t.lambda()));
}

TEST(Zeropoint, DistanceTransformLabelsOneRingBeyondItsDepth) {
    Solid m;
    gridfix::readText(m, disk(10, 0.1, false));
    Zeropoint zp(&m);
    auto id = [](int i, int j) { return i * 21 + j + 1; };
    auto dist = [&](int i, int j) { return trait<ZeropointVertexTrait>(m.idVertex(id(i, j))).distance(); };
    for (int round = 0; round < 2; ++round) {
        // A second transform from elsewhere leaves nothing of the first.
        const int ci = round == 0 ? 10 : 3, cj = round == 0 ? 10 : 15;
        zp.distance_transform(m.idVertex(id(ci, cj)), 3);
        for (int k = 0; k <= 4; ++k) EXPECT_EQ(dist(ci, cj - k), k);
        EXPECT_EQ(dist(ci, cj - 5), -1);
        int labelled = 0;
        for (SolidVertexIterator it(&m); !it.end(); ++it) {
            int d = trait<ZeropointVertexTrait>(*it).distance();
            EXPECT_LE(d, 4);
            labelled += d >= 0;
        }
        EXPECT_GT(labelled, 0);
    }

    // Rings of equal distance come out as sharp edges; unreached edges too.
    Solid w;
    gridfix::readText(w, wheel(5));
    Zeropoint wz(&w);
    wz.distance_transform(w.idVertex(1), 0);
    std::ostringstream os;
    wz.color_encode_distance(os);
    const std::string text = os.str();
    EXPECT_NE(text.find("Vertex 1 0 0 0\n"), std::string::npos);
    EXPECT_NE(text.find("Face 1 3 1 2 \n"), std::string::npos);
    EXPECT_NE(text.find("Edge 2 3{sharp}\n"), std::string::npos);
    EXPECT_EQ(text.find("Edge 1 2{sharp}"), std::string::npos);
}

namespace {

// A closed genus-two surface: the double cover of the x-sphere branched over
// six points, y^2 = (x - e1) ... (x - e6), carrying the holomorphic form
// x dx / y. Its two zeros lie over x = 0, one on each sheet. The base is a
// grid on [-12, 12]^2 of step 0.5 coned off to a vertex at infinity; the
// slits [e1, e2], [e3, e4], [e5, e6] run along the grid row Im x = 4, and a
// face just below a slit takes the other sheet's copies of the slit's
// vertices.
struct GenusTwo {
    static constexpr int N = 49;  // grid vertices per side
    static constexpr double step = 0.5;
    static constexpr int slitRow = 32;
    std::string text;
    std::map<int, cplx> x;  // base coordinate of every finite vertex
    std::map<int, int> sheet;
    int inf[2] = {2 * N * N + 1, 2 * N * N + 2};
    int facesPerSheet = 0;

    static int slitOf(int j) {  // slits cover columns [14, 18], [22, 26], [30, 34]
        for (int s = 0; s < 3; ++s)
            if (j >= 14 + 8 * s && j <= 18 + 8 * s) return s;
        return -1;
    }
    static bool branch(int i, int j) { return i == slitRow && slitOf(j) >= 0 && (j - 14) % 4 == 0; }
    static bool slitInterior(int i, int j) { return i == slitRow && slitOf(j) >= 0 && !branch(i, j); }
    static cplx base(int i, int j) { return cplx(-12 + step * j, -12 + step * i); }

    // The branch of y continuous off the slits, ~x^3 at infinity.
    static cplx Y(cplx x) {
        cplx y = 1;
        for (int s = 0; s < 3; ++s) {
            cplx w = x - cplx(-4 + 4 * s, 4);
            y *= w * std::sqrt(1.0 - 1.0 / (w * w));
        }
        return y;
    }

    // Stereographic image of x (1 + |x|^2): the sphere shrinks the far
    // plane so fast that the form stretches most there, and the vertices
    // whose rings would pass the coarse cone at infinity are no candidates.
    static Vec3 onSphere(cplx x) {
        x *= 1 + std::norm(x);
        double n = std::norm(x);
        return Vec3{2 * x.real() / (1 + n), 2 * x.imag() / (1 + n), (n - 1) / (1 + n)};
    }

    int id(int i, int j, int s) const {
        int k = i * N + j + 1;
        return (s == 0 || branch(i, j)) ? k : k + N * N;
    }

    GenusTwo() {
        std::ostringstream os;
        os.precision(17);
        for (int s = 0; s < 2; ++s)
            for (int i = 0; i < N; ++i)
                for (int j = 0; j < N; ++j) {
                    if (s == 1 && branch(i, j)) continue;
                    int v = id(i, j, s);
                    x[v] = base(i, j);
                    Vec3 p = onSphere(x[v]);
                    os << "Vertex " << v << " " << p.x << " " << p.y << " " << p.z << "\n";
                }
        for (int s = 0; s < 2; ++s) os << "Vertex " << inf[s] << " 0 0 1\n";

        int f = 1;
        for (int s = 0; s < 2; ++s) {
            using IJ = std::pair<int, int>;
            auto face = [&](IJ a, IJ b, IJ c) {
                const int minRow = std::min(a.first, std::min(b.first, c.first));
                os << "Face " << f;
                for (IJ p : {a, b, c}) {
                    const bool other = slitInterior(p.first, p.second) && minRow < slitRow;
                    os << " " << id(p.first, p.second, other ? 1 - s : s);
                }
                os << "\n";
                sheet[f++] = s;
            };
            for (int i = 0; i + 1 < N; ++i)
                for (int j = 0; j + 1 < N; ++j) {
                    IJ a{i, j}, b{i, j + 1}, c{i + 1, j + 1}, d{i + 1, j};
                    if ((i + j) % 2 == 0) {
                        face(a, b, c);
                        face(a, c, d);
                    } else {
                        face(a, b, d);
                        face(b, c, d);
                    }
                }
            // The rim of the square, counter-clockwise, coned to infinity.
            std::vector<std::pair<int, int>> rim;
            for (int j = 0; j + 1 < N; ++j) rim.push_back({0, j});
            for (int i = 0; i + 1 < N; ++i) rim.push_back({i, N - 1});
            for (int j = N - 1; j > 0; --j) rim.push_back({N - 1, j});
            for (int i = N - 1; i > 0; --i) rim.push_back({i, 0});
            for (size_t k = 0; k < rim.size(); ++k) {
                auto p = rim[k], q = rim[(k + 1) % rim.size()];
                os << "Face " << f << " " << id(q.first, q.second, s) << " " << id(p.first, p.second, s) << " "
                   << inf[s] << "\n";
                sheet[f++] = s;
            }
            if (s == 0) facesPerSheet = f - 1;
        }
        text = os.str();
    }

    // x dx / y from p to q, evaluated just inside face f.
    cplx integral(Face* f, Vertex* p, Vertex* q) const {
        const double sign = sheet.at(f->m_id) == 0 ? 1.0 : -1.0;
        const bool pInf = p->m_id == inf[0] || p->m_id == inf[1];
        const bool qInf = q->m_id == inf[0] || q->m_id == inf[1];
        if (pInf || qInf) {
            // With t = 1/x the form is -dt / (t^3 y); midpoint rule in t.
            cplx b = x.at(pInf ? q->m_id : p->m_id);
            cplx tb = 1.0 / b, tm = tb / 2.0;
            cplx w = tb / (tm * tm * tm * sign * Y(1.0 / tm));
            return pInf ? -w : w;
        }
        cplx centroid = 0;
        HalfEdge* he = f->m_halfedge;
        for (int k = 0; k < 3; ++k, he = he->m_next) {
            Vertex* v = he->target();
            centroid += (v->m_id == inf[0] || v->m_id == inf[1]) ? 0.5 * (x.at(p->m_id) + x.at(q->m_id))
                                                                    : x.at(v->m_id);
        }
        centroid /= 3.0;
        cplx mid = 0.5 * (x.at(p->m_id) + x.at(q->m_id));
        cplx e = mid + 1e-3 * (centroid - mid);
        return e / (sign * Y(e)) * (x.at(q->m_id) - x.at(p->m_id));
    }
};

}  // namespace

TEST(Zeropoint, HolomorphicFormOnGenusTwoHasTwoZeros) {
    GenusTwo g;
    Solid m;
    gridfix::readText(m, g.text);
    ASSERT_EQ(m.numVertices() - m.numEdges() + m.numFaces(), -2);
    for (SolidVertexIterator it(&m); !it.end(); ++it) ASSERT_FALSE((*it)->m_boundary);

    Zeropoint zp(&m);
    fillForm(m, [&](Edge* e, Vertex* p, Vertex* q) { return g.integral(e->m_halfedge[0]->m_face, p, q); });
    zp.zeropoint(3);

    // 2g - 2 = 2 simple zeros: one cluster over x = 0 on each sheet, each
    // holding the vertex exactly over 0.
    const int over0[2] = {g.id(24, 24, 0), g.id(24, 24, 1)};
    bool found[2] = {false, false};
    int perSheet[2] = {0, 0};
    for (ListIterator<Vertex> it(zp.zeros()); !it.end(); ++it) {
        Vertex* v = *it;
        ASSERT_TRUE(g.x.count(v->m_id)) << v->m_id;
        EXPECT_LT(std::abs(g.x.at(v->m_id)), 3 * std::sqrt(2.0) * GenusTwo::step + 1e-9) << v->m_id;
        const int s = v->m_id > GenusTwo::N * GenusTwo::N ? 1 : 0;
        ++perSheet[s];
        found[s] = found[s] || v->m_id == over0[s];
    }
    EXPECT_TRUE(found[0]);
    EXPECT_TRUE(found[1]);
    EXPECT_GT(perSheet[0], 0);
    EXPECT_GT(perSheet[1], 0);
}

/*
 * Exercises the dense Matrix class, the 1-based Gauss elimination routine and the circle fit on
 * small inputs whose results can be checked by hand or by identity tests. Matrices are built from
 * nested row vectors by a helper and held in unique_ptr. The methods under test return newly
 * allocated results, or null where the shape or rank of the input is refused. Inverses are judged
 * by multiplying back to the identity in both orders, eigen decompositions by A V = V D, and the
 * power iteration by its result vector and by what it prints on stderr.
 */
#include "conformal/CircleFit.h"
#include "conformal/GaussElim.h"
#include "conformal/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <exception>
#include <memory>
#include <vector>

using Teskel::Matrix;

namespace {

// Row and column counts come from the outer vector and its first row, so an empty list gives a 0 x
// 0 matrix; only the entries present in each row are written.
std::unique_ptr<Matrix> make(const std::vector<std::vector<double>>& rows)
{
    auto m = std::make_unique<Matrix>(int(rows.size()), rows.empty() ? 0 : int(rows[0].size()));
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j) m->m_entries[i][j] = rows[i][j];
    return m;
}

// Largest absolute entry of a * b minus the identity. The product must exist, since it is
// dereferenced without a null check. Example: if a * b were [[1, 1e-7], [0, 1]], the result is
// 1e-7.
double maxDeviationFromIdentity(Matrix& a, Matrix& b)
{
    std::unique_ptr<Matrix> p(a * b);
    double d = 0.0;
    for (int i = 0; i < p->m_rows; ++i)
        for (int j = 0; j < p->m_cols; ++j)
            d = std::fmax(d, std::fabs(p->m_entries[i][j] - (i == j ? 1.0 : 0.0)));
    return d;
}

}  // namespace

TEST(Matrix, InverseOfRegularMatrices)
{
    // In the first case, subtracting row 0 from row 1 leaves (0, 0, 1), so the (1, 1) position is
    // zero before any row exchange.
    const std::vector<std::vector<std::vector<double>>> cases = {
        {{1, 2, 0}, {1, 2, 1}, {0, 1, 1}},       // a zero pivot appears mid-elimination
        {{1, 1}, {1, 1 + 1e-10}},                 // near-singular but regular
        {{1e-20, 0}, {0, 1}},                     // badly scaled rows
        {{4, -2, 1, 3}, {3, 6, -4, 2}, {2, 1, 8, -5}, {1, 3, 2, 7}},
    };
    for (const auto& rows : cases) {
        auto a = make(rows);
        std::unique_ptr<Matrix> inv(a->inverse());
        ASSERT_NE(inv, nullptr);
        // Both a * inv and inv * a must lie within 1e-5 of the identity.
        EXPECT_LT(maxDeviationFromIdentity(*a, *inv), 1e-5);
        EXPECT_LT(maxDeviationFromIdentity(*inv, *a), 1e-5);
    }
    // The exchange matrix is its own inverse, exactly.
    auto swap = make({{0, 1}, {1, 0}});
    std::unique_ptr<Matrix> inv(swap->inverse());
    ASSERT_NE(inv, nullptr);
    EXPECT_EQ(inv->m_entries[0][0], 0.0);
    EXPECT_EQ(inv->m_entries[0][1], 1.0);
    EXPECT_EQ(inv->m_entries[1][0], 1.0);
    EXPECT_EQ(inv->m_entries[1][1], 0.0);
}

TEST(Matrix, InverseRefusesSingularAndMisshapenMatrices)
{
    // Expected refusals: a zero 1 x 1, a zero column, rank-one rows, the rank-two 3 x 3, a NaN
    // entry and a 2 x 3 shape.
    const std::vector<std::vector<std::vector<double>>> cases = {
        {{0}},
        {{1, 0}, {2, 0}},                          // zero column
        {{1, 2}, {2, 4}},
        {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}},         // singular, rounding leaves a tiny pivot
        {{1, 2, 3}, {2, 4, 6}, {1, 0, 1}},
        {{1, NAN}, {0, 1}},
        {{1, 2, 3}, {4, 5, 6}},                    // not square
    };
    for (const auto& rows : cases) {
        auto a = make(rows);
        // The streamed shape tells which case failed.
        EXPECT_EQ(a->inverse(), nullptr) << rows.size() << "x" << rows[0].size();
    }
}

TEST(Matrix, ShapesAndProducts)
{
    auto a = make({{1, 2, 3}, {4, 5, 6}});
    auto b = make({{1, 2, 3}, {4, 5, 6}});
    // Two 2 x 3 matrices cannot be multiplied, so the product is null.
    EXPECT_EQ((*a) * (*b), nullptr);
    auto c = make({{1, 1}, {1, 1}});
    *a += *c;  // differing shapes: unchanged
    // Entry (1, 2) is still 6, which shows that += left a unchanged when the shapes differ.
    EXPECT_EQ(a->m_entries[1][2], 6.0);
    std::unique_ptr<Matrix> t(b->transpose());
    // a times the transpose of b is the Gram matrix of their rows: 1+4+9 = 14, 4+10+18 = 32,
    // 16+25+36 = 77.
    std::unique_ptr<Matrix> p((*a) * (*t));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_entries[0][0], 14.0);
    EXPECT_EQ(p->m_entries[0][1], 32.0);
    EXPECT_EQ(p->m_entries[1][1], 77.0);
    std::unique_ptr<Matrix> d((*a) - (*b));
    EXPECT_EQ(d->m_entries[1][1], 0.0);
    Matrix e(*a);
    // Assignment takes over c's 2 x 2 shape instead of keeping e's 2 x 3.
    e = *c;
    EXPECT_EQ(e.m_rows, 2);
    EXPECT_EQ(e.m_cols, 2);
    auto q4 = make({{1, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 3, 0}, {0, 0, 0, 4}});
    // The diagonal 4 x 4 times (1, 1, 1, 1) scales each component by its diagonal entry, so
    // component 3 becomes 4; a 2 x 3 matrix is expected to give 0 in component 0.
    Teskel::Quaternion r = (*q4) * Teskel::Quaternion(1, 1, 1, 1);
    EXPECT_EQ(r[3], 4.0);
    EXPECT_EQ(((*a) * Teskel::Quaternion(1, 1, 1, 1))[0], 0.0);
}

TEST(Matrix, JacobiEigen)
{
    // eigen overwrites the matrix with its eigenvalues on the diagonal and returns the
    // eigenvectors as columns. For [[2, 1], [1, 2]] the values are 1 and 3, and the first column
    // is (1, -1) / sqrt 2.
    auto a = make({{2, 1}, {1, 2}});
    std::unique_ptr<Matrix> v(a->eigen());
    EXPECT_DOUBLE_EQ(a->m_entries[0][0], 1.0);
    EXPECT_DOUBLE_EQ(a->m_entries[1][1], 3.0);
    EXPECT_EQ(a->m_entries[0][1], 0.0);
    EXPECT_DOUBLE_EQ(v->m_entries[0][0], 0.7071067811865476);
    EXPECT_DOUBLE_EQ(v->m_entries[1][0], -0.7071067811865476);
    EXPECT_DOUBLE_EQ(v->m_entries[1][1], 0.7071067811865476);

    // An already diagonal matrix gets the identity as its vectors and keeps its diagonal.
    auto diag = make({{5, 0}, {0, -3}});
    std::unique_ptr<Matrix> id(diag->eigen());
    EXPECT_EQ(id->m_entries[0][0], 1.0);
    EXPECT_EQ(id->m_entries[0][1], 0.0);
    EXPECT_EQ(diag->m_entries[1][1], -3.0);

    // Negative off-diagonal entries and a general symmetric matrix: A V = V D.
    const std::vector<std::vector<double>> sym = {{4, -1, 2}, {-1, 3, -2}, {2, -2, 6}};
    auto s = make(sym);
    auto orig = make(sym);
    // For each column k, orig times column k of V must equal the k-th diagonal value of the
    // overwritten s times that column.
    std::unique_ptr<Matrix> vs(s->eigen());
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i) {
            double av = 0;
            for (int j = 0; j < 3; ++j) av += orig->m_entries[i][j] * vs->m_entries[j][k];
            EXPECT_NEAR(av, s->m_entries[k][k] * vs->m_entries[i][k], 1e-6);
        }
}

TEST(Matrix, PowerIterationAndItsCap)
{
    auto id = make({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    // From a null start vector, the identity is expected to yield all ones.
    std::unique_ptr<double[]> v(id->max_eigen(nullptr, 1e-12));
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(v[i], 1.0);

    // Eigenvalues +1 and -1 of equal magnitude: the iteration never settles.
    auto flip = make({{0, 1}, {1, 0}});
    // From (1, 0) the swap matrix alternates between (1, 0) and (0, 1), so the iteration runs to
    // its cap and reports on stderr.
    double start[2] = {1.0, 0.0};
    testing::internal::CaptureStderr();
    std::unique_ptr<double[]> w(flip->max_eigen(start, 1e-12));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no convergence"), std::string::npos);

    auto shifted = make({{2, 0}, {0, 5}});
    // The shift 1.9 is nearest the eigenvalue 2, whose eigenvector is the first axis, so the
    // second component must vanish relative to the first.
    std::unique_ptr<double[]> n(shifted->near_eigen(nullptr, 1.9, 1e-14));
    ASSERT_NE(n, nullptr);
    EXPECT_NEAR(n[1] / n[0], 0.0, 1e-6);
}

TEST(Matrix, SquareRootAndNullVector)
{
    // An asymmetry of 2e-10 is enough for square_root to refuse the matrix.
    auto bad = make({{1, 1}, {1 + 2e-10, 1}});
    EXPECT_EQ(bad->square_root(), nullptr);
    // The diagonal entries 4 and 9 give the roots 2 and 3, with a zero off-diagonal.
    auto d = make({{4, 0}, {0, 9}});
    std::unique_ptr<Matrix> r(d->square_root());
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(r->m_entries[0][0], 2.0);
    EXPECT_DOUBLE_EQ(r->m_entries[1][1], 3.0);
    EXPECT_EQ(r->m_entries[0][1], 0.0);
    auto neg = make({{-1, 0}, {0, 1}});
    EXPECT_EQ(neg->square_root(), nullptr);

    // trival returns a null vector of a singular matrix, here one with x0 + 2 x1 = 0; a regular
    // matrix gives null.
    auto sing = make({{1, 2}, {2, 4}});
    std::unique_ptr<double[]> x(sing->trival());
    ASSERT_NE(x, nullptr);
    EXPECT_NEAR(1 * x[0] + 2 * x[1], 0.0, 1e-12);
    auto reg = make({{1, 0}, {0, 1}});
    EXPECT_EQ(reg->trival(), nullptr);
}

TEST(GaussElim, SolvesWithCompletePivoting)
{
    // matrix and the vectors are indexed from 1, so index 0 of b and x is unused. The system 2 x2
    // = 4, 3 x1 = 9 has a zero first pivot and solves to x1 = 3, x2 = 2; a return of 1 means it
    // was solved.
    double** A = matrix(2, 2);
    double** LU = matrix(2, 2);
    A[1][1] = 0; A[1][2] = 2;
    A[2][1] = 3; A[2][2] = 0;
    double b[3] = {0, 4, 9}, x[3] = {0, 0, 0};
    EXPECT_EQ(gausselim(x, A, b, 2, LU), 1);
    EXPECT_DOUBLE_EQ(x[1], 3.0);
    EXPECT_DOUBLE_EQ(x[2], 2.0);
    EXPECT_EQ(A[1][1], 0.0);  // input untouched
    delete_matrix(A, 2, 2);
    delete_matrix(LU, 2, 2);
}

TEST(GaussElim, ReportsSingularSystems)
{
    struct Case {
        std::vector<std::vector<double>> rows;
        bool singular;
    };
    const std::vector<Case> cases = {
        {{{0}}, true},
        {{{0, 0}, {0, 0}}, true},
        {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, true},  // last pivot is rounding noise
        {{{0, 5}, {-5, 0}}, false},                 // antisymmetric but regular
    };
    for (const Case& c : cases) {
        const int n = int(c.rows.size());
        double** A = matrix(n, n);
        double** LU = matrix(n, n);
        // x starts at -7 so that a singular system can be seen to overwrite every entry with 0.
        std::vector<double> b(n + 1, 1.0), x(n + 1, -7.0);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) A[i + 1][j + 1] = c.rows[i][j];
        EXPECT_EQ(gausselim(x.data(), A, b.data(), n, LU), c.singular ? 0 : 1) << n;
        for (int i = 1; i <= n; ++i) {
            EXPECT_TRUE(std::isfinite(x[i]));
            if (c.singular) {
                EXPECT_EQ(x[i], 0.0);
            }
        }
        delete_matrix(A, n, n);
        delete_matrix(LU, n, n);
    }
}

TEST(Matrix, TransposeTimesPoint)
{
    auto a = make({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    Teskel::Point out;
    // Multiplying by (1, 0, 0) yields the first row (1, 2, 3), not the first column, so the
    // transpose is applied. A 4 x 4 matrix throws std::bad_exception.
    a->MatrixTimesPoint(Teskel::Point(1, 0, 0), out);
    EXPECT_EQ(out, Teskel::Point(1, 2, 3));
    auto b = make({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    EXPECT_THROW(b->MatrixTimesPoint(Teskel::Point(1, 0, 0), out), std::bad_exception);
}

TEST(CircleFit, FitsAndRefusesDegenerateInput)
{
    Teskel::CircleFit fit;
    Teskel::Point p[3] = {Teskel::Point(1, 0, 0), Teskel::Point(0, 1, 0), Teskel::Point(-1, 0, 0)};
    Teskel::List<Teskel::Point> pts;
    for (auto& q : p) pts.Append(&q);
    // The outputs start at 5 so the empty case can show they stay unchanged on failure. Three
    // points on the unit circle give centre (0, 0) and radius 1.
    double cx = 5, cy = 5, r = 5;
    ASSERT_TRUE(fit.directFit(cx, cy, r, pts));
    EXPECT_NEAR(cx, 0.0, 1e-12);
    EXPECT_NEAR(cy, 0.0, 1e-12);
    EXPECT_NEAR(r, 1.0, 1e-12);
    Teskel::List<Teskel::Point> empty;
    cx = cy = r = 5;
    EXPECT_FALSE(fit.directFit(cx, cy, r, empty));
    EXPECT_EQ(cx, 5.0);
    EXPECT_EQ(r, 5.0);
    // The arguments form diag(1, 2, 3), so the determinant is 6.
    EXPECT_EQ(fit.Det3x3(1, 0, 0, 0, 2, 0, 0, 0, 3), 6.0);
}

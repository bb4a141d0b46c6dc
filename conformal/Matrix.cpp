/*
 * A dense matrix of doubles with one heap array per row, plus arithmetic and eigen solvers.
 * Operations that build a new matrix or vector return a heap object the caller deletes, or nullptr
 * when the shapes do not fit. The in-place += and -= do nothing on mismatched shapes. inverse is
 * Gauss–Jordan elimination with scaled partial pivoting. eigen applies Jacobi rotations to the
 * matrix itself, and square_root builds on it. max_eigen is power iteration, and near_eigen runs
 * it on the inverse of the shifted matrix. trival eliminates in place to find a near-null vector.
 */
#include "conformal/Matrix.h"

#include <cfloat>
#include <cmath>
#include <iostream>
#include <utility>

namespace Teskel {

void Matrix::allocate(int rows, int cols)
{
    m_rows = rows;
    m_cols = cols;
    m_entries = new double*[rows];
    // Every row pointer is set to null before any row is allocated.
    for (int i = 0; i < rows; ++i) m_entries[i] = nullptr;
    for (int i = 0; i < rows; ++i) m_entries[i] = new double[cols];
}

void Matrix::release()
{
    if (!m_entries) return;
    for (int i = 0; i < m_rows; ++i) delete[] m_entries[i];
    delete[] m_entries;
    m_entries = nullptr;
}

Matrix::Matrix(int rows, int cols) : m_rows(0), m_cols(0), m_entries(nullptr)
{
    allocate(rows, cols);
}

Matrix::Matrix(double* u, double* v, int n) : m_rows(0), m_cols(0), m_entries(nullptr)
{
    allocate(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) m_entries[i][j] = u[i] * v[j];
}

Matrix::Matrix(const Matrix& other) : m_rows(0), m_cols(0), m_entries(nullptr)
{
    allocate(other.m_rows, other.m_cols);
    for (int i = 0; i < m_rows; ++i)
        for (int j = 0; j < m_cols; ++j) m_entries[i][j] = other.m_entries[i][j];
}

Matrix& Matrix::operator=(const Matrix& other)
{
    // Self-assignment must return early, because release would otherwise free the rows before they
    // are copied.
    if (this == &other) return *this;
    release();
    allocate(other.m_rows, other.m_cols);
    for (int i = 0; i < m_rows; ++i)
        for (int j = 0; j < m_cols; ++j) m_entries[i][j] = other.m_entries[i][j];
    return *this;
}

Matrix::~Matrix() { release(); }

Matrix* Matrix::copy() { return new Matrix(*this); }

void Matrix::copy(Matrix*& dst)
{
    // Copies only the overlapping top-left block; dst keeps its size and the rest of its entries.
    int r = m_rows < dst->m_rows ? m_rows : dst->m_rows;
    int c = m_cols < dst->m_cols ? m_cols : dst->m_cols;
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j) dst->m_entries[i][j] = m_entries[i][j];
}

void Matrix::zeroize()
{
    for (int i = 0; i < m_rows; ++i)
        for (int j = 0; j < m_cols; ++j) m_entries[i][j] = 0.0;
}

void Matrix::operator*=(double s)
{
    for (int i = 0; i < m_rows; ++i)
        for (int j = 0; j < m_cols; ++j) m_entries[i][j] *= s;
}

Matrix& Matrix::operator/=(double s)
{
    for (int i = 0; i < m_rows; ++i)
        for (int j = 0; j < m_cols; ++j) m_entries[i][j] /= s;
    return *this;
}

void Matrix::operator+=(const Matrix& o)
{
    // Mismatched shapes leave this matrix unchanged without any signal.
    if (o.m_rows != m_rows || o.m_cols != m_cols) return;
    for (int i = 0; i < m_rows; ++i)
        for (int j = 0; j < m_cols; ++j) m_entries[i][j] += o.m_entries[i][j];
}

void Matrix::operator-=(const Matrix& o)
{
    if (o.m_rows != m_rows || o.m_cols != m_cols) return;
    for (int i = 0; i < m_rows; ++i)
        for (int j = 0; j < m_cols; ++j) m_entries[i][j] -= o.m_entries[i][j];
}

Matrix* Matrix::operator+(const Matrix& o)
{
    if (o.m_rows != m_rows || o.m_cols != m_cols) return nullptr;
    // The result is a new matrix the caller must delete.
    Matrix* r = new Matrix(*this);
    *r += o;
    return r;
}

Matrix* Matrix::operator-(const Matrix& o)
{
    if (o.m_rows != m_rows || o.m_cols != m_cols) return nullptr;
    Matrix* r = new Matrix(*this);
    *r -= o;
    return r;
}

void Matrix::row_add(int i, int j, double s)
{
    for (int k = 0; k < m_cols; ++k) m_entries[i][k] += s * m_entries[j][k];
}

void Matrix::normalizem()
{
    double mx = 0.0;
    for (int i = 0; i < m_rows; ++i)
        for (int j = 0; j < m_cols; ++j)
            if (std::fabs(m_entries[i][j]) > mx) mx = std::fabs(m_entries[i][j]);
    // Scales so the largest magnitude becomes 1; for example, entries 2 and −4 become 0.5 and −1.
    // A matrix whose entries all fall below 1e-20 is left as it is.
    if (mx < 1e-20) return;
    *this /= mx;
}

namespace {

// Index of the entry of largest magnitude, the first one on ties.
int largestEntry(const double* v, int n)
{
    int at = 0;
    for (int i = 1; i < n; ++i)
        if (std::fabs(v[i]) > std::fabs(v[at])) at = i;
    return at;
}

// Divides by the signed largest-magnitude entry, so that entry becomes exactly +1: (2, −4) becomes
// (−0.5, 1). Fixing the sign this way lets power iteration compare successive vectors even when
// they flip sign. A zero vector or n ≤ 0 is left unchanged.
void scaleByLargest(double* v, int n)
{
    if (n <= 0) return;
    double d = v[largestEntry(v, n)];
    if (d == 0.0) return;
    for (int i = 0; i < n; ++i) v[i] /= d;
}

}  // namespace

void Matrix::normalizev(double*& v, int n) { scaleByLargest(v, n); }

double Matrix::dist(double* a, double* b, int n)
{
    // Returns the squared distance, without a square root, so tolerances compare against squared
    // values.
    double s = 0.0;
    for (int i = 0; i < n; ++i) s += (a[i] - b[i]) * (a[i] - b[i]);
    return s;
}

Matrix* Matrix::operator*(const Matrix& b)
{
    // The shapes must chain: columns of this equal rows of b.
    if (m_cols != b.m_rows) return nullptr;
    Matrix* r = new Matrix(m_rows, b.m_cols);
    for (int i = 0; i < m_rows; ++i)
        for (int j = 0; j < b.m_cols; ++j) {
            double s = 0.0;
            for (int k = 0; k < m_cols; ++k) s += m_entries[i][k] * b.m_entries[k][j];
            r->m_entries[i][j] = s;
        }
    return r;
}

Matrix* Matrix::transpose()
{
    Matrix* r = new Matrix(m_cols, m_rows);
    for (int i = 0; i < m_rows; ++i)
        for (int j = 0; j < m_cols; ++j) r->m_entries[j][i] = m_entries[i][j];
    return r;
}

double* Matrix::operator*(double* v)
{
    // The caller owns the returned array of m_rows values, and v must hold m_cols values.
    double* r = new double[m_rows];
    multiply_double(v, r);
    return r;
}

void Matrix::multiply_double(double* x, double* y)
{
    for (int i = 0; i < m_rows; ++i) {
        double s = 0.0;
        for (int j = 0; j < m_cols; ++j) s += m_entries[i][j] * x[j];
        y[i] = s;
    }
}

double Matrix::quad(double* u, double* v)
{
    double s = 0.0;
    for (int i = 0; i < m_rows; ++i) {
        // Computes u · (M v).
        double r = 0.0;
        for (int j = 0; j < m_cols; ++j) r += m_entries[i][j] * v[j];
        s += u[i] * r;
    }
    return s;
}

Quaternion Matrix::operator*(const Quaternion& q)
{
    Quaternion r;
    // Any matrix that is not 4×4 yields a default-constructed Quaternion.
    if (m_rows != 4 || m_cols != 4) return r;
    for (int i = 0; i < 4; ++i) {
        double s = 0.0;
        for (int j = 0; j < 4; ++j) s += m_entries[i][j] * q[j];
        r[i] = s;
    }
    return r;
}

Matrix* Matrix::inverse()
{
    if (m_rows != m_cols) return nullptr;
    const int n = m_rows;
    // Any NaN or infinite entry makes the result nullptr.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (!std::isfinite(m_entries[i][j])) return nullptr;

    Matrix* work = new Matrix(*this);
    Matrix* result = new Matrix(n, n);
    result->zeroize();
    for (int i = 0; i < n; ++i) result->m_entries[i][i] = 1.0;

    // Row scales of the input: a pivot is taken as zero when it is within
    // rounding of the row it came from.
    double* scale = new double[n > 0 ? n : 1];
    bool singular = false;
    // A zero row means the matrix is singular before any elimination starts.
    for (int i = 0; i < n && !singular; ++i) {
        double s = 0.0;
        for (int j = 0; j < n; ++j) s = std::fmax(s, std::fabs(m_entries[i][j]));
        scale[i] = s;
        if (s == 0.0) singular = true;
    }
    // For n = 2 the threshold is 8·DBL_EPSILON, about 1.8e-15 relative to each row's scale.
    const double eps = 4.0 * n * DBL_EPSILON;

    double** a = work->m_entries;
    double** r = result->m_entries;
    for (int k = 0; k < n && !singular; ++k) {
        int p = k;
        double best = -1.0;
        for (int i = k; i < n; ++i) {
            // Rows are compared by pivot size relative to their own scale, so one row with large
            // entries cannot win just by magnitude. For [[0, 1], [1, 0]] column 0 gives 0 and 1,
            // so rows 0 and 1 swap.
            double v = std::fabs(a[i][k]) / scale[i];
            if (v > best) { best = v; p = i; }
        }
        if (!(best > eps)) { singular = true; break; }
        if (p != k) {
            // Swapping row pointers is enough; both matrices and the scales move together.
            std::swap(a[p], a[k]);
            std::swap(r[p], r[k]);
            std::swap(scale[p], scale[k]);
        }
        const double piv = a[k][k];
        // Dividing the pivot row and then clearing column k in every other row, above and below,
        // leaves work as the identity and result as the inverse.
        for (int j = 0; j < n; ++j) { a[k][j] /= piv; r[k][j] /= piv; }
        for (int l = 0; l < n; ++l) {
            if (l == k) continue;
            const double f = a[l][k];
            if (f == 0.0) continue;
            for (int j = 0; j < n; ++j) { a[l][j] -= f * a[k][j]; r[l][j] -= f * r[k][j]; }
        }
    }
    delete[] scale;
    delete work;
    // A final check rejects overflow produced during elimination.
    if (!singular)
        for (int i = 0; i < n && !singular; ++i)
            for (int j = 0; j < n; ++j)
                if (!std::isfinite(r[i][j])) { singular = true; break; }
    if (singular) {
        delete result;
        return nullptr;
    }
    return result;
}

// For example, n = 3 gives 1000 + 900 = 1900 rotations.
int Matrix::maxJacobiRotations(int n) { return 1000 + 100 * n * n; }

// Overwrites this matrix: afterwards its diagonal holds the eigenvalues and V's columns the
// matching eigenvectors. Each step removes the largest off-diagonal entry, and the loop stops once
// every off-diagonal entry is at most 1e-7. A 0×0 or 1×1 matrix gets the identity back at once.
Matrix* Matrix::eigen()
{
    if (m_rows != m_cols) return nullptr;
    const int n = m_rows;
    Matrix* V = new Matrix(n, n);
    V->zeroize();
    for (int i = 0; i < n; ++i) V->m_entries[i][i] = 1.0;
    if (n < 2) return V;

    double** a = m_entries;
    double** v = V->m_entries;
    int p = 0, q = 1;
    const int cap = maxJacobiRotations(n);
    for (int rotations = 0;; ++rotations) {
        double m = 0.0;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (std::fabs(a[i][j]) > m) { m = std::fabs(a[i][j]); p = i; q = j; }
        if (!(m > 1e-7)) break;
        if (rotations >= cap) {
            std::cerr << "Matrix::eigen: no convergence after " << cap
                      << " rotations (largest off-diagonal entry " << m << ")" << std::endl;
            break;
        }
        const double apq = a[p][q];
        const double app = a[p][p];
        const double aqq = a[q][q];
        double c, s, cos2, sin2;
        const double theta = (aqq - app) * 0.5 / apq;
        if (theta != 0.0) {
            const double r = std::sqrt(theta * theta + 1.0);
            cos2 = theta / r;
            sin2 = 1.0 / r;
            // 1 / (r + theta), written to avoid cancellation when theta < 0.
            const double t = theta > 0.0 ? 1.0 / (r + theta) : r - theta;
            c = 1.0 / std::sqrt(t * t + 1.0);
            s = t * c;
        } else {
            // Equal diagonal entries call for a 45° rotation: c = s = 1/√2.
            c = s = 0.7071067811865476;
            cos2 = 0.0;
            sin2 = 1.0;
        }
        const double h = (apq + a[q][p]) / 2.0;
        const double mean = (app + aqq) / 2.0;
        // The p and q diagonal entries are updated directly from the rotation angle; the pair's
        // off-diagonal entries are then set to zero.
        a[p][p] = mean + (app - aqq) / 2.0 * cos2 - h * sin2;
        a[q][q] = mean + (aqq - app) / 2.0 * cos2 + h * sin2;
        a[p][q] = a[q][p] = 0.0;
        for (int i = 0; i < n; ++i) {
            if (i == p || i == q) continue;
            const double ip = a[i][p], iq = a[i][q];
            a[i][p] = ip * c - iq * s;
            a[i][q] = ip * s + iq * c;
            const double pi = a[p][i], qi = a[q][i];
            a[p][i] = pi * c - qi * s;
            a[q][i] = pi * s + qi * c;
        }
        // V accumulates the rotations, so each column stays the eigenvector of the matching
        // diagonal entry.
        for (int i = 0; i < n; ++i) {
            const double ip = v[i][p], iq = v[i][q];
            v[i][p] = ip * c - iq * s;
            v[i][q] = ip * s + iq * c;
        }
    }
    return V;
}

double* Matrix::max_eigen(double* start, double tol)
{
    if (m_rows != m_cols) return nullptr;
    const int n = m_rows;
    double* v = new double[n > 0 ? n : 1];
    // start must hold n values when given; otherwise the start is the uniform unit vector.
    for (int i = 0; i < n; ++i) v[i] = start ? start[i] : 1.0 / std::sqrt(double(n));
    double* w = new double[n > 0 ? n : 1];
    for (int it = 0;; ++it) {
        if (it >= kMaxPowerIterations) {
            std::cerr << "Matrix::max_eigen: no convergence after " << kMaxPowerIterations
                      << " iterations" << std::endl;
            break;
        }
        multiply_double(v, w);
        scaleByLargest(v, n);
        scaleByLargest(w, n);
        // Both vectors are normalized the same way, so the iteration ends when their squared
        // distance is at most tol. v is always left holding the newest iterate.
        const double d = dist(w, v, n);
        std::swap(v, w);
        if (!(d > tol)) break;
    }
    delete[] w;
    // The caller owns the returned array.
    return v;
}

double* Matrix::near_eigen(double* start, double shift, double tol)
{
    if (m_rows != m_cols) return nullptr;
    Matrix shifted(*this);
    // Power iteration on (A − shift·I)⁻¹ converges toward the eigenvector whose eigenvalue lies
    // nearest shift. nullptr comes back when the shifted matrix is singular under inverse's test.
    for (int i = 0; i < m_rows; ++i) shifted.m_entries[i][i] -= shift;
    Matrix* inv = shifted.inverse();
    if (!inv) return nullptr;
    double* v = inv->max_eigen(start, tol);
    delete inv;
    return v;
}

Matrix* Matrix::square_root()
{
    if (m_rows != m_cols) return nullptr;
    const int n = m_rows;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (std::fabs(m_entries[i][j] - m_entries[j][i]) > 1e-10) return nullptr;
    Matrix* c = new Matrix(*this);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            // The matrix is first checked to be symmetric within 1e-10 and then averaged, so eigen
            // works on an exactly symmetric copy.
            const double mean = (c->m_entries[i][j] + c->m_entries[j][i]) / 2.0;
            c->m_entries[i][j] = c->m_entries[j][i] = mean;
        }
    Matrix* V = c->eigen();
    for (int i = 0; i < n; ++i) {
        double d = c->m_entries[i][i];
        // Eigenvalues below −1e-10 reject the matrix; smaller negative values are clamped to 0.
        if (d < -1e-10) {
            delete c;
            delete V;
            return nullptr;
        }
        c->m_entries[i][i] = d > 0.0 ? std::sqrt(d) : 0.0;
    }
    // The result is V·√D. When V is orthogonal, R·Rᵀ = V·D·Vᵀ reproduces the input up to the
    // rotation threshold.
    Matrix* r = (*V) * (*c);
    delete c;
    delete V;
    return r;
}

// Overwrites this matrix during elimination. A zero pivot borrows the first lower row that has a
// nonzero entry in that column, and every other row is then cleared against the pivot.
double* Matrix::trival()
{
    if (m_rows != m_cols) return nullptr;
    const int n = m_rows;
    double** a = m_entries;
    for (int i = 0; i < n; ++i) {
        if (a[i][i] == 0.0) {
            if (i == n - 1) break;
            int j = i + 1;
            while (j < n && a[j][i] == 0.0) ++j;
            if (j < n) row_add(i, j, 1.0);
        }
        if (a[i][i] != 0.0) {
            for (int k = 0; k < n; ++k) {
                if (k == i || a[k][i] == 0.0) continue;
                row_add(k, i, -(a[k][i] / a[i][i]));
            }
        }
    }
    int s = 0;
    double smallest = 1e60;
    for (int i = 0; i < n; ++i)
        if (std::fabs(a[i][i]) < smallest) { smallest = std::fabs(a[i][i]); s = i; }
    // nullptr comes back when every diagonal entry exceeds 0.01 in magnitude, meaning no near-zero
    // pivot was found.
    if (n == 0 || smallest > 0.01) return nullptr;
    double* x = new double[n];
    for (int i = 0; i < n; ++i) {
        // The weakest pivot's component is fixed at 1, and each other component solves its row
        // against it. Rows with a tiny pivot or a tiny coupling get 0.
        if (i == s) { x[i] = 1.0; continue; }
        if (std::fabs(a[i][i]) < 1e-7 || std::fabs(a[i][s]) < 1e-7) x[i] = 0.0;
        else x[i] = -a[i][s] / a[i][i];
    }
    return x;
}

}  // namespace Teskel

/*
 * Allocates and frees 1-based tables and solves square systems by LU factorisation with complete
 * pivoting: gecp factors a copy and records row and column swaps in p and q, which gausselim
 * undoes during substitution.
 */
#include "conformal/GaussElim.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <utility>

double** matrix(int n, int m)
{
    // With nothrow new, allocation failure is reported by a message, not an exception.
    double** a = new (std::nothrow) double*[n + 1];
    if (!a) {
        std::printf("matrix stuff didn`t work\n");
        return nullptr;
    }
    bool failed = false;
    for (int i = 0; i <= n; ++i) {
        a[i] = new (std::nothrow) double[m + 1];
        if (!a[i]) failed = true;
    }
    if (failed) std::printf("matrix stuff didn`t work\n");
    return a;
}

void delete_matrix(double** a, int n, int /*m*/)
{
    if (!a) return;
    for (int i = 0; i <= n; ++i) delete[] a[i];
    delete[] a;
}

int gecp(double** a, int* p, int* q, double** ain, int n, int m)
{
    double big = 0.0;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= m; ++j) {
            a[i][j] = ain[i][j];
            if (std::fabs(ain[i][j]) > big) big = std::fabs(ain[i][j]);
        }
    for (int i = 1; i <= n; ++i) p[i] = i;
    for (int j = 1; j <= m; ++j) q[j] = j;
    // Pivots count as zero at or below the largest entry times double machine epsilon, so an
    // all-zero matrix fails at the first pivot.
    const double tol = big * 2.2204e-16;
    const int kmax = (n < m ? n : m) - 1;

    for (int k = 1; k <= kmax; ++k) {
        int pr = k, pc = k;
        double best = -1.0;
        // The largest entry of the trailing block moves to (k, k), rows by swapping pointers and
        // columns entry by entry; [[1,2],[3,4]] becomes [[4,3],[2,1]] with p = q = (2, 1),
        // multiplier 0.5 and last pivot -0.5.
        for (int j = k; j <= m; ++j)
            for (int i = k; i <= n; ++i)
                if (std::fabs(a[i][j]) > best) { best = std::fabs(a[i][j]); pr = i; pc = j; }
        if (pc != k) {
            for (int i = 1; i <= n; ++i) std::swap(a[i][k], a[i][pc]);
            std::swap(q[k], q[pc]);
        }
        if (pr != k) {
            std::swap(a[k], a[pr]);
            std::swap(p[k], p[pr]);
        }
        if (!(std::fabs(a[k][k]) > tol)) return 0;
        for (int i = k + 1; i <= n; ++i) {
            a[i][k] /= a[k][k];
            for (int j = k + 1; j <= m; ++j) a[i][j] -= a[i][k] * a[k][j];
        }
    }
    // The loop stops one step short: a tall table picks its last pivot in column m only, a wide
    // one in row n only.
    if (n > m) {
        int pr = m;
        for (int i = m + 1; i <= n; ++i)
            if (std::fabs(a[i][m]) > std::fabs(a[pr][m])) pr = i;
        if (pr != m) {
            std::swap(a[m], a[pr]);
            std::swap(p[m], p[pr]);
        }
        if (!(std::fabs(a[m][m]) > tol)) return 0;
        for (int i = m + 1; i <= n; ++i) a[i][m] /= a[m][m];
        return 1;
    }
    if (n < m) {
        int pc = n;
        for (int j = n + 1; j <= m; ++j)
            if (std::fabs(a[n][j]) > std::fabs(a[n][pc])) pc = j;
        if (pc != n) {
            for (int i = 1; i <= n; ++i) std::swap(a[i][n], a[i][pc]);
            std::swap(q[n], q[pc]);
        }
        return 1;
    }
    // Square: the last pivot decides singularity as well.
    if (n >= 1 && !(std::fabs(a[n][n]) > tol)) return 0;
    return 1;
}

int gausselim(double* x, double** A, double* b, int n, double** LU)
{
    if (n <= 0) return 1;
    int* p = new int[n + 1];
    int* q = new int[n + 1];
    double* y = new double[n + 1];
    int ok = gecp(LU, p, q, A, n, n);
    if (ok) {
        for (int i = 1; i <= n; ++i) {
            // L has a unit diagonal and its rows follow p, so b is read through p.
            double s = b[p[i]];
            for (int j = 1; j < i; ++j) s -= LU[i][j] * y[j];
            y[i] = s;
        }
        for (int i = 1; i <= n; ++i) x[i] = 0.0;
        for (int l = n; l >= 1; --l) {
            double s = y[l];
            for (int j = l + 1; j <= n; ++j) s -= LU[l][j] * x[q[j]];
            // Columns follow q, so the l-th pivot solves for x[q[l]].
            x[q[l]] = s / LU[l][l];
        }
        for (int i = 1; i <= n && ok; ++i)
            if (!std::isfinite(x[i])) ok = 0;
    }
    if (!ok)
        for (int i = 1; i <= n; ++i) x[i] = 0.0;
    delete[] p;
    delete[] q;
    delete[] y;
    return ok;
}

// Gaussian elimination with complete pivoting on 1-based tables: an n x m
// table made by matrix(n, m) has rows and columns 1..n and 1..m (row 0 and
// column 0 are allocated and unused).
#ifndef TESKEL_CONFORMAL_GAUSSELIM_H
#define TESKEL_CONFORMAL_GAUSSELIM_H

// A table of n + 1 rows of m + 1 doubles, uninitialised.
double** matrix(int n, int m);
// Frees a table made by matrix(n, m); a null table is ignored.
void delete_matrix(double** a, int n, int m);
// Copies ain into a and factors it in place (L below, U on and above the
// diagonal); p and q receive the row and column permutations. Returns 1 on
// success and 0 when a pivot, the last one included, is too small.
int gecp(double** a, int* p, int* q, double** ain, int n, int m);
// Solves A x = b (n x n) using LU as working storage. Returns 1 on success;
// on a singular system, or one whose solution is not finite, returns 0 and
// sets x[1..n] to 0.
int gausselim(double* x, double** A, double* b, int n, double** LU);

#endif

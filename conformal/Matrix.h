// Small dense matrices of doubles: products, inverse, Jacobi eigen
// decomposition, power iteration, square root and null vectors.
#ifndef TESKEL_CONFORMAL_MATRIX_H
#define TESKEL_CONFORMAL_MATRIX_H

namespace Teskel {

class Point;

// Four doubles, components 0..3; used as a 4-vector operand.
struct Quaternion {
    double v[4];
    Quaternion() : v{0.0, 0.0, 0.0, 0.0} {}
    Quaternion(double a, double b, double c, double d) : v{a, b, c, d} {}
    double& operator[](int i) { return v[i]; }
    double operator[](int i) const { return v[i]; }
};

// Dense row-major matrix; every row is its own array so that rows can be
// swapped by pointer. Entry (i, j) is m_entries[i][j], 0-based. Operations
// returning a Matrix* or double* hand a new object to the caller, or null when
// the shapes do not fit.
class Matrix {
public:
    int m_rows;
    int m_cols;
    double** m_entries;

    Matrix(int rows, int cols);
    // n x n outer product: entry (i, j) = u[i] * v[j].
    Matrix(double* u, double* v, int n);
    Matrix(const Matrix& other);
    Matrix& operator=(const Matrix& other);
    ~Matrix();

    Matrix* copy();
    // Copies the overlapping top-left block into *dst.
    void copy(Matrix*& dst);

    void zeroize();
    void operator*=(double s);
    Matrix& operator/=(double s);
    void operator+=(const Matrix& other);
    void operator-=(const Matrix& other);
    Matrix* operator+(const Matrix& other);
    Matrix* operator-(const Matrix& other);
    // Row i += s * row j.
    void row_add(int i, int j, double s);
    // Divides every entry by the largest absolute entry (when >= 1e-20).
    void normalizem();
    // Divides v[0..n-1] by its signed entry of largest magnitude.
    void normalizev(double*& v, int n);
    // Squared Euclidean distance of two n-vectors.
    double dist(double* a, double* b, int n);

    Matrix* operator*(const Matrix& b);
    Matrix* transpose();
    double* operator*(double* v);
    void multiply_double(double* x, double* y);
    double quad(double* u, double* v);
    Quaternion operator*(const Quaternion& q);
    // out = transpose(this) * p for a 3 x 3 matrix; other shapes throw
    // std::bad_exception.
    void MatrixTimesPoint(Point p, Point& out);

    // Inverse by Gauss-Jordan elimination with scaled partial pivoting;
    // null when the matrix is not square, holds a non-finite entry or is
    // singular to working precision.
    Matrix* inverse();
    // Cyclic Jacobi by largest element, in place: the diagonal receives the
    // eigenvalues, the returned matrix the eigenvectors (columns).
    Matrix* eigen();
    // Dominant eigenvector by power iteration.
    double* max_eigen(double* start, double tol);
    // Eigenvector of the eigenvalue nearest to shift (inverse iteration).
    double* near_eigen(double* start, double shift, double tol);
    // B with B * B^T = this, for a symmetric positive semidefinite matrix.
    Matrix* square_root();
    // A null vector of a singular square matrix; destroys the matrix.
    double* trival();

    // Caps on the iterative routines; reaching one is reported on the error
    // stream and the current approximation is returned.
    static int maxJacobiRotations(int n);
    static const int kMaxPowerIterations = 100000;

private:
    void allocate(int rows, int cols);
    void release();
};

}  // namespace Teskel

#endif

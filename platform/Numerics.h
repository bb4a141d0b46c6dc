// The numeric services behind the runtime components and the engine:
// dense inverse and SVD, sparse solve, sparse eigenpairs of smallest
// magnitude and cubic scattered-data interpolation. Plain types only, so
// that the heavy template code stays in the few files that implement them.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace Teskel {
namespace Numerics {

// Reported by every service when it cannot deliver a sound result.
class NumericError : public std::runtime_error {
 public:
  explicit NumericError(const std::string& what) : std::runtime_error(what) {}
};

// Column-major dense matrix: entry (i, j) at data[j * rows + i].
struct Dense {
  std::size_t rows = 0;
  std::size_t cols = 0;
  std::vector<double> data;

  Dense() = default;
  Dense(std::size_t r, std::size_t c) : rows(r), cols(c), data(r * c, 0.0) {}
  double& operator()(std::size_t i, std::size_t j) { return data[j * rows + i]; }
  double operator()(std::size_t i, std::size_t j) const { return data[j * rows + i]; }
};

// Sparse matrix as (row, column, value) triplets, counted from 0;
// repeated places add up.
struct Triplets {
  std::size_t rows = 0;
  std::size_t cols = 0;
  std::vector<int> row;
  std::vector<int> col;
  std::vector<double> value;
};

extern const char* const kSingularMessage;

// Inverse of a square matrix; a singular or badly conditioned matrix is an
// error, never a matrix of infinities.
Dense inverse(const Dense& a);

// a = U * S * V^T with S of a's shape holding the singular values in
// decreasing order on its diagonal; U and V square and orthogonal.
void svd(const Dense& a, Dense& u, Dense& s, Dense& v);

// Solution of A x = b (least squares when A is not square). A singular or
// rank-deficient system is an error.
std::vector<double> solveSparse(const Triplets& a, const std::vector<double>& b);

// The k eigenpairs of smallest magnitude of a square sparse matrix:
// vectors is n x k, values k x k diagonal, both in descending order of the
// eigenvalue, so the pair of smallest magnitude comes last.
void smallestEigenpairs(const Triplets& a, int k, Dense& vectors, Dense& values);

// C1 piecewise-cubic interpolation of the scattered values z at (x, y),
// evaluated at the points (xi, yi); NaN outside the convex hull of the data.
// Points given more than once are merged and their values averaged.
std::vector<double> griddataCubic(const std::vector<double>& x, const std::vector<double>& y,
                                  const std::vector<double>& z, const std::vector<double>& xi,
                                  const std::vector<double>& yi);

// Makes a threaded BLAS under the sparse factorizations run on one thread.
void useSingleThreadedBlas();

}  // namespace Numerics
}  // namespace Teskel

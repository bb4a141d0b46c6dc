// Dense inverse and singular value decomposition.
#include "platform/Numerics.h"

#include <Eigen/Dense>

#include <cmath>
#include <limits>

namespace Teskel {
namespace Numerics {

const char* const kSingularMessage = "Matrix is singular to working precision.";

namespace {

// Dense keeps its values column by column, the same order as Eigen's default matrix, so a plain
// map carries them across without reordering.
Eigen::MatrixXd toEigen(const Dense& a) {
  return Eigen::Map<const Eigen::MatrixXd>(a.data.data(), Eigen::Index(a.rows), Eigen::Index(a.cols));
}

Dense fromEigen(const Eigen::MatrixXd& m) {
  Dense d(std::size_t(m.rows()), std::size_t(m.cols()));
  Eigen::Map<Eigen::MatrixXd>(d.data.data(), m.rows(), m.cols()) = m;
  return d;
}

bool allFinite(const Dense& a) {
  for (double v : a.data)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

Dense inverse(const Dense& a) {
  if (a.rows != a.cols) throw NumericError("Matrix must be square.");
  // A 0 x 0 matrix has the empty inverse.
  if (a.rows == 0) return Dense();
  if (!allFinite(a)) throw NumericError("Matrix contains values that are not finite.");
  const Eigen::MatrixXd m = toEigen(a);
  Eigen::PartialPivLU<Eigen::MatrixXd> lu(m);
  // The reciprocal condition estimate stays at machine precision or above
  // for every matrix whose inverse carries at least one correct digit.
  const double rcond = lu.rcond();
  // The negated comparison also catches a NaN estimate; e.g. an rcond of 1e-17 is below epsilon
  // (about 2.2e-16) and counts as singular.
  if (!(rcond >= std::numeric_limits<double>::epsilon())) throw NumericError(kSingularMessage);
  Eigen::MatrixXd inv = lu.inverse();
  // Overflow in the computed inverse is reported as singularity too.
  if (!inv.allFinite()) throw NumericError(kSingularMessage);
  return fromEigen(inv);
}

void svd(const Dense& a, Dense& u, Dense& s, Dense& v) {
  if (!allFinite(a)) throw NumericError("Input to SVD must not contain NaN or Inf.");
  const Eigen::MatrixXd m = toEigen(a);
  Eigen::JacobiSVD<Eigen::MatrixXd> dec(m, Eigen::ComputeFullU | Eigen::ComputeFullV);
  u = fromEigen(dec.matrixU());
  v = fromEigen(dec.matrixV());
  // S takes the input's shape with zeros off the diagonal. The min(rows, cols) singular values,
  // largest first, fill that diagonal to match the full U and V.
  s = Dense(a.rows, a.cols);
  const Eigen::VectorXd& sv = dec.singularValues();  // decreasing
  for (Eigen::Index i = 0; i < sv.size(); ++i) s(std::size_t(i), std::size_t(i)) = sv(i);
}

}  // namespace Numerics
}  // namespace Teskel

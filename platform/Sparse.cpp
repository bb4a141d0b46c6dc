// Sparse linear solves and sparse eigenpairs of smallest magnitude.
#include "platform/Numerics.h"

#include <Eigen/CholmodSupport>
#include <Eigen/Dense>
#include <Eigen/OrderingMethods>
#include <Eigen/SparseCore>
#include <Eigen/SparseQR>
#include <Spectra/GenEigsRealShiftSolver.h>
#include <Spectra/SymEigsShiftSolver.h>

#include <dlfcn.h>
#include <umfpack.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <numeric>

namespace Teskel {
namespace Numerics {

namespace {

using SpMat = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;
using Vec = Eigen::VectorXd;

SpMat toEigen(const Triplets& t) {
  if (t.row.size() != t.col.size() || t.row.size() != t.value.size())
    throw NumericError("Index and value arrays must have the same length.");
  std::vector<Eigen::Triplet<double, int>> trips;
  trips.reserve(t.row.size());
  for (std::size_t k = 0; k < t.row.size(); ++k) {
    if (t.row[k] < 0 || std::size_t(t.row[k]) >= t.rows || t.col[k] < 0 || std::size_t(t.col[k]) >= t.cols)
      throw NumericError("Index exceeds matrix dimensions.");
    if (!std::isfinite(t.value[k])) throw NumericError("Matrix contains values that are not finite.");
    trips.emplace_back(t.row[k], t.col[k], t.value[k]);
  }
  SpMat m(Eigen::Index(t.rows), Eigen::Index(t.cols));
  m.setFromTriplets(trips.begin(), trips.end());
  m.makeCompressed();
  return m;
}

bool isSymmetric(const SpMat& a) {
  if (a.rows() != a.cols()) return false;
  const SpMat at = a.transpose();
  const double scale = a.norm();
  return (a - at).norm() <= 1e-14 * scale;
}

bool hasPositiveDiagonal(const SpMat& a) {
  const Vec d = a.diagonal();
  return d.size() > 0 && (d.array() > 0.0).all();
}

// A solution is accepted when it is finite and leaves a residual at the
// level of rounding errors of the data.
bool acceptable(const SpMat& a, const Vec& x, const Vec& b) {
  if (!x.allFinite()) return false;
  const double r = (a * x - b).norm();
  const double scale = a.norm() * x.norm() + b.norm();
  return r <= 1e-8 * scale || r == 0.0;
}

// Rank-revealing least-squares solve: the last resort for systems the
// direct factorizations could not handle, and the only way for rectangular
// ones. A rank below the column count is reported, never papered over.
Vec solveByQR(const SpMat& a, const Vec& b) {
  Eigen::SparseQR<SpMat, Eigen::COLAMDOrdering<int>> qr;
  qr.compute(a);
  if (qr.info() != Eigen::Success || qr.rank() < a.cols()) throw NumericError(kSingularMessage);
  Vec x = qr.solve(b);
  if (qr.info() != Eigen::Success || !x.allFinite()) throw NumericError(kSingularMessage);
  return x;
}

// CHOLMOD's Cholesky factorization, quiet, with its condition estimate.
// Surface meshes give factors whose supernodes are small: the simplicial
// factorization is as fast there and needs no BLAS. From some ten thousand
// rows on, nested dissection (METIS) orders a surface Laplacian with about a
// sixth less fill than minimum degree, which makes the factorization and
// every solve faster.
class Cholesky : public Eigen::CholmodDecomposition<SpMat, Eigen::Lower> {
 public:
  explicit Cholesky(Eigen::Index n) {
    cholmod().print = 0;
    setMode(Eigen::CholmodSimplicialLLt);
    if (n >= 10000) {
      cholmod().nmethods = 1;
      cholmod().method[0].ordering = CHOLMOD_METIS;
    }
  }
  // Reciprocal condition estimate of the factorized matrix (0 when none).
  double rcond() { return info() == Eigen::Success ? cholmod_rcond(m_cholmodFactor, &cholmod()) : 0.0; }
};

// UMFPACK's LU factorization of a square matrix, kept for repeated solves.
class LU {
 public:
  explicit LU(const SpMat& a) : m_a(a) {
    umfpack_di_defaults(m_control);
    m_control[UMFPACK_PRL] = 0;
    const int n = int(a.rows());
    int status = umfpack_di_symbolic(n, n, m_a.outerIndexPtr(), m_a.innerIndexPtr(), m_a.valuePtr(), &m_symbolic,
                                     m_control, m_info);
    if (status == UMFPACK_OK)
      status = umfpack_di_numeric(m_a.outerIndexPtr(), m_a.innerIndexPtr(), m_a.valuePtr(), m_symbolic, &m_numeric,
                                  m_control, m_info);
    m_ok = status == UMFPACK_OK;
    m_rcond = m_ok ? m_info[UMFPACK_RCOND] : 0.0;
  }
  ~LU() {
    if (m_numeric) umfpack_di_free_numeric(&m_numeric);
    if (m_symbolic) umfpack_di_free_symbolic(&m_symbolic);
  }
  LU(const LU&) = delete;
  LU& operator=(const LU&) = delete;

  // False when the factorization failed or met a zero pivot.
  bool ok() const { return m_ok; }
  // Ratio of the smallest to the largest pivot: a rough reciprocal
  // condition estimate.
  double rcond() const { return m_rcond; }
  void solve(const double* b, double* x) const {
    double info[UMFPACK_INFO];
    umfpack_di_solve(UMFPACK_A, m_a.outerIndexPtr(), m_a.innerIndexPtr(), m_a.valuePtr(), x, b, m_numeric,
                     m_control, info);
  }

 private:
  SpMat m_a;
  void* m_symbolic = nullptr;
  void* m_numeric = nullptr;
  double m_control[UMFPACK_CONTROL];
  double m_info[UMFPACK_INFO];
  bool m_ok = false;
  double m_rcond = 0.0;
};

// Pivot ratios below this make the factorization suspect; the
// rank-revealing solve then decides.
const double kSuspectRcond = 1e-12;

}  // namespace

void useSingleThreadedBlas() {
  static bool done = false;
  if (done) return;
  done = true;
  // Whichever BLAS the loader picked: tell it to stay on one thread.
  typedef void (*SetThreads)(int);
  const char* names[] = {"openblas_set_num_threads", "goto_set_num_threads", "MKL_Set_Num_Threads",
                         "mkl_set_num_threads", "bli_thread_set_num_threads", "omp_set_num_threads"};
  for (const char* name : names) {
    if (void* f = dlsym(RTLD_DEFAULT, name)) reinterpret_cast<SetThreads>(f)(1);
  }
}

std::vector<double> solveSparse(const Triplets& t, const std::vector<double>& bv) {
  useSingleThreadedBlas();
  const SpMat a = toEigen(t);
  if (bv.size() != t.rows) throw NumericError("Matrix dimensions must agree.");
  if (a.rows() == 0 || a.cols() == 0) return std::vector<double>(t.cols, 0.0);
  const Vec b = Eigen::Map<const Vec>(bv.data(), Eigen::Index(bv.size()));
  Vec x;
  bool done = false;
  if (a.rows() == a.cols() && a.rows() > 0) {
    if (isSymmetric(a) && hasPositiveDiagonal(a)) {
      Cholesky llt(a.rows());
      llt.compute(a);
      if (llt.info() == Eigen::Success && llt.rcond() >= kSuspectRcond) {
        x = llt.solve(b);
        done = llt.info() == Eigen::Success && acceptable(a, x, b);
      }
    }
    if (!done) {
      const LU lu(a);
      if (lu.ok() && lu.rcond() >= kSuspectRcond) {
        x.resize(a.cols());
        lu.solve(b.data(), x.data());
        done = acceptable(a, x, b);
      }
    }
  }
  if (!done) x = solveByQR(a, b);
  return std::vector<double>(x.data(), x.data() + x.size());
}

namespace {

// (A - sigma I)^-1 for Spectra, factorized once when the shift is set.
// Symmetric positive definite shifted matrices go to CHOLMOD; anything
// else to UMFPACK.
class ShiftInvert {
 public:
  using Scalar = double;

  ShiftInvert(const SpMat& a, bool symmetric) : m_a(a), m_symmetric(symmetric) {}

  Eigen::Index rows() const { return m_a.rows(); }
  Eigen::Index cols() const { return m_a.cols(); }

  void set_shift(double sigma) {
    SpMat identity(m_a.rows(), m_a.cols());
    identity.setIdentity();
    const SpMat shifted = m_a - sigma * identity;
    m_llt.reset();
    m_lu.reset();
    if (m_symmetric) {
      m_llt.reset(new Cholesky(m_a.rows()));
      m_llt->compute(shifted);
      if (m_llt->info() == Eigen::Success) return;
      m_llt.reset();
    }
    m_lu.reset(new LU(shifted));
    if (!m_lu->ok()) throw NumericError(kSingularMessage);
  }

  void perform_op(const double* in, double* out) const {
    Eigen::Map<const Vec> x(in, m_a.rows());
    Eigen::Map<Vec> y(out, m_a.rows());
    if (m_llt)
      y = m_llt->solve(x);
    else
      m_lu->solve(in, out);
  }

 private:
  const SpMat& m_a;
  bool m_symmetric;
  std::unique_ptr<Cholesky> m_llt;
  std::unique_ptr<LU> m_lu;
};

struct Pair {
  double value;
  Vec vector;
};

// Orders by decreasing magnitude, ties by decreasing value: the pair of
// smallest magnitude ends last.
void sortDescending(std::vector<Pair>& pairs) {
  std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& p, const Pair& q) {
    if (std::fabs(p.value) != std::fabs(q.value)) return std::fabs(p.value) > std::fabs(q.value);
    return p.value > q.value;
  });
}

// A real vector from a complex eigenvector of a real eigenvalue: turned so
// that its largest component is real, then normalised.
Vec realVector(const Eigen::VectorXcd& v) {
  Eigen::Index big = 0;
  v.cwiseAbs().maxCoeff(&big);
  const std::complex<double> phase = std::abs(v(big)) > 0 ? std::conj(v(big)) / std::abs(v(big)) : 1.0;
  Vec r = (v * phase).real();
  const double n = r.norm();
  if (n > 0) r /= n;
  return r;
}

std::vector<Pair> denseSmallest(const SpMat& a, bool symmetric, int k) {
  const Eigen::MatrixXd m(a);
  std::vector<Pair> all;
  if (symmetric) {
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> es(m);
    if (es.info() != Eigen::Success) throw NumericError("Eigen decomposition did not converge.");
    for (Eigen::Index i = 0; i < m.rows(); ++i) all.push_back({es.eigenvalues()(i), es.eigenvectors().col(i)});
    std::stable_sort(all.begin(), all.end(),
                     [](const Pair& p, const Pair& q) { return std::fabs(p.value) < std::fabs(q.value); });
  } else {
    Eigen::EigenSolver<Eigen::MatrixXd> es(m);
    if (es.info() != Eigen::Success) throw NumericError("Eigen decomposition did not converge.");
    std::vector<Eigen::Index> order(std::size_t(m.rows()));
    std::iota(order.begin(), order.end(), Eigen::Index(0));
    std::stable_sort(order.begin(), order.end(), [&](Eigen::Index p, Eigen::Index q) {
      return std::abs(es.eigenvalues()(p)) < std::abs(es.eigenvalues()(q));
    });
    for (int i = 0; i < k; ++i) {
      const std::complex<double> v = es.eigenvalues()(order[std::size_t(i)]);
      if (std::fabs(v.imag()) > 1e-8 * std::max(1.0, std::fabs(v.real())))
        throw NumericError("The eigenvalues of smallest magnitude are complex.");
      all.push_back({v.real(), realVector(es.eigenvectors().col(order[std::size_t(i)]))});
    }
  }
  all.resize(std::size_t(k));
  return all;
}

// Shift below zero: a Laplacian of a closed surface is singular, and a
// shift just left of the spectrum keeps the shifted matrix positive
// definite while leaving the order of the smallest eigenvalues unchanged.
double negativeShift(const SpMat& a) {
  double scale = 0.0;
  for (Eigen::Index j = 0; j < a.outerSize(); ++j)
    for (SpMat::InnerIterator it(a, j); it; ++it) scale = std::max(scale, std::fabs(it.value()));
  if (scale == 0.0) scale = 1.0;
  return -1e-7 * scale;
}

std::vector<Pair> spectraSmallest(const SpMat& a, bool symmetric, int k) {
  const Eigen::Index n = a.rows();
  const Eigen::Index ncv = std::min<Eigen::Index>(n, std::max<Eigen::Index>(2 * k + 1, 20));
  ShiftInvert op(a, symmetric);
  std::vector<Pair> pairs;
  for (double sigma = negativeShift(a), tries = 0; tries < 3; sigma *= 10, ++tries) {
    try {
      if (symmetric) {
        Spectra::SymEigsShiftSolver<ShiftInvert> eigs(op, k, ncv, sigma);
        eigs.init();
        eigs.compute(Spectra::SortRule::LargestMagn, 1000, 1e-12);
        if (eigs.info() != Spectra::CompInfo::Successful) throw NumericError("Eigenpairs did not converge.");
        const Vec values = eigs.eigenvalues();
        const Eigen::MatrixXd vectors = eigs.eigenvectors();
        for (Eigen::Index i = 0; i < values.size(); ++i) pairs.push_back({values(i), vectors.col(i)});
      } else {
        const Eigen::Index ncvGeneral = std::min<Eigen::Index>(n, std::max<Eigen::Index>(ncv, k + 3));
        Spectra::GenEigsRealShiftSolver<ShiftInvert> eigs(op, k, ncvGeneral, sigma);
        eigs.init();
        eigs.compute(Spectra::SortRule::LargestMagn, 1000, 1e-12);
        if (eigs.info() != Spectra::CompInfo::Successful) throw NumericError("Eigenpairs did not converge.");
        const Eigen::VectorXcd values = eigs.eigenvalues();
        const Eigen::MatrixXcd vectors = eigs.eigenvectors();
        for (Eigen::Index i = 0; i < values.size(); ++i) {
          // Real arrays cannot carry complex pairs: report them instead of
          // passing on their real parts.
          if (std::fabs(values(i).imag()) > 1e-8 * std::max(1.0, std::fabs(values(i).real())))
            throw NumericError("The eigenvalues of smallest magnitude are complex.");
          pairs.push_back({values(i).real(), realVector(vectors.col(i))});
        }
      }
      return pairs;
    } catch (const NumericError&) {
      // The shift met an eigenvalue: move it further left and try again.
      if (tries == 2) throw;
    }
  }
  return pairs;
}

}  // namespace

void smallestEigenpairs(const Triplets& t, int k, Dense& vectors, Dense& values) {
  useSingleThreadedBlas();
  if (t.rows != t.cols) throw NumericError("Matrix must be square.");
  const SpMat a = toEigen(t);
  const Eigen::Index n = a.rows();
  if (k < 0) throw NumericError("Number of eigenvalues requested must be a non-negative integer.");
  k = int(std::min<Eigen::Index>(k, n));
  std::vector<Pair> pairs;
  if (k > 0) {
    const bool symmetric = isSymmetric(a);
    // Spectra needs room for a Krylov space beyond the wanted pairs.
    const bool small = n < 40 || 2 * Eigen::Index(k) + 2 > n;
    pairs = small ? denseSmallest(a, symmetric, k) : spectraSmallest(a, symmetric, k);
  }
  sortDescending(pairs);
  vectors = Dense(std::size_t(n), pairs.size());
  values = Dense(pairs.size(), pairs.size());
  for (std::size_t c = 0; c < pairs.size(); ++c) {
    values(c, c) = pairs[c].value;
    for (Eigen::Index r = 0; r < n; ++r) vectors(std::size_t(r), c) = pairs[c].vector(r);
  }
}

}  // namespace Numerics
}  // namespace Teskel

/*
 * Reads, replaces and extends the per-point feature values of a 4-D contour object, merges several
 * objects and compares two of them. Every walk goes through forEachContour, so values line up with
 * points in file order. Contours whose index lies beyond m_features are skipped by the feature
 * walks, and featurePoints counts points the same way, so its count matches what those walks
 * visit.
 */
#include <cmath>
#include <stdexcept>

#include "ZRKStat/ZRKStr.h"

namespace Teskel {

std::size_t ZRK4DStr::featurePoints() const {
  std::size_t n = 0;
  if (m_features.empty()) return 0;
  forEachContour([&](int i) {
    if (static_cast<std::size_t>(i) < m_features.size()) n += m_features[i].size();
  });
  return n;
}

std::vector<double> ZRK4DStr::FeatureList(int k) const {
  std::vector<double> out;
  if (m_features.empty()) return out;
  forEachContour([&](int i) {
    if (static_cast<std::size_t>(i) >= m_features.size()) return;
    for (const std::vector<double>& p : m_features[i]) {
      if (k < 0 || static_cast<std::size_t>(k) >= p.size())
        throw std::out_of_range("feature index " + std::to_string(k) + " beyond the point's feature values");
      out.push_back(p[k]);
    }
  });
  return out;
}

std::vector<ZRKPoint> ZRK4DStr::CoordList() const {
  std::vector<ZRKPoint> out;
  forEachContour([&](int i) { out.insert(out.end(), m_contours[i].begin(), m_contours[i].end()); });
  return out;
}

void ZRK4DStr::ReplaceFeature(std::vector<double>& v) {
  if (m_features.empty()) return;
  // The length is checked against the points that will take a value before anything changes, so a
  // short v throws with the features untouched.
  if (v.size() < featurePoints()) throw std::out_of_range("fewer feature values than points");
  std::size_t c = 0;
  forEachContour([&](int i) {
    if (static_cast<std::size_t>(i) >= m_features.size()) return;
    for (std::vector<double>& p : m_features[i]) {
      // A point read without feature values gets one here, so afterwards every visited point has a
      // feature 0.
      if (p.empty())
        p.push_back(v[c++]);
      else
        p[0] = v[c++];
    }
  });
}

void ZRK4DStr::AddFeature(std::vector<double>& v) {
  if (m_features.empty()) return;
  if (v.size() < featurePoints()) throw std::out_of_range("fewer feature values than points");
  std::size_t c = 0;
  forEachContour([&](int i) {
    if (static_cast<std::size_t>(i) >= m_features.size()) return;
    for (std::vector<double>& p : m_features[i]) p.push_back(v[c++]);
  });
}

void ZRK4DStr::testchange() {
  if (m_features.empty()) return;
  forEachContour([&](int i) {
    if (static_cast<std::size_t>(i) >= m_features.size()) return;
    for (std::vector<double>& p : m_features[i]) {
      if (p.empty()) continue;
      const double first = p[0];
      p.push_back(first);
      p.push_back(first);
    }
  });
}

bool ZRK4DStr::Compare(ZRK4DStr& other) const {
  const std::vector<ZRKPoint> A = other.CoordList();
  const std::vector<ZRKPoint> B = CoordList();
  // With no points in other the loop below has nothing to check, so the answer is true.
  if (A.empty()) return true;
  const std::vector<double> a = other.FeatureList(0);
  const std::vector<double> b = FeatureList(0);
  // Points or first features missing on either side cannot differ everywhere.
  if (B.size() < A.size() || a.size() < A.size() || b.size() < A.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i)
    if (distance(A[i], B[i]) > 1e-5 || std::fabs(a[i] - b[i]) < 1e-5) return false;
  return true;
}

void ZRK4DStr::SimpleMerge(std::vector<ZRK4DStr>& files) {
  bool anyFeatures = !m_features.empty();
  for (const ZRK4DStr& F : files) anyFeatures = anyFeatures || !F.m_features.empty();
  // Feature entries stay one per contour: contours of a file without features
  // get empty entries when another file has them.
  if (anyFeatures) m_features.resize(m_contours.size());

  // New level values count from 1 across all files: two files with levels {0.5, 2.0} and {7.0}
  // give levels 1, 2 and 3, each holding the contours the old value had.
  double n = 1.0;
  for (const ZRK4DStr& F : files) {
    for (double v : F.m_levels) {
      auto range = F.m_levelContours.equal_range(v);
      for (auto it = range.first; it != range.second; ++it) {
        const int i = it->second;
        m_contours.push_back(F.m_contours[i]);
        if (anyFeatures) {
          // A contour with no entry in its file's m_features still gets an empty one, keeping one
          // entry per contour.
          if (static_cast<std::size_t>(i) < F.m_features.size())
            m_features.push_back(F.m_features[i]);
          else
            m_features.emplace_back();
        }
        m_levelContours.emplace(n, static_cast<int>(m_contours.size()) - 1);
      }
      m_levels.push_back(n);
      n += 1.0;
    }
  }
  m_levelNum = static_cast<int>(m_levels.size());
  // m_levelNum follows the levels even when files is empty; only the header numbers need a first
  // file.
  if (files.empty()) return;
  const ZRK4DStr& first = files.front();
  m_width = first.m_width;
  m_height = first.m_height;
  m_xmin = first.m_xmin;
  m_xmax = first.m_xmax;
  m_ymin = first.m_ymin;
  m_ymax = first.m_ymax;
  m_zmin = first.m_zmin;
  m_zmax = first.m_zmax;
}

int ZRK4DStr::FeatureNumber() const {
  for (const auto& c : m_features)
    if (!c.empty()) return static_cast<int>(c.front().size());
  return 0;
}

}  // namespace Teskel

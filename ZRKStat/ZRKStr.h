#ifndef TESKEL_ZRKSTAT_ZRKSTR_H
#define TESKEL_ZRKSTAT_ZRKSTR_H

#include <map>
#include <string>
#include <vector>

#include "ZRKStat/ZRKPoint.h"

namespace Teskel {

// One ZRK contour file in memory: a header (width, height, coordinate ranges,
// level count) and levels of point contours.
//
// File order: the values of m_levels in order; under each value its contours
// as m_levelContours lists them (insertion order); the points of a contour in
// order. A level value that stands twice in m_levels is visited twice.
class ZRKStr {
 public:
  ZRKStr();
  explicit ZRKStr(const char* path);

  // Reads a 3-D contour file, appending its levels and contours and taking the
  // header values it sets; feature values after z are ignored. A file that
  // cannot be opened or holds malformed content prints a message naming the
  // file (and line) on the error stream and ends the process with status -1.
  bool read(const char* path);
  // As read, but returns false with the message in error and leaves the
  // object unchanged instead of ending the process.
  bool tryRead(const char* path, std::string& error);

  // Writes a 3-D contour file; false, with "open file failed!" on the error
  // stream, when the file cannot be created.
  bool write(const char* path) const;

  // Number of points over all contours in file order.
  std::size_t pointCount() const;

  // Calls f(contour index) for every contour in file order.
  template <class F>
  void forEachContour(F f) const {
    for (double v : m_levels) {
      auto range = m_levelContours.equal_range(v);
      for (auto it = range.first; it != range.second; ++it) f(it->second);
    }
  }

  int m_levelNum;
  double m_width;
  double m_height;
  double m_xmin, m_xmax;
  double m_ymin, m_ymax;
  double m_zmin, m_zmax;
  std::multimap<double, int> m_levelContours;
  std::map<double, double> m_zToLevel;
  std::map<double, double> m_levelToZ;
  std::vector<std::vector<ZRKPoint>> m_contours;
  std::vector<double> m_levels;

 protected:
  typedef std::vector<std::vector<std::vector<double>>> Features;
  // Shared reader; features is null for a 3-D read.
  bool readInto(const char* path, Features* features, std::string& error);
  // Shared writer; the point lines come from pointLine(file-order index,
  // contour index, point index).
  template <class Line>
  bool writeWith(const char* path, Line pointLine) const;
};

// A 4-D contour file: every point may carry feature values after its
// coordinates. m_features is empty, or holds one entry per contour, in
// contour index order, with one vector of values per point.
class ZRK4DStr : public ZRKStr {
 public:
  ZRK4DStr() = default;

  // Reads a 4-D file; afterwards m_levelNum is the number of levels read.
  // Failure as for read. Every point line of one file must carry the same
  // number of feature values.
  bool read4D(const char* path);
  bool tryRead4D(const char* path, std::string& error);
  // Writes the object, each point followed by its feature values when
  // m_features is not empty.
  bool write4D(const char* path) const;
  // Writes the object's header and level structure with the k-th point line
  // (file order) taken from points[k] and values[k]. False, with a message,
  // when fewer points or values are given than the object has points.
  bool writePmap(const char* path, std::vector<ZRKPoint> points, std::vector<double> values) const;

  // Feature k of every point in file order. Throws std::out_of_range when a
  // point has no feature k.
  std::vector<double> FeatureList(int k) const;
  // Every point in file order.
  std::vector<ZRKPoint> CoordList() const;
  // Feature 0 of every point, in file order, becomes the next value of v.
  // Throws std::out_of_range, changing nothing, when v is too short.
  void ReplaceFeature(std::vector<double>& v);
  // The next value of v is appended to every point's features. Same check.
  void AddFeature(std::vector<double>& v);
  // Appends two copies of feature 0 to every point's features.
  void testchange();
  // True when every point of other lies within 1e-5 of the point at the same
  // place here and their first features differ by at least 1e-5 everywhere.
  bool Compare(ZRK4DStr& other) const;
  // Appends every contour of every file, one new level per level value met,
  // numbered 1, 2, ...; takes the header numbers of the first file.
  void SimpleMerge(std::vector<ZRK4DStr>& files);
  // Feature count of the first point that has features; 0 without features.
  int FeatureNumber() const;

  Features m_features;

 private:
  std::size_t featurePoints() const;
};

}  // namespace Teskel

#endif

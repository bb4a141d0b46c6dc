/*
 * Parses and writes the tagged text format of contour files. readInto is the one parser: it walks
 * the lines, takes the line after a value tag as that tag's value, reads <point_num=> point lines
 * after each <contour_data=> tag, and builds a copy of the object that replaces it only when the
 * whole file parses. tryRead and tryRead4D return its message, while read and read4D print it and
 * end the process. writeWith writes the header and levels in file order and asks a per-format
 * callback for each point line.
 */
#include "ZRKStat/ZRKStr.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace Teskel {

namespace {

const char* const kSeparators = " \r\n\t";

// The tokens of a line, split at blanks, carriage returns, line feeds and tabs.
std::vector<std::string> tokens(const std::string& line) {
  std::vector<std::string> out;
  std::string::size_type p = line.find_first_not_of(kSeparators);
  while (p != std::string::npos) {
    std::string::size_type e = line.find_first_of(kSeparators, p);
    out.push_back(line.substr(p, e == std::string::npos ? std::string::npos : e - p));
    // After the last token p becomes npos and the loop ends; "  1 2\t3" gives "1", "2" and "3".
    p = e == std::string::npos ? e : line.find_first_not_of(kSeparators, e);
  }
  return out;
}

// The leading number of a token; false when it has none or it is NaN.
bool number(const std::string& token, double& value) {
  const char* s = token.c_str();
  char* end = nullptr;
  value = std::strtod(s, &end);
  // end equal to s means no digits were read; infinities are accepted.
  return end != s && !std::isnan(value);
}

bool integer(const std::string& token, int& value) {
  const char* s = token.c_str();
  char* end = nullptr;
  // strtol sets errno only on overflow, so it is cleared first to tell a clamped result from a
  // real LONG_MAX.
  errno = 0;
  long v = std::strtol(s, &end, 10);
  // Where long is wider than int, the explicit limits reject values that fit a long but not an
  // int.
  if (end == s || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

// Lines of a contour file with their numbers. A line that starts with a NUL
// byte ends the file.
class LineReader {
 public:
  explicit LineReader(const char* path) : m_in(path, std::ios::binary) {}
  bool good() const { return static_cast<bool>(m_in); }
  bool next(std::string& line) {
    if (m_ended || !std::getline(m_in, line)) return false;
    ++m_line;
    // Once a NUL line is met m_ended stays set, so later calls return false without reading
    // further.
    if (!line.empty() && line[0] == '\0') {
      m_ended = true;
      return false;
    }
    return true;
  }
  int line() const { return m_line; }

 private:
  std::ifstream m_in;
  int m_line = 0;
  bool m_ended = false;
};

}  // namespace

ZRKStr::ZRKStr()
    : m_levelNum(0), m_width(0), m_height(0), m_xmin(0), m_xmax(0), m_ymin(0), m_ymax(0), m_zmin(0), m_zmax(0) {}

// The path constructor goes through read, so a bad file ends the process.
ZRKStr::ZRKStr(const char* path) : ZRKStr() { read(path); }

bool ZRKStr::readInto(const char* path, Features* features, std::string& error) {
  LineReader lines(path);
  if (!lines.good()) {
    error = "open file " + std::string(path) + " failed";
    return false;
  }
  auto fail = [&](int line, const std::string& what) {
    error = std::string(path) + ":" + std::to_string(line) + ": " + what;
    return false;
  };

  // Work on copies so that a rejected file leaves the object as it was.
  ZRKStr r(*this);
  // For a 4-D read f starts as the current features so that the padding below can extend them.
  Features f;
  if (features != nullptr) f = *features;
  // Contours read from this file get indices from firstNew on; features of earlier contours stay
  // at lower indices.
  const std::size_t firstNew = r.m_contours.size();
  std::vector<std::vector<std::vector<double>>> newFeatures;

  double* lo[3] = {&r.m_xmin, &r.m_ymin, &r.m_zmin};
  double* hi[3] = {&r.m_xmax, &r.m_ymax, &r.m_zmax};
  // A range that neither a range line nor earlier contours set starts at the
  // first point read.
  bool seeded[3];
  // With contours already present the ranges are taken as set, so new points only widen them.
  for (bool& s : seeded) s = !r.m_contours.empty();

  bool haveLevel = false, haveCount = false;
  double level = 0;
  int count = 0;
  // -1 until the first point of a 4-D read fixes the feature count that every later point must
  // match, 0 included.
  int featureCount = -1;
  std::string line, value;

  while (lines.next(line)) {
    std::vector<std::string> head = tokens(line);
    // Blank lines are skipped; a line's first token decides what it is.
    if (head.empty()) continue;
    const std::string& tag = head[0];
    const int tagLine = lines.line();

    if (tag == "<contour_data=>") {
      if (!haveLevel) return fail(tagLine, "contour before any level");
      if (!haveCount) return fail(tagLine, "contour without a <point_num=> count");
      std::vector<ZRKPoint> contour;
      std::vector<std::vector<double>> contourFeatures;
      for (int i = 0; i < count; ++i) {
        if (!lines.next(line))
          return fail(tagLine, "the file ends after " + std::to_string(i) + " of the contour's " +
                                   std::to_string(count) + " points");
        std::vector<std::string> t = tokens(line);
        ZRKPoint p;
        // Only the first three tokens are coordinates; in a 3-D read any later tokens are dropped.
        if (t.size() < 3 || !number(t[0], p[0]) || !number(t[1], p[1]) || !number(t[2], p[2]))
          return fail(lines.line(), "point line needs three numbers");
        for (int a = 0; a < 3; ++a) {
          if (!seeded[a]) {
            *lo[a] = *hi[a] = p[a];
            seeded[a] = true;
          } else {
            *lo[a] = std::min(*lo[a], p[a]);
            *hi[a] = std::max(*hi[a], p[a]);
          }
        }
        contour.push_back(p);
        if (features == nullptr) continue;
        // t has at least three tokens here, so the subtraction cannot wrap.
        std::vector<double> values(t.size() - 3);
        for (std::size_t k = 3; k < t.size(); ++k)
          if (!number(t[k], values[k - 3])) return fail(lines.line(), "feature value is not a number");
        const int n = static_cast<int>(values.size());
        if (featureCount >= 0 && n != featureCount)
          return fail(lines.line(), "point has " + std::to_string(n) + " feature values where earlier points have " +
                                        std::to_string(featureCount));
        featureCount = n;
        contourFeatures.push_back(std::move(values));
      }
      // The contour's index is the position it takes in m_contours, stored under the level value
      // most recently read.
      r.m_levelContours.emplace(level, static_cast<int>(r.m_contours.size()));
      r.m_contours.push_back(std::move(contour));
      newFeatures.push_back(std::move(contourFeatures));
      continue;
    }

    static const char* const kValueTags[] = {"<width=>",  "<height=>", "<xrange=>",     "<yrange=>",
                                             "<zrange=>", "<levels>",  "<level", "<point_num=>"};
    bool isValueTag = false;
    for (const char* t : kValueTags) isValueTag = isValueTag || tag == t;
    // Unknown tags, including <end of level> and <end>, are skipped; a value tag always consumes
    // the next line as its value.
    if (!isValueTag) continue;

    if (!lines.next(value)) return fail(tagLine, "missing value after " + tag);
    std::vector<std::string> t = tokens(value);
    const int valueLine = lines.line();
    if (tag == "<xrange=>" || tag == "<yrange=>" || tag == "<zrange=>") {
      // tag[1] is 'x', 'y' or 'z', giving axis 0, 1 or 2 into lo and hi.
      const int a = tag[1] - 'x';
      if (t.size() < 2 || !number(t[0], *hi[a]) || !number(t[1], *lo[a]))
        return fail(valueLine, tag + " needs two numbers");
      // A range line counts as a seed, so later points only widen the range it set.
      seeded[a] = true;
    } else if (tag == "<levels>" || tag == "<point_num=>") {
      int n = 0;
      if (t.empty() || !integer(t[0], n)) return fail(valueLine, "value of " + tag + " is not an integer");
      if (tag == "<levels>") {
        // The stated level count is kept as read; a 4-D read replaces it with the number of levels
        // after parsing.
        r.m_levelNum = n;
      } else {
        if (n < 0) return fail(valueLine, "negative point count");
        count = n;
        haveCount = true;
      }
    } else {
      double x = 0;
      if (t.empty() || !number(t[0], x)) return fail(valueLine, "value of " + tag + " is not a number");
      if (tag == "<width=>") {
        r.m_width = x;
      } else if (tag == "<height=>") {
        r.m_height = x;
      } else {
        // The writer's "<level number=>" line splits into "<level" and "number=>", so its first
        // token is the "<level" tag handled here; each such tag adds a level, repeats included.
        r.m_levels.push_back(x);
        level = x;
        haveLevel = true;
      }
    }
  }

  if (features != nullptr) {
    // Keep one feature entry per contour whenever any contour has features.
    if (featureCount > 0 || !f.empty()) {
      // Padding to firstNew gives earlier contours without an entry an empty one, so the new
      // entries land at their contour indices.
      f.resize(firstNew);
      for (auto& c : newFeatures) f.push_back(std::move(c));
    }
    r.m_levelNum = static_cast<int>(r.m_levels.size());
  }

  // Each level is linked to the z of the first point of its first contour; levels without
  // contours, or whose first contour is empty, get no entry.
  for (double v : r.m_levels) {
    auto it = r.m_levelContours.lower_bound(v);
    if (it == r.m_levelContours.end() || it->first != v) continue;
    const std::vector<ZRKPoint>& first = r.m_contours[it->second];
    if (first.empty()) continue;
    // emplace keeps an existing key, so a z or level already mapped, from an earlier read or a
    // repeated level, keeps its first partner.
    r.m_zToLevel.emplace(first[0][2], v);
    r.m_levelToZ.emplace(v, first[0][2]);
  }

  *this = std::move(r);
  if (features != nullptr) *features = std::move(f);
  return true;
}

bool ZRKStr::tryRead(const char* path, std::string& error) { return readInto(path, nullptr, error); }

bool ZRKStr::read(const char* path) {
  std::string error;
  if (!tryRead(path, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(-1);
  }
  return true;
}

std::size_t ZRKStr::pointCount() const {
  std::size_t n = 0;
  forEachContour([&](int i) { n += m_contours[i].size(); });
  return n;
}

template <class Line>
bool ZRKStr::writeWith(const char* path, Line pointLine) const {
  std::FILE* fp = std::fopen(path, "w");
  if (fp == nullptr) {
    std::fprintf(stderr, "open file failed!\n");
    return false;
  }
  // Width and height use %g while ranges use six decimals, so a range read back is rounded to
  // 1e-6.
  std::fprintf(fp, "<width=>\n%g\n<height=>\n%g\n", m_width, m_height);
  std::fprintf(fp, "<xrange=>\n%0.6f %0.6f\n", m_xmin, m_xmax);
  std::fprintf(fp, "<yrange=>\n%0.6f %0.6f\n", m_ymin, m_ymax);
  std::fprintf(fp, "<zrange=>\n%0.6f %0.6f\n", m_zmin, m_zmax);
  std::fprintf(fp, "<levels>\n%d\n", m_levelNum);
  // k counts points across all contours in file order, the index writePmap uses into its vectors.
  std::size_t k = 0;
  for (double v : m_levels) {
    std::fprintf(fp, "<level number=>\n%0.6f\n", v);
    auto range = m_levelContours.equal_range(v);
    for (auto it = range.first; it != range.second; ++it) {
      const std::vector<ZRKPoint>& c = m_contours[it->second];
      std::fprintf(fp, "<point_num=>\n%d\n<contour_data=>\n", static_cast<int>(c.size()));
      for (std::size_t j = 0; j < c.size(); ++j) pointLine(fp, k++, it->second, j);
    }
    std::fprintf(fp, "<end of level>\n");
  }
  std::fprintf(fp, "<end>\n");
  // ferror catches failed prints and fclose a failed flush, so either makes the result false.
  bool ok = !std::ferror(fp);
  if (std::fclose(fp) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "write file %s failed\n", path);
  return ok;
}

bool ZRKStr::write(const char* path) const {
  // Only coordinates are written; a ZRK4DStr's features are dropped.
  return writeWith(path, [&](std::FILE* fp, std::size_t, int c, std::size_t j) {
    const ZRKPoint& p = m_contours[c][j];
    std::fprintf(fp, "%0.6f %0.6f %0.6f\n", p[0], p[1], p[2]);
  });
}

bool ZRK4DStr::read4D(const char* path) {
  std::string error;
  if (!tryRead4D(path, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(-1);
  }
  return true;
}

bool ZRK4DStr::tryRead4D(const char* path, std::string& error) { return readInto(path, &m_features, error); }

bool ZRK4DStr::write4D(const char* path) const {
  return writeWith(path, [&](std::FILE* fp, std::size_t, int c, std::size_t j) {
    const ZRKPoint& p = m_contours[c][j];
    std::fprintf(fp, "%0.6f %0.6f %0.6f", p[0], p[1], p[2]);
    // Points without a feature entry get a coordinate-only line.
    if (static_cast<std::size_t>(c) < m_features.size() && j < m_features[c].size())
      for (double x : m_features[c][j]) std::fprintf(fp, " %0.6f", x);
    std::fputc('\n', fp);
  });
}

bool ZRK4DStr::writePmap(const char* path, std::vector<ZRKPoint> points, std::vector<double> values) const {
  const std::size_t n = pointCount();
  // pointCount walks the same file order as writeWith, so k stays below n and every points[k] and
  // values[k] exists.
  if (points.size() < n || values.size() < n) {
    std::fprintf(stderr, "value map %s needs %zu points and values, got %zu and %zu\n", path, n, points.size(),
                 values.size());
    return false;
  }
  // The object's own coordinates and features are not used; the k-th line is points[k] followed by
  // values[k].
  return writeWith(path, [&](std::FILE* fp, std::size_t k, int, std::size_t) {
    std::fprintf(fp, "%0.6f %0.6f %0.6f %0.6f\n", points[k][0], points[k][1], points[k][2], values[k]);
  });
}

}  // namespace Teskel

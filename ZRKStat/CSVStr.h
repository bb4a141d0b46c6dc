#ifndef TESKEL_ZRKSTAT_CSVSTR_H
#define TESKEL_ZRKSTAT_CSVSTR_H

#include <map>

namespace Teskel {

// One row of numbers kept in a comma-separated text file. Cells are indexed
// 0, 1, 2, ... in reading order; the lines of a file make one long row.
class CSVStr {
 public:
  // Adds the cells of the file under indices counted from 0; an index already
  // in the row keeps its value. False when the file cannot be opened.
  bool load(const char* path);
  // Writes every value as "%f," with nothing else. False when the file
  // cannot be written.
  bool write(const char* path) const;
  // Adds the value under the index equal to the number of values.
  void addback(double value);

  std::map<int, double> m_values;
};

}  // namespace Teskel

#endif

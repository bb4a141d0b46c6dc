/*
 * Reads and writes the comma-separated row kept in the index-to-value map, turning each cell into
 * its leading number.
 */
#include "ZRKStat/CSVStr.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace Teskel {

namespace {

double cellValue(const std::string& cell) {
  // Leading number of the cell; 0 when it starts with none.
  return std::strtod(cell.c_str(), nullptr);
}

}  // namespace

bool CSVStr::load(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  int index = 0;
  std::string line;
  while (std::getline(in, line)) {
    std::string::size_type start = 0;
    while (true) {
      std::string::size_type comma = line.find(',', start);
      if (comma == std::string::npos) {
        // A trailing comma leaves nothing after it, so "1,2," gives two cells, while an empty cell
        // between commas counts as 0: "1,,3" gives 1, 0, 3.
        if (start < line.size()) m_values.emplace(index++, cellValue(line.substr(start)));
        break;
      }
      m_values.emplace(index++, cellValue(line.substr(start, comma - start)));
      start = comma + 1;
    }
  }
  return true;
}

bool CSVStr::write(const char* path) const {
  std::FILE* fp = std::fopen(path, "w");
  if (fp == nullptr) return false;
  // Values go out with no line breaks, so the file reads back as one line whose trailing comma
  // load ignores.
  for (const auto& kv : m_values) std::fprintf(fp, "%f,", kv.second);
  bool ok = !std::ferror(fp);
  if (std::fclose(fp) != 0) ok = false;
  return ok;
}

void CSVStr::addback(double value) { m_values.emplace(static_cast<int>(m_values.size()), value); }

}  // namespace Teskel

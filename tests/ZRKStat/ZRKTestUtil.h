#ifndef TESKEL_TESTS_ZRKSTAT_ZRKTESTUTIL_H
#define TESKEL_TESTS_ZRKSTAT_ZRKTESTUTIL_H

#include <fstream>
#include <sstream>
#include <string>

namespace zrktest {

inline void writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const char* const kHeader =
    "<width=>\n2\n<height=>\n3\n<xrange=>\n0 10\n<yrange=>\n0 10\n<zrange=>\n0 10\n<levels>\n2\n";

}  // namespace zrktest

#endif

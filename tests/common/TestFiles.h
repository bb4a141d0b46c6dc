/*
 * Text file helpers for the tests, both opened in binary mode so that line breaks pass unchanged.
 */
#ifndef TESKEL_TESTS_COMMON_TESTFILES_H
#define TESKEL_TESTS_COMMON_TESTFILES_H

// File helpers shared by the test suites.

#include <fstream>
#include <sstream>
#include <string>

namespace testfiles {

// Replaces any existing file; a failed open writes nothing and reports nothing.
inline void writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A file that cannot be opened yields an empty string.
inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace testfiles

#endif

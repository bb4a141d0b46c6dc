#ifndef TESKEL_TESTS_COMMON_TESTFILES_H
#define TESKEL_TESTS_COMMON_TESTFILES_H

// File helpers shared by the test suites.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace testfiles {

// Every test runs in a folder of its own under the scratch directory, so that
// tests run in parallel never share a file. Including this header turns it on
// for the whole test executable.
class OwnFolderPerTest : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& info) override {
    std::string dir = std::string(info.test_suite_name()) + "." + info.name();
    ::mkdir(dir.c_str(), 0755);
    if (::chdir(dir.c_str()) != 0) std::abort();
  }
  void OnTestEnd(const testing::TestInfo&) override {
    if (::chdir("..") != 0) std::abort();
  }
};

inline const bool kOwnFolders = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new OwnFolderPerTest);
  return true;
}();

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

}  // namespace testfiles

#endif

#ifndef TESKEL_TESTS_ZRKSTAT_ZRKTESTUTIL_H
#define TESKEL_TESTS_ZRKSTAT_ZRKTESTUTIL_H

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace zrktest {

// Every test runs in a folder of its own under the scratch directory, so that
// tests run in parallel never share a file.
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

const char* const kHeader =
    "<width=>\n2\n<height=>\n3\n<xrange=>\n0 10\n<yrange=>\n0 10\n<zrange=>\n0 10\n<levels>\n2\n";

}  // namespace zrktest

#endif

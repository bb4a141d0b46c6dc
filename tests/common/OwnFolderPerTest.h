#ifndef TESKEL_TESTS_COMMON_OWNFOLDERPERTEST_H
#define TESKEL_TESTS_COMMON_OWNFOLDERPERTEST_H

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace testfiles {

// Every test runs in a folder of its own under the scratch directory, so that
// tests run in parallel never share a file. Including this header turns it on
// for the whole test executable; suites that set up files in
// SetUpTestSuite must not include it.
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

}  // namespace testfiles

#endif

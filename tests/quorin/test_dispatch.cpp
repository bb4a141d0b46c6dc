/*
 * Checks the quorin switch dispatch: with no switch it prints the usage template from the test
 * data, with every "%s" replaced by the program path; unknown switches stay silent with status 0.
 * The command table must hold 62 distinct names in a fixed order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "RunProgram.h"
#include "quorin/Dispatch.h"

namespace {

std::string expectedUsage(const std::string& program) {
  std::string text = readText(std::string(TESKEL_TEST_DATA) + "/quorin/usage.txt");
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "%s") == 0) {
      out += program;
      // Skips the 's' of the "%s" pair just replaced.
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

TEST(QuorinDispatch, NoSwitchPrintsUsageOnErrorStream) {
  RunResult r = runProgram(QUORIN_BIN, {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, expectedUsage(QUORIN_BIN));
  int lines = 0;
  for (char c : r.err) lines += (c == '\n');
  // The usage text must be exactly 79 lines.
  EXPECT_EQ(lines, 79);
}

TEST(QuorinDispatch, UnknownSwitchesDoNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {"mesh.m"},
      {"-rectile", "a.m", "b.m", "c.m"},   // usage line, but no command
      {"-Anchors", "L", "a.m", "b.m"},     // letter case matters
      {"-anchors ", "L", "a.m", "b.m"},    // trailing blank
      {"-meshrange", "a.m"},
  };
  for (const auto& args : cases) {
    RunResult r = runProgram(QUORIN_BIN, args);
    // An unknown or misspelt switch must exit 0 with both streams empty.
    EXPECT_EQ(r.status, 0) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
    EXPECT_EQ(r.err, "") << args[0];
  }
}

TEST(QuorinDispatch, TableHoldsEverySwitchOnce) {
  int n = 0;
  const Teskel::Command* table = Teskel::commandTable(&n);
  ASSERT_EQ(n, 62);
  EXPECT_STREQ(table[0].name, "-addnormal");
  EXPECT_STREQ(table[61].name, "-GeneralMidSepHippoTopBot");
  // Every pair of names is compared, so any duplicate fails.
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) EXPECT_STRNE(table[i].name, table[j].name);
}

}  // namespace

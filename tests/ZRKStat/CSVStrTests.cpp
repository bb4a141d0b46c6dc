/*
 * Checks that CSVStr loads comma-separated numbers into a map from cell index to value and writes
 * them back as text. Each case writes its input with writeText, then loads it into a fresh row.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ZRKStat/CSVStr.h"
#include "ZRKTestUtil.h"

using namespace Teskel;

// Indices run on across lines. An empty cell or one that is not a number, such as "x", loads as 0,
// and nothing after a final comma adds no cell. The "\r" in "1,2,\r\n" does count as a cell, so it
// becomes index 2 with value 0.
TEST(CSVStr, LoadsCellsAcrossLines) {
  struct Case {
    std::string text;
    std::map<int, double> row;
  } cases[] = {
      {"1.5,2.5,\n3.5,\n", {{0, 1.5}, {1, 2.5}, {2, 3.5}}},
      {"1,,3", {{0, 1}, {1, 0}, {2, 3}}},
      {",\n", {{0, 0}}},
      {"1,2,\r\n", {{0, 1}, {1, 2}, {2, 0}}},
      {"\n\n 4 ,x,-2e1", {{0, 4}, {1, 0}, {2, -20}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    zrktest::writeText("row.csv", c.text);
    CSVStr row;
    EXPECT_TRUE(row.load("row.csv"));
    EXPECT_EQ(row.m_values, c.row) << c.text;
  }

  // Loading into a filled row only adds the indices beyond it.
  zrktest::writeText("row.csv", "7,8,9,");
  CSVStr row;
  row.m_values = {{0, 1}};
  row.load("row.csv");
  EXPECT_EQ(row.m_values, (std::map<int, double>{{0, 1}, {1, 8}, {2, 9}}));
  EXPECT_FALSE(row.load("missing.csv"));
}

TEST(CSVStr, WriteAndReadBack) {
  CSVStr row;
  row.addback(0.5);
  row.addback(12);
  row.addback(1.0 / 3);
  ASSERT_TRUE(row.write("out.csv"));
  // Every value is written with six decimals and followed by a comma, so 1.0 / 3 reads back as
  // 0.333333.
  EXPECT_EQ(zrktest::readText("out.csv"), "0.500000,12.000000,0.333333,");
  CSVStr back;
  back.load("out.csv");
  EXPECT_EQ(back.m_values, (std::map<int, double>{{0, 0.5}, {1, 12}, {2, 0.333333}}));

  CSVStr empty;
  ASSERT_TRUE(empty.write("empty.csv"));
  EXPECT_EQ(zrktest::readText("empty.csv"), "");
  // Writing fails when the folder does not exist.
  EXPECT_FALSE(empty.write("no_such_dir/x.csv"));
}

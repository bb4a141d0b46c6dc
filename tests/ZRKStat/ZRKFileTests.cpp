/*
 * Tests how ZRKStr and ZRK4DStr read and write contour files. The tests cover the exact text
 * layout the writers produce, the reader's tolerant rules, and the file-and-line error messages
 * for malformed input. They also check that the plain readers end the process on failure. Files
 * are written with writeText and compared through readText as raw strings, so every number format
 * and line break is checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZRKStat/ZRKStr.h"
#include "ZRKTestUtil.h"

using namespace Teskel;
using zrktest::kHeader;
using zrktest::readText;
using zrktest::writeText;

TEST(ZRKFile, WriterLayoutAndReadBack) {
  ZRK4DStr z;
  z.m_width = 1.23456789;
  z.m_height = 40;
  z.m_xmin = 1;
  z.m_xmax = 2;
  z.m_ymin = 3;
  z.m_ymax = 4;
  z.m_zmin = 5;
  z.m_zmax = 6;
  z.m_levelNum = 7;  // written as it stands
  z.m_contours = {{ZRKPoint(1, 3, 5), ZRKPoint(2, 4, 5)}, {ZRKPoint(1.5, 3.5, 6)}, {ZRKPoint(1, 4, 5)}};
  z.m_features = {{{0.5}, {0.25}}, {{1}}, {{2}}};
  z.m_levels = {1, 2};
  // Level 1.0 is listed for contours 0 and 2, and the writer emits both under level 1 in that
  // order. Contour 1 goes under level 2.
  z.m_levelContours = {{1.0, 0}, {2.0, 1}, {1.0, 2}};

  ASSERT_TRUE(z.write4D("a.zrk4"));
  // The width is written with six significant digits (1.23456789 becomes 1.23457), the height as
  // 40, ranges and level values with six decimals, and <levels> with m_levelNum as it stands.
  const std::string head =
      "<width=>\n1.23457\n<height=>\n40\n<xrange=>\n1.000000 2.000000\n<yrange=>\n3.000000 4.000000\n"
      "<zrange=>\n5.000000 6.000000\n<levels>\n7\n";
  EXPECT_EQ(readText("a.zrk4"),
            head +
                "<level number=>\n1.000000\n<point_num=>\n2\n<contour_data=>\n"
                "1.000000 3.000000 5.000000 0.500000\n2.000000 4.000000 5.000000 0.250000\n"
                "<point_num=>\n1\n<contour_data=>\n1.000000 4.000000 5.000000 2.000000\n<end of level>\n"
                "<level number=>\n2.000000\n<point_num=>\n1\n<contour_data=>\n"
                "1.500000 3.500000 6.000000 1.000000\n<end of level>\n<end>\n");

  ZRK4DStr back;
  ASSERT_TRUE(back.read4D("a.zrk4"));
  // Reading counts the level blocks, 2, instead of keeping the 7 that was written.
  EXPECT_EQ(back.m_levelNum, 2);
  EXPECT_DOUBLE_EQ(back.m_width, 1.23457);
  EXPECT_EQ(back.CoordList().size(), 4u);
  // Values follow level order, so the second contour of level 1 (value 2) comes before level 2's
  // value 1.
  EXPECT_EQ(back.FeatureList(0), (std::vector<double>{0.5, 0.25, 2, 1}));
  // Each level is linked to the z of its points: level 1 to 5, and z 6 to level 2.
  EXPECT_EQ(back.m_levelToZ.at(1.0), 5.0);
  EXPECT_EQ(back.m_zToLevel.at(6.0), 2.0);
  EXPECT_DOUBLE_EQ(back.m_xmin, 1);
  EXPECT_DOUBLE_EQ(back.m_zmax, 6);

  // Written again, the file is the same but for the level count.
  ASSERT_TRUE(back.write4D("b.zrk4"));
  std::string again = readText("b.zrk4");
  // The heads differ only in the digit of <levels>, so they have the same length, and cutting at
  // head.size() compares the level blocks exactly.
  EXPECT_EQ(again.substr(head.size()), readText("a.zrk4").substr(head.size()));

  // The 3-D reader drops the features; write4D of a file without features is 3-D.
  ZRKStr flat("a.zrk4");
  // ZRKStr keeps the file's <levels> value, 7, where read4D counts the blocks.
  EXPECT_EQ(flat.m_levelNum, 7);
  ASSERT_TRUE(flat.write("c.zrk"));
  ZRK4DStr noFeatures;
  ASSERT_TRUE(noFeatures.read4D("c.zrk"));
  EXPECT_TRUE(noFeatures.m_features.empty());
  ASSERT_TRUE(noFeatures.write4D("d.zrk"));
  std::string c = readText("c.zrk"), d = readText("d.zrk");
  EXPECT_EQ(c.find(" 0.500000"), std::string::npos);
  // The comparison starts at the first level tag because the heads differ: c keeps 7, and d has
  // the 2 that read4D counted.
  EXPECT_EQ(d.substr(d.find("<level number=>")), c.substr(c.find("<level number=>")));
}

TEST(ZRKFile, ReaderRules) {
  // Levels 5 over three blocks; tags behind other text; blanks before tags and
  // values; a contour reusing the previous count; no end tags; a last line
  // without its line break.
  writeText("rules.zrk",
            "<width=>\n 2\n<height=>  trailing words\n 3\nnote <levels>\n9\n<levels>\n5\n"
            "<xrange=>\n10 20\n  <level number=>\n1\n<point_num=>\n2\n<contour_data=>\n"
            "12 1 0\n18 2 0\n<contour_data=>\n13 1 0\n14 1 0\n<end of level>\n"
            "<level number=>\n2\n<point_num=>\n1\n<contour_data=>\n15 1 0\n"
            "<level number=>\n3\n<point_num=>\n1\n<contour_data=>\n16 1 7");
  ZRKStr z("rules.zrk");
  // The later <levels> value, 5, replaces the 9 found after "note". The 3-D reader keeps 5
  // although only three level blocks follow.
  EXPECT_EQ(z.m_levelNum, 5);
  EXPECT_EQ(z.m_width, 2);
  EXPECT_EQ(z.m_height, 3);
  EXPECT_EQ(z.m_levels, (std::vector<double>{1, 2, 3}));
  // The second <contour_data=> of level 1 reuses the count 2, which gives contours of 2, 2, 1 and
  // 1 points.
  ASSERT_EQ(z.m_contours.size(), 4u);
  EXPECT_EQ(z.m_contours[1].size(), 2u);
  EXPECT_EQ(z.m_contours[3][0][2], 7);
  // Despite the line "10 20" for the x range, xmin and xmax are the points' extremes, 12 and 18.
  EXPECT_DOUBLE_EQ(z.m_xmin, 12);
  EXPECT_DOUBLE_EQ(z.m_xmax, 18);
  // No range lines for y and z: the points' bounding box.
  EXPECT_DOUBLE_EQ(z.m_ymin, 1);
  EXPECT_DOUBLE_EQ(z.m_ymax, 2);
  EXPECT_DOUBLE_EQ(z.m_zmax, 7);
  // Levels 1 and 2 start at z = 0: the first level keeps that z.
  EXPECT_EQ(z.m_zToLevel.at(0.0), 1.0);
  EXPECT_EQ(z.m_levelToZ.at(2.0), 0.0);

  ASSERT_TRUE(z.write("rules_out.zrk"));
  // The writer keeps 5 in <levels>, while read4D of the same source counts its three blocks.
  EXPECT_NE(readText("rules_out.zrk").find("<levels>\n5\n"), std::string::npos);
  ZRK4DStr four;
  ASSERT_TRUE(four.read4D("rules.zrk"));
  EXPECT_EQ(four.m_levelNum, 3);

  // A level value standing twice writes its contours twice.
  z.m_levels.push_back(1);
  ASSERT_TRUE(z.write("twice.zrk"));
  ZRKStr twice("twice.zrk");
  // Three level entries plus level 1 again give 4 + 2 = 6 contours.
  EXPECT_EQ(twice.m_contours.size(), 6u);
}

// Each malformed file must fail with the file name, a line number and a message, and must leave
// the target untouched. m_levels is set to {42} beforehand, so it shows any partial load, and no
// contour may be kept.
TEST(ZRKFile, MalformedFilesAreRejected) {
  const std::string lvl = std::string(kHeader) + "<level number=>\n1\n";
  struct Case {
    std::string text;
    bool fourD;
    std::string message;
  } cases[] = {
      {lvl + "<point_num=>\n3\n<contour_data=>\n1 2 3\n4 5 6\n<end of level>\n<end>\n", false,
       ":20: point line needs three numbers"},
      {lvl + "<point_num=>\n1\n<contour_data=>\n1 2\n", false, ":18: point line needs three numbers"},
      {lvl + "<point_num=>\n2\n<contour_data=>\n1 2 3\n", false, ":17: the file ends after 1 of the contour's 2 points"},
      {"<width=>\n", false, ":1: missing value after <width=>"},
      {"<width=>\n<height=>\n3\n", false, ":2: value of <width=> is not a number"},
      {"<xrange=>\n5\n", false, ":2: <xrange=> needs two numbers"},
      {"<levels>\nfive\n", false, ":2: value of <levels> is not an integer"},
      {std::string(kHeader) + "<point_num=>\n1\n<contour_data=>\n1 2 3\n", false, ":15: contour before any level"},
      {lvl + "<contour_data=>\n1 2 3\n", false, ":15: contour without a <point_num=> count"},
      {lvl + "<point_num=>\n-1\n<contour_data=>\n", false, ":16: negative point count"},
      {lvl + "<point_num=>\n2\n<contour_data=>\n1 2 3 0.5\n1 2 3\n", true,
       ":19: point has 0 feature values where earlier points have 1"},
      {lvl + "<point_num=>\n1\n<contour_data=>\n1 2 3 x\n", true, ":18: feature value is not a number"},
      {lvl + "<point_num=>\n1\n<contour_data=>\nnan 2 3\n", false, ":18: point line needs three numbers"},
  };
  for (const Case& c : cases) {
    writeText("bad.zrk", c.text);
    ZRK4DStr z;
    z.m_levels = {42};
    std::string error;
    // The try variants return false and fill error, whereas read4D and the constructor end the
    // process.
    bool ok = c.fourD ? z.tryRead4D("bad.zrk", error) : z.tryRead("bad.zrk", error);
    EXPECT_FALSE(ok) << c.text;
    EXPECT_EQ(error, "bad.zrk" + c.message);
    EXPECT_EQ(z.m_levels, std::vector<double>{42});
    EXPECT_TRUE(z.m_contours.empty());
  }
}

// On an unreadable or malformed file, the plain readers print the message with its file and line
// and exit with status 255.
TEST(ZRKFileDeathTest, ReadersEndTheRunOnBadFiles) {
  EXPECT_EXIT(ZRKStr("missing.zrk"), testing::ExitedWithCode(255), "open file missing.zrk failed");
  writeText("bad.zrk", "<width=>\n");
  ZRK4DStr z;
  EXPECT_EXIT(z.read4D("bad.zrk"), testing::ExitedWithCode(255), "bad.zrk:1: missing value after <width=>");
}

TEST(ZRKFile, ValueMapAndUnwritablePaths) {
  writeText("src.zrk", std::string(kHeader) +
                           "<level number=>\n1\n<point_num=>\n2\n<contour_data=>\n1 1 1 9\n2 2 1 9\n<end of level>\n"
                           "<level number=>\n2\n<point_num=>\n1\n<contour_data=>\n3 3 2 9\n<end of level>\n<end>\n");
  ZRK4DStr z;
  ASSERT_TRUE(z.read4D("src.zrk"));
  std::vector<ZRKPoint> pts = {ZRKPoint(0, 0, 0), ZRKPoint(1, 0, 0), ZRKPoint(2, 0, 0)};
  // writePmap keeps z's contour layout, two points and then one, and fills it in order with the
  // given points and values as a fourth column.
  ASSERT_TRUE(z.writePmap("p.zrk", pts, {0.1, 0.2, 0.3}));
  std::string text = readText("p.zrk");
  EXPECT_NE(text.find("<point_num=>\n2\n<contour_data=>\n0.000000 0.000000 0.000000 0.100000\n"
                      "1.000000 0.000000 0.000000 0.200000\n<end of level>\n"),
            std::string::npos);
  EXPECT_NE(text.find("2.000000 0.000000 0.000000 0.300000\n<end of level>\n<end>\n"), std::string::npos);

  // Failures are reported on stderr, which is captured here to check the messages.
  testing::internal::CaptureStderr();
  // One value for three points fails, and the report names the file.
  EXPECT_FALSE(z.writePmap("short.zrk", pts, {0.1}));
  EXPECT_FALSE(z.write("no_such_dir/x.zrk"));
  EXPECT_FALSE(z.write4D("no_such_dir/x.zrk"));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("open file failed!\n"), std::string::npos);
  EXPECT_NE(err.find("short.zrk"), std::string::npos);
}

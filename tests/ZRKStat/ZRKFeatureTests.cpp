/*
 * Exercises the per-point feature values of ZRK4DStr: listing them in level order, replacing or
 * appending a whole feature column, comparing two files and merging several. Most tests start from
 * fourD, which writes a small 4-D contour file and reads it back with read4D, so every point and
 * feature value is known beforehand. Files without features are produced by reading a 4-D file
 * with the 3-D ZRKStr and writing it out again.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ZRKStat/ZRKStr.h"
#include "ZRKTestUtil.h"

using namespace Teskel;
using zrktest::kHeader;
using zrktest::writeText;

namespace {

// Level 1: contours of two points (features 1, 2) and one point (3);
// level 2: one point (4). Points lie at x = feature value.
ZRK4DStr fourD(const std::string& name = "f.zrk4") {
  // kHeader supplies the width, the height, the ranges and a level count of 2 ahead of the two
  // level blocks.
  writeText(name, std::string(kHeader) +
                      "<level number=>\n1\n<point_num=>\n2\n<contour_data=>\n1 0 0 1\n2 0 0 2\n"
                      "<point_num=>\n1\n<contour_data=>\n3 0 0 3\n<end of level>\n"
                      "<level number=>\n2\n<point_num=>\n1\n<contour_data=>\n4 0 1 4\n<end of level>\n<end>\n");
  ZRK4DStr z;
  z.read4D(name.c_str());
  return z;
}

// Keeps only the first coordinate of each point, which fourD sets to the feature value, so point
// lists compare as plain numbers.
std::vector<double> xs(const std::vector<ZRKPoint>& pts) {
  std::vector<double> out;
  for (const ZRKPoint& p : pts) out.push_back(p[0]);
  return out;
}

}  // namespace

TEST(ZRKFeatures, ListReplaceAdd) {
  ZRK4DStr z = fourD();
  EXPECT_EQ(z.FeatureNumber(), 1);
  EXPECT_EQ(z.FeatureList(0), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(xs(z.CoordList()), (std::vector<double>{1, 2, 3, 4}));

  std::vector<double> same = z.FeatureList(0);
  z.ReplaceFeature(same);
  EXPECT_EQ(z.FeatureList(0), same);
  std::vector<double> longer = {10, 20, 30, 40, 50};
  // The list is cut to the four points: 50 is dropped.
  z.ReplaceFeature(longer);
  EXPECT_EQ(z.FeatureList(0), (std::vector<double>{10, 20, 30, 40}));

  std::vector<double> extra = {5, 6, 7, 8};
  // Each point gains a second value, so FeatureNumber goes from 1 to 2 and feature index 1 reads
  // back the appended list.
  z.AddFeature(extra);
  EXPECT_EQ(z.FeatureNumber(), 2);
  EXPECT_EQ(z.FeatureList(1), extra);

  ZRK4DStr t = fourD();
  // As the checks below show, testchange leaves three features, with copies of feature 0 in
  // features 1 and 2.
  t.testchange();
  EXPECT_EQ(t.FeatureNumber(), 3);
  EXPECT_EQ(t.FeatureList(1), t.FeatureList(0));
  EXPECT_EQ(t.FeatureList(2), t.FeatureList(0));

  // Too few values or a feature no point has: nothing changes.
  std::vector<double> shortList = {1, 2};
  ZRK4DStr u = fourD();
  // With 2 values for 4 points, both calls throw std::out_of_range, and so does asking for feature
  // 1 when each point has only feature 0.
  EXPECT_THROW(u.AddFeature(shortList), std::out_of_range);
  EXPECT_THROW(u.ReplaceFeature(shortList), std::out_of_range);
  EXPECT_THROW(u.FeatureList(1), std::out_of_range);
  EXPECT_EQ(u.FeatureList(0), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(u.FeatureNumber(), 1);

  // A level value standing twice lists its contours twice.
  u.m_levels.push_back(1);
  // Listing walks m_levels, so the levels 1, 2, 1 give the three level-1 values, then the one of
  // level 2, then the level-1 values again.
  EXPECT_EQ(u.FeatureList(0), (std::vector<double>{1, 2, 3, 4, 1, 2, 3}));
  EXPECT_EQ(u.CoordList().size(), 7u);
}

// The 3-D round trip loses the feature column. Replacing, adding and testchange then change
// nothing and throw nothing, and feature lists come back empty, while the coordinates still match
// the 4-D original.
TEST(ZRKFeatures, FileWithoutFeatures) {
  ZRK4DStr z = fourD();
  ZRKStr flat("f.zrk4");
  ASSERT_TRUE(flat.write("flat.zrk"));
  ZRK4DStr f;
  ASSERT_TRUE(f.read4D("flat.zrk"));
  std::vector<double> v = {9, 9, 9, 9};
  f.ReplaceFeature(v);
  f.AddFeature(v);
  f.testchange();
  EXPECT_TRUE(f.m_features.empty());
  EXPECT_TRUE(f.FeatureList(0).empty());
  EXPECT_EQ(f.FeatureNumber(), 0);
  EXPECT_EQ(xs(f.CoordList()), xs(z.CoordList()));
}

// Identical files compare false, and files differing only in feature values compare true in both
// directions. After a point moves, the result is false again.
TEST(ZRKFeatures, Compare) {
  ZRK4DStr a = fourD();
  ZRK4DStr b = fourD();
  EXPECT_FALSE(a.Compare(b));
  std::vector<double> shifted = {2, 3, 4, 5};
  b.ReplaceFeature(shifted);
  EXPECT_TRUE(a.Compare(b));
  EXPECT_TRUE(b.Compare(a));

  ZRK4DStr empty;
  EXPECT_TRUE(a.Compare(empty));
  // The other file has points this one lacks.
  EXPECT_FALSE(empty.Compare(a));
  // m_contours[2] is the level-2 contour, which follows the two contours of level 1; index 1 of
  // its first point is y.
  b.m_contours[2][0][1] = 0.5;  // move the point of level 2
  EXPECT_FALSE(a.Compare(b));
}

TEST(ZRKFeatures, SimpleMerge) {
  ZRK4DStr two = fourD("two.zrk4");
  two.m_levels.push_back(1);  // level 1 twice
  writeText("one.zrk4", "<width=>\n7\n<height=>\n8\n<xrange=>\n-1 1\n<yrange=>\n-2 2\n<zrange=>\n-3 3\n"
                        "<level number=>\n5\n<point_num=>\n1\n<contour_data=>\n0 0 0 9\n<end of level>\n"
                        "<level number=>\n6\n<end of level>\n<end>\n");
  ZRK4DStr one;
  ASSERT_TRUE(one.read4D("one.zrk4"));

  std::vector<ZRK4DStr> files = {one, two};
  ZRK4DStr m;
  m.SimpleMerge(files);
  // Each level entry of the inputs, in file order, gets the next number: one's 5 and 6 become 1
  // and 2, and two's 1, 2, 1 become 3, 4 and 5. The repeated level therefore counts again.
  EXPECT_EQ(m.m_levels, (std::vector<double>{1, 2, 3, 4, 5}));
  EXPECT_EQ(m.m_levelNum, 5);
  // The size and the x, y and z ranges come from the first file.
  EXPECT_EQ(m.m_width, 7);
  EXPECT_EQ(m.m_xmin, one.m_xmin);
  EXPECT_EQ(m.m_ymax, one.m_ymax);
  EXPECT_EQ(m.m_zmax, one.m_zmax);
  // Level 2 has no contours, so it lists nothing, and the values run 9, then two's 1, 2, 3, then
  // 4, then 1, 2, 3 again.
  EXPECT_EQ(m.FeatureList(0), (std::vector<double>{9, 1, 2, 3, 4, 1, 2, 3}));
  EXPECT_EQ(m.m_levelContours.count(2.0), 0u);  // level 6 of the first file had no contours
  EXPECT_TRUE(m.m_zToLevel.empty());

  // A file without features keeps the others' features on their own contours.
  ZRKStr flat("two.zrk4");
  ASSERT_TRUE(flat.write("flat.zrk"));
  ZRK4DStr f;
  ASSERT_TRUE(f.read4D("flat.zrk"));
  std::vector<ZRK4DStr> mixed = {f, one};
  ZRK4DStr mm;
  mm.SimpleMerge(mixed);
  // m_features keeps one entry per contour even though f brings none, and only one's value 9 is
  // listed as feature 0.
  EXPECT_EQ(mm.m_features.size(), mm.m_contours.size());
  EXPECT_EQ(mm.FeatureList(0), (std::vector<double>{9}));
  ASSERT_TRUE(mm.write4D("mixed.zrk4"));
}

/*
 * Checks outputStem and outputName, which turn an input path into a base for output file names by
 * cutting the file name, and never a folder, at its first dot.
 */
#include "Core/OutputStem.h"

#include <gtest/gtest.h>

namespace {

struct StemCase {
  const char* path;
  const char* stem;
};

// Only the last path component is cut, at its first dot; a name that begins with a dot keeps that
// dot, and an empty path stays empty.
TEST(OutputStem, CutsAtFirstDotOfFileName) {
  const StemCase cases[] = {
      {"mesh.m", "mesh"},
      {"mesh", "mesh"},
      {"a/b/mesh.m", "a/b/mesh"},
      {"mesh.fxbd.m", "mesh"},      // first dot of the name, not the last
      {"run.2/s.m", "run.2/s"},     // dots in folders do not cut
      {"./x.m", "./x"},
      {"../data/x.m", "../data/x"},
      {"dir.d/noext", "dir.d/noext"},
      {".hidden.m", ".hidden"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Teskel::outputStem(c.path), c.stem) << "path: " << c.path;
  }
}

TEST(OutputStem, FallbackOnlyWhenNameHasNoDot) {
  // The fallback replaces the stem only when the file name has no dot; a dot in a folder name does
  // not count.
  EXPECT_EQ(Teskel::outputStem("a.b/mesh", "result_fxbd"), "result_fxbd");
  EXPECT_EQ(Teskel::outputStem("a.b/mesh.m", "result_fxbd"), "a.b/mesh");
  // outputName appends the suffix to the stem, so "a/b.m" becomes "a/b_cuv.fm".
  EXPECT_EQ(Teskel::outputName("a/b.m", "_cuv.fm"), "a/b_cuv.fm");
}

}  // namespace

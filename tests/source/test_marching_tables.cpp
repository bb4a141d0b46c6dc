#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string slurp(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The committed tables are what the generator builds from the canonical
// tilings; the generator itself checks every tiling's orientation, face
// boundary and topology and fails on any fault.
TEST(MarchingCubesTables, CommittedTablesMatchGenerator) {
  std::string const src = TESKEL_SOURCE_DIR;
  std::string const python = std::ifstream("/usr/bin/python3").good() ? "/usr/bin/python3" : "python3";
  std::string const cmd =
      python + " " + src + "/source/tools/mc_gen_tables.py generated_mc_tables.cpp";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::string const fresh = slurp("generated_mc_tables.cpp");
  ASSERT_FALSE(fresh.empty());
  EXPECT_TRUE(fresh == slurp(src + "/source/mc_tables.cpp"))
      << "source/mc_tables.cpp is stale: rerun source/tools/mc_gen_tables.py";
}

}  // namespace

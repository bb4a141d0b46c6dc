/*
 * Runs the quorin binary on small mesh files written into the current folder, and checks the exit
 * status, both captured streams and any files it writes. The cases cover usage on too few
 * arguments, removal of dangling vertices, failure to read or write a file, rotation, added
 * normals and the printed parameter range.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "RunProgram.h"

namespace {

TEST(QuorinCommands, TooFewArgumentsPrintUsageAndFail) {
  const std::vector<std::vector<std::string>> cases = {
      {"-addnormal", "in.m"},
      {"-r3rotate", "in.m", "90", "2"},
      {"-autrotventsplit", "0", "a.m", "b.m", "c.m", "d.m"},
      {"-meshparamrange"},
  };
  for (const auto& args : cases) {
    RunResult r = runProgram(QUORIN_BIN, args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
    // Each usage error must print the usage text, which contains this marker, on the error stream
    // only.
    EXPECT_NE(r.err.find("Slice Sharp Edges: "), std::string::npos) << args[0];
  }
}

TEST(QuorinCommands, RemoveDanglingVertexWritesStreamFormat) {
  writeText("dangling.m",
            "# a comment\nVertex 1 0 0 0 {uv=(0 0)}\nVertex 2 1 0 0\nVertex 3 0 1 0\n"
            "Vertex 9 5 5 5\nFace 1 1 2 3 {tag}\nEdge 1 2 {sharp}\n");
  // Vertex 9 is used by no face and must go. The comment line is dropped, and the face's vertex
  // list is written starting from a different corner.
  RunResult r = runProgram(QUORIN_BIN, {"-remdanglingvertex", "dangling.m", "clean.m"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(readText("clean.m"),
            "Vertex 1 0 0 0 {uv=(0 0)}\nVertex 2 1 0 0\nVertex 3 0 1 0\n"
            "Face 1 3 1 2 {tag}\nEdge 1 2 {sharp}\n");
}

TEST(QuorinCommands, UnreadableInputAndUnwritableOutputFail) {
  RunResult r = runProgram(QUORIN_BIN, {"-annulus", "no_such_file.m", "out.m"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no_such_file.m"), std::string::npos);

  writeText("plain.m", "Vertex 1 0 0 0\nVertex 2 1 0 0\nVertex 3 0 1 0\nFace 1 1 2 3\n");
  r = runProgram(QUORIN_BIN, {"-r3rotate", "plain.m", "90", "2", "no_such_dir/out.m"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no_such_dir/out.m"), std::string::npos);

  // "-addnormal" reads with the path reader, which names the file.
  r = runProgram(QUORIN_BIN, {"-addnormal", "missing.m", "out.m"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Error is opening file missing.m"), std::string::npos);
}

TEST(QuorinCommands, RotateAddNormalAndParamRange) {
  writeText("tri.m",
            "Vertex 1 1 0 0 {uv=(0 0)}\nVertex 2 0 1 0 {uv=(2 0.5)}\nVertex 3 0 0 1 {uv=(1 3)}\n"
            "Face 1 1 2 3\n");
  RunResult r = runProgram(QUORIN_BIN, {"-r3rotate", "tri.m", "90", "0", "rot.m"});
  EXPECT_EQ(r.status, 0);
  // About x by 90 degrees the z axis goes to -y (the ten-decimal pi leaves
  // cos at 4.49e-11).
  EXPECT_NE(readText("rot.m").find("Vertex 3 0 -1 4.48966e-11"), std::string::npos);

  r = runProgram(QUORIN_BIN, {"-addnormal", "tri.m", "normal.m"});
  EXPECT_EQ(r.status, 0);
  // The triangle lies in x + y + z = 1, whose unit normal has components 1/sqrt(3), about
  // 0.577350.
  EXPECT_NE(readText("normal.m").find("normal=(0.577350 0.577350 0.577350)"), std::string::npos);

  r = runProgram(QUORIN_BIN, {"-meshparamrange", "tri.m"});
  EXPECT_EQ(r.status, 0);
  // The uv values span [0, 2] in U and [0, 3] in V, and the second line repeats the two widths.
  EXPECT_EQ(r.out, "U: [0 2]  V: [0 3]\ntri.m 2 3\n");

  r = runProgram(QUORIN_BIN, {"-meshparamrange", "absent.m"});
  // For a missing file the ranges keep their starting bounds of 1e10 and -1e10, giving widths of
  // -2e10; the status is not checked here.
  EXPECT_EQ(r.out, "U: [1e+10 -1e+10]  V: [1e+10 -1e+10]\nabsent.m -2e+10 -2e+10\n");
}

}  // namespace

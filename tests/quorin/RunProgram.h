#ifndef TESTS_QUORIN_RUNPROGRAM_H
#define TESTS_QUORIN_RUNPROGRAM_H

#include <string>
#include <vector>

#include "common/TestFiles.h"

using testfiles::readText;
using testfiles::writeText;

// Runs a built program with an argument vector (no shell) and captures its
// exit status and both output streams.
struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

RunResult runProgram(const std::string& program, const std::vector<std::string>& args);

#endif

#ifndef TESKEL_TESTS_COMMON_RUNPROGRAM_H
#define TESKEL_TESTS_COMMON_RUNPROGRAM_H

// Runs a built program of the suite from a test, with an argument vector (no
// shell), and captures its exit status and both output streams.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/TestFiles.h"

struct RunResult {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

// `stdinPath`, when not empty, becomes the program's standard input.
inline RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::string& stdinPath = "") {
  // Unique capture files: test cases may run in parallel in one folder.
  char outPath[] = "run_stdout_XXXXXX";
  char errPath[] = "run_stderr_XXXXXX";
  int o = mkstemp(outPath);
  int e = mkstemp(errPath);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(o, 1);
    dup2(e, 2);
    if (!stdinPath.empty()) {
      int i = open(stdinPath.c_str(), O_RDONLY);
      if (i < 0) _exit(126);
      dup2(i, 0);
    }
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  close(o);
  close(e);
  RunResult r;
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  r.out = testfiles::readText(outPath);
  r.err = testfiles::readText(errPath);
  unlink(outPath);
  unlink(errPath);
  return r;
}

#endif

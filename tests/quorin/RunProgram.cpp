/*
 * Runs a program as a child process with its output and error streams sent to unique temporary
 * files, waits for it to end, and returns the exit status and both captured texts before deleting
 * the files.
 */
#include "RunProgram.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

RunResult runProgram(const std::string& program, const std::vector<std::string>& args) {
  RunResult r;
  // Unique capture files: test cases may run in parallel in one folder.
  char outPath[] = "run_stdout_XXXXXX";
  char errPath[] = "run_stderr_XXXXXX";
  int o = mkstemp(outPath);
  int e = mkstemp(errPath);
  pid_t pid = fork();
  if (pid == 0) {
    // In the child, descriptors 1 and 2 are replaced by the capture files before exec.
    dup2(o, 1);
    dup2(e, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // This is reached only when execv fails; 127 marks that failure.
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  // A child ended by a signal has no exit code, so -1 is stored.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  close(o);
  close(e);
  r.out = readText(outPath);
  r.err = readText(errPath);
  unlink(outPath);
  unlink(errPath);
  return r;
}

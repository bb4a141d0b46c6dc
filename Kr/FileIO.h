// Input and output files by name. "-" is standard input or output; a name
// ending in '|' (input) or starting with '|' (output) is the user's own shell
// command run through a pipe; names ending in ".gz" are read and written
// in-process with zlib and names ending in ".Z" through the compress program,
// which is run with an argument vector and never sees the file name. A
// missing input name is also looked for with ".Z" or ".gz" appended.
#pragma once

#include <cstdio>
#include <istream>
#include <ostream>
#include <memory>
#include <string>

class RFile {
 public:
  // With assert_success non-zero, a failure to open stops the process.
  explicit RFile(const char* name, int assert_success = 1);
  ~RFile();
  RFile(const RFile&) = delete;
  RFile& operator=(const RFile&) = delete;
  std::istream& operator()() { return *_is; }
  // 1 when a stream was set up.
  int success() const { return _is != nullptr; }
  // A C stdio handle for the same source.
  FILE* cfile();

 private:
  bool _file_ispipe = false;
  FILE* _file = nullptr;
  std::istream* _is = nullptr;
  std::unique_ptr<std::streambuf> _buf;
  int _fd = -1;
  bool _file_from_fd = false;
  void open_plain(const std::string& name);
  void open_gz(const std::string& name);
  void open_compressed(const std::string& name);
  void open_pipe(const std::string& command);
};

class WFile {
 public:
  explicit WFile(const char* name, int assert_success = 1);
  ~WFile();
  WFile(const WFile&) = delete;
  WFile& operator=(const WFile&) = delete;
  std::ostream& operator()() { return *_os; }
  // 1 when the stream exists and is in a good state.
  int success() const;
  FILE* cfile();

 private:
  bool _file_ispipe = false;
  bool _file_opened_on_ostream = false;
  FILE* _file = nullptr;
  std::ostream* _os = nullptr;
  std::unique_ptr<std::streambuf> _buf;
  int _fd = -1;
  void open_plain(const std::string& name);
  void open_gz(const std::string& name);
  void open_compressed(const std::string& name);
};

// 1 when a status query on the name succeeds.
int FileExists(const char* name);
// Binary mode on platforms that distinguish it; nothing here.
void IStreamSetFMode(std::istream& is, int flag);
void OStreamSetFMode(std::ostream& os, int flag);
// The user's command through the shell with a pipe; null when it cannot start.
FILE* Kr_popen(const char* command, const char* mode);
// The command's exit status (128 + signal number when it was killed).
int Kr_pclose(FILE* file);

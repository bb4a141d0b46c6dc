/*
 * Opens named files as C++ streams over custom stream buffers. FdBuf reads or writes a raw
 * descriptor: a plain file, a popen pipe, or a pipe or socket to a spawned compress process. GzBuf
 * drives zlib in-process. RFile and WFile pick the buffer from the name, own it together with the
 * stream built on it, and can hand out a stdio handle on a duplicate of the descriptor. Once a
 * file is open, any data loss (read or write errors, a failing compress child, non-gzip input)
 * ends the process through io_failure; only a failure to open is reported, through success().
 */
#include "Kr/FileIO.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <streambuf>

#include "Kr/Kr.h"

extern char** environ;

namespace {

// Runs Kr_init during static initialization of this file.
int kr_init = Kr_init();

// Buffer size for both stream buffer kinds and for zlib's own buffer: 65536 bytes.
constexpr int kBufSize = 1 << 16;

// Reports a failure of an open stream (lost or corrupt data): a diagnostic
// naming the file, then a fatal report.
[[noreturn]] void io_failure(const char* text) {
  SHOWDF("%s\n", text);
  assertnever("");
}

std::string status_text(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

// Retries when a signal interrupts the wait and returns the raw wait status, or -1 on any other
// waitpid error.
int wait_child(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

// compress ends with status 2 when its output is larger than its input.
bool compress_ok(int status, bool compressing) {
  // A child ended by a signal is always a failure. Exit status 2 passes only when compressing; the
  // same status from a decompressing child fails.
  if (!WIFEXITED(status)) return false;
  return WEXITSTATUS(status) == 0 || (compressing && WEXITSTATUS(status) == 2);
}

// Runs the compress program with the given arguments, its standard input and
// output on the two descriptors; the pid, or -1 with errno set.
pid_t spawn_compress(const char* const* argv, int fd_in, int fd_out) {
  // The file actions copy the two descriptors onto the child's standard input and output. Copies
  // made by dup2 do not carry close-on-exec, while every descriptor opened in this file does, so
  // the child keeps only these two. posix_spawnp searches PATH for argv[0].
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fd_in, 0);
  posix_spawn_file_actions_adddup2(&fa, fd_out, 1);
  pid_t pid;
  int e = posix_spawnp(&pid, argv[0], &fa, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&fa);
  // posix_spawnp returns its error code instead of setting errno, so the code is moved into errno
  // for the caller.
  if (e) {
    errno = e;
    return -1;
  }
  return pid;
}

bool ends_with(const std::string& s, const char* suffix) {
  size_t l = strlen(suffix);
  // For "a.gz" and ".gz" this compares the last three characters; a string shorter than the suffix
  // is false without comparing.
  return s.size() >= l && !s.compare(s.size() - l, l, suffix);
}

// Stream buffer on a file descriptor; optionally the end of a pipe to a
// compress process, whose exit status is checked at the end of the data.
class FdBuf : public std::streambuf {
 public:
  // Output starts with a full-size put area, while input starts with an empty get area so the
  // first read calls underflow. With own_fd false, closing is left to whoever opened the
  // descriptor (pclose for command pipes). socket selects send, so a vanished reader gives an
  // error instead of a signal.
  FdBuf(int fd, bool out, std::string name, bool own_fd, pid_t child = -1, bool socket = false)
      : _fd(fd), _out(out), _name(std::move(name)), _own_fd(own_fd), _child(child), _socket(socket),
        _buf(new char[kBufSize]) {
    if (_out)
      setp(_buf.get(), _buf.get() + kBufSize);
    else
      setg(_buf.get(), _buf.get(), _buf.get());
  }
  ~FdBuf() override { finish(); }
  int fd() const { return _fd; }

  // Writes what is left, closes the descriptor and reaps the child. A child
  // that failed after delivering all its output, or while receiving ours,
  // is fatal; a reader that stopped early does not check.
  void finish() {
    if (_out && _fd >= 0) flush_out();
    if (_own_fd && _fd >= 0) {
      if (::close(_fd) && _out) io_failure(hform("Error writing file '%s': %s", _name.c_str(), strerror(errno)));
    }
    // Setting _fd and _child to -1 makes a later call, such as the destructor's after an explicit
    // one, do nothing.
    _fd = -1;
    if (_child > 0) {
      int status = wait_child(_child);
      _child = -1;
      // A reader that stopped early may have killed the child through a broken pipe, so status is
      // checked only for writers or once EOF was reached. When underflow already reaped the child
      // at EOF, _child is -1 and this is skipped.
      if ((_out || _eof) && !compress_ok(status, _out))
        io_failure(hform("%s of '%s' failed (%s)", _out ? "Compression" : "Decompression", _name.c_str(),
                         status_text(status).c_str()));
    }
  }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    // After EOF or close, reads return EOF without touching the descriptor again.
    if (_eof || _fd < 0) return traits_type::eof();
    ssize_t n;
    do n = ::read(_fd, _buf.get(), kBufSize);
    while (n < 0 && errno == EINTR);
    if (n < 0) io_failure(hform("Error reading file '%s': %s", _name.c_str(), strerror(errno)));
    // A zero-byte read is the end of the data. A decompressing child is reaped right here, so a
    // failed decompression is fatal before the caller can treat truncated output as complete.
    if (n == 0) {
      _eof = true;
      if (_child > 0) {
        int status = wait_child(_child);
        _child = -1;
        if (!compress_ok(status, false))
          io_failure(hform("Decompression of '%s' failed (%s)", _name.c_str(), status_text(status).c_str()));
      }
      return traits_type::eof();
    }
    setg(_buf.get(), _buf.get(), _buf.get() + n);
    return traits_type::to_int_type(*gptr());
  }
  int_type overflow(int_type c) override {
    // flush_out empties the put area, so there is always room for the one character that did not
    // fit.
    flush_out();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    // not_eof keeps a successful call with c equal to EOF from looking like a failure.
    return traits_type::not_eof(c);
  }
  int sync() override {
    if (_out) flush_out();
    return 0;
  }

 private:
  int _fd;
  bool _out;
  std::string _name;
  bool _own_fd;
  // Pid of the compress process; -1 when there is none or it has been reaped.
  pid_t _child;
  bool _socket;
  bool _eof = false;
  std::unique_ptr<char[]> _buf;

  void flush_out() {
    const char* p = pbase();
    size_t n = size_t(pptr() - pbase());
    // Loops because write and send may accept fewer bytes than asked; EINTR retries the same
    // chunk.
    while (n) {
      ssize_t w = _socket ? ::send(_fd, p, n, MSG_NOSIGNAL) : ::write(_fd, p, n);
      if (w < 0 && errno == EINTR) continue;
      // A zero-byte write also counts as failure, so the loop cannot spin. With a compress child
      // the message names compression, as the child's exit is what closes the other end.
      if (w <= 0) {
        if (_child > 0)
          io_failure(hform("Compression of '%s' failed: %s", _name.c_str(), strerror(errno)));
        io_failure(hform("Error writing file '%s': %s", _name.c_str(), strerror(errno)));
      }
      p += w;
      n -= size_t(w);
    }
    setp(_buf.get(), _buf.get() + kBufSize);
  }
};

// Stream buffer on a gzip file, read or written in-process.
class GzBuf : public std::streambuf {
 public:
  // Buffers as FdBuf does, but the bytes pass through gzread and gzwrite. gzclose in finish also
  // closes the descriptor given to gzdopen.
  GzBuf(gzFile gz, bool out, std::string name)
      : _gz(gz), _out(out), _name(std::move(name)), _buf(new char[kBufSize]) {
    if (_out)
      setp(_buf.get(), _buf.get() + kBufSize);
    else
      setg(_buf.get(), _buf.get(), _buf.get());
  }
  ~GzBuf() override { finish(); }
  void finish() {
    // A null _gz marks a finished buffer, so the destructor's call after an explicit one does
    // nothing.
    if (!_gz) return;
    if (_out) flush_out();
    int r = gzclose(_gz);
    _gz = nullptr;
    // Only write errors are fatal here; a close error on an input file is ignored.
    if (_out && r != Z_OK)
      io_failure(hform("Error writing compressed file '%s' (zlib error %d)", _name.c_str(), r));
  }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!_gz || _eof) return traits_type::eof();
    int n = gzread(_gz, _buf.get(), kBufSize);
    // In read mode zlib passes non-gzip input through unchanged, and gzdirect reports that.
    // gzdirect is meaningful only once a read has examined the header, hence the check on the
    // first successful read.
    if (n > 0 && !_checked) {
      _checked = true;
      if (gzdirect(_gz)) io_failure(hform("File '%s' is not in gzip format", _name.c_str()));
    }
    if (n <= 0) {
      int err = Z_OK;
      const char* msg = gzerror(_gz, &err);
      if (n < 0 || err != Z_OK)
        io_failure(hform("Error reading compressed file '%s': %s", _name.c_str(), msg));
      // Input that never produced a byte gets the same gzip-format check here.
      if (!_checked && gzdirect(_gz)) io_failure(hform("File '%s' is not in gzip format", _name.c_str()));
      _eof = true;
      return traits_type::eof();
    }
    setg(_buf.get(), _buf.get(), _buf.get() + n);
    return traits_type::to_int_type(*gptr());
  }
  int_type overflow(int_type c) override {
    flush_out();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override {
    if (_out) flush_out();
    return 0;
  }

 private:
  gzFile _gz;
  bool _out;
  std::string _name;
  bool _eof = false;
  bool _checked = false;
  std::unique_ptr<char[]> _buf;

  void flush_out() {
    // For example, 100 pending bytes must come back as 100 from gzwrite; any other count is fatal.
    unsigned n = unsigned(pptr() - pbase());
    if (n && gzwrite(_gz, pbase(), n) != int(n)) {
      int err;
      const char* msg = gzerror(_gz, &err);
      io_failure(hform("Error writing compressed file '%s': %s", _name.c_str(), msg));
    }
    setp(_buf.get(), _buf.get() + kBufSize);
  }
};

}  // namespace

int FileExists(const char* name) {
  struct stat st;
  // A null name counts as missing, and so does any name that stat cannot reach.
  return name && !stat(name, &st);
}

void IStreamSetFMode(std::istream&, int) {}
void OStreamSetFMode(std::ostream&, int) {}

FILE* Kr_popen(const char* command, const char* mode) {
  fflush(nullptr);  // so that the command's output follows ours
  return popen(command, mode);
}

int Kr_pclose(FILE* file) {
  int status = pclose(file);
  if (status == -1) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // For example, a command killed by signal 9 gives 137. A status that is neither an exit nor a
  // signal is returned raw.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return status;
}

// ---------------------------------------------------------------------- RFile

RFile::RFile(const char* s, int assert_success) {
  std::string name = s ? s : "";
  size_t len = name.size();
  // Tests run in this order, so a name ending in '|' is always a command even if it also ends in
  // ".Z". The lengths require at least two characters before '|' and one before ".Z" or ".gz". A
  // plain name that does not exist is retried with ".Z" and then ".gz" appended.
  if (!len) {
    // nothing to open
  } else if (len > 2 && name.back() == '|') {
    open_pipe(name.substr(0, len - 1));
  } else if (len > 2 && ends_with(name, ".Z")) {
    open_compressed(name);
  } else if (len > 3 && ends_with(name, ".gz")) {
    open_gz(name);
  } else if (name == "-") {
    _file = stdin;
    _is = &std::cin;
  } else if (FileExists(s)) {
    // When both the plain file and a compressed sibling exist, a warning is given and the plain
    // file wins.
    if (FileExists(hform("%s.Z", s))) {
      assertw(!FileExists(hform("%s.Z",s)));
      SHOWDF("** Using uncompressed version of '%s'\n", s);
    } else if (FileExists(hform("%s.gz", s))) {
      assertw(!FileExists(hform("%s.gz",s)));
      SHOWDF("** Using uncompressed version of '%s'\n", s);
    }
    open_plain(name);
  } else if (FileExists((name + ".Z").c_str())) {
    open_compressed(name + ".Z");
  } else if (FileExists((name + ".gz").c_str())) {
    open_gz(name + ".gz");
  }
  if (_is) IStreamSetFMode(*_is, 1);
  // An empty name or any failed open leaves _is null, which is exactly what success() tests.
  if (assert_success && !success()) {
    SHOWDF("Could not open file '%s'\n", name.c_str());
    assertnever("");
  }
}

void RFile::open_plain(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  _fd = fd;
  // FdBuf owns and closes fd; _fd keeps a copy for cfile.
  _buf.reset(new FdBuf(fd, false, name, true));
  _is = new std::istream(_buf.get());
}

void RFile::open_gz(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  gzFile gz = gzdopen(fd, "rb");
  if (!gz) {
    ::close(fd);
    return;
  }
  gzbuffer(gz, kBufSize);
  _buf.reset(new GzBuf(gz, false, name));
  _is = new std::istream(_buf.get());
}

void RFile::open_compressed(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  int p[2];
  // Both pipe ends are close-on-exec, so the child gets them only through the dup2 onto its
  // standard input and output.
  if (pipe2(p, O_CLOEXEC)) {
    ::close(fd);
    return;
  }
  const char* argv[] = {"compress", "-d", nullptr};
  pid_t pid = spawn_compress(argv, fd, p[1]);
  // errno is saved before the closes below, which may overwrite it.
  int e = errno;
  ::close(fd);
  ::close(p[1]);
  // The parent has dropped its copies of the input file and of the pipe's write end, so the read
  // end reaches EOF exactly when compress exits. A spawn failure is fatal rather than a failed
  // open.
  if (pid < 0) {
    ::close(p[0]);
    io_failure(hform("Could not run 'compress' to read '%s': %s", name.c_str(), strerror(e)));
  }
  _file_ispipe = false;
  _fd = p[0];
  _buf.reset(new FdBuf(p[0], false, name, true, pid));
  _is = new std::istream(_buf.get());
}

void RFile::open_pipe(const std::string& command) {
  _file = Kr_popen(command.c_str(), "r");
  if (!_file) return;
  _file_ispipe = true;
  _fd = fileno(_file);
  // own_fd is false because pclose closes this descriptor along with the FILE.
  _buf.reset(new FdBuf(_fd, false, command, false));
  _is = new std::istream(_buf.get());
}

FILE* RFile::cfile() {
  if (_file) return _file;
  assertx(_fd>=0);
  // The handle sits on a duplicate, so closing it never closes the stream's descriptor. Bytes the
  // stream has already buffered are not seen through the handle.
  int fd = dup(_fd);
  assertx(fd>=0);
  _file = fdopen(fd, "rb");
  assertv(_file);
  _file_from_fd = true;
  return _file;
}

RFile::~RFile() {
  // The stream is deleted before its buffer because it refers to the buffer; the standard-input
  // stream is not owned.
  if (_is != &std::cin) delete _is;
  _is = nullptr;
  _buf.reset();  // closes the descriptor, reaps a compress process
  if (_file) {
    if (_file_ispipe)
      Kr_pclose(_file);  // status of the user's input command is not checked
    else if (_file != stdin)
      fclose(_file);
  }
}

// ---------------------------------------------------------------------- WFile

WFile::WFile(const char* s, int assert_success) {
  // A null or empty name is fatal here, unlike in RFile.
  assertx(s && *s);
  std::string name = s;
  size_t len = name.size();
  if (name[0] == '|') {
    _file = Kr_popen(s + 1, "w");
    if (_file) {
      _file_ispipe = true;
      _fd = fileno(_file);
      // The command text after '|' serves as the name in messages; pclose owns the descriptor.
      _buf.reset(new FdBuf(_fd, true, name.substr(1), false));
      _os = new std::ostream(_buf.get());
    }
  } else if (len > 2 && ends_with(name, ".Z")) {
    open_compressed(name);
  } else if (len > 3 && ends_with(name, ".gz")) {
    open_gz(name);
  } else if (name == "-") {
    _file = stdout;
    _os = &std::cout;
  } else {
    open_plain(name);
  }
  if (_os) OStreamSetFMode(*_os, 1);
  if (assert_success && !success()) {
    SHOWDF("Could not open file '%s'\n", s);
    assertnever("");
  }
}

// Also 0 once the stream has gone into a failed state.
int WFile::success() const { return _os && _os->good(); }

void WFile::open_plain(const std::string& name) {
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return;
  _fd = fd;
  _buf.reset(new FdBuf(fd, true, name, true));
  _os = new std::ostream(_buf.get());
}

void WFile::open_gz(const std::string& name) {
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return;
  gzFile gz = gzdopen(fd, "wb");
  if (!gz) {
    ::close(fd);
    return;
  }
  gzbuffer(gz, kBufSize);
  _buf.reset(new GzBuf(gz, true, name));
  _os = new std::ostream(_buf.get());
}

void WFile::open_compressed(const std::string& name) {
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return;
  // A socket rather than a pipe, so that a compress process that dies makes
  // our writes fail instead of raising SIGPIPE.
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv)) {
    ::close(fd);
    return;
  }
  const char* argv[] = {"compress", nullptr};
  // compress reads the other end of the socket as its standard input and writes straight to the
  // output file.
  pid_t pid = spawn_compress(argv, sv[1], fd);
  int e = errno;
  ::close(fd);
  ::close(sv[1]);
  if (pid < 0) {
    ::close(sv[0]);
    io_failure(hform("Could not run 'compress' to write '%s': %s", name.c_str(), strerror(e)));
  }
  // This end is only written, so its read direction is shut.
  shutdown(sv[0], SHUT_RD);
  _fd = sv[0];
  _buf.reset(new FdBuf(sv[0], true, name, true, pid, true));
  _os = new std::ostream(_buf.get());
}

FILE* WFile::cfile() {
  if (_file) return _file;
  assertx(_fd>=0);
  // Pending stream output is flushed first, so it lands ahead of anything written through the
  // handle.
  _os->flush();
  int fd = dup(_fd);
  assertx(fd>=0);
  _file = fdopen(fd, "wb");
  assertv(_file);
  _file_opened_on_ostream = true;
  return _file;
}

WFile::~WFile() {
  // The handle on the duplicate descriptor is closed first. A compress child sees the end of its
  // input only when every copy of the socket's write end is closed, and finish below waits for
  // that child.
  if (_file_opened_on_ostream) {
    fflush(_file);
    fclose(_file);
    _file = nullptr;
  }
  if (_os) _os->flush();
  if (_os != &std::cout) delete _os;
  _os = nullptr;
  if (_buf) {
    // finish is called while the buffer's dynamic type is known; when the destructor runs it
    // later, nothing is left to do.
    if (auto* fb = dynamic_cast<FdBuf*>(_buf.get())) fb->finish();
    if (auto* gb = dynamic_cast<GzBuf*>(_buf.get())) gb->finish();
    _buf.reset();
  }
  if (_file) {
    fflush(_file);
    // A command's exit status must be zero, or a warning is given.
    if (_file_ispipe) {
      int ret = Kr_pclose(_file);
      assertw(!ret);
    } else if (_file != stdout) {
      fclose(_file);
    }
  }
}

// -------------------------------------------------------------- debug stream

namespace {

class DebugStreamClass {
 public:
  std::unique_ptr<WFile> _pfi;
};

DebugStreamClass& debug_stream_obj() {
  static DebugStreamClass d;
  return d;
}

}  // namespace

std::ostream& DebugStream() {
  DebugStreamClass& DebugStreamObj = debug_stream_obj();
  // Opened on first use as a file named "DebugStream" in the current directory and kept for the
  // rest of the run.
  if (!DebugStreamObj._pfi) DebugStreamObj._pfi.reset(new WFile("DebugStream"));
  assertx((*DebugStreamObj._pfi)());
  return (*DebugStreamObj._pfi)();
}

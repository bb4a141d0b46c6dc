/*
 * Implements the support library. krassert sends every failed check through a per-text warning
 * counter, prints it, may abort on environment switches and exits when the code is fatal. SHOWF,
 * SHOWDF and SHOWFF write diagnostics; SHOWDF decides once whether to copy its text to standard
 * output. Short formatted texts such as those from CreateHeader, CTime and SingleQuote come from
 * one ring of ten growable buffers shared through hform. Kr_init, run during static
 * initialisation, installs the out-of-memory handler on its first call.
 */
#include "Kr/Kr.h"

#include "Kr/Map.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

extern char** environ;

namespace {

int kr_init_done = Kr_init();

// Warning counts keyed by the identity of the text.
class Warningclass {
 public:
  // Prints the summary at static destruction, so counts left at a normal exit are reported.
  ~Warningclass() { flush(); }
  // Returns the count after raising it by one.
  int count(const char* text) {
    int present;
    // Keys are the text pointers, so equal texts stored at different addresses are counted
    // separately.
    int n = _m.retrieve(text, present);
    if (present) {
      _m.replace(text, n + 1);
      return n + 1;
    }
    _m.enter(text, 1);
    return 1;
  }
  void flush() {
    if (_m.empty()) return;
    SHOWDF("Summary of warnings:\n");
    for (MapIter<const char*, int> mi(_m); mi; mi.next()) SHOWDF(" %5d '%s'\n", mi.value(), mi.key());
    _m.clear();
  }

 private:
  Map<const char*, int> _m;
};

Warningclass& Warnings() {
  // A function-local static is built on first use, so it exists even when a warning fires during
  // another file's static initialisation.
  static Warningclass w;
  return w;
}

// Growable text buffer reused between calls (allocates only when it grows).
struct TextBuf {
  char* s = nullptr;
  size_t cap = 0;
  // Formats first into the current buffer through a copy of ap, because a va_list used up by
  // vsnprintf cannot be used again. When text plus terminator does not fit, the capacity doubles
  // from 512 (or the old size) until it does and ap formats again; for a 700-character text and
  // cap 0, 512 then 1024 is chosen.
  void vformat(const char* format, va_list ap) {
    va_list aq;
    va_copy(aq, ap);
    int n = vsnprintf(s, cap, format, aq);
    va_end(aq);
    // A negative result counts as length 0, so an empty buffer still gets 512 bytes and a second
    // attempt.
    if (n < 0) n = 0;
    if (size_t(n) + 1 > cap) {
      size_t ncap = cap ? cap : 512;
      while (ncap < size_t(n) + 1) ncap *= 2;
      char* ns = static_cast<char*>(realloc(s, ncap));
      if (!ns) krassertx("assertnever(new is out of memory)", __FILE__, __LINE__);
      s = ns;
      cap = ncap;
      vsnprintf(s, cap, format, ap);
    }
  }
};

// hform_last is the index of the buffer used most recently.
TextBuf hform_ring[10];
int hform_last = 0;

// Source file name without directories and extension.
void file_stem(const char* file, const char*& start, int& len) {
  if (!file) file = "?";
  const char* slash = strrchr(file, '/');
  start = slash ? slash + 1 : file;
  const char* dot = strrchr(start, '.');
  // For "src/Kr/Map.cpp" start points at "Map.cpp" and len is 3; the dot is looked for only after
  // the last slash.
  len = dot ? int(dot - start) : int(strlen(start));
}

// Installed as the new-handler; it never returns, so operator new does not retry.
void out_of_memory() { krassertx("assertnever(new is out of memory)", __FILE__, __LINE__); }

}  // namespace

// ------------------------------------------------------------------ reporting

int krassert(int code, const char* text, const char* file, int line) {
  // errno is saved before printing can change it, then restored for perror before the exit.
  int saved_errno = errno;
  static int depth = 0;  // a bad abort switch reports through here again
  if (!text) text = "?";
  if (code >= 0) {
    // Every non-fatal occurrence is counted; for code 1 only the first is printed, so a third
    // identical call returns 0 silently.
    int n = Warnings().count(text);
    if (n > 1 && code == 1) return 0;
  }
  const char* stem;
  int len;
  file_stem(file, stem, len);
  SHOWF("%s: %s in line %d of file %.*s\n", code < 0 ? "Fatal assertion error" : "assertion warning", text,
        line, len, stem);
  // depth stops recursion: with ASSERTABORT=abc, GetenvValue's own assertx fails, reenters here
  // with depth 1, skips the switches and exits.
  if (!depth) {
    depth++;
    // ASSERTABORT aborts on any report, ASSERTWABORT on warnings only, ASSERTXABORT on fatal
    // errors only.
    if (GetenvValue("ASSERTABORT") || (code >= 0 && GetenvValue("ASSERTWABORT")) ||
        (code < 0 && GetenvValue("ASSERTXABORT")))
      abort();
    depth--;
  }
  if (code >= 0) return 1;
  if (saved_errno) {
    errno = saved_errno;
    perror("possible error");
  }
  // _exit skips static destructors and atexit handlers, so the warning summary is not printed
  // after a fatal error.
  _exit(1);
}

void krassertx(const char* text, const char* file, int line) {
  krassert(-1, text, file, line);
  _exit(1);  // not reached
}

void FlushWarnings() { Warnings().flush(); }

// --------------------------------------------------------------- diagnostics

void SHOWF(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  vfprintf(stderr, format, ap);
  va_end(ap);
}

int NeedCoutCopy(int fdout, int fderr) {
  int isatty1 = isatty(fdout), isatty2 = isatty(fderr);
  struct stat statbuf1, statbuf2;
  if (fstat(fdout, &statbuf1)) krassertx("assertx(!fstat(1,&statbuf1))", __FILE__, __LINE__);
  if (fstat(fderr, &statbuf2)) krassertx("assertx(!fstat(2,&statbuf2))", __FILE__, __LINE__);
  int same = statbuf1.st_dev == statbuf2.st_dev && statbuf1.st_ino == statbuf2.st_ino;
  // Copies when standard output is not a terminal and standard error is a terminal or a different
  // file: "prog > out" copies, "prog > out 2>&1" shares one inode and does not.
  int needcout = !isatty1 && (isatty2 || !same);
  if (GetenvValue("NO_DIAGNOSTICS_IN_STDOUT")) needcout = 0;
  if (GetenvValue("SHOW_NEEDCOUT")) {
    fprintf(stderr, "isatty1 = %d\n", isatty1);
    fprintf(stderr, "isatty2 = %d\n", isatty2);
    fprintf(stderr, "isafile(1) = %d\n", isafile(fdout));
    fprintf(stderr, "isafile(2) = %d\n", isafile(fderr));
    fprintf(stderr, "same_cout_cerr = %d\n", same);
    fprintf(stderr, "needcout = %d\n", needcout);
    fprintf(stderr, "needcerr = %d\n", 1);
  }
  return needcout;
}

void SHOWDF(const char* format, ...) {
  static int needcout = -1;
  // The routing is decided at the first call and kept for the rest of the process.
  if (needcout < 0) needcout = NeedCoutCopy(1, 2);
  va_list ap;
  va_start(ap, format);
  if (needcout) {
    va_list aq;
    // ap is needed a second time for standard error, so standard output gets a copy.
    va_copy(aq, ap);
    fputs("# ", stdout);
    vfprintf(stdout, format, aq);
    va_end(aq);
    // Flushing puts the copy out before the standard error text is written.
    fflush(stdout);
  }
  fputs("# ", stderr);
  vfprintf(stderr, format, ap);
  va_end(ap);
}

void SHOWFF(const char* format, ...) {
  static int tocout = -1;
  if (tocout < 0) tocout = !isatty(1);
  if (!tocout) return;
  va_list ap;
  va_start(ap, format);
  fputs("# ", stdout);
  vfprintf(stdout, format, ap);
  va_end(ap);
}

char* hform(const char* format, ...) {
  // The index advances before use, so each result survives the next nine calls.
  hform_last = (hform_last + 1) % 10;
  TextBuf& b = hform_ring[hform_last];
  va_list ap;
  va_start(ap, format);
  b.vformat(format, ap);
  va_end(ap);
  // The caller must copy the text to keep it beyond ten further hform calls.
  return b.s;
}

// ------------------------------------------------------- environment switches

int GetenvValue(const char* name) {
  const char* s = getenv(name);
  if (!s) return 0;
  char c = *s;
  // "no" gives 0, "" gives 1, "3" gives 3 and "-2" gives -2; "abc" gives atoi 0, which is fatal.
  if (c == '0' || c == 'n' || c == 'N' || c == 'f' || c == 'F') return 0;
  if (!c || c == 'y' || c == 'Y' || c == 't' || c == 'T') return 1;
  int v = atoi(s);
  assertx(v);
  return v;
}

int GetenvValueF(const char* name, float* val) {
  assertx(val);
  const char* s = getenv(name);
  if (!s) return 0;
  // The first character must be a digit, sign or dot, otherwise the call is fatal.
  assertx(strchr("0123456789.-+",*s));
  *val = float(atof(s));
  return 1;
}

void setenv(const char* name, const char* value) {
  size_t ln = strlen(name), lv = strlen(value);
  // The entry stays in the environment for good; the list keeps it reachable
  // after a later unsetenv.
  static std::vector<char*>* kept = new std::vector<char*>;
  char* entry = new char[ln + lv + 2];
  kept->push_back(entry);
  memcpy(entry, name, ln);
  entry[ln] = '=';
  // lv + 1 copies the value's terminator as well.
  memcpy(entry + ln + 1, value, lv + 1);
  // putenv keeps the pointer itself rather than a copy, which is why entry is never freed.
  assertx(!putenv(entry));
}

const char* findenv(const char* name, int& offset) {
  size_t len = 0;
  while (name[len] && name[len] != '=') len++;
  for (int i = 0; environ && environ[i]; i++) {
    // The character after the name must be '=', so "PATH" does not match an entry for "PATHX";
    // offset is left unchanged when nothing is found.
    if (!strncmp(environ[i], name, len) && environ[i][len] == '=') {
      offset = i;
      return environ[i] + len + 1;
    }
  }
  return nullptr;
}

const char* KrGetUserName() {
  const char* s = getenv("LOGNAME");
  if (!s) s = getenv("USER");
  if (!s) s = "nobody";
  return s;
}

// -------------------------------------------------------------------- memory

char* newString(const char* s) {
  // Null passes through; the copy comes from new[] and is released with delete[].
  if (!s) return nullptr;
  size_t n = strlen(s) + 1;
  char* r = new char[n];
  memcpy(r, s, n);
  return r;
}

void* hmalloc(void* p, int size) {
  assertx(size>=0);
  size_t n = size ? size_t(size) : 1;  // realloc to 0 bytes would free p
  // A null p allocates afresh; a failed allocation is fatal through assertv.
  void* r = p ? realloc(p, n) : malloc(n);
  assertv(r);
  return r;
}

void hfree(void* p) {
  if (p) free(p);
}

// ----------------------------------------------------- headers and progress

const char* CreateHeader(int argc, char const* const* argv) {
  std::string s = "# ";
  int linelen = 0;
  // Each argument costs its length plus one; after the first, a running total above 75 starts a
  // new "#  " line, so two 40-character arguments end up on separate lines.
  for (int i = 0; i < argc; i++) {
    int l = int(strlen(argv[i]));
    linelen += l + 1;
    if (i > 0 && linelen > 75) {
      s += "\n#  ";
      linelen = l + 1;
    }
    s += ' ';
    s += argv[i];
    // Past 412 characters the rest is left out and a "#  ..." line ends the header.
    if (s.size() > 412) {
      s += "\n#  ...\n";
      return hform("%s", s.c_str());
    }
  }
  s += '\n';
  return hform("%s", s.c_str());
}

const char* CreateHeader2(int argc, char const* const* argv) {
  time_t t = time(nullptr);
  struct tm tm;
  localtime_r(&t, &tm);
  // CreateHeader's hform runs first as an argument, so two ring buffers are used and the outer one
  // holds the full text.
  return hform("Created on %04d/%02d/%02d %02d:%02d:%02d using:\n%s", tm.tm_year + 1900, tm.tm_mon + 1,
               tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, CreateHeader(argc, argv));
}

// Read once during static initialisation; later changes to the environment have no effect.
int noconsoleprogress = GetenvValue("NOCONSOLEPROGRESS");

void ConsoleProgress::update(float fraction) {
  if (noconsoleprogress) return;
  float f = fraction * 100.f;
  // Clamped to 0..99 so the text is always three characters; !(f >= 0) also maps NaN to 0. A
  // fraction of 0.456 shows "45%".
  int val = !(f >= 0.f) ? 0 : f >= 99.f ? 99 : int(f);
  if (val == _last_val) return;
  // The first display writes "#"; later ones back over the previous three characters.
  fputs(_last_val < 0 ? "#" : "\b\b\b", stderr);
  fprintf(stderr, "%2d%%", val);
  fflush(stderr);
  _last_val = val;
}

void ConsoleProgress::clear() {
  if (_last_val < 0 || noconsoleprogress) return;
  // Erases "#" and the three digits, and the -1 makes the next update write "#" again.
  fputs("\b\b\b\b    \b\b\b\b", stderr);
  fflush(stderr);
  _last_val = -1;
}

// ----------------------------------------------------------- time and system

int GetTime() { return int(time(nullptr)); }

const char* CTime() {
  time_t t = time(nullptr);
  char buf[64];
  if (!ctime_r(&t, buf)) return hform("?");
  // ctime_r text ends in a newline at position 24, which %.24s drops.
  return hform("%.24s", buf);
}

double GetSemiPreciseTime() {
  struct timeval ti;
  assertx(!gettimeofday(&ti,(struct timezone*)0));
  return double(ti.tv_sec) + double(ti.tv_usec) * 1e-6;
}

// Reinstalls itself, since signal() handlers may be reset after delivery on some systems.
void nullfunc(int) { signal(SIGALRM, nullfunc); }

void Delay(double sec) {
  // Zero, negative and NaN delays return at once.
  if (!(sec > 0.)) return;
  signal(SIGALRM, nullfunc);
  struct itimerval it;
  // 1.5 seconds gives 1 s and 500000 us.
  long long usec = (long long)(sec * 1e6);
  it.it_value.tv_sec = time_t(usec / 1000000);
  it.it_value.tv_usec = suseconds_t(usec % 1000000);
  // An all-zero value would disarm the timer, so at least 1 us is set.
  if (!it.it_value.tv_sec && !it.it_value.tv_usec) it.it_value.tv_usec = 1;
  it.it_interval.tv_sec = 0;
  // The repeat every 10 ms wakes pause even when the first signal arrives before pause is reached.
  it.it_interval.tv_usec = 10000;
  if (setitimer(ITIMER_REAL, &it, nullptr)) {
    perror("setitimer");
    return;
  }
  pause();
  struct itimerval off = {};
  // Disarms the repeating timer after the wait.
  if (setitimer(ITIMER_REAL, &off, nullptr)) perror("setitimer");
}

// F_SETFL replaces the status flags with O_NONBLOCK alone or with none; 1 means success.
int Setfdnodelay(int fd, int nodelay) { return fcntl(fd, F_SETFL, nodelay ? O_NONBLOCK : 0) == -1 ? 0 : 1; }

const char* SingleQuote(const char* s) {
  std::string r = "'";
  for (; *s; s++) {
    // Each quote closes the quoting, adds an escaped quote and reopens: it's becomes 'it'\''s'.
    if (*s == '\'')
      r += "'\\''";
    else
      r += *s;
  }
  r += '\'';
  return hform("%s", r.c_str());
}

int isafile(int fd) {
  struct stat statbuf;
  assertx(!fstat(fd,&statbuf));
  if (isatty(fd)) return 0;
  // Terminals, pipes and sockets give 0; any other kind gives 1.
  if (S_ISFIFO(statbuf.st_mode) || S_ISSOCK(statbuf.st_mode)) return 0;
  return 1;
}

int Kr_init() {
  static int ncalls = 0;
  // Only the first call installs the handler; the 0 returned initialises a namespace-scope int.
  if (!ncalls++) std::set_new_handler(out_of_memory);
  return 0;
}

int f_optimize_this_file(const char* file, int line) {
  // Every call passes the same literal, so the warning is printed only for the first caller and
  // the summary holds the total count.
  krassert(1, "File not optimized", file, line);
  return 1;
}

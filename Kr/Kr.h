// Kr support library: assertions, diagnostics routing, short formatted texts,
// environment switches, provenance headers, console progress and the small
// numeric helpers every source file of the library uses.
#pragma once

#include <cmath>
#include <cstddef>
#include <iosfwd>

// ---------------------------------------------------------------- reporting

// Reports a failed check. code < 0: fatal (never returns, exit status 1);
// code 0: warning printed at every occurrence; code 1: warning printed at the
// first occurrence of its text only. Every warning occurrence is counted per
// text (by the identity of the text). Returns 1 when a warning was printed,
// 0 when a repeated code-1 warning was suppressed.
int krassert(int code, const char* text, const char* file, int line);
[[noreturn]] void krassertx(const char* text, const char* file, int line);

// Prints and empties the table of warning counts.
void FlushWarnings();

template <typename T>
inline T assertvaux(T v, const char* text, const char* file, int line) {
  if (!v) krassertx(text, file, line);
  return v;
}

#define assertx(e) ((e) ? void(0) : krassertx("assertx(" #e ")", __FILE__, __LINE__))
#define assertnever(s) krassertx("assertnever(" s ")", __FILE__, __LINE__)
#define assertv(e) assertvaux((e), "assertv(" #e ")", __FILE__, __LINE__)
#define assertw(e) ((e) ? 0 : krassert(0, "assertw(" #e ")", __FILE__, __LINE__))
#define assertw1(e) ((e) ? 0 : krassert(1, "assertw1(" #e ")", __FILE__, __LINE__))
#define krwarning(s) krassert(1, s, __FILE__, __LINE__)

// Debug checks of the container headers: the same text as an assertx, left
// out of a source file that defines KR_NO_DEBUG_CHECKS before including the
// library. The functions that hold them are always inlined, so the setting of
// each source file is honoured in that file.
#if defined(KR_NO_DEBUG_CHECKS)
#define krdebug_assertx(e) ((void)0)
#else
#define krdebug_assertx(e) assertx(e)
#endif
#define KR_FORCE_INLINE inline __attribute__((always_inline))

// ------------------------------------------------------------- diagnostics

// printf-style text to standard error, unchanged.
void SHOWF(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "# " + text to standard error, and to standard output as well when standard
// output is not a terminal and does not already reach standard error's file.
void SHOWDF(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "# " + text to standard output, only when standard output is not a terminal.
void SHOWFF(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether SHOWDF copies its text to the descriptor fdout given standard error
// on fderr (the rule SHOWDF applies once to descriptors 1 and 2).
int NeedCoutCopy(int fdout, int fderr);

// printf-style formatting into the next buffer of a ring of ten; the result
// stays valid until ten further calls.
char* hform(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ------------------------------------------------------ environment switches

// Integer value of an environment switch: unset 0; first character 0 n N f F
// gives 0; empty or y Y t T gives 1; otherwise the leading integer, which must
// not be 0.
int GetenvValue(const char* name);
// Floating value: 1 and *val set when the variable is set, else 0.
int GetenvValueF(const char* name, float* val);
// Adds "name=value" to the environment for the life of the process.
void setenv(const char* name, const char* value);
// The value of the environment entry called name (text up to its first '='),
// with offset set to the entry's index; null when absent.
const char* findenv(const char* name, int& offset);
const char* KrGetUserName();

// ------------------------------------------------------------------ memory

char* newString(const char* s);
void* hmalloc(void* p, int size);
void hfree(void* p);

// ----------------------------------------------------- headers and progress

const char* CreateHeader(int argc, char const* const* argv);
const char* CreateHeader2(int argc, char const* const* argv);

class ConsoleProgress {
 public:
  ConsoleProgress() : _last_val(-1) {}
  ~ConsoleProgress() { clear(); }
  ConsoleProgress(const ConsoleProgress&) = delete;
  ConsoleProgress& operator=(const ConsoleProgress&) = delete;
  void update(float fraction);
  void clear();

 private:
  int _last_val;
};
extern int noconsoleprogress;

// -------------------------------------------------------- time and system

int GetTime();
const char* CTime();
double GetSemiPreciseTime();
void Delay(double sec);
void nullfunc(int sig);
int Setfdnodelay(int fd, int nodelay);
// s quoted for a POSIX shell (in the hform ring).
const char* SingleQuote(const char* s);
// Output stream on the file "DebugStream", opened at the first call.
std::ostream& DebugStream();
int isafile(int fd);

// Start-up hook run by every library source file during static initialisation.
int Kr_init();
// Start-up marker of a source file built without optimisation.
int f_optimize_this_file(const char* file = __builtin_FILE(), int line = __builtin_LINE());

// ---------------------------------------------------------- numeric helpers

inline float square(float x) { return x * x; }
inline double square(double x) { return x * x; }

template <typename T>
inline void swap(T* a, T* b) {
  T t = *a;
  *a = *b;
  *b = t;
}

inline float macro_sqrt(float e) {
  assertx(e>=0.f);
  return std::sqrt(e);
}

inline float tolerant_sqrt(float a) {
  if (a < 0.f) {
    assertx(a>-1e-5f);
    return 0.f;
  }
  return std::sqrt(a);
}

inline double tolerant_sqrt(double a) {
  if (a < 0.) {
    assertx(a>-1e-10);
    return 0.;
  }
  return std::sqrt(a);
}

// Command-line options: a table of option words bound to variables or
// handlers, parsed left to right with handlers run as their word is reached.
#pragma once

#include <iosfwd>

#include "Kr/Array.h"

class Options {
 public:
  // Handler with arguments: argv[0] is its own option word and argc counts the
  // words from there to the end; returns the number of words consumed.
  typedef int (*PARSEF)(int argc, const char** argv);
  typedef void (*PARSEF0)();

  explicit Options(const char* name);
  ~Options();

  // Flag: each occurrence adds 1 / stores the option word.
  void f(const char* str, int& arg, const char* doc);
  void f(const char* str, const char*& arg, const char* doc);
  // One value.
  void p(const char* str, int& arg, const char* doc);
  void p(const char* str, float& arg, const char* doc);
  void p(const char* str, const char*& arg, const char* doc);
  // narg values.
  void p(const char* str, int* argp, int narg, const char* doc);
  void p(const char* str, float* argp, int narg, const char* doc);
  void p(const char* str, const char** argp, int narg, const char* doc);
  // Handlers.
  void p(const char* str, PARSEF pf, const char* doc);
  void p(const char* str, PARSEF0 pf, const char* doc);
  // Comment line of the help.
  void c(const char* str, const char* doc);

  void allmustparse() { _allmustparse = 1; }
  void disallow_prefixes() { _disallow_prefixes = 1; }

  // 1 on success: argv keeps its first word and the unconsumed words, argc
  // their count, and argv[argc] becomes null (argv needs argc+1 slots).
  int parse(int& argc, const char** argv);
  int parse(int& argc, char** argv) {
    return parse(argc, const_cast<const char**>(argv));
  }
  int noflags(int& argc, const char** argv);
  int noflags(int& argc, char** argv) {
    return noflags(argc, const_cast<const char**>(argv));
  }
  int noargs(int argc, const char* const* argv) const;
  void problem(int argc, const char* const* argv) const;
  void print_help(std::ostream& os) const;

  static int parse_int(const char* s);
  static float parse_float(const char* s);

  struct option {
    const char* str;
    PARSEF f;
    PARSEF0 f0;
    void* argp;
    int narg;
    const char* doc;
  };

 private:
  const char* _name;
  char _ename[210];
  Array<option*> _qoptions;
  void* _curarg;
  int _curnarg;
  int _allmustparse;
  int _disallow_prefixes;
  static Options* _s_curopt;

  void iadd(const char* str, PARSEF f, PARSEF0 f0, void* argp, int narg,
            const char* doc);
  const option* match(const char* s) const;
  static int fint(int argc, const char** argv);
  static int ffloat(int argc, const char** argv);
  static int fstring(int argc, const char** argv);
  static int fhelp(int argc, const char** argv);
  Options(const Options&) = delete;
  Options& operator=(const Options&) = delete;
};

/*
 * Registers command-line options as records in _qoptions, each holding the option word, a handler,
 * a target pointer, a value count and a help text, then scans argv word by word. The narg field
 * selects the form: a positive count of values, 0 for a flag, -1 for a PARSEF handler, -2 for a
 * PARSEF0 handler. Before each handler runs, parse stores this object and the record's target and
 * count in _s_curopt, _curarg and _curnarg, which is how the static handlers fint, ffloat and
 * fstring know where to write. Words that no option takes are packed to the front of argv for
 * later calls such as noflags or noargs.
 */
#include "Kr/Options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "Kr/Kr.h"

namespace {
int kr_init = Kr_init();
}  // namespace

Options* Options::_s_curopt = nullptr;

namespace {

// dst must hold maxlen+1 chars, and longer sources are cut to maxlen. This is why _ename's 210
// chars fit argv[0] (100), a space, _name (100) and the terminator.
void copy_cut(char* dst, const char* src, size_t maxlen) {
  size_t n = strlen(src);
  if (n > maxlen) n = maxlen;
  std::memcpy(dst, src, n);
  dst[n] = 0;
}

// True for an empty s, so an empty word passes the numeric checks below, and atoi or atof then
// yields 0.
bool only_chars(const char* s, const char* allowed) {
  for (; *s; s++)
    if (!strchr(allowed, *s)) return false;
  return true;
}

const char kIntChars[] = "0123456789+-";
const char kFloatChars[] = "0123456789+-.e";

}  // namespace

Options::Options(const char* name)
    : _name(name), _curarg(nullptr), _curnarg(0), _allmustparse(0), _disallow_prefixes(0) {
  assertx(_name);
  copy_cut(_ename, _name, 100);
  // The built-in -? entry is a narg-0 option whose handler returns 0. This makes parse print the
  // help yet keep the word in argv.
  iadd("-?", fhelp, nullptr, nullptr, 0, ": print available options");
}

Options::~Options() {
  for (int i = 0; i < _qoptions.num(); i++) delete _qoptions[i];
}

void Options::iadd(const char* str, PARSEF f, PARSEF0 f0, void* argp, int narg,
                   const char* doc) {
  // The doc format checks only warn, and the option is still added. A valued option's doc names
  // its values before ' :' (as in "n : count"), which print_help moves into the option column. A
  // flag's doc must start with ':'. Handlers (negative narg) and an empty doc are not checked.
  if (*doc) {
    bool bad = false;
    if (narg > 0) {
      if (*doc == ':') {
        bad = true;
        assertw(*doc!=':');
      } else if (!strchr(doc, ':')) {
        bad = true;
        assertw(strchr(doc,':'));
      } else if (strchr(doc, ':')[-1] != ' ') {
        bad = true;
        assertw(strchr(doc,':')[-1]==' ');
      }
    } else if (narg == 0 && *doc != ':') {
      bad = true;
      assertw(*doc==':');
    }
    if (bad) {
      std::cerr << "st = " << str << "\n";
      std::cerr << "doc = " << doc << "\n";
    }
  }
  option* o = new option;
  o->str = str;
  o->f = f;
  o->f0 = f0;
  o->argp = argp;
  o->narg = narg;
  o->doc = doc;
  _qoptions += o;
}

void Options::f(const char* str, int& arg, const char* doc) { iadd(str, fint, nullptr, &arg, 0, doc); }
void Options::f(const char* str, const char*& arg, const char* doc) {
  iadd(str, fstring, nullptr, &arg, 0, doc);
}
void Options::p(const char* str, int& arg, const char* doc) { iadd(str, fint, nullptr, &arg, 1, doc); }
void Options::p(const char* str, float& arg, const char* doc) { iadd(str, ffloat, nullptr, &arg, 1, doc); }
void Options::p(const char* str, const char*& arg, const char* doc) {
  iadd(str, fstring, nullptr, &arg, 1, doc);
}
void Options::p(const char* str, int* argp, int narg, const char* doc) {
  assertx(narg>0);
  iadd(str, fint, nullptr, argp, narg, doc);
}
void Options::p(const char* str, float* argp, int narg, const char* doc) {
  assertx(narg>0);
  iadd(str, ffloat, nullptr, argp, narg, doc);
}
void Options::p(const char* str, const char** argp, int narg, const char* doc) {
  assertx(narg>0);
  iadd(str, fstring, nullptr, argp, narg, doc);
}
void Options::p(const char* str, PARSEF pf, const char* doc) { iadd(str, pf, nullptr, nullptr, -1, doc); }
void Options::p(const char* str, PARSEF0 pf, const char* doc) { iadd(str, nullptr, pf, nullptr, -2, doc); }
// Entries made by c have neither handler, so match skips them and they appear only in the help.
void Options::c(const char* str, const char* doc) { iadd(str, nullptr, nullptr, nullptr, 0, doc); }

// Each option is compared on its first len chars. That is the part before '[' when the option word
// has one, the whole word under disallow_prefixes, and otherwise the typed length kept between 2
// and the option's length. An exact hit returns at once. Otherwise the shortest matching option
// wins, and on equal lengths the earlier one is kept. For example, with -scale and -sample, '-s'
// matches both and picks -scale, with a warning.
const Options::option* Options::match(const char* s) const {
  int ls = static_cast<int>(strlen(s));
  const option* exact = nullptr;
  const option* best = nullptr;
  int nmatched = 0;
  int minlfound = 1;  // no exact match seen yet
  for (int i = 0; i < _qoptions.num(); i++) {
    const option* o = _qoptions[i];
    if (!o->f && !o->f0) continue;
    int lo = static_cast<int>(strlen(o->str));
    int reqlen = -1;
    const char* br = strchr(o->str, '[');
    if (br)
      reqlen = static_cast<int>(br - o->str);
    else if (_disallow_prefixes)
      reqlen = lo;
    int len = ls > 2 ? ls : 2;
    if (len > lo) len = lo;
    if (reqlen >= 0) len = reqlen;
    if (strncmp(s, o->str, len)) continue;
    nmatched++;
    // An exact hit needs lo == ls, so a bracketed word like -f[ile] is exact only when typed with
    // its brackets. Two registered options with the same word trip the assert.
    if (len == ls && lo == ls) {
      assertx(minlfound);
      minlfound = 0;
      exact = o;
      continue;
    }
    if (!best || lo < static_cast<int>(strlen(best->str))) best = o;
  }
  if (exact) return exact;
  if (best && nmatched > 1)
    std::fprintf(stderr, "Argument '%s' ambiguous, '%s' assumed\n", s, best->str);
  return best;
}

int Options::parse(int& argc, const char** argv) {
  // _ename becomes argv[0] followed by the object's name and prefixes every message.
  copy_cut(_ename, argv[0] ? argv[0] : "", 100);
  if (*_name) {
    size_t l = strlen(_ename);
    _ename[l] = ' ';
    copy_cut(_ename + l + 1, _name, 100);
  }
  int i = 1, kept = 1;
  bool nomore = false;
  while (i < argc) {
    const char* w = argv[i];
    // The '--' word itself and every word after it skip matching. They are kept, or rejected under
    // allmustparse.
    if (!nomore && !strcmp(w, "--")) nomore = true;
    const option* o = nomore ? nullptr : match(w);
    if (!o) {
      if (_allmustparse) {
        std::fprintf(stderr, "%s: Can't parse '%s'\n", _ename, w);
        return 0;
      }
      argv[kept++] = w;
      i++;
      continue;
    }
    // Set before the call because fint, ffloat, fstring and fhelp are static and read their target
    // and count from here.
    _s_curopt = this;
    _curarg = o->argp;
    _curnarg = o->narg;
    // Only value and flag options are counted up front; a -1 handler must check its own argc.
    if (o->narg >= 0 && argc - i - 1 < o->narg) {
      std::cerr << _ename << ": Not enough options after '" << w << "' (it takes "
                << o->narg << " args)\n";
      return 0;
    }
    int r;
    // A PARSEF0 handler takes no words, so it counts as consuming just its option word.
    if (o->narg == -2) {
      o->f0();
      r = 1;
    } else {
      r = o->f(argc - i, argv + i);
    }
    // Only a narg-0 option returning 0 lands here, which only fhelp does. This keeps -? in argv
    // for noflags, noargs and problem to see. A 0 from any other option, or a negative count, is a
    // parse error.
    if (!r && !_curnarg) {
      argv[kept++] = w;
      if (_allmustparse) return 0;
      i++;
      continue;
    }
    if (r <= 0) {
      std::fprintf(stderr, "%s: Error parsing '%s'\n", _ename, w);
      return 0;
    }
    // r includes the option word, e.g. 3 for an option taking two values.
    i += r;
    assertx(i<=argc);
  }
  int nargc = kept;
  assertx(nargc<=argc);
  // kept never exceeds argc, so at most argv[argc] is written, which is why argv needs argc+1
  // slots.
  argv[kept] = nullptr;
  argc = kept;
  return 1;
}

// Drops a first '--', after which words starting with '-' are allowed. Before it, any such word
// fails, including negative numbers like -5. For -? it fails without a message, since parse
// already printed the help.
int Options::noflags(int& argc, const char** argv) {
  int kept = 1;
  bool check = true;
  for (int i = 1; i < argc; i++) {
    const char* w = argv[i];
    if (check && !strcmp(w, "--")) {
      check = false;
      continue;
    }
    if (check && w[0] == '-') {
      if (strcmp(w, "-?"))
        std::cerr << _ename << ": Flag '" << w << "' not recognized.\n";
      return 0;
    }
    argv[kept++] = w;
  }
  argv[kept] = nullptr;
  argc = kept;
  return 1;
}

int Options::noargs(int argc, const char* const* argv) const {
  if (argc <= 1) return 1;
  if (strcmp(argv[1], "-?"))
    std::cerr << _ename << ": Argument '" << argv[1] << "' not recognized\n";
  return 0;
}

// Skips the help when -? is present, because parse printed it already.
void Options::problem(int argc, const char* const* argv) const {
  for (int i = 1; i < argc; i++)
    if (!strcmp(argv[i], "-?")) return;
  print_help(std::cerr);
}

namespace {

std::string sformat(const char* fmt, const char* a, const char* b) {
  // The first call only measures. The second writes n chars plus the terminator, which lands in
  // the string's slot at size().
  int n = std::snprintf(nullptr, 0, fmt, a, b);
  std::string r(static_cast<size_t>(n), ' ');
  std::snprintf(&r[0], r.size() + 1, fmt, a, b);
  return r;
}

std::string float_text(float f) {
  char buf[64];
  std::snprintf(buf, sizeof(buf), "%g", f);
  // Marks integral values as floats: 2 prints as '2.', while '0.5' and '1e+20' stay as they are.
  if (!strchr(buf, '.') && !strchr(buf, 'e')) strcat(buf, ".");
  return buf;
}

}  // namespace

// Each line shows the option word, the value names taken from the doc before its colon, and the
// rest of the doc. Valued options also show the current contents of their bound variables in
// brackets after padding to 65 chars. For example, p("-n", n, "k : count") with n=3 prints '-n k',
// then ': count', then '[3]'.
void Options::print_help(std::ostream& os) const {
  os << sformat("%s Options:%s\n", _ename,
                _disallow_prefixes ? " (no implicit prefixes)" : "");
  for (int i = 0; i < _qoptions.num(); i++) {
    const option* o = _qoptions[i];
    std::string defaults;
    bool hasdef = o->narg > 0;
    if (hasdef) {
      defaults = "[";
      for (int k = 0; k < o->narg; k++) {
        if (k) defaults += " ";
        if (o->f == fint) {
          defaults += std::to_string(static_cast<int*>(o->argp)[k]);
        } else if (o->f == ffloat) {
          defaults += float_text(static_cast<float*>(o->argp)[k]);
        } else if (o->f == fstring) {
          const char* s = static_cast<const char**>(o->argp)[k];
          if (s) defaults += s;
        } else {
          defaults += "?";
        }
      }
      defaults += "]";
    }
    const char* colon = strchr(o->doc, ':');
    int pref = colon ? static_cast<int>(colon - o->doc) : 0;
    std::string head = o->str;
    // An option word whose '[' is left open is closed for display, so -f[ile shows as -f[ile].
    if (strchr(o->str, '[') && !strchr(o->str, ']')) head += "]";
    head += " ";
    // pref-1 drops the space that iadd requires before the colon.
    if (pref > 0) head.append(o->doc, pref - 1);
    std::string line = sformat(" %-21s %s", head.c_str(), o->doc + pref);
    if (hasdef) line = sformat("%-65s %s", line.c_str(), defaults.c_str());
    os << line << "\n";
  }
}

int Options::parse_int(const char* s) {
  // The check is by character set only, so '1-2' passes and atoi reads as far as it can, giving 1
  // here.
  if (!only_chars(s, kIntChars)) {
    std::fprintf(stderr, "Argument is not integer: '%s'\n", s);
    assertnever("");
  }
  return atoi(s);
}

float Options::parse_float(const char* s) {
  if (!only_chars(s, kFloatChars)) {
    std::fprintf(stderr, "Argument is not floating-point: '%s'\n", s);
    assertnever("");
  }
  return static_cast<float>(atof(s));
}

int Options::fint(int, const char** argv) {
  int n = _s_curopt->_curnarg;
  int* v = static_cast<int*>(_s_curopt->_curarg);
  // With no value count the option is a flag, and each occurrence increments the int.
  if (!n) {
    (*v)++;
    return 1;
  }
  for (int i = 0; i < n; i++) {
    const char* s = argv[1 + i];
    // A bad value returns -1, which parse reports as an error; earlier values of the same option
    // are already stored.
    if (!only_chars(s, kIntChars)) {
      std::fprintf(stderr, "Argument is not integer: '%s'\n", s);
      return -1;
    }
    v[i] = atoi(s);
  }
  return n + 1;
}

int Options::ffloat(int, const char** argv) {
  int n = _s_curopt->_curnarg;
  float* v = static_cast<float*>(_s_curopt->_curarg);
  for (int i = 0; i < n; i++) {
    const char* s = argv[1 + i];
    if (!only_chars(s, kFloatChars)) {
      std::fprintf(stderr, "Argument is not floating-point: '%s'\n", s);
      return -1;
    }
    v[i] = static_cast<float>(atof(s));
  }
  return n + 1;
}

int Options::fstring(int, const char** argv) {
  int n = _s_curopt->_curnarg;
  const char** v = static_cast<const char**>(_s_curopt->_curarg);
  // As a flag, stores the word as typed, which may be a prefix such as -verb for -verbose.
  if (!n) {
    *v = argv[0];
    return 1;
  }
  for (int i = 0; i < n; i++) v[i] = argv[1 + i];
  return n + 1;
}

int Options::fhelp(int, const char**) {
  _s_curopt->print_help(std::cerr);
  // Returning 0 makes parse keep the -? word in argv.
  return 0;
}

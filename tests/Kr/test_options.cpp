/*
 * Tests command-line parsing with Options: registering value options, counting flags, string flags
 * and callbacks, then parsing argv. After a parse, argc is reduced and argv keeps only the words
 * that were not consumed, still null-terminated. Options run in command-line order, so a later
 * occurrence overwrites an earlier one. Other tests cover prefix matching and its ambiguity
 * warnings, the exact stderr text of failures, help formatting, and the checks on each option's
 * doc string. The callbacks can only see argc and argv, so they report through file-level globals,
 * which each test resets before parsing.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kr/Options.h"

using testing::ExitedWithCode;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Owns a null-terminated argument vector built from words.
struct Args {
  // v holds c_str() pointers into the strings owned by words, and words is declared first so it is
  // filled before v. A copied Args would therefore point at the original's strings, so words must
  // not change after construction. argc does not count the trailing nullptr.
  explicit Args(std::vector<std::string> w) : words(std::move(w)) {
    for (const std::string& s : words) v.push_back(s.c_str());
    v.push_back(nullptr);
    argc = static_cast<int>(words.size());
  }
  // Reads back the first argc words after parse has shrunk argc in place. It also checks that the
  // terminator now sits right after the remaining words.
  std::vector<std::string> rest() const {
    std::vector<std::string> r;
    for (int i = 0; i < argc; i++) r.push_back(v[i]);
    EXPECT_EQ(v[argc], nullptr);
    return r;
  }
  std::vector<std::string> words;
  std::vector<const char*> v;
  int argc;
};

int g_nfaces;
std::vector<int> g_seen;
int g_noarg_calls;

// Returns 1 to mark that it used only its own option word. It records g_nfaces at call time to
// show the order in which options run.
int record_nfaces(int argc, const char** argv) {
  (void)argc;
  (void)argv;
  g_seen.push_back(g_nfaces);
  return 1;
}

// Returns the number of argv words used, counting the option itself: here the name plus two
// integers. When fewer than two values follow, it returns -1.
int take_two(int argc, const char** argv) {
  if (argc < 3) return -1;
  g_seen.push_back(Options::parse_int(argv[1]) + Options::parse_int(argv[2]));
  return 3;
}

// The plain function form with no arguments; each call bumps a counter.
void noarg() { g_noarg_calls++; }

}  // namespace

TEST(Options, ValuesFlagsAndScriptOrder) {
  g_nfaces = 0;
  g_seen.clear();
  g_noarg_calls = 0;
  int verbose = 0;
  float ratio = 1.f;
  float pair[2] = {0, 0};
  const char* name = nullptr;
  const char* mode = nullptr;
  Options opts("prog");
  opts.p("-nfaces", g_nfaces, "n : number of faces desired");
  opts.f("-verbose", verbose, ": more output");
  opts.p("-ratio", ratio, "f : ratio");
  opts.p("-pair", pair, 2, "a b : two floats");
  opts.p("-name", name, "s : a name");
  opts.f("-fast", mode, ": fast mode");
  opts.p("-record", record_nfaces, ": record current nfaces");
  opts.p("-sum", take_two, "a b : record a+b");
  opts.p("-tick", noarg, ": count");
  // -v and -verb are prefixes of -verbose, so verbose counts three occurrences. -nf is a prefix of
  // -nfaces. The first -record runs after -nfaces 10 and before -nf 20.
  Args a({"prog", "in.m", "-nfaces", "10", "-record", "-verbose", "-v", "-verb", "-nf", "20",
          "-record", "-ratio", ".5", "-pair", "1e3", "-2.5", "-name", "x.m", "-fast", "-sum",
          "3", "4", "-tick", "out.m"});
  ASSERT_EQ(opts.parse(a.argc, a.v.data()), 1);
  // Words that are not options keep their order behind argv[0].
  EXPECT_EQ(a.rest(), (std::vector<std::string>{"prog", "in.m", "out.m"}));
  EXPECT_EQ(g_nfaces, 20);
  // The list holds 10 and 20 from the two -record calls, then 7 = 3 + 4 from -sum.
  EXPECT_EQ(g_seen, (std::vector<int>{10, 20, 7}));
  EXPECT_EQ(verbose, 3);
  EXPECT_EQ(ratio, 0.5f);
  EXPECT_EQ(pair[0], 1000.f);
  EXPECT_EQ(pair[1], -2.5f);
  EXPECT_STREQ(name, "x.m");
  // A const char* flag stores the option word itself.
  EXPECT_STREQ(mode, "-fast");
  EXPECT_EQ(g_noarg_calls, 1);
}

TEST(Options, ParseFailures) {
  struct Case {
    std::vector<std::string> words;
    const char* message;
  } cases[] = {
      {{"prog", "-nfaces"}, "prog t: Not enough options after '-nfaces' (it takes 1 args)\n"},
      {{"prog", "-nfaces", "1e3"},
       "Argument is not integer: '1e3'\nprog t: Error parsing '-nfaces'\n"},
      {{"prog", "-ratio", "1E-3"},
       "Argument is not floating-point: '1E-3'\nprog t: Error parsing '-ratio'\n"},
  };
  for (const Case& c : cases) {
    int n = 0;
    float r = 0;
    Options opts("t");
    opts.p("-nfaces", n, "n : faces");
    opts.p("-ratio", r, "r : ratio");
    Args a(c.words);
    CaptureStderr();
    EXPECT_EQ(opts.parse(a.argc, a.v.data()), 0);
    EXPECT_EQ(GetCapturedStderr(), c.message);
  }
}

TEST(Options, Matching) {
  float maxlen = 0, maxerr = 0;
  int ab = 0, abc = 0, simp = 0;
  Options opts("");
  opts.p("-maxlen", maxlen, "f : length");
  opts.p("-maxerr", maxerr, "f : error");
  opts.f("-ab", ab, ": ab");
  opts.f("-abc", abc, ": abc");
  // The [ marks the shortest accepted spelling, so -simp and -simplify match but -sim does not.
  opts.f("-simp[lify", simp, ": simplify");
  struct Case {
    const char* arg;
    int ab, abc, simp;
    const char* message;
  } cases[] = {
      {"-ab", 1, 0, 0, ""},
      {"-abc", 0, 1, 0, ""},
      {"-abcd", 1, 0, 0, "Argument '-abcd' ambiguous, '-ab' assumed\n"},
      {"-a", 1, 0, 0, "Argument '-a' ambiguous, '-ab' assumed\n"},
      {"-simp", 0, 0, 1, ""},
      {"-simplify", 0, 0, 1, ""},
      {"-sim", 0, 0, 0, ""},
      {"-", 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    ab = abc = simp = 0;
    Args a({"p", c.arg});
    CaptureStderr();
    ASSERT_EQ(opts.parse(a.argc, a.v.data()), 1);
    EXPECT_EQ(GetCapturedStderr(), c.message) << c.arg;
    EXPECT_EQ(ab, c.ab) << c.arg;
    EXPECT_EQ(abc, c.abc) << c.arg;
    EXPECT_EQ(simp, c.simp) << c.arg;
  }
  // Equal-length words: the first declared wins.
  Args a({"p", "-max", "2"});
  CaptureStderr();
  ASSERT_EQ(opts.parse(a.argc, a.v.data()), 1);
  EXPECT_EQ(GetCapturedStderr(), "Argument '-max' ambiguous, '-maxlen' assumed\n");
  EXPECT_EQ(maxlen, 2.f);

  // With prefixes disallowed, -maxl no longer matches and is left in argv, while the exact -ab is
  // still consumed.
  opts.disallow_prefixes();
  Args b({"p", "-maxl", "-ab"});
  ASSERT_EQ(opts.parse(b.argc, b.v.data()), 1);
  EXPECT_EQ(b.rest(), (std::vector<std::string>{"p", "-maxl"}));
}

TEST(Options, DoubleDashAndStrictParsing) {
  int n = 0;
  Options opts("x");
  opts.p("-n", n, "n : count");
  // Nothing after -- is parsed, and -- itself also stays in argv.
  Args a({"p", "a", "--", "-n", "3"});
  ASSERT_EQ(opts.parse(a.argc, a.v.data()), 1);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(a.rest(), (std::vector<std::string>{"p", "a", "--", "-n", "3"}));

  // In strict mode any word left over makes parse return 0, here the -- after -n 2.
  opts.allmustparse();
  Args b({"p", "-n", "2", "--", "-n"});
  CaptureStderr();
  EXPECT_EQ(opts.parse(b.argc, b.v.data()), 0);
  EXPECT_EQ(GetCapturedStderr(), "p x: Can't parse '--'\n");
  EXPECT_EQ(n, 2);  // options already run keep their values

  // "-?" prints the help once and fails the strict parse without a message.
  Args c({"p", "-?"});
  CaptureStderr();
  EXPECT_EQ(opts.parse(c.argc, c.v.data()), 0);
  opts.problem(c.argc, c.v.data());
  std::string err = GetCapturedStderr();
  // rfind(s, 0) == 0 checks that err starts with s. The search from offset 5 checks that the
  // header appears only once.
  EXPECT_EQ(err.rfind("p x Options:\n", 0), 0u);
  EXPECT_EQ(err.find("Options:", 5), std::string::npos);
  EXPECT_EQ(err.find("Can't parse"), std::string::npos);
}

TEST(Options, HelpText) {
  int nfaces = 0;
  float zero = 0, minus = -1, pair[2] = {2.5f, 1e-9f};
  const char* str = nullptr;
  const char* two[2] = {"a", nullptr};
  Options opts("Trelso");
  opts.p("-nfaces", nfaces, "n : number of faces desired");
  opts.c("", ": -- a comment --");
  opts.p("-zero", zero, "f : zero");
  opts.p("-minus", minus, "f : minus");
  opts.p("-pair", pair, 2, "f g : pair");
  opts.p("-str", str, "name : a string");
  opts.p("-two", two, 2, "a b : strings");
  opts.p("-simp[lify", noarg, ": run");
  opts.disallow_prefixes();
  std::ostringstream os;
  opts.print_help(os);
  // Rebuilds one help line. The head is indented by one space and padded to 21 characters, then
  // comes the doc, then the bracketed defaults padded to column 65. For -nfaces n: 1 + 9 + 12 pad
  // + 1 + 25 doc = 48 characters, plus 17 spaces, reaches 65.
  auto line = [](std::string head, std::string doc, std::string defs) {
    std::string l = " " + head + std::string(head.size() < 21 ? 21 - head.size() : 0, ' ') + " " + doc;
    if (!defs.empty()) l += std::string(l.size() < 65 ? 65 - l.size() : 0, ' ') + " " + defs;
    return l + "\n";
  };
  // The defaults are shown as 0 → [0.], -1 → [-1.], 1e-9 → 1e-09, a null string → [], and {"a",
  // nullptr} → [a ].
  EXPECT_EQ(os.str(), "Trelso Options: (no implicit prefixes)\n" +
                          line("-? ", ": print available options", "") +
                          line("-nfaces n", ": number of faces desired", "[0]") +
                          line(" ", ": -- a comment --", "") + line("-zero f", ": zero", "[0.]") +
                          line("-minus f", ": minus", "[-1.]") +
                          line("-pair f g", ": pair", "[2.5 1e-09]") +
                          line("-str name", ": a string", "[]") +
                          line("-two a b", ": strings", "[a ]") +
                          line("-simp[lify] ", ": run", ""));
  // The documented example, spelled out.
  EXPECT_NE(os.str().find(" -nfaces n             : number of faces desired" + std::string(17, ' ') +
                          " [0]\n"),
            std::string::npos);
}

TEST(Options, NoFlagsNoArgsAndDocChecks) {
  Options opts("u");
  Args a({"p", "x", "--", "-y", "z"});
  // noflags removes -- and accepts the words after it even when they begin with -.
  ASSERT_EQ(opts.noflags(a.argc, a.v.data()), 1);
  EXPECT_EQ(a.rest(), (std::vector<std::string>{"p", "x", "-y", "z"}));
  Args b({"p", "x", "-y"});
  CaptureStderr();
  // Without --, -y is taken as a flag and rejected. noargs(2) fails because x remains, while
  // noargs(1) sees only argv[0].
  EXPECT_EQ(opts.noflags(b.argc, b.v.data()), 0);
  EXPECT_EQ(opts.noargs(2, b.v.data()), 0);
  EXPECT_EQ(opts.noargs(1, b.v.data()), 1);
  EXPECT_EQ(GetCapturedStderr(), "u: Flag '-y' not recognized.\nu: Argument 'x' not recognized\n");

  int v = 0;
  CaptureStderr();
  // A value option's doc must contain ':' and a flag's doc must start with ':'. A bad doc only
  // prints a warning with the option and doc, and a valid one prints nothing.
  opts.p("-bad", v, "no colon here");
  opts.f("-flag", v, "n : wrong for a flag");
  opts.p("-fine", v, "n : fine");
  std::string err = GetCapturedStderr();
  EXPECT_NE(err.find("assertion warning: assertw(strchr(doc,':')) in line"), std::string::npos);
  EXPECT_NE(err.find("st = -bad\ndoc = no colon here\n"), std::string::npos);
  EXPECT_NE(err.find("assertw(*doc==':')"), std::string::npos);
  EXPECT_EQ(err.find("-fine"), std::string::npos);

  EXPECT_EQ(Options::parse_int("-12"), -12);
  EXPECT_EQ(Options::parse_float("2.5e1"), 25.f);
  EXPECT_EXIT(Options::parse_int("4.5"), ExitedWithCode(1), "Argument is not integer: '4.5'");
  int x = 0;
  Options dup("d");
  dup.p("-a", x, "n : a");
  dup.p("-a", x, "n : again");
  Args c({"p", "-a", "1"});
  // Two options with the same name make parse stop with exit code 1.
  EXPECT_EXIT(dup.parse(c.argc, c.v.data()), ExitedWithCode(1), "assertx\\(minlfound\\)");
}

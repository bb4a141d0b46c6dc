/*
 * Tests Kr's diagnostics and helpers: warnings counted per message text and summarized by
 * FlushWarnings, assertion macros that exit or abort, parsing of environment variables, the hform
 * ring buffer and shell quoting, command-line headers, the console progress display, and the check
 * whether diagnostics should also be copied to standard output. Fatal cases run as gtest death
 * tests, so environment changes made inside them stay in the child process.
 */
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Kr/Kr.h"

using testing::ExitedWithCode;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

int count_of(const std::string& s, const std::string& sub) {
  int n = 0;
  // Searching again from p + 1 also counts overlapping matches.
  for (size_t p = s.find(sub); p != std::string::npos; p = s.find(sub, p + 1)) n++;
  return n;
}

}  // namespace

TEST(Diagnostics, WarningsPrintAndCountPerText) {
  static const char* once = "warning shown once";
  static const char* every = "warning shown every time";
  CaptureStderr();
  // With a first argument of 1 a message prints only on its first call and krassert returns 1 only
  // then; with 0 it prints every time.
  EXPECT_EQ(krassert(1, once, "/a/b/Some.cpp", 7), 1);
  EXPECT_EQ(krassert(1, once, "/a/b/Some.cpp", 7), 0);
  EXPECT_EQ(krassert(1, once, "/a/b/Some.cpp", 7), 0);
  for (int i = 0; i < 3; i++) EXPECT_EQ(krassert(0, every, "x.h", 9), 1);
  std::string err = GetCapturedStderr();
  // The file is shown by its base name without directories or extension: "/a/b/Some.cpp" becomes
  // "Some".
  EXPECT_EQ(count_of(err, "assertion warning: warning shown once in line 7 of file Some\n"), 1);
  EXPECT_EQ(count_of(err, "assertion warning: warning shown every time in line 9 of file x\n"), 3);

  CaptureStderr();
  FlushWarnings();
  err = GetCapturedStderr();
  EXPECT_NE(err.find("# Summary of warnings:\n"), std::string::npos);
  // The summary counts every call, including the two that were silent.
  EXPECT_NE(err.find("#      3 'warning shown once'\n"), std::string::npos);
  EXPECT_NE(err.find("#      3 'warning shown every time'\n"), std::string::npos);
  CaptureStderr();
  FlushWarnings();  // emptied by the first flush
  EXPECT_EQ(GetCapturedStderr(), "");
}

TEST(Diagnostics, AssertionMacros) {
  CaptureStderr();
  int x = 3;
  EXPECT_EQ(assertw(x==3), 0);
  EXPECT_EQ(assertw1(x==4), 1);
  EXPECT_EQ(assertv(x), 3);
  // assertv fails only on a value equal to zero, and NaN compares unequal to zero.
  EXPECT_TRUE(std::isnan(assertv(std::nan(""))));  // a NaN is not zero
  std::string err = GetCapturedStderr();
  EXPECT_NE(err.find("assertion warning: assertw1(x==4) in line"), std::string::npos);
  EXPECT_NE(err.find("of file test_diagnostics\n"), std::string::npos);
  FlushWarnings();

  // errno is cleared so that the message ends right after the file name; with a nonzero errno a
  // "possible error:" line follows.
  EXPECT_EXIT((errno = 0, assertx(x==4)), ExitedWithCode(1),
              "^Fatal assertion error: assertx\\(x==4\\) in line [0-9]+ of file test_diagnostics\n$");
  EXPECT_EXIT(assertnever("cannot happen"), ExitedWithCode(1), "assertnever\\(cannot happen\\)");
  EXPECT_EXIT(assertv(x - 3), ExitedWithCode(1), "assertv\\(x - 3\\)");
  EXPECT_EXIT(
      {
        errno = ENOENT;
        assertx(x==5);
      },
      ExitedWithCode(1), "assertx\\(x==5\\) in line [0-9]+ of file test_diagnostics\npossible error: ");
  EXPECT_EXIT(
      {
        ::setenv("ASSERTXABORT", "1", 1);
        assertx(x==6);
      },
      testing::KilledBySignal(SIGABRT), "assertx\\(x==6\\)");
  EXPECT_EXIT(
      {
        ::setenv("ASSERTWABORT", "1", 1);
        assertw(x==7);
      },
      testing::KilledBySignal(SIGABRT), "assertion warning: assertw\\(x==7\\)");
  EXPECT_EXIT(hmalloc(nullptr, -1), ExitedWithCode(1), "assertx\\(size>=0\\)");
  EXPECT_EXIT(macro_sqrt(-1.f), ExitedWithCode(1), "assertx\\(e>=0.f\\) in line [0-9]+ of file Kr\n");
  // tolerant_sqrt returns 0 for small negative inputs but is fatal at or below -1e-5.
  EXPECT_EQ(tolerant_sqrt(-1e-6f), 0.f);
  EXPECT_EXIT(tolerant_sqrt(-1e-4f), ExitedWithCode(1), "assertx\\(a>-1e-5f\\)");
}

TEST(Diagnostics, GetenvValue) {
  struct Case {
    const char* value;
    int expected;
  } cases[] = {{"", 1}, {"yes", 1}, {"T", 1}, {"no", 0}, {"0", 0}, {"05", 0},
               {"False", 0}, {"5x", 5}, {"-1", -1}, {"12", 12}};
  for (const Case& c : cases) {
    ::setenv("KR_TEST_SWITCH", c.value, 1);
    EXPECT_EQ(GetenvValue("KR_TEST_SWITCH"), c.expected) << "value '" << c.value << "'";
  }
  ::unsetenv("KR_TEST_SWITCH");
  // An unset variable gives 0, while a string that is neither a word it knows nor a number is
  // fatal.
  EXPECT_EQ(GetenvValue("KR_TEST_SWITCH"), 0);
  ::setenv("KR_TEST_SWITCH", "abc", 1);
  EXPECT_EXIT(GetenvValue("KR_TEST_SWITCH"), ExitedWithCode(1), "assertx\\(v\\)");
  ::unsetenv("KR_TEST_SWITCH");
}

TEST(Diagnostics, GetenvValueF) {
  float v = 7.f;
  ::unsetenv("KR_TEST_F");
  // When unset, the function returns 0 and leaves the output untouched; when set, it returns 1 and
  // stores the value, with an empty string giving 0.
  EXPECT_EQ(GetenvValueF("KR_TEST_F", &v), 0);
  EXPECT_EQ(v, 7.f);
  ::setenv("KR_TEST_F", "", 1);
  EXPECT_EQ(GetenvValueF("KR_TEST_F", &v), 1);
  EXPECT_EQ(v, 0.f);
  ::setenv("KR_TEST_F", "-2.5", 1);
  EXPECT_EQ(GetenvValueF("KR_TEST_F", &v), 1);
  EXPECT_EQ(v, -2.5f);
  ::setenv("KR_TEST_F", "x1", 1);
  EXPECT_EXIT(GetenvValueF("KR_TEST_F", &v), ExitedWithCode(1), "Fatal assertion error");
  ::unsetenv("KR_TEST_F");
}

TEST(Diagnostics, EnvironmentEdits) {
  // Kr's own two-argument setenv is used, not the three-argument POSIX one.
  setenv("KR_TEST_ED", "abc");
  int off = -1;
  // findenv takes the name only up to '=', returns the value and sets off to the entry's position.
  const char* v = findenv("KR_TEST_ED=ignored", off);
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v, "abc");
  EXPECT_GE(off, 0);
  EXPECT_EQ(findenv("KR_TEST_E", off), nullptr);  // a prefix of a name is not the name
  ::unsetenv("KR_TEST_ED");
  EXPECT_EQ(findenv("KR_TEST_ED", off), nullptr);
}

TEST(Diagnostics, HformRingAndQuoting) {
  const char* r[10];
  // Ten results stay valid at the same time, so hform must rotate through at least ten buffers.
  for (int i = 0; i < 10; i++) r[i] = hform("n%d", i);
  for (int i = 0; i < 10; i++) EXPECT_EQ(std::string(r[i]), "n" + std::to_string(i));
  std::string big(3000, 'z');
  EXPECT_EQ(std::string(hform("<%s>", big.c_str())), "<" + big + ">");  // no truncation

  EXPECT_STREQ(SingleQuote("plain"), "'plain'");
  // The embedded quote is closed, escaped and reopened, as POSIX shells expect.
  EXPECT_STREQ(SingleQuote("it's"), "'it'\\''s'");
  EXPECT_STREQ(SingleQuote(""), "''");
}

TEST(Diagnostics, CreateHeader) {
  std::string a(500, 'a');
  const char* argv1[] = {a.c_str()};
  // A single argument of 500 characters is printed whole and followed by a "#  ..." line.
  EXPECT_EQ(std::string(CreateHeader(1, argv1)), "#  " + a + "\n#  ...\n");

  std::string w(30, 'w');
  const char* argv3[] = {"prog", w.c_str(), w.c_str(), w.c_str()};
  // 5 + 31 + 31 = 67 fits on the first line; the third word starts a new one.
  EXPECT_EQ(std::string(CreateHeader(4, argv3)), "#  prog " + w + " " + w + "\n#   " + w + "\n");

  std::string h2 = CreateHeader2(1, argv3);
  // CreateHeader2 starts with "Created on" and puts the command line after " using:".
  EXPECT_EQ(h2.rfind("Created on ", 0), 0u);
  EXPECT_NE(h2.find(" using:\n#  prog\n"), std::string::npos);
}

TEST(Diagnostics, ConsoleProgress) {
  struct Case {
    float a, b;
    const char* out;
  } cases[] = {
      {1.0f, 1.0f, "#99%"},             // limited to 99, second equal update silent
      {-0.5f, 0.25f, "# 0%\b\b\b25%"},  // negative shows 0
      {0.123f, 0.129f, "#12%"},
  };
  for (const Case& c : cases) {
    CaptureStderr();
    {
      ConsoleProgress cp;
      cp.update(c.a);
      cp.update(c.b);
      fputs("|", stderr);
    }
    // On destruction the display backspaces four places, blanks them and backspaces again.
    EXPECT_EQ(GetCapturedStderr(), std::string(c.out) + "|\b\b\b\b    \b\b\b\b");
  }
}

TEST(Diagnostics, CopyToStandardOutputRouting) {
  char tmpl[] = "kr_route_XXXXXX";
  int f1 = mkstemp(tmpl);
  ASSERT_GE(f1, 0);
  unlink(tmpl);
  // f1 and f1b are one file through two descriptors, and unlinking right away leaves nothing
  // behind once they are closed.
  int f1b = dup(f1);  // the same file through a second descriptor
  char tmpl2[] = "kr_route2_XXXXXX";
  int f2 = mkstemp(tmpl2);
  ASSERT_GE(f2, 0);
  unlink(tmpl2);
  int pty = posix_openpt(O_RDWR | O_NOCTTY);
  int tty = -1;
  // The pseudo-terminal is optional; if one cannot be opened, the terminal checks are skipped.
  if (pty >= 0 && !grantpt(pty) && !unlockpt(pty)) tty = open(ptsname(pty), O_RDWR | O_NOCTTY);

  ::unsetenv("NO_DIAGNOSTICS_IN_STDOUT");
  // NeedCoutCopy takes standard output then standard error: a copy is needed only when they are
  // different, non-terminal destinations.
  EXPECT_EQ(NeedCoutCopy(f1, f1b), 0);  // both into one file
  EXPECT_EQ(NeedCoutCopy(f1, f2), 1);   // two files
  EXPECT_EQ(isafile(f1), 1);
  if (tty >= 0) {
    EXPECT_EQ(NeedCoutCopy(tty, f1), 0);  // standard output a terminal
    EXPECT_EQ(NeedCoutCopy(f1, tty), 1);  // redirected output, terminal error stream
    EXPECT_EQ(isafile(tty), 0);
  }
  ::setenv("NO_DIAGNOSTICS_IN_STDOUT", "1", 1);
  // NO_DIAGNOSTICS_IN_STDOUT turns the copy off even for two separate files.
  EXPECT_EQ(NeedCoutCopy(f1, f2), 0);
  ::unsetenv("NO_DIAGNOSTICS_IN_STDOUT");

  int p[2];
  ASSERT_EQ(pipe(p), 0);
  // A pipe is not a regular file for isafile.
  EXPECT_EQ(isafile(p[0]), 0);
  for (int fd : {f1, f1b, f2, pty, tty, p[0], p[1]})
    if (fd >= 0) close(fd);
}

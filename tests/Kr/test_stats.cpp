/*
 * Tests the statistics and timing utilities. Stat accumulates count, min, max, sum, average and
 * deviation, and formats them on one line. Stats can be merged, gathered into a summary by
 * FlushStats or written to per-stat files. Timers are checked for their printing modes, summary by
 * name and start/stop assertions. Further tests pin the random generator's sequence and
 * distribution, the discrete and continuous binary searches, and the Trig table values.
 */
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Kr/BinarySearch.h"
#include "Kr/Random.h"
#include "Kr/Stat.h"
#include "Kr/Timer.h"
#include "Kr/Trig.h"

using testing::ExitedWithCode;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

TEST(Stats, ValuesAndLines) {
  struct Case {
    std::vector<float> values;
    const char* string;
    float avg, var;
  } cases[] = {
      {{}, "(0      )      1e+30:-1e+30      av=0           sd=0", 0.f, 0.f},
      {{2, 4}, "(2      )          2:4           av=3           sd=1.41421", 3.f, 2.f},
      {{-1.5f}, "(1      )       -1.5:-1.5        av=-1.5        sd=0", -1.5f, 0.f},
      {{1, 1, 1, 1}, "(4      )          1:1           av=1           sd=0", 1.f, 0.f},
  };
  for (const Case& c : cases) {
    Stat s("Stest");
    for (float f : c.values) s += f;
    EXPECT_STREQ(s.string(), c.string);
    CaptureStderr();  // var and avg warn on too few values
    EXPECT_FLOAT_EQ(s.avg(), c.avg);
    EXPECT_FLOAT_EQ(s.var(), c.var);
    GetCapturedStderr();
  }
  Stat one;
  one += 5.f;
  CaptureStderr();
  EXPECT_STREQ(one.string(), "(1      )          5:5           av=5           sd=0");
  EXPECT_EQ(GetCapturedStderr(), "");  // string() itself never warns
  CaptureStderr();
  EXPECT_EQ(one.var(), 0.f);
  GetCapturedStderr();

  // namestring truncates the name to 19 characters, "Slongname_of_more_t", then adds a colon, the
  // line and a newline.
  Stat a("Slongname_of_more_than_nineteen"), b;
  a += 1.f;
  b += 3.f;
  b += 5.f;
  // Merging adds counts and sums and widens min and max: 1 + 3 + 5 = 9 over 3 values.
  a += b;
  EXPECT_EQ(a.num(), 3);
  EXPECT_EQ(a.min(), 1.f);
  EXPECT_EQ(a.max(), 5.f);
  EXPECT_EQ(a.sum(), 9.f);
  EXPECT_EQ(std::string(a.namestring()),
            std::string("Slongname_of_more_t:") + a.string() + "\n");
  Stat n;
  // A Stat without a name prints "?" padded in the name field.
  EXPECT_EQ(std::string(n.namestring()).substr(0, 13), "?:          (");
}

TEST(Stats, SummaryOfStaticStatistics) {
  {
    // Only a stat whose second constructor argument is 1 appears in FlushStats's summary; quiet is
    // left out.
    Stat quiet("Squiet", 0, 1), loud("Sloud", 1, 1);
    quiet += 1.f;
    loud += 2.f;
    CaptureStderr();
    FlushStats();
    std::string err = GetCapturedStderr();
    EXPECT_EQ(err, std::string("# Summary of statistics:\n# ") + loud.namestring());
    CaptureStderr();
    FlushStats();  // emptied
  }
  // Leaving the scope after a flush prints nothing more for quiet or loud.
  EXPECT_EQ(GetCapturedStderr(), "");
  CaptureStderr();
  {
    Stat gone("Sgone", 1, 1);
    gone += 1.f;
  }  // printed by its own destructor, and no longer in the summary
  FlushStats();
  // A stat that ends before the flush prints its own line from its destructor.
  EXPECT_EQ(GetCapturedStderr(), "# Sgone:      (1      )          1:1           av=1           sd=0\n");
}

TEST(Stats, TimersRecordByName) {
  static const char* name = "tabbrev";
  CaptureStderr();
  for (int i = 0; i < 3; i++) {
    // The three timers share one name; their times are pooled under it for the summary below.
    Timer t(name, Timer::Abbrev);
    t.start();
  }  // each one terminates in its destructor
  std::string err = GetCapturedStderr();
  const std::string line = "#  (tabbrev:                 0.00)\n";  // " (%-20.20s %8.2f)"
  EXPECT_NE(err.find(line), std::string::npos);
  EXPECT_EQ(err.find(line), err.rfind(line));  // printed once
  CaptureStderr();
  FlushTimers();
  err = GetCapturedStderr();
  EXPECT_NE(err.find("# Summary of timers (cpu="), std::string::npos);
  // The summary line for the name counts all three runs.
  EXPECT_NE(err.find("#  tabbrev:            (3     )    0.00:0.00     av=     0.00   sum=     0.00\n"),
            std::string::npos);

  int old = Timer::showtimes();
  // showtimes(−1) silences both the destructor's line and FlushTimers; the old level is restored
  // before the check.
  Timer::showtimes(-1);
  CaptureStderr();
  {
    Timer t("tnone");
    t.start();
  }
  FlushTimers();
  Timer::showtimes(old);
  EXPECT_EQ(GetCapturedStderr(), "");

  Timer r;
  r.start();
  std::ostringstream os;
  os << r;
  // A timer that has been started but not stopped prints as running.
  EXPECT_EQ(os.str(), "Timer ?: running\n");
  // Starting twice, or stopping twice, fails the _started counter assertion.
  EXPECT_EXIT(r.start(), ExitedWithCode(1), "assertx\\(!_started\\+\\+\\)");
  r.stop();
  EXPECT_GE(r.real(), 0.f);
  EXPECT_EXIT(r.stop(), ExitedWithCode(1), "assertx\\(!--_started\\)");
  r.setmode(Timer::Noprint);
}

TEST(Stats, RandomSequence) {
  Random r(0);
  // The first value for seed 0 is pinned, so any change to the generator's sequence shows up.
  EXPECT_EQ(r.getuint(), 13996037u);
  Random a(12345), b(12345);
  for (int i = 0; i < 1000; i++) EXPECT_EQ(a.getuint(), b.getuint());
  double s = 0, s2 = 0;
  for (int i = 0; i < 20000; i++) {
    float u = a.unif();
    EXPECT_GE(u, 0.f);
    EXPECT_LE(u, 1.f);
    double g = a.dgauss();
    s += g;
    s2 += g * g;
  }
  // Over 20000 draws, dgauss gives a mean near 0 and a mean square near 1, within 0.05.
  EXPECT_NEAR(s / 20000, 0., 0.05);
  EXPECT_NEAR(s2 / 20000, 1., 0.05);
}

TEST(Stats, BinarySearches) {
  const float table[] = {0, 1, 3, 6};
  struct Case {
    float y;
    int index;
  } cases[] = {{0.f, 0}, {0.5f, 0}, {1.f, 1}, {2.9f, 1}, {3.f, 2}, {5.9f, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(DiscreteBinarySearch(table, 0, 3, c.y), c.index) << c.y;
    EXPECT_EQ(DiscreteBinarySearch([&](int i) { return table[i]; }, 0, 3, c.y), c.index) << c.y;
  }
  // y equal to table[3] = 6 lies outside the half-open range [table[0], table[3]).
  EXPECT_EXIT(DiscreteBinarySearch(table, 0, 3, 6.f), ExitedWithCode(1),
              "assertx\\(ar\\[xl\\]<=y_desired && y_desired<ar\\[xh\\]\\)");
  EXPECT_EXIT(DiscreteBinarySearch(table, 2, 2, 3.f), ExitedWithCode(1), "assertx\\(xl<xh\\)");
  // Looks for x in [0, 2] with x² reaching 2, to within 1e-4, and ends on the side where x² ≤ 2.
  float x = ContinuousBinarySearch([](float v) { return v * v; }, 0.f, 2.f, 1e-4f, 2.f);
  EXPECT_LE(x * x, 2.f);
  EXPECT_NEAR(x, std::sqrt(2.f), 2e-4f);
}

TEST(Stats, TrigTables) {
  // cosf(i, j) is cos(2πi/j) evaluated in float: at π/2 this is −4.37e-8 rather than 0, and it
  // matches std::cos exactly.
  EXPECT_EQ(Trig::cosf(1, 4), std::cos(2.f * 3.14159265358979323846f / 4.f));
  EXPECT_NEAR(Trig::cosf(1, 4), -4.37e-8f, 1e-9f);
  // Negative i works as well: sin(−π/2) = −1 and cos(−π) = −1.
  EXPECT_EQ(Trig::sinf(-1, 4), -1.f);
  EXPECT_EQ(Trig::cosf(-2, 4), -1.f);
  EXPECT_NEAR(Trig::sinf(1, 12), 0.5f, 1e-6f);
  EXPECT_NEAR(Trig::cosf(5, 20), std::cos(2.f * 3.14159265f * 5.f / 20.f), 1e-6f);
  // i = ±j is outside the table and fails the assertion.
  EXPECT_EXIT(Trig::cosf(4, 4), ExitedWithCode(1), "assertx\\(i<j\\)");
  EXPECT_EXIT(Trig::sinf(-4, 4), ExitedWithCode(1), "assertx\\(i<j\\)");
}

TEST(Stats, StatFiles) {
  // With STATFILES set, a Stat warns that it is creating stat files and writes each value, one per
  // line, to Statfile.<name>.
  setenv("STATFILES", "1", 1);
  CaptureStderr();
  {
    Stat s("Sfile");
    s += 1.5f;
    s += 2.f;
  }
  std::string err = GetCapturedStderr();
  unsetenv("STATFILES");
  EXPECT_NE(err.find("assertion warning: Creating Statfiles"), std::string::npos);
  std::ifstream is("Statfile.Sfile");
  std::string text((std::istreambuf_iterator<char>(is)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "1.5\n2\n");
}

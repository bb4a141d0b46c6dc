/*
 * Implements Timer and the per-name summary. start subtracts and stop adds the current tick and
 * clock readings, so a timer accumulates over several start and stop pairs. terminate feeds the
 * CPU seconds into a Stat kept per name in a function-local Timerclass. FlushTimers, or the
 * Timerclass destructor, prints the summary and frees those Stats.
 */
#include "Kr/Timer.h"

#include <sys/times.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>

#include "Kr/Kr.h"
#include "Kr/Map.h"
#include "Kr/Queue.h"
#include "Kr/Stat.h"

namespace {

int kr_init = Kr_init();

class Timerclass {
 public:
  ~Timerclass() { flush(); }
  // Keys are pointers, so two equal texts at different addresses count as different names.
  Map<const char*, Stat*> _m;  // by identity of the name text
  Queue<Stat*> _queue;         // first-recorded order
  void flush();
};

Timerclass& Timers() {
  static Timerclass t;
  return t;
}

double ticks_per_second() {
  // Clock ticks per second, read once and cached.
  static double t = double(sysconf(_SC_CLK_TCK));
  return t;
}

const char* cut_name(const char* name) { return hform("%.19s:", name ? name : "?"); }

}  // namespace

// Read from the SHOWTIMES switch: above 1 also announces timer creation, above 0 forces printing
// in terminate, and below 0 silences it.
int Timer::_s_show = GetenvValue("SHOWTIMES");

Timer::Timer(const char* name, mode m) : _name(name), _mode(m), _started(0) {
  if (name && _s_show > 1) SHOWF(" (%-20.20s started)\n", cut_name(name));
  zero();
}

void Timer::zero() {
  _tmspu = _tmsps = 0;
  _real = 0.;
}

void Timer::start() {
  // Timers do not nest: start on a running timer, or stop on a stopped one, fails.
  assertx(!_started++);
  struct tms t;
  times(&t);
  // e.g. start at 100 ticks and stop at 130 adds 30, and another pair adds to that.
  _tmspu -= long(t.tms_utime);
  _tmsps -= long(t.tms_stime);
  _real -= GetSemiPreciseTime();
}

void Timer::stop() {
  assertx(!--_started);
  struct tms t;
  times(&t);
  _tmspu += long(t.tms_utime);
  _tmsps += long(t.tms_stime);
  _real += GetSemiPreciseTime();
}

float Timer::real() const {
  assertx(!_started);
  return float(_real);
}

float Timer::user() const {
  assertx(!_started);
  return float(double(_tmspu + _tmsps) / ticks_per_second());
}

std::ostream& operator<<(std::ostream& os, const Timer& t) {
  os << "Timer " << (t._name ? t._name : "?") << ": ";
  if (t._started) return os << "running\n";
  return os << hform("real=%-.6f  u=%-5.2f  s=%-5.2f\n", t._real, double(t._tmspu) / ticks_per_second(),
                     double(t._tmsps) / ticks_per_second());
}

void Timer::terminate() {
  // A positive SHOWTIMES turns every mode except Noprint into Default.
  if (_s_show > 0 && _mode != Noprint) _mode = Default;
  if (_s_show < 0) _mode = Noprint;
  mode m = _mode;
  // Setting Noprint first makes later calls, such as the destructor's, return at once.
  _mode = Noprint;
  if (m == Possibly || m == Noprint) return;
  if (!_name) {
    assertw1(_name);
    return;
  }
  // A stopped timer only warns; its accumulated time is still recorded.
  if (_started)
    stop();
  else
    assertw1(_started);
  float x = user();
  Timerclass& T = Timers();
  Stat* s = T._m.retrieve(_name);
  if (!s) {
    // Created with isstatic 0, so these stats stay out of FlushStats and are deleted in flush.
    s = new Stat(_name, 0, 0);
    T._m.enter(_name, s);
    T._queue.enqueue(s);
  }
  s->enter(x);
  // Abbrev prints only the first recording of a name.
  if (m == Abbrev && s->num() > 1) return;
  // The host line is printed once per run, before the first timing line.
  static bool first = true;
  if (first) {
    first = false;
    SHOWFF("(Timing on %s)\n", timing_host());
  }
  const char* line = hform(" (%-20.20s %8.2f)\n", cut_name(_name), double(x));
  // Diagnostic and Abbrev lines go through SHOWF, prefixed with "# ".
  if (m == Default)
    SHOWDF("%s", line);
  else
    SHOWF("# %s", line);
}

void Timerclass::flush() {
  bool many = false;
  for (QueueIter<Stat*> qi(_queue); qi; qi.next())
    if (qi()->num() > 1) many = true;
  // Prints only when some name was recorded more than once, or SHOWTIMES is positive.
  if (many || Timer::showtimes() > 0) {
    SHOWDF("Summary of timers (%s):\n", timing_host());
    for (QueueIter<Stat*> qi(_queue); qi; qi.next()) {
      Stat& s = *qi();
      // Minimum and maximum are shown only with two or more values, otherwise padded with blanks.
      bool two = s.num() >= 2;
      SHOWDF(" %-20.20s(%-6i)%s:%s av=%9.2f   sum=%9.2f\n", cut_name(s.name()), s.num(),
             two ? hform("%8.2f", double(s.min())) : "        ", two ? hform("%-8.2f", double(s.max())) : "        ",
             double(s.avg()), double(s.sum()));
    }
  }
  while (!_queue.empty()) delete _queue.dequeue();
  _m.clear();
}

void FlushTimers() { Timers().flush(); }

const char* timing_host() {
  // The host name is taken from LHOST, HOST, then COMPUTERNAME, and is "?" when none is set.
  const char* host = getenv("LHOST");
  if (!host) host = getenv("HOST");
  if (!host) host = getenv("COMPUTERNAME");
  if (!host) host = "?";
  const char* arch = getenv("PROCESSOR_ARCHITECTURE");
  const char* level = getenv("PROCESSOR_LEVEL");
  const char* rev = getenv("PROCESSOR_REVISION");
  const char* cpu;
  // The three processor variables are used together only when all are set; otherwise CPU, then
  // PROCESSOR_IDENTIFIER.
  if (arch && level && rev)
    cpu = hform("%s-L%s-R%s", arch, level, rev);
  else if (getenv("CPU"))
    cpu = getenv("CPU");
  else if (getenv("PROCESSOR_IDENTIFIER"))
    cpu = getenv("PROCESSOR_IDENTIFIER");
  else
    cpu = "?";
  return hform("cpu=%s host=%s", cpu, host);
}

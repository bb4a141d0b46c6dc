// CPU timers with a per-name summary at the end of the run.
#pragma once

#include <iosfwd>

class Timer {
 public:
  enum mode { Default = 0, Diagnostic = 1, Abbrev = 2, Possibly = 3, Noprint = 4 };
  explicit Timer(const char* name = nullptr, mode m = Default);
  ~Timer() { terminate(); }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  void start();
  void stop();
  // Accumulated wall seconds; the timer must be stopped.
  float real() const;
  // Accumulated user plus system CPU seconds; the timer must be stopped.
  float user() const;
  void zero();
  const char* name() const { return _name; }
  void setname(const char* name) { _name = name; }
  void setmode(mode m) { _mode = m; }
  static int showtimes() { return _s_show; }
  static void showtimes(int v) { _s_show = v; }
  // Records user() under the name and prints its line, by mode; once.
  void terminate();

 private:
  friend std::ostream& operator<<(std::ostream& os, const Timer& t);
  const char* _name;
  mode _mode;
  int _started;
  long _tmspu;
  long _tmsps;
  double _real;
  static int _s_show;
};

std::ostream& operator<<(std::ostream& os, const Timer& t);

// Summary of the recorded names, then forgets them.
void FlushTimers();
// "cpu=... host=..." from the environment.
const char* timing_host();

// Running statistics of float values (count, sum, sum of squares, extremes),
// with an end-of-run summary of the statistics created as static.
#pragma once

#include <iosfwd>
#include <memory>

class WFile;

class Stat {
 public:
  // With a name and the switch STATFILES on, every value is also written to
  // the file "Statfile." + name. A static statistic joins the end-of-run
  // summary; print asks for its line there.
  explicit Stat(const char* name = nullptr, int print = 0, int isstatic = 0);
  ~Stat();
  Stat(const Stat&) = delete;
  Stat& operator=(const Stat&) = delete;

  void operator+=(float f) { enter(f); }
  float enter(float f) {
    _n++;
    _isum += f;
    _isum2 += double(f) * double(f);
    if (f < _imin) _imin = f;
    if (f > _imax) _imax = f;
    if (_pfi) output(f);
    return f;
  }
  // Merges the values of s.
  void operator+=(const Stat& s);
  void zero();
  int num() const { return _n; }
  float sum() const { return float(_isum); }
  float min() const { return _imin; }
  float max() const { return _imax; }
  const char* name() const { return _name; }
  void setname(const char* name) { _name = name; }
  void setprint(int print) { _print = print; }
  // Its line would be printed at termination.
  int printable() const { return _print && _n > 0; }
  float avg() const;
  float var() const;
  float sdv() const;
  // "(n      )min:max av=... sd=..."
  const char* string() const;
  // Name (cut to 19 characters) and ':', then string(), then a newline.
  const char* namestring() const;
  // Prints the line when asked to and values exist, closes the file; once.
  void terminate();

 private:
  const char* _name;
  int _print;
  int _n;
  double _isum;
  double _isum2;
  float _imin;
  float _imax;
  std::unique_ptr<WFile> _pfi;
  bool _isstatic;
  void output(float f);
};

std::ostream& operator<<(std::ostream& os, const Stat& s);

// Summary of the static statistics (those printable), then terminates and
// forgets all of them.
void FlushStats();

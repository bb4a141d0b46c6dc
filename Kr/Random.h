// The library's pseudo-random generator: a subtractive generator over a table
// of 64 words, reproducible from its seed.
#pragma once

#include <cstdint>

class Random {
 public:
  explicit Random(unsigned seed = 0) { setseed(seed); }
  void setseed(unsigned seed);
  unsigned getuint() {
    uint32_t b = _a[_c];
    _c--;
    uint32_t r = _a[_c] -= b;
    if (!_c) {
      _a[63] = _a[0];
      _c = 63;
    }
    return r;
  }
  // Uniform in [0, 1).
  double dunif() { return getuint() * (1.0 / 4294967296.0); }
  float unif() { return float(dunif()); }
  // Approximately standard normal: sum of ten draws, centred and scaled.
  double dgauss();
  float gauss() { return float(dgauss()); }

  static Random G;

 private:
  int _c;
  uint32_t _a[64];
};

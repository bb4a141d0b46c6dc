/*
 * Gives the cosine and sine of 2 pi i / j. For j from 1 to 12 they come from tables filled during
 * static initialization, and for larger j they are computed directly.
 */
#include "Kr/Trig.h"

#include <cmath>
#include <cstdlib>

#include "Kr/Kr.h"

float Trig::_costable[13][12];
float Trig::_sintable[13][12];

namespace {

int kr_init = Kr_init();

constexpr float kPi = 3.14159265358979323846f;

float angle(int i, int j) { return float(2 * i) * kPi / float(j); }

// Runs init while this file's statics are initialized, so the tables are filled before main
// starts.
int filled = (Trig::init(), 1);

}  // namespace

void Trig::init() {
  for (int j = 1; j <= 12; j++) {
    for (int i = 0; i < j; i++) {
      _costable[j][i] = std::cos(angle(i, j));
      _sintable[j][i] = std::sin(angle(i, j));
    }
  }
}

float Trig::cosf(int i, int j) {
  // Entry [1][0] holds cos 0 = 1 once init has run, so a zero there means the tables are still
  // unfilled.
  assertx(_costable[1][0]);
  // Cosine is even, so a negative i reads the same entry; for example, cosf(-1, 4) reads [4][1].
  i = std::abs(i);
  assertx(i<j);
  return j > 12 ? std::cos(angle(i, j)) : _costable[j][i];
}

float Trig::sinf(int i, int j) {
  assertx(_costable[1][0]);
  if (i < 0) {
    if (!(-i < j)) krassertx("assertx(i<j)", __FILE__, __LINE__);
    // Sine is odd, so for negative i the entry for -i is negated; for example, sinf(-1, 4) returns
    // -[4][1].
    return j > 12 ? -std::sin(angle(-i, j)) : -_sintable[j][-i];
  }
  assertx(i<j);
  return j > 12 ? std::sin(angle(i, j)) : _sintable[j][i];
}

/*
 * Seeding and the Gaussian draw for Random, plus the global generator G, which is optionally
 * reseeded from the environment at start-up.
 */
#include "Kr/Random.h"

#include "Kr/Kr.h"

namespace {
int kr_init = Kr_init();
}

void Random::setseed(unsigned seed) {
  uint32_t v = 694940302u - seed, k = 1;
  _a[0] = _a[63] = v;
  for (int i = 62; i >= 1; i--) {
    // 23 and 63 share no factor, so i = 62..1 fills positions 1..62 once each.
    int p = (23 * i) % 63;
    _a[p] = k;
    uint32_t t = k;
    k = v - k;
    v = t;
  }
  _c = 63;
  // The 256 discarded draws mix the seed through the table.
  for (int i = 0; i < 256; i++) getuint();
}

double Random::dgauss() {
  double sum = 0.;
  for (int i = 0; i < 10; i++) sum += getuint();
  // Ten draws average about 2^31 each, so 5·2^32 centres the sum.
  return (sum - 5. * 4294967296.) * 2.550531912153429e-10;
}

Random Random::G(0);

namespace {

// With SEED_RANDOM set, the generator is checked, then reseeded with the
// switch's value.
int seed_random() {
  // A zero or unset value leaves G at seed 0.
  if (int seed = GetenvValue("SEED_RANDOM")) {
    assertx(Random::G.getuint()==13996037);
    Random::G.setseed(unsigned(seed));
  }
  return 0;
}
int seeded = seed_random();

}  // namespace

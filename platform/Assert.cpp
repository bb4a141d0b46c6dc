/*
 * Prints the condition with only the last path component of the file name, flushes so the message
 * is out before the process ends, and aborts.
 */
#include "platform/Assert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Teskel {

void assertionFailed(const char* condition, const char* file, int line) {
  const char* base = std::strrchr(file, '/');
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", condition, base ? base + 1 : file, line);
  std::fflush(stderr);
  std::abort();
}

}  // namespace Teskel

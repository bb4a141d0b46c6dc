// Internal invariants: checked in every build; a broken one names the
// condition, the source file and the line on the error stream and aborts.
#pragma once

namespace Teskel {
[[noreturn]] void assertionFailed(const char* condition, const char* file, int line);
}

#define TESKEL_PLATFORM_ASSERT(condition) \
  ((condition) ? (void)0 : ::Teskel::assertionFailed(#condition, __FILE__, __LINE__))

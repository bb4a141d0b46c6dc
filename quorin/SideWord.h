#ifndef QUORIN_SIDEWORD_H
#define QUORIN_SIDEWORD_H

#include <cstring>

namespace Teskel {

// The side word of a command line: left exactly for "L" and "left"; every
// other word means right.
inline bool sideIsLeft(const char* word) { return std::strcmp(word, "L") == 0 || std::strcmp(word, "left") == 0; }

}  // namespace Teskel

#endif

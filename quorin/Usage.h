#ifndef QUORIN_USAGE_H
#define QUORIN_USAGE_H

namespace Teskel {

// Writes the usage text of quorin to the error stream, `program` in place of
// every "%s".
void print_help(const char* program);

}  // namespace Teskel

#endif

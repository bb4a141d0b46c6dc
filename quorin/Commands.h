#ifndef QUORIN_COMMANDS_H
#define QUORIN_COMMANDS_H

// Command blocks of quorin, one function per switch, in table order. Each
// reads its positional arguments from argv[2] on.

namespace Teskel {

}  // namespace Teskel

#endif

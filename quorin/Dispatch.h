#ifndef QUORIN_DISPATCH_H
#define QUORIN_DISPATCH_H

namespace Teskel {

// A command block: reads its positional arguments from argv[2] on. The
// dispatcher has already checked that `args` of them are present.
using CommandFn = void (*)(int argc, char** argv);

struct Command {
  const char* name;  // the switch, matched byte for byte
  int args;          // positional arguments read after the switch (at least)
  bool endsRun;      // true: the run ends right after the block
  CommandFn run;     // null while the command is not part of this build
};

// The command table in dispatch order.
const Command* commandTable(int* count);

// Runs one command line. Returns the exit status: 0 on a normal end (also for
// an unknown switch, which does nothing), 1 when a command is given too few
// arguments (the usage text is printed on the error stream).
int dispatch(int argc, char** argv);

}  // namespace Teskel

#endif

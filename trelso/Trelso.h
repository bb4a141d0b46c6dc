// Progressive mesh simplifier: reads one .m mesh, runs its options as a script
// and writes the result on standard output.
#pragma once

// The whole program; returns the exit status.
int trelso_main(int argc, char** argv);

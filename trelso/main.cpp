/*
 * Program entry point; passes the arguments to trelso_main and exits with its status.
 */
#include "trelso/Trelso.h"

int main(int argc, char** argv) { return trelso_main(argc, argv); }

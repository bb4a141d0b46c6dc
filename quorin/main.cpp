#include <exception>
#include <iostream>

#include "quorin/Dispatch.h"

int main(int argc, char** argv) {
  try {
    return Teskel::dispatch(argc, argv);
  } catch (const std::exception& e) {
    // Topology, index and numeric failures of a command end the run.
    std::cerr << argv[0] << ": " << e.what() << std::endl;
    return 1;
  }
}

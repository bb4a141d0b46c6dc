#include <exception>
#include <iostream>

#include "Core/Exceptions.h"
#include "quorin/Dispatch.h"

int main(int argc, char** argv) {
  // A failure inside a command ends the run with status 1 and its message.
  try {
    return Teskel::dispatch(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << argv[0] << ": " << e.what() << std::endl;
  } catch (const Teskel::TopologyException& e) {
    std::cerr << argv[0] << ": " << e.msg << std::endl;
  } catch (const Teskel::FException& e) {
    std::cerr << argv[0] << ": " << e.msg << std::endl;
  }
  return 1;
}

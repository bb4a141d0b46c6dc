/*
 * Both exception types print their message and a line end to standard output.
 */
#include "Core/Exceptions.h"

#include <iostream>

namespace Teskel {

void TopologyException::what() const { std::cout << msg << std::endl; }
void FException::what() const { std::cout << msg << std::endl; }

}  // namespace Teskel

/*
 * Builds the exception with a default or given message; what() prints the message rather than
 * returning it.
 */
#include "source/OutOfRange.h"

#include <iostream>

namespace Teskel {

out_of_range::out_of_range() : message("out of range") {}

out_of_range::out_of_range(const char* text) : message(text) {}

out_of_range::~out_of_range() {}

void out_of_range::what() const
{
    std::cout << message << std::endl;
}

} // namespace Teskel

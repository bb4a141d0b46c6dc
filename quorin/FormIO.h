#ifndef QUORIN_FORMIO_H
#define QUORIN_FORMIO_H

#include "Core/ComplexOneForm.h"

namespace Teskel {

// Reads a .fm one-form into an empty form; CommandError when the file cannot
// be opened or is malformed (the reader has named file and line already).
void readOneForm(ComplexOneForm& form, const char* path);

}  // namespace Teskel

#endif

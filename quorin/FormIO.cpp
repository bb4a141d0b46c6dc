/*
 * Turns a failed ComplexOneForm read into a CommandError naming the path.
 */
#include "quorin/FormIO.h"

#include <string>

#include "quorin/CommandIO.h"

namespace Teskel {

void readOneForm(ComplexOneForm& form, const char* path)
{
    if (!form.read(path)) throw CommandError(std::string("cannot read one-form ") + path);
}

}  // namespace Teskel

/*
 * Writes the pipeline's mesh and one-form outputs; every failure, whether a false result or an
 * FException, becomes a std::runtime_error naming the path.
 */
#include "NonGenusZero/PipelineFiles.h"

#include <sstream>
#include <stdexcept>

#include "Core/ComplexOneForm.h"
#include "Core/Exceptions.h"
#include "Core/SafeFile.h"
#include "Core/Solid.h"

namespace Teskel {

void writeMeshFile(Solid& mesh, const std::string& path)
{
    // The mesh is written to memory first, so the file is opened only once the whole text exists.
    std::ostringstream text;
    mesh.write(text);
    SafeFile file(path.c_str());
    if (!file.fp() || !file.write(text.str()) || !file.commit())
        throw std::runtime_error("cannot write " + path);
}

void writeMeshPathFile(Solid& mesh, const std::string& path)
{
    try {
        mesh.write(path.c_str());
    } catch (const FException&) {
        throw std::runtime_error("cannot write " + path);
    }
}

void writeOneFormFile(const ComplexOneForm& form, const std::string& path)
{
    if (!form.write(path.c_str())) throw std::runtime_error("cannot write " + path);
}

}  // namespace Teskel

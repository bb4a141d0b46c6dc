// Output files of the parameterization pipeline. Each appears whole or not
// at all; a file that cannot be written raises std::runtime_error naming it.
#ifndef TESKEL_NONGENUSZERO_PIPELINEFILES_H
#define TESKEL_NONGENUSZERO_PIPELINEFILES_H

#include <string>

namespace Teskel {

class Solid;
class ComplexOneForm;

// The mesh in the stream writer's .m format.
void writeMeshFile(Solid& mesh, const std::string& path);
// The mesh in the path writer's .m format (with Edge and Corner lines).
void writeMeshPathFile(Solid& mesh, const std::string& path);
void writeOneFormFile(const ComplexOneForm& form, const std::string& path);

}  // namespace Teskel

#endif

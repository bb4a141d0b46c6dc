#ifndef QUORIN_COMMANDIO_H
#define QUORIN_COMMANDIO_H

#include <stdexcept>
#include <string>

#include "Core/Solid.h"

namespace Teskel {

// A command that cannot go on (an input that cannot be read, an output that
// cannot be written). The program reports the message and exits with 1.
class CommandError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Reads a .m mesh into an empty mesh; CommandError when the file cannot be
// opened or is malformed (the reader has named file and line already).
void readMesh(Solid& mesh, const char* path);

// Writes the mesh with the stream writer, whole or not at all (through a
// temporary file beside the target); CommandError when it cannot.
void writeMesh(Solid& mesh, const char* path);

// The same with the path writer's line format.
void writeMeshPathFormat(Solid& mesh, const char* path);

}  // namespace Teskel

#endif

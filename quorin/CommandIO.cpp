#include "quorin/CommandIO.h"

#include <fstream>

namespace Teskel {

void readMesh(Solid& mesh, const char* path) {
  std::ifstream in(path);
  if (!in) throw CommandError(std::string("cannot open input mesh ") + path);
  if (!mesh.read(in, path)) throw CommandError(std::string("cannot read mesh ") + path);
}

void writeMesh(Solid& mesh, const char* path) {
  try {
    mesh.write(path);
  } catch (const FException&) {
    throw CommandError(std::string("cannot write ") + path);
  }
}

}  // namespace Teskel

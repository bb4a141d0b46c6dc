/*
 * Wraps mesh reading and writing so that any failure reaches the caller as a CommandError naming
 * the path.
 */
#include "quorin/CommandIO.h"

#include <cstdio>
#include <fstream>

namespace Teskel {

void readMesh(Solid& mesh, const char* path) {
  std::ifstream in(path);
  if (!in) throw CommandError(std::string("cannot open input mesh ") + path);
  if (!mesh.read(in, path)) throw CommandError(std::string("cannot read mesh ") + path);
}

void writeMesh(Solid& mesh, const char* path) {
  // Writing goes to path.partial first, and a failed write removes it, so the target is never left
  // half written.
  const std::string tmp = std::string(path) + ".partial";
  {
    std::ofstream out(tmp, std::ios::trunc);
    if (out) mesh.write(out);
    if (!out || !(out.flush())) {
      std::remove(tmp.c_str());
      throw CommandError(std::string("cannot write ") + path);
    }
  }
  // The inner block has closed the stream before the rename replaces the target with the finished
  // file.
  if (std::rename(tmp.c_str(), path) != 0) {
    std::remove(tmp.c_str());
    throw CommandError(std::string("cannot write ") + path);
  }
}

void writeMeshPathFormat(Solid& mesh, const char* path) {
  try {
    mesh.write(path);
  } catch (const FException&) {
    throw CommandError(std::string("cannot write ") + path);
  }
}

}  // namespace Teskel

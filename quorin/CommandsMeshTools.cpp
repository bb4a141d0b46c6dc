// Command blocks that apply one mesh tool to a mesh and write the result.

#include <cstdlib>

#include "quorin/CommandIO.h"
#include "quorin/Commands.h"
#include "quorin/MeshTools.h"

namespace Teskel {

// Reads argv[2] with Solid::read and turns a failed read into a CommandError naming the path; the
// mesh with normals goes to argv[3].
void cmdAddNormal(int, char** argv) {
  Solid m;
  if (!m.read(argv[2])) throw CommandError(std::string("cannot read mesh ") + argv[2]);
  CalculateNormal(&m);
  writeMeshPathFormat(m, argv[3]);
}

void cmdParamRotate(int, char** argv) {
  Solid m;
  readMesh(m, argv[2]);
  // std::atof gives 0 for a word that is not a number, so such an angle rotates by 0 degrees.
  RotateParameterDomain(&m, std::atof(argv[3]));
  writeMesh(m, argv[4]);
}

void cmdR3Rotate(int, char** argv) {
  Solid m;
  readMesh(m, argv[2]);
  // The axis word goes through std::atoi, so a non-numeric word selects axis 0; values outside 0
  // to 2 leave the geometry unrotated, but the mesh is still written.
  RotateGeometryDomain(&m, std::atof(argv[3]), std::atoi(argv[4]));
  writeMesh(m, argv[5]);
}

void cmdAutRotHippo(int, char** argv) {
  Solid m;
  readMesh(m, argv[2]);
  AutRotateHippo(&m);
  writeMesh(m, argv[3]);
}

void cmdAutRotHippoSplit(int, char** argv) {
  Solid whole, top, bottom;
  readMesh(whole, argv[2]);
  readMesh(top, argv[3]);
  readMesh(bottom, argv[4]);
  // Only the whole mesh decides whether to turn; top and bottom get the same 180-degree turn, and
  // only they are written.
  AutRotateHippoSplit(&whole, &top, &bottom);
  writeMesh(top, argv[5]);
  writeMesh(bottom, argv[6]);
}

void cmdAutRotVent(int, char** argv) {
  const int index = std::atoi(argv[2]);
  Solid m;
  readMesh(m, argv[3]);
  AutoRotateVent(&m, index);
  writeMesh(m, argv[4]);
}

void cmdAutRotVentSplit(int, char** argv) {
  const int index = std::atoi(argv[2]);
  Solid whole, top, bottom;
  readMesh(whole, argv[3]);
  readMesh(top, argv[4]);
  readMesh(bottom, argv[5]);
  AutoRotateVentSplit(&whole, index, &top, &bottom);
  writeMesh(top, argv[6]);
  writeMesh(bottom, argv[7]);
}

void cmdAnnulus(int, char** argv) {
  Solid m;
  readMesh(m, argv[2]);
  Map2Annulus(&m);
  writeMesh(m, argv[3]);
}

void cmdRemDanglingVertex(int, char** argv) {
  Solid m;
  readMesh(m, argv[2]);
  m.removeDanglingVertices();
  writeMesh(m, argv[3]);
}

// Takes the path itself: nothing is read or written here.
void cmdMeshParamRange(int, char** argv) { MeshParamRange(argv[2]); }

void cmdAlign(int, char** argv) {
  Solid left, right;
  readMesh(left, argv[2]);
  readMesh(right, argv[3]);
  AlignVentSurf(&left, &right);
  writeMesh(left, argv[4]);
  writeMesh(right, argv[5]);
}

}  // namespace Teskel

#ifndef QUORIN_MESHTOOLS_H
#define QUORIN_MESHTOOLS_H

// Free mesh tools shared by the programs of the suite: transforms and ranges,
// rotations and alignment, attribute transfer, normals and colours, areas
// and volumes. All walk vertices and faces in ascending id.

#include "Core/Solid.h"

namespace Teskel {

// Transforms, normalisation and ranges.
void Translation(Solid* mesh, Point t);
void StereographicProjection(Solid* mesh);
void NormalizeRectUV4Sampling(Solid* mesh);
void NormalizeMesh(Solid* mesh);
void MeshRange(Solid* mesh);
void MeshRangep(Solid* mesh, const char* name, const char* path);
void Map2Annulus(Solid* mesh);
void ShrinkShape(Solid* mesh, double factor);
void MeshParamRange(const char* path);

// Rotations and alignment. Angles in degrees.
void RotateGeometryDomain(Solid* mesh, double angle, int axis);
void RotateParameterDomain(Solid* mesh, double angle);
void AutRotateHippo(Solid* mesh);
void AutRotateHippoSplit(Solid* whole, Solid* first, Solid* second);
void AutoRotateVent(Solid* mesh, int index);
void AutoRotateVentSplit(Solid* whole, int index, Solid* first, Solid* second);
Point WeightCenter(Solid* mesh);
void AlignVentSurf(Solid* first, Solid* second);

// Attribute transfer, normals, colours and morphing.
void MatGeom2UV(Solid* reference, Solid* target);
void PostoC(Solid* first, Solid* second);
void CtoPos(Solid* mesh);
void CalculateNormal(Solid* mesh);
void Morph(Solid* first, Solid* second, int mode);
void AddColor(Vertex* v, float r, float g, float b);
void AddColor2FeaturePoints(Solid* mesh);
void AddUV(Solid* first, Solid* second);
void TransferUV(Solid* source, Solid* target);
void TransferColor(Solid* source, Solid* target);

// Areas and volumes.
double TotalArea(Solid* mesh);
void Analyze3DZeroArea(Solid* mesh);
double TotalVolume(Solid* mesh);

}  // namespace Teskel

#endif

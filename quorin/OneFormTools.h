#ifndef QUORIN_ONEFORMTOOLS_H
#define QUORIN_ONEFORMTOOLS_H

// Tools for meshes whose edges carry a complex one-form ("duv") and for the
// steps around a trace: reading edge values, combining two forms, marking
// edges, corner uv to vertex uv. Walks go by ascending edge key.

#include <string>

#include "Core/Solid.h"

namespace Teskel {

// du and dv of the "duv=(du dv)" token of an edge string. Without the token:
// "Error: edge attribute error" on the error stream and exit status -1. A
// value that does not parse leaves its output unchanged.
void GetDuv(std::string str, double& du, double& dv);

// Sums the "duv" of every edge of `first` and of the same edge of `second`,
// replaces the edge string of `first` by the sum and writes the sums as the
// canonical one-form file. Every edge must carry "duv" in both meshes and
// exist in `second` (std::invalid_argument otherwise, before anything is
// changed); std::runtime_error when the file cannot be written.
void CanonicalHoloOneForm(Solid* first, Solid* second, const char* path);

// Sets the string of every edge at vertex `id` to "sharp";
// std::invalid_argument when the mesh has no such vertex.
void ShaprEdgeVertex(int id, Solid* mesh);

// Copies the "uv" of every corner to its vertex; the last corner of a vertex
// in edge order wins. Corners without "uv" are reported on the error stream.
void CUV2UV(Solid* mesh);

// Writes text to path whole or not at all (through a temporary file beside
// it); std::runtime_error when it cannot.
void writeTextFile(const std::string& path, const std::string& text);

}  // namespace Teskel

#endif

#ifndef QUORIN_ONEFORMTOOLS_H
#define QUORIN_ONEFORMTOOLS_H

// Tools for meshes whose edges carry a complex one-form ("duv") and for the
// steps around a trace: reading edge values, combining two forms, marking
// edges, corner uv to vertex uv. Walks go by ascending edge key.

#include <string>

#include "Core/ComplexOneForm.h"
#include "Core/Solid.h"

namespace Teskel {

// Collapses, one at a time and from the smallest key again after each, the
// edges shorter than 1e-5 that may be collapsed, reporting each on the
// standard output. Short edges that may not be collapsed stay.
void PostTracer(Solid* mesh);

// Traces the level line of component dir of the form from face `faceId`,
// writes the cut mesh and its one-form (one item per edge in key order).
// std::invalid_argument when a form item names no edge or the face does not
// exist (nothing written); std::runtime_error when an output cannot be
// written. Returns 1.
int TTracing(Solid* mesh, ComplexOneForm* form, int faceId, int dir, const char* meshPath, const char* formPath);

// Slices the mesh along its "sharp" edges and writes the pieces as
// <prefix>_<j>.m, largest (most vertices) first.
void GenCC(Solid* mesh, const char* prefix);

// Integrates the form (one item per edge in key order) over the mesh cut
// along its cut graph; writes <stem>_corneruv.fm and the mesh with corner
// "uv" as <stem>_visuv.m, the stem taken from `name`.
void TIntegration(Solid* mesh, ComplexOneForm* form, const char* name);

// The "duv" values of the edges as a one-form, one item per edge in key
// order (smaller id, larger id); the caller frees it.
ComplexOneForm* DuvOneForm(Solid* mesh);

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

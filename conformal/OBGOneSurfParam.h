// Conformal parameterization of a surface with two boundary loops (a tube)
// by a holomorphic one-form: the canonical form of the surface from its
// double cover, tracing and cutting along one of its trajectories,
// integration to uv, and the exponential map onto an annulus.
#ifndef TESKEL_CONFORMAL_OBGONESURFPARAM_H
#define TESKEL_CONFORMAL_OBGONESURFPARAM_H

#include "Core/Array.h"
#include "Core/ComplexOneForm.h"
#include "Core/Solid.h"
#include "conformal/Topology.h"

namespace Teskel {

class OBGOneSurfParam {
public:
    OBGOneSurfParam();
    explicit OBGOneSurfParam(Solid* mesh);
    ~OBGOneSurfParam();
    OBGOneSurfParam(const OBGOneSurfParam&) = delete;
    OBGOneSurfParam& operator=(const OBGOneSurfParam&) = delete;

    ComplexOneForm* CanonCF() { return m_pcanonCF; }
    Solid* FxbdMesh() { return m_mesh_fxbd; }

    // Fills `single` with the fixed-boundary copy of m_mesh and returns its
    // double cover (the caller frees it), or null when there is no boundary.
    Solid* doubling(Solid*& single);
    // The form of the double carried onto the single sheet, one item per
    // single-sheet edge in key order (the caller frees it).
    ComplexOneForm* projection_edge(Solid* single, Solid* dbl, ComplexOneForm* form);
    // Homology loops (and, in mode 1, their dual closed forms) appended to the
    // caller's arrays; returns their number (-1 in mode 0 on a mesh breaking
    // the edge order, 0 for any other mode).
    int topology(Solid* mesh, Array<OrientedCycle>*& loops, Array<OneForm>*& forms, int mode);
    // One harmonic form per closed form, in order (new array and forms).
    Array<OneForm>* harmonic(Array<OneForm>* forms, Solid* mesh);
    // One holomorphic form per harmonic form, in order (new array and forms).
    Array<ComplexOneForm>* holomorphic(Array<OneForm>* forms, Solid* mesh);
    // Sets m_mesh_fxbd and m_pcanonCF (the second projected holomorphic
    // form); false when the surface cannot be doubled.
    bool OneToProjection(const char* name);

    // Cuts `cut` along the loop, loads the form onto its edges by position
    // (item i to the i-th edge in key order) and integrates it. Returns the
    // corner form of `mesh` (target id, face id, uv), which the caller frees.
    ComplexOneForm* integration(Solid* mesh, Solid* cut, OrientedCycle* loop, ComplexOneForm* form);
    // 0 when u is the periodic coordinate, 1 when v is; the period is the
    // jump at the first vertex (by id) whose corners differ.
    int NormalizeUV(Solid* mesh, ComplexOneForm* corners, double& period);

    // Traces a trajectory from face faceID, cuts along it, integrates and
    // writes the mesh with vertex "uv" to path and a flat view to
    // <stem>_vis.m. Needs the canonical form (std::logic_error otherwise).
    bool OneFromTracer(int dir, int faceID, const char* path);
    // Takes mesh as the fixed-boundary mesh and form as the canonical form
    // (owned from now on), then traces as above.
    bool OneFromTracer(Solid* mesh, ComplexOneForm* form, int dir, int faceID, const char* path);
    // The uv of the surface cut along its cut loop, mapped by the
    // exponential map: <stem>_0.m and its reciprocal <stem>_1.m.
    bool Parameter2Annulus(const char* path);

    Solid* m_mesh;
    Solid* m_mesh_fxbd;
    ComplexOneForm* m_pcanonCF;

protected:
    void requireCanonicalForm() const;
    // The mesh cut along a traced trajectory and the form carried onto it.
    // `cut` must be empty; returns the carried form (the caller frees it).
    ComplexOneForm* traceAndCut(Solid& work, ComplexOneForm& form, int dir, int faceID, Solid& cut);

private:
    // Meshes made by the object itself (the fixed-boundary sheet).
    Solid* m_ownedFxbd;
};

// The cut loop of a connected mesh grown from its smallest face.
void cutLoop(Solid* mesh, OrientedCycle& loop);

// Copies the edge strings of `from` onto the edges of `to` with the same ids.
void copyEdgeStrings(Solid* from, Solid* to);

}  // namespace Teskel

#endif

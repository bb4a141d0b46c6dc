// Command blocks of the genus-one rows: tubes and hippocampus surfaces
// parameterized by a holomorphic one-form, traced from a located or given
// start face.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "NonGenusZero/CylinderParam.h"
#include "conformal/HoloHippoParam.h"
#include "conformal/OBGOneSurfParam.h"
#include "quorin/CommandIO.h"
#include "quorin/Commands.h"
#include "quorin/FormIO.h"
#include "quorin/OneFormTools.h"
#include "quorin/SideWord.h"

namespace Teskel {

namespace {

// The canonical form of the surface; a surface that cannot be doubled stops
// the command, as nothing could be traced or integrated.
void project(OBGOneSurfParam& param, const char* input)
{
    if (!param.OneToProjection(input))
        throw CommandError(std::string("cannot parameterize ") + input + ": the surface has no boundary");
}

}  // namespace

// Arguments are a side word, the input mesh, then the name passed to the tracer; the start face is
// the one located on that side.
void cmdHippoParam(int, char** argv)
{
    Solid m;
    readMesh(m, argv[3]);
    OBGOneSurfParam param(&m);
    project(param, argv[3]);
    CylinderParam locator(&m);
    const int face = locator.LocateFacebyExtPoint(sideIsLeft(argv[2]));
    param.OneFromTracer(0, face, argv[4]);
}

void cmdHippoParamLoadCOF(int, char** argv)
{
    Solid m;
    readMesh(m, argv[3]);
    // The unique_ptr owns the form from DuvOneForm; LoadCanonCF gets a reference, and the form is
    // deleted when the command returns.
    std::unique_ptr<ComplexOneForm> duv(DuvOneForm(&m));
    HoloHippoParam param(&m);
    param.LoadCanonCF(*duv);
    CylinderParam locator(&m);
    const int face = locator.LocateFacebyExtPoint(sideIsLeft(argv[2]));
    param.OneFromTracer(0, face, argv[4]);
}

void cmdHippoParamLoadCOFTopBotSep(int, char** argv)
{
    Solid m;
    readMesh(m, argv[2]);
    std::unique_ptr<ComplexOneForm> duv(DuvOneForm(&m));
    HoloHippoParam param(&m);
    param.LoadCanonCF(*duv);
    CylinderParam locator(&m);
    // This variant always locates from the left side (true) and hands the single face to
    // OneFromTracerTwice in a vector.
    std::vector<int> faces(1, locator.LocateFacebyExtPoint(true));
    param.OneFromTracerTwice(0, faces, argv[3]);
}

void cmdCylinderParam(int, char** argv)
{
    Solid m;
    readMesh(m, argv[2]);
    OBGOneSurfParam param(&m);
    project(param, argv[2]);
    CylinderParam locator(&m);
    // Here the start face is located via an edge, with no side argument.
    param.OneFromTracer(0, locator.LocateFaceViaEdge(), argv[3]);
}

void cmdGenusOneParameterization(int, char** argv)
{
    Solid m;
    readMesh(m, argv[4]);
    // Face and direction come unchecked from atoi, so text that is not a number becomes 0.
    const int face = std::atoi(argv[2]);
    const int dir = std::atoi(argv[3]);
    OBGOneSurfParam param(&m);
    project(param, argv[4]);
    param.OneFromTracer(dir, face, argv[5]);
}

void cmdContGenusOneParameterization(int, char** argv)
{
    const int face = std::atoi(argv[2]);
    const int dir = std::atoi(argv[3]);
    Solid m;
    readMesh(m, argv[4]);
    // The unique_ptr deletes the form if readOneForm throws; release hands the raw pointer to
    // OneFromTracer only after a good read.
    std::unique_ptr<ComplexOneForm> form(new ComplexOneForm);
    readOneForm(*form, argv[5]);
    // Built without a mesh: mesh and form are given to this OneFromTracer overload instead.
    OBGOneSurfParam param;
    param.OneFromTracer(&m, form.release(), dir, face, argv[6]);
}

void cmdGenusOne2Annulus(int, char** argv)
{
    Solid m;
    readMesh(m, argv[2]);
    OBGOneSurfParam param(&m);
    // The canonical form must exist before Parameter2Annulus is given argv[3].
    project(param, argv[2]);
    param.Parameter2Annulus(argv[3]);
}

}  // namespace Teskel

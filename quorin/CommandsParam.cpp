// Command blocks of the parameterization and tracing rows: slicing, tracing,
// integration, clean-up after a trace, combining two duv meshes, corner uv
// to vertex uv.

#include <cstdlib>
#include <string>

#include "conformal/WSolid.h"
#include "quorin/CommandIO.h"
#include "quorin/Commands.h"
#include "quorin/FormIO.h"
#include "quorin/OneFormTools.h"

namespace Teskel {

void cmdSliceSharpEdges(int, char** argv)
{
    Solid m;
    readMesh(m, argv[2]);
    WSolid slicer(&m);
    slicer.split();
    writeMesh(*slicer.wsolid(), argv[3]);
}

void cmdTracing(int, char** argv)
{
    const int face = std::atoi(argv[2]);
    const int dir = std::atoi(argv[3]);
    Solid m;
    readMesh(m, argv[4]);
    ComplexOneForm form;
    readOneForm(form, argv[5]);
    TTracing(&m, &form, face, dir, argv[6], argv[7]);
}

void cmdIntegration(int, char** argv)
{
    Solid m;
    readMesh(m, argv[2]);
    ComplexOneForm form;
    readOneForm(form, argv[3]);
    TIntegration(&m, &form, argv[2]);
}

void cmdPostTracer(int argc, char** argv)
{
    // The usage line lists input mesh, input one-form, output mesh and output
    // one-form, but the cleaned mesh goes to the second path: given that way
    // it would overwrite the input one-form.
    if (argc > 4)
        throw CommandError(std::string("refusing to write the cleaned mesh over input one-form ") + argv[3] +
                           "; use: -posttracer input_mesh output_mesh");
    Solid m;
    readMesh(m, argv[2]);
    PostTracer(&m);
    writeMeshPathFormat(m, argv[3]);
}

void cmdCanonicalHoloOneForm(int, char** argv)
{
    Solid first, second;
    readMesh(first, argv[2]);
    readMesh(second, argv[3]);
    CanonicalHoloOneForm(&first, &second, argv[5]);
    writeMesh(first, argv[4]);
}

void cmdCUV2UV(int, char** argv)
{
    Solid m;
    readMesh(m, argv[2]);
    CUV2UV(&m);
    writeMeshPathFormat(m, argv[3]);
}

}  // namespace Teskel

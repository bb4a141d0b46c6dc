// Command blocks of the grid nets and the rectangle alignment.

#include <cstdlib>

#include "conformal/GenerateRectNet.h"
#include "conformal/Rectile.h"
#include "quorin/CommandIO.h"
#include "quorin/Commands.h"

namespace Teskel {

namespace {

// Parameter corners always; mode 0 adds the cut corners, mode 2 nothing.
void rectileCylinder(char** argv, int mode) {
    Solid m;
    readMesh(m, argv[2]);
    {
        Rectile rectile(&m);
        // mode is passed through unchanged; 0 and 2 are the only values these commands pass.
        rectile.labelFeatureStepByStep(mode);
        rectile.append_feature_string();
        rectile.rectGeometry();
        rectile.Align();
        rectile.UpdateUVValue();
    }
    writeMesh(m, argv[3]);
}

}  // namespace

void cmdRectileCylinder(int, char** argv) { rectileCylinder(argv, 0); }

void cmdRectileCylinderWoFeature(int, char** argv) { rectileCylinder(argv, 2); }

void cmdGenerateRectNet(int, char** argv) {
    Solid m;
    readMesh(m, argv[2]);
    // Fixed height 64; the flexible variant takes the height from argv[3] instead.
    GenerateRectNet net(&m, 64);
    writeMesh(*net.GetMesh(), argv[3]);
}

void cmdFlexGenerateRectNet(int, char** argv) {
    Solid m;
    readMesh(m, argv[2]);
    const int height = std::atoi(argv[3]);
    GenerateRectNet net(&m, height);
    writeMesh(*net.GetMesh(), argv[4]);
}

void cmdNet(int, char** argv) {
    // No input mesh is read: the net is built from height and width alone, and atoi turns text
    // that is not a number into 0.
    const int height = std::atoi(argv[2]);
    const int width = std::atoi(argv[3]);
    GenerateRectNet net(height, width);
    writeMesh(*net.GetMesh(), argv[4]);
}

}  // namespace Teskel

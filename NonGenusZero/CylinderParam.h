// Start-face locators on a genus-one mesh.
#ifndef TESKEL_NONGENUSZERO_CYLINDERPARAM_H
#define TESKEL_NONGENUSZERO_CYLINDERPARAM_H

#include "Core/Solid.h"

namespace Teskel {

class CylinderParam {
public:
    explicit CylinderParam(Solid* mesh) : m_mesh(mesh) {}
    ~CylinderParam() {}

    // The first face (ascending id) whose three edges are marked "sharp";
    // the largest face id when there is none.
    int LocateFaceViaEdge();
    // The same with at least two marked edges.
    int LocateFaceViaVertex();
    // The face whose vertices have the largest (true) or smallest (false)
    // sum of x coordinates; equal sums go to the smaller face id.
    int LocateFacebyExtPoint(bool largest);

    Solid* m_mesh;
};

}  // namespace Teskel

#endif

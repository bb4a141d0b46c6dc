#ifndef TESKEL_CONFORMAL_RECTILE_H
#define TESKEL_CONFORMAL_RECTILE_H

#include <stdexcept>

#include "Core/SList.h"
#include "Core/Solid.h"

namespace Teskel {

// A mesh Rectile cannot work on: no usable boundary, no slit ends, or a
// boundary walk that never closes. The message is the one to report.
class RectileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Rectangle alignment of a disk-like parameterization: labels feature
// vertices on the boundary (the four uv box corners, and on request the two
// sharpest spatial turns or the two ends of a slit), records them under
// "featpoint", snaps the uv boundary onto an axis-aligned rectangle with the
// corner features at its corners, scales and centres the uv domain and writes
// "uv" back. Call, in order: labelFeatureStepByStep once,
// append_feature_string, rectGeometry, Align, UpdateUVValue.
class Rectile {
public:
    // Reads every vertex's "uv" and finds the boundary walk's start;
    // RectileError when the mesh has no usable boundary vertex.
    explicit Rectile(Solid* mesh);
    ~Rectile();
    Rectile(const Rectile&) = delete;
    Rectile& operator=(const Rectile&) = delete;

    void init();
    void ccwclw();
    // The four corners; then mode 0 adds the cut corners, mode 1 the ends
    // of a slit, other modes nothing.
    bool labelFeatureStepByStep(int mode);
    void LabelParamCornerFeatures();
    void LabelCutCornerFeatures();
    // RectileError when a corner has no copy on the boundary.
    void LabelZeroPointFeatures();
    // The vertex's "sfather" id, or -1 when it has none.
    int scanSFather(Vertex* v);
    // Follows a slit from cv forwards and fv backwards while the two sides
    // are copies; cc and cf end on the last pair of copies.
    void trace(Vertex* cv, Vertex* fv, Vertex*& cc, Vertex*& cf);
    void append_feature_string();
    void rectGeometry();
    void Align();
    void UpdateUVValue();

    Solid* m_mesh;
    List<Vertex> m_features;
    List<Vertex> m_corners;
    double m_minu;
    double m_maxu;
    double m_minv;
    double m_maxv;
    bool m_clw;
    Vertex* m_startv;

private:
    Vertex* next(Vertex* v);
    Vertex* prev(Vertex* v);
    bool copies(Vertex* a, Vertex* b) { return scanSFather(a) == scanSFather(b); }
    Point& uv(Vertex* v);
    // Steps a walk may take before it must have closed.
    int walkLimit() const { return m_mesh->numVertices() + 1; }
};

}  // namespace Teskel

#endif

#ifndef TESKEL_CONFORMAL_UVVERTEXTRAIT_H
#define TESKEL_CONFORMAL_UVVERTEXTRAIT_H

#include "Core/Elements.h"
#include "Core/Trait.h"

namespace Teskel {

// Per-vertex parameter coordinates used by the grid nets and the rectangle
// aligner: m_uv holds the working (u, v, 0); the other fields belong to the
// parameterization pipelines that share the type.
class UVVertexTrait : public Trait {
public:
    UVVertexTrait() : m_mapV(0), m_bndy(0), m_area(0.0) {}

    Point& uv() { return m_uv; }
    int& map() { return m_mapV; }
    Point& nuv() { return m_nuv; }
    int& bndy() { return m_bndy; }
    double& area() { return m_area; }

    Point m_uv;
    int m_mapV;
    Point m_nuv;
    int m_bndy;
    double m_area;
};

// Unlinks and deletes the newest UVVertexTrait of v; nothing when v has none.
inline void removeUVVertexTrait(Vertex* v) {
    del_trait(v, pTrait<UVVertexTrait>(v));
}

}  // namespace Teskel

#endif

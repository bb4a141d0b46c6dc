#ifndef TESKEL_CONFORMAL_UVVERTEXTRAIT_H
#define TESKEL_CONFORMAL_UVVERTEXTRAIT_H

#include "Core/Elements.h"
#include "Core/Trait.h"

// The pipelines' own definition is used wherever it is part of the build.
#if __has_include("NonGenusZero/ParamTraits.h")
#include "NonGenusZero/ParamTraits.h"
#define TESKEL_HAVE_PARAM_TRAITS 1
#endif

namespace Teskel {

#ifndef TESKEL_HAVE_PARAM_TRAITS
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
#endif

// Unlinks and deletes the newest UVVertexTrait of v; nothing when v has none.
inline void removeUVVertexTrait(Vertex* v) {
    del_trait(v, pTrait<UVVertexTrait>(v));
}

}  // namespace Teskel

#endif

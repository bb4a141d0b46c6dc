// Traits of the parameterization pipelines that the conformal algorithms
// share: father ids on a double cover, projected and copied one-form values
// on edges, and per-vertex parameter data.
#ifndef TESKEL_NONGENUSZERO_PARAMTRAITS_H
#define TESKEL_NONGENUSZERO_PARAMTRAITS_H

#include "Core/Point.h"
#include "Core/Trait.h"

namespace Teskel {

// On a vertex of a double cover: the id of the single-sheet vertex it was
// copied from (both copies share it).
class FatherTrait : public Trait {
public:
    FatherTrait() : m_father(0) {}
    explicit FatherTrait(int father) : m_father(father) {}
    ~FatherTrait() override {}
    int m_father;
};

// The projected form value of an edge, zero when made.
class ProjectionEdgeTrait : public Trait {
public:
    ProjectionEdgeTrait() {}
    ~ProjectionEdgeTrait() override {}
    Point m_value;
};

// A one-form value carried from an edge of a mesh to the edges cut from it.
class CopyOneFormEdgeTrait : public Trait {
public:
    CopyOneFormEdgeTrait() {}
    ~CopyOneFormEdgeTrait() override {}
    Point& OneForm() { return m_oneform; }
    Point m_oneform;
};

class UVVertexTrait : public Trait {
public:
    UVVertexTrait() : m_mapV(0), m_bndy(0), m_area(0.0) {}
    ~UVVertexTrait() override {}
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

}  // namespace Teskel

#endif

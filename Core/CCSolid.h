#ifndef TESKEL_CORE_CCSOLID_H
#define TESKEL_CORE_CCSOLID_H

#include "Core/Solid.h"

namespace Teskel {

// Visited mark of the component search. It stays on the source faces until
// the source mesh is destroyed.
class CCFaceTrait : public Trait {
public:
    CCFaceTrait() : m_visited(false) {}
    bool m_visited;
};

// The face-connected components of a source mesh (faces meeting across an
// edge), each copied into a mesh of its own. Components are numbered in the
// order of their lowest face id; ids and vertex and face strings are the
// source's.
class CCSolid : public Solid {
public:
    CCSolid();
    explicit CCSolid(Solid* source);
    ~CCSolid() override;

    bool genCC();
    // Component i, built on first use; std::out_of_range outside 0 .. ccNum()-1.
    Solid* ccMesh(int i);
    int ccNum() const { return m_ccnum; }

private:
    // Runs the flood fill over the source; visit is called with each
    // complete component's faces in fill order.
    template <class Visit>
    void search(Visit visit);

    int m_ccnum;
    Solid* m_cc;
    Solid* m_solid;
};

}  // namespace Teskel

#endif

// Double cover of an open surface: two copies of the single sheet, the second
// with reversed orientation, glued along the boundary. The single sheet is
// the mesh this object is; the double is a member mesh.
#ifndef TESKEL_CONFORMAL_TDSOLID_H
#define TESKEL_CONFORMAL_TDSOLID_H

#include <iosfwd>

#include "Core/Solid.h"

namespace Teskel {

class DoublingVertexTrait : public Trait {
public:
    DoublingVertexTrait() : m_front(0), m_back(0), m_father(0) {}
    ~DoublingVertexTrait() override {}
    // Appends "dfather=(<father id>)" to the trait's own text.
    void write() override;
    int m_front;
    int m_back;
    int m_father;
};

class TDSolid : public Solid {
public:
    TDSolid() {}
    ~TDSolid() override;

    // Splits every interior edge whose two ends are boundary vertices.
    bool fix_boundary();
    // Repairs the single sheet and builds the double; false (double empty)
    // when the single sheet has no boundary vertex.
    bool doubling();
    void save(std::ostream& os);

    Solid m_double;
};

}  // namespace Teskel

#endif

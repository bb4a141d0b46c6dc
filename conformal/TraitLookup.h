// Trait lookup for the hot loops of the algorithms: an algorithm pushes its
// trait at the head of every element's list, so the head is tested first by
// exact type before the general search by type.
#ifndef TESKEL_CONFORMAL_TRAITLOOKUP_H
#define TESKEL_CONFORMAL_TRAITLOOKUP_H

#include <typeinfo>

#include "Core/Trait.h"

namespace Teskel {

template <class T, class E>
inline T& headTrait(E* e)
{
    Trait* p = e->m_trait;
    if (p && typeid(*p) == typeid(T)) return static_cast<T&>(*p);
    return trait<T>(e);
}

}  // namespace Teskel

#endif

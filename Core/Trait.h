#ifndef TESKEL_CORE_TRAIT_H
#define TESKEL_CORE_TRAIT_H

#include <string>
#include <typeinfo>

#include "Core/Point.h"

namespace Teskel {

// Base of the typed working data that algorithms hang on mesh elements. Each
// element heads a singly linked list of traits, newest first, and owns them.
// A trait keeps its own copy of attribute text: read() parses it into the
// trait's fields, write() formats the fields back into it.
class Trait {
public:
    Trait() : m_next(nullptr) {}
    virtual ~Trait() {}
    virtual void read() {}
    virtual void write() {}

    std::string& string() { return m_string; }
    Trait*& next() { return m_next; }

    // Deletes every trait of the list (tail first) and nulls the head.
    static void clear(Trait*& head);

    // Attribute strings: a list of tokens, each a key alone or key=(values).
    // The value of key in str without its parentheses, or empty when absent.
    static std::string getTraitValue(std::string& str, std::string& key);
    static std::string getTraitValue(const std::string& str, const char* key);
    // Sets key to value in str (a new key goes in front).
    static void updateTraitString(std::string& str, std::string& key, std::string& value);
    static void updateTraitString(std::string& str, const char* key, const std::string& value);
    // (u, v, 0) from the first "uv=" in str; std::out_of_range when absent.
    static Point getUV(std::string str);
    // Sets uv to p[0] p[1] formatted "%g %g".
    static void updateUV(std::string& str, Point p);
    // Three numbers of the first "conformal" token; std::out_of_range when absent.
    static Point getConformal(std::string str);

protected:
    std::string m_string;
    Trait* m_next;
};

// Links t at the head of e's trait list; e owns it from now on.
template <class T, class E>
void add_trait(E* e, T* t) {
    t->next() = e->m_trait;
    e->m_trait = t;
}

// Unlinks t from e's list and deletes it; nothing when t is not in the list.
template <class T, class E>
void del_trait(E* e, T* t) {
    if (!t || !e->m_trait) return;
    Trait* target = t;
    if (e->m_trait == target) {
        e->m_trait = target->next();
    } else {
        Trait* p = e->m_trait;
        while (p->next() && p->next() != target) p = p->next();
        if (!p->next()) return;
        p->next() = target->next();
    }
    target->next() = nullptr;
    delete target;
}

// The newest trait of dynamic type T on e, or null.
template <class T, class E>
T* pTrait(E* e) {
    for (Trait* p = e->m_trait; p; p = p->next())
        if (T* t = dynamic_cast<T*>(p)) return t;
    return nullptr;
}

// The newest trait of dynamic type T on e; std::bad_cast when there is none.
template <class T, class E>
T& trait(E* e) {
    T* t = pTrait<T>(e);
    if (!t) throw std::bad_cast();
    return *t;
}

}  // namespace Teskel

#endif

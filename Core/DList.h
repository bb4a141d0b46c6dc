#ifndef TESKEL_CORE_DLIST_H
#define TESKEL_CORE_DLIST_H

#include <functional>
#include <stdexcept>

#include "Core/avltree.h"

namespace Teskel {

template <class T>
class DListNode {
public:
    explicit DListNode(T* d) : m_data(d), m_prev(nullptr), m_next(nullptr) {}
    T*& data() { return m_data; }
    DListNode*& prev() { return m_prev; }
    DListNode*& next() { return m_next; }

    // The index orders nodes by element address; it only serves lookups, the
    // walking order is the ring's.
    bool operator==(const DListNode& o) const { return m_data == o.m_data; }
    bool operator<(const DListNode& o) const { return std::less<T*>()(m_data, o.m_data); }

    T* m_data;
    DListNode* m_prev;
    DListNode* m_next;
};

// Circular doubly linked list of element pointers with a tree index from
// element to node, so finding an element's node is logarithmic. Owns its
// nodes, never the elements; an element is held at most once.
template <class T>
class DList {
public:
    DList() : m_head(nullptr) {}
    ~DList() { clear(); }
    DList(const DList&) = delete;
    DList& operator=(const DList&) = delete;

    void Append(T* t) { append(new DListNode<T>(t)); }

    void append(DListNode<T>* n) {
        if (!m_head) {
            m_head = n;
            n->m_next = n->m_prev = n;
        } else {
            DListNode<T>* last = m_head->m_prev;
            n->m_prev = last;
            n->m_next = m_head;
            last->m_next = n;
            m_head->m_prev = n;
        }
        m_tree.insert(n);
    }

    void remove(DListNode<T>* n) {
        if (n == m_head && n->m_next == n) {
            m_head = nullptr;
        } else {
            n->m_prev->m_next = n->m_next;
            n->m_next->m_prev = n->m_prev;
            if (n == m_head) m_head = n->m_next;
        }
        m_tree.remove(n);
        delete n;
    }

    // Links t right after the node of after.
    bool Insert(T* after, T* t) {
        DListNode<T>* a = find(after);
        if (!a) throw std::invalid_argument("can't get specified node");
        if (find(t)) throw std::invalid_argument("duplicate node");
        DListNode<T>* n = new DListNode<T>(t);
        n->m_prev = a;
        n->m_next = a->m_next;
        a->m_next->m_prev = n;
        a->m_next = n;
        m_tree.insert(n);
        return true;
    }
    bool insert(T* after, T* t) { return Insert(after, t); }

    // Links x right before the node of pos; before the head, x becomes the head.
    bool insertBefore(T* pos, T* x) {
        DListNode<T>* p = find(pos);
        if (!p) throw std::invalid_argument("can't get specified node");
        if (find(x)) throw std::invalid_argument("duplicate node");
        DListNode<T>* n = new DListNode<T>(x);
        n->m_next = p;
        n->m_prev = p->m_prev;
        p->m_prev->m_next = n;
        p->m_prev = n;
        if (p == m_head) m_head = n;
        m_tree.insert(n);
        return true;
    }

    // The node holding t, or null.
    DListNode<T>* find(T* t) {
        if (!m_head) return nullptr;
        DListNode<T> probe(t);
        return m_tree.find(&probe);
    }
    bool contains(T* t) { return find(t) != nullptr; }

    bool Delete(T* t) {
        DListNode<T>* n = find(t);
        if (!n) return false;
        remove(n);
        return true;
    }

    bool empty() const { return m_head == nullptr; }
    T* first() const { return m_head ? m_head->m_data : nullptr; }
    DListNode<T>* head() const { return m_head; }
    void sethead(DListNode<T>* n) { m_head = n; }
    int Size() const { return m_tree.size; }

    void clear() {
        while (m_head) remove(m_head);
    }

    // A new list (owned by the caller) with the elements in reverse order.
    DList* reverse() const {
        DList* r = new DList;
        if (!m_head) return r;
        DListNode<T>* n = m_head->m_prev;
        do {
            r->Append(n->m_data);
            n = n->m_prev;
        } while (n != m_head->m_prev);
        return r;
    }

    AVL::Tree<DListNode<T>> m_tree;
    DListNode<T>* m_head;
};

// Walks the ring once from the head it had at construction.
template <class T>
class DListIterator {
public:
    explicit DListIterator(DList<T>& l)
        : m_moved(false), m_current(l.m_head), m_first(l.m_head), m_dlist(&l) {}
    explicit DListIterator(DList<T>* l)
        : m_moved(false), m_current(l->m_head), m_first(l->m_head), m_dlist(l) {}
    bool end() const { return !m_dlist->m_head || (m_moved && m_current == m_first); }
    T* operator*() const { return m_current->m_data; }
    void operator++() {
        if (!m_current) throw std::out_of_range("List is empty");
        m_moved = true;
        m_current = m_current->m_next;
    }
    DListNode<T>* node() const { return m_current; }

    bool m_moved;
    DListNode<T>* m_current;
    DListNode<T>* m_first;
    DList<T>* m_dlist;
};

}  // namespace Teskel

#endif

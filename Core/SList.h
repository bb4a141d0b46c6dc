/*
 * A singly linked list of element pointers, plus a forward iterator over it. List allocates one
 * ListNode per stored pointer and frees nodes on removal and clear, but never the elements they
 * point to. Lookups by element compare pointers and stop at the first match, so a pointer stored
 * twice is found at its earlier node. ListIterator reads m_head directly and follows m_next, so a
 * node must not be removed while an iterator stands on it.
 */
#ifndef TESKEL_CORE_SLIST_H
#define TESKEL_CORE_SLIST_H

#include <stdexcept>

namespace Teskel {

// One link: the element pointer and the next node, which is null at the end.
template <class T>
class ListNode {
public:
    explicit ListNode(T* d) : m_data(d), m_next(nullptr) {}
    T*& data() { return m_data; }
    ListNode*& next() { return m_next; }

    T* m_data;
    ListNode* m_next;
};

// Singly linked list of element pointers; owns its nodes, never the elements.
// A tail pointer keeps appending constant-time, so nodes must be linked and
// unlinked through the list's own operations.
template <class T>
class List {
public:
    List() : m_head(nullptr), m_size(0), m_tail(nullptr) {}
    ~List() { clear(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    void Append(T* t) { append(new ListNode<T>(t)); }

    // Takes ownership of an already allocated node. Its old next link is overwritten, so it must
    // not still be linked into another list.
    void append(ListNode<T>* n) {
        n->m_next = nullptr;
        if (m_head)
            tail()->m_next = n;
        else
            m_head = n;
        m_tail = n;
        ++m_size;
    }

    // Unlinks and frees node n; a node not in the list changes nothing.
    void remove(ListNode<T>* n) {
        if (!n || !m_head) return;
        ListNode<T>* prev = nullptr;
        // For a node other than the head, the predecessor is searched from the head. Reaching the
        // end without meeting n means n is not here, and nothing changes.
        if (m_head != n) {
            prev = m_head;
            while (prev->m_next && prev->m_next != n) prev = prev->m_next;
            if (!prev->m_next) return;
            prev->m_next = n->m_next;
        } else {
            m_head = n->m_next;
        }
        // When the tail goes, its predecessor becomes the tail. If n was the only node, prev is
        // null and the list becomes empty.
        if (m_tail == n) m_tail = prev;
        delete n;
        --m_size;
    }

    // Removes the first node holding t.
    bool Delete(T* t) {
        // Returns false, with no change, when t is absent.
        ListNode<T>* n = findNode(t);
        if (!n) return false;
        remove(n);
        return true;
    }

    bool empty() const { return m_head == nullptr; }
    T* first() const { return m_head ? m_head->m_data : nullptr; }
    // Goes through tail(), which may move m_tail forward, so this method is not const.
    T* last() { return m_head ? tail()->m_data : nullptr; }
    ListNode<T>* head() const { return m_head; }
    int size() const { return m_size; }
    bool contains(T* t) const { return findNode(t) != nullptr; }

    ListNode<T>* findNode(T* t) const {
        for (ListNode<T>* n = m_head; n; n = n->m_next)
            if (n->m_data == t) return n;
        return nullptr;
    }

    // Throws invalid_argument when after is absent. A node placed after the tail becomes the new
    // tail.
    bool InsertAfter(T* after, T* t) {
        ListNode<T>* n = findNode(after);
        if (!n) throw std::invalid_argument("specified data is not in list");
        ListNode<T>* node = new ListNode<T>(t);
        node->m_next = n->m_next;
        n->m_next = node;
        if (m_tail == n) m_tail = node;
        ++m_size;
        return true;
    }

    // A null before appends at the tail.
    bool InsertBefore(T* before, T* t) {
        if (!before) {
            Append(t);
            return true;
        }
        ListNode<T>* prev = nullptr;
        ListNode<T>* n = m_head;
        while (n && n->m_data != before) {
            prev = n;
            n = n->m_next;
        }
        // Throws before anything is allocated, so a missing element leaks nothing.
        if (!n) throw std::invalid_argument("specified data is not in list");
        ListNode<T>* node = new ListNode<T>(t);
        node->m_next = n;
        // Inserting before the head makes the new node the head. m_tail never changes here,
        // because the new node always has a successor.
        if (prev)
            prev->m_next = node;
        else
            m_head = node;
        ++m_size;
        return true;
    }

    // Frees every node but no element; the list can be reused afterwards.
    void clear() {
        while (m_head) {
            ListNode<T>* n = m_head;
            m_head = n->m_next;
            delete n;
        }
        m_tail = nullptr;
        m_size = 0;
    }

    ListNode<T>* m_head;
    int m_size;

private:
    // Constant time when the cache is current; otherwise it walks on from the cached node.
    ListNode<T>* tail() {
        // Re-finds the tail if nodes were linked past it by hand.
        if (!m_tail) m_tail = m_head;
        while (m_tail && m_tail->m_next) m_tail = m_tail->m_next;
        return m_tail;
    }
    // Cached last node, null when the list is empty. It may lag behind the true tail.
    ListNode<T>* m_tail;
};

// Forward cursor over a List's nodes. end() becomes true after the last node, and ++ at the end
// stays there.
template <class T>
class ListIterator {
public:
    ListIterator() : m_pointer(nullptr), m_list(nullptr) {}
    explicit ListIterator(List<T>& l) : m_pointer(l.m_head), m_list(&l) {}
    explicit ListIterator(List<T>* l) : m_pointer(l->m_head), m_list(l) {}
    // Goes back to the head of the attached list, or to the end when no list is attached.
    void reset() { m_pointer = m_list ? m_list->m_head : nullptr; }
    void reset(List<T>& l) {
        m_list = &l;
        reset();
    }
    void operator++() {
        if (m_pointer) m_pointer = m_pointer->m_next;
    }
    // At the end this reads through a null node, so check end() first.
    T* operator*() const { return m_pointer->m_data; }
    bool end() const { return m_pointer == nullptr; }
    ListNode<T>* node() const { return m_pointer; }

    ListNode<T>* m_pointer;
    List<T>* m_list;
};

}  // namespace Teskel

#endif

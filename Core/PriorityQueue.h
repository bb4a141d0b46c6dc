#ifndef TESKEL_CORE_PRIORITYQUEUE_H
#define TESKEL_CORE_PRIORITYQUEUE_H

#include <functional>

#include "Core/avltree.h"

namespace Teskel {

// Tie-break between queue entries of equal key. Mesh elements override it to
// compare ids (see Elements.h) so that the order never depends on where the
// elements happen to sit in memory; other types fall back to their address.
template <class T>
inline bool tieBefore(const T* a, const T* b) {
    return std::less<const T*>()(a, b);
}

template <class K, class T>
class PQueueNode {
public:
    PQueueNode(const K& k, T* d) : m_key(k), m_data(d) {}
    K& key() { return m_key; }
    T*& data() { return m_data; }

    bool operator==(const PQueueNode& o) const { return m_key == o.m_key && m_data == o.m_data; }
    bool operator<(const PQueueNode& o) const {
        if (m_key < o.m_key) return true;
        if (o.m_key < m_key) return false;
        return tieBefore(static_cast<const T*>(m_data), static_cast<const T*>(o.m_data));
    }

    K m_key;
    T* m_data;
};

// Minimum priority queue of (key, element) entries: smallest key first, equal
// keys by the element tie-break. One entry per distinct (key, element) pair.
template <class K, class T>
class PQueue {
public:
    PQueue() {}
    ~PQueue() {
        while (!empty()) pop();
    }
    PQueue(const PQueue&) = delete;
    PQueue& operator=(const PQueue&) = delete;

    bool empty() const { return m_tree.Root() == nullptr; }

    void insert(K key, T* t) {
        PQueueNode<K, T>* n = new PQueueNode<K, T>(key, t);
        if (m_tree.find(n)) {
            delete n;
            return;
        }
        m_tree.insert(n);
    }

    T* top() const {
        PQueueNode<K, T>* n = smallest();
        return n ? n->m_data : nullptr;
    }

    void pop() {
        PQueueNode<K, T>* n = smallest();
        if (!n) return;
        m_tree.remove(n);
        delete n;
    }

    int size() const { return m_tree.size; }

    AVL::Tree<PQueueNode<K, T>> m_tree;

private:
    PQueueNode<K, T>* smallest() const {
        AVL::Node<PQueueNode<K, T>>* n = m_tree.Root();
        if (!n) return nullptr;
        while (n->left) n = n->left;
        return n->data;
    }
};

}  // namespace Teskel

#endif

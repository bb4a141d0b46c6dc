#ifndef TESKEL_CORE_AVLTREE_H
#define TESKEL_CORE_AVLTREE_H

#include <vector>

#include "Core/BlockPool.h"

// Height-balanced search tree of element pointers. The element type supplies
// operator== and operator<; an element that is not "less" goes right, so the
// order of equal elements depends on the element type's operator<. The tree
// owns its nodes, never the elements.
namespace AVL {

template <class T>
class Node {
public:
    explicit Node(T* e) : data(e), left(nullptr), right(nullptr), height(1) {}
    ~Node() {
        delete left;
        delete right;
    }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    TESKEL_BLOCK_POOLED(Node)

    T* data;
    Node* left;
    Node* right;
    int height;

    static int heightOf(const Node* n) { return n ? n->height : 0; }

    void compute_height() {
        int l = heightOf(left), r = heightOf(right);
        height = 1 + (l > r ? l : r);
    }
    int difference_in_height() const { return heightOf(left) - heightOf(right); }

    // The recursive operations work on a possibly empty subtree and return
    // the root of the resulting subtree.
    static Node* insert_node(Node* n, T* e) {
        bool grown;
        return insert_node(n, e, grown);
    }

    // grown tells whether the subtree's root or height changed. When a
    // child's subtree came back unchanged in both, this node was balanced
    // before and rebalancing it would change nothing, so the walk back up
    // stops early without changing the resulting shape.
    static Node* insert_node(Node* n, T* e, bool& grown) {
        if (!n) {
            grown = true;
            return new Node(e);
        }
        Node*& child = (*e < *n->data) ? n->left : n->right;
        Node* before = child;
        int h = before ? before->height : 0;
        child = insert_node(child, e, grown);
        if (!grown) return n;
        if (child == before && child->height == h) {
            grown = false;
            return n;
        }
        int oldHeight = n->height;
        Node* r = n->balance();
        grown = r != n || r->height != oldHeight;
        return r;
    }

    static Node* find_node(Node* n, T* e) {
        while (n) {
            if (*e == *n->data) return n;
            n = (*e < *n->data) ? n->left : n->right;
        }
        return nullptr;
    }

    // removed is set when a node was taken out.
    static Node* remove_node(Node* n, T* e, bool& removed) {
        if (!n) return nullptr;
        if (*e == *n->data) {
            Node* result = move_down_righthand_side(n->left, n->right);
            n->left = n->right = nullptr;
            delete n;
            removed = true;
            return result;
        }
        if (*e < *n->data)
            n->left = remove_node(n->left, e, removed);
        else
            n->right = remove_node(n->right, e, removed);
        return n->balance();
    }

    // Hangs R below the right-most node of L, rebalancing that path bottom up.
    static Node* move_down_righthand_side(Node* l, Node* r) {
        if (!l) return r;
        l->right = move_down_righthand_side(l->right, r);
        return l->balance();
    }

    Node* balance() {
        int d = difference_in_height();
        if (d >= -1 && d <= 1) {
            compute_height();
            return this;
        }
        if (d < -1) {
            if (right->difference_in_height() > 0) right = right->rotate_right();
            return rotate_left();
        }
        if (left->difference_in_height() < 0) left = left->rotate_left();
        return rotate_right();
    }

    Node* rotate_left() { return exchange_left(right, this); }
    Node* rotate_right() { return exchange_right(left, this); }

    // y is the child held in slot of node x.
    static Node* exchange_left(Node*& slot, Node* x) {
        Node* y = slot;
        slot = y->left;
        y->left = x->balance();
        return y->balance();
    }
    static Node* exchange_right(Node*& slot, Node* x) {
        Node* y = slot;
        slot = y->right;
        y->right = x->balance();
        return y->balance();
    }
};

template <class T>
class Tree {
public:
    Tree() : root(nullptr), size(0) {}
    ~Tree() { clear(); }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    void insert(T* e) {
        root = Node<T>::insert_node(root, e);
        ++size;
    }
    T* find(T* e) const {
        Node<T>* n = Node<T>::find_node(root, e);
        return n ? n->data : nullptr;
    }
    void remove(T* e) {
        bool removed = false;
        root = Node<T>::remove_node(root, e, removed);
        if (removed) --size;
    }
    // Frees every node; the elements stay.
    void clear() {
        delete root;
        root = nullptr;
        size = 0;
    }
    Node<T>* Root() const { return root; }
    bool isEmpty() const { return root == nullptr; }
    int getSize() const { return size; }
    T* rootData() const { return root ? root->data : nullptr; }

    Node<T>* root;
    int size;
};

// In-order walk without recursion and without parent links. Pending
// ancestors sit in a small inline stack that spills to the heap for trees
// taller than it, so a tree of any height walks correctly and the usual walk
// allocates nothing.
template <class T>
class TreeIterator {
public:
    explicit TreeIterator(Tree<T>& t) : m_root(t.root) { reset(); }
    T* operator*() const { return m_pointer->data; }
    void operator++() {
        descend(m_pointer->right);
        pop();
    }
    bool end() const { return m_finished; }
    void reset() {
        m_initialized = true;
        m_finished = false;
        m_top = 0;
        m_spill.clear();
        descend(m_root);
        pop();
    }

private:
    static const int kInline = 40;

    void descend(Node<T>* n) {
        for (; n; n = n->left) {
            if (m_top < kInline)
                m_stack[m_top] = n;
            else
                m_spill.push_back(n);
            ++m_top;
        }
    }
    void pop() {
        if (m_top > 0) {
            --m_top;
            if (m_top < kInline) {
                m_pointer = m_stack[m_top];
            } else {
                m_pointer = m_spill.back();
                m_spill.pop_back();
            }
        } else {
            m_pointer = nullptr;
            m_finished = true;
            m_initialized = false;
        }
    }

    bool m_finished = false;
    bool m_initialized = false;
    int m_top = 0;
    Node<T>* m_pointer = nullptr;
    Node<T>* m_stack[kInline];
    std::vector<Node<T>*> m_spill;
    Node<T>* m_root;
};

}  // namespace AVL

#endif

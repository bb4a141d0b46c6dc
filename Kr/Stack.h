// Linked stack of words; nodes come from a pool.
#pragma once

#include "Kr/Pool.h"
#include "Kr/Univ.h"

class BStack {
 public:
  BStack() : _top(nullptr) {}
  // Returns every node to the Node pool.
  ~BStack() { clear(); }
  BStack(const BStack&) = delete;
  BStack& operator=(const BStack&) = delete;
  void clear();
  void push(Univ e) {
    // Node's operator new draws from its pool.
    Node* n = new Node;
    n->data = e;
    n->next = _top;
    _top = n;
  }
  Univ pop() {
    // Popping or reading an empty stack fails the assertion.
    assertx(_top);
    Node* n = _top;
    Univ e = n->data;
    _top = n->next;
    delete n;
    return e;
  }
  Univ top() const {
    assertx(_top);
    return _top->data;
  }
  int empty() const { return !_top; }
  int height() const;
  int contains(Univ e) const;
  // Unlinks the topmost node holding e; 0 when e is absent.
  int remove(Univ e);

  struct Node {
    Univ data;
    Node* next;
    // Stack nodes get their own pool, separate from queue nodes, though both are named "Node".
    KR_POOL_ALLOCATION(Node, "Node");
  };

 private:
  friend class BStackIter;
  Node* _top;

 public:
  // BStack objects allocated with new also come from a pool, "BStack".
  KR_POOL_ALLOCATION(BStack, "BStack");
};
// Both pools are set up in each file that includes this header.
KR_POOL_INIT(BStack::Node, kr_pool_init_BStack_Node)
KR_POOL_INIT(BStack, kr_pool_init_BStack)

class BStackIter {
 public:
  // Starts at the top, so iteration runs from the most recent push downward.
  explicit BStackIter(const BStack& s) : _n(s._top) {}
  operator void*() const { return _n ? const_cast<BStack::Node*>(_n) : nullptr; }
  Univ operator()() const { return _n->data; }
  Univ next() {
    Univ e = _n->data;
    _n = _n->next;
    return e;
  }
  // Restarts at the current top of s, e.g. after pushes or pops.
  void reinit(const BStack& s) { _n = s._top; }

 private:
  const BStack::Node* _n;
};

template <typename T>
class Stack : public BStack {
 public:
  // Conv<T> turns the element into a Univ word and back.
  void push(T e) { BStack::push(Conv<T>::e(e)); }
  T pop() { return Conv<T>::d(BStack::pop()); }
  T top() const { return Conv<T>::d(BStack::top()); }
  int contains(T e) const { return BStack::contains(Conv<T>::e(e)); }
  int remove(T e) { return BStack::remove(Conv<T>::e(e)); }
};

template <typename T>
class StackIter : public BStackIter {
 public:
  explicit StackIter(const Stack<T>& s) : BStackIter(s) {}
  T operator()() const { return Conv<T>::d(BStackIter::operator()()); }
  T next() { return Conv<T>::d(BStackIter::next()); }
};

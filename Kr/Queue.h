// Linked queue of words; nodes come from a pool.
#pragma once

#include "Kr/Pool.h"
#include "Kr/Univ.h"

class BQueue {
 public:
  BQueue() : _front(nullptr), _rear(nullptr) {}
  ~BQueue() {
    // Returns every node to the Node pool.
    if (_front) clear();
  }
  BQueue(const BQueue&) = delete;
  BQueue& operator=(const BQueue&) = delete;
  void clear();
  void enqueue(Univ e) {
    // Node's operator new comes from its pool, so this takes a pooled element of sizeof(Node).
    Node* n = new Node;
    n->data = e;
    n->next = nullptr;
    if (_rear)
      _rear->next = n;
    else
      _front = n;
    _rear = n;
  }
  // The queue must not be empty.
  Univ dequeue() {
    Node* n = _front;
    Univ e = n->data;
    _front = n->next;
    // Emptying the queue must also clear _rear, or the next enqueue would link to a freed node.
    if (!_front) _rear = nullptr;
    delete n;
    return e;
  }
  // Dereferences _front, so the queue must not be empty.
  Univ front() const { return _front->data; }
  int empty() const { return !_front; }
  int length() const;
  int contains(Univ e) const;
  // Moves all nodes of q after this queue's rear; q becomes empty.
  void addtoend(BQueue& q);
  // Moves all nodes of q before this queue's front; q becomes empty.
  void addtofront(BQueue& q);
  void copy(const BQueue& q);

  struct Node {
    Univ data;
    Node* next;
    // Nodes are allocated from a pool named "Node" with an element size of sizeof(Node).
    KR_POOL_ALLOCATION(Node, "Node");
  };

 private:
  friend class BQueueIter;
  Node* _front;
  Node* _rear;
};
// Sets up each file's PoolInit, so the pool is ready before static queues in those files enqueue.
KR_POOL_INIT(BQueue::Node, kr_pool_init_BQueue_Node)

class BQueueIter {
 public:
  explicit BQueueIter(const BQueue& q) : _n(q._front) {}
  // Non-null while a node remains, so the iterator can serve as a loop condition.
  operator void*() const { return _n ? const_cast<BQueue::Node*>(_n) : nullptr; }
  Univ operator()() const { return _n->data; }
  Univ next() {
    Univ e = _n->data;
    _n = _n->next;
    return e;
  }

 private:
  const BQueue::Node* _n;
};

template <typename T>
class Queue : public BQueue {
 public:
  void enqueue(T e) { BQueue::enqueue(Conv<T>::e(e)); }
  // Conv<T> encodes and decodes T as a Univ word.
  T dequeue() { return Conv<T>::d(BQueue::dequeue()); }
  T front() const { return Conv<T>::d(BQueue::front()); }
  int contains(T e) const { return BQueue::contains(Conv<T>::e(e)); }
  void addtoend(Queue<T>& q) { BQueue::addtoend(q); }
  void addtofront(Queue<T>& q) { BQueue::addtofront(q); }
  void copy(const Queue<T>& q) { BQueue::copy(q); }
};

template <typename T>
class QueueIter : public BQueueIter {
 public:
  explicit QueueIter(const Queue<T>& q) : BQueueIter(q) {}
  T operator()() const { return Conv<T>::d(BQueueIter::operator()()); }
  T next() { return Conv<T>::d(BQueueIter::next()); }
};

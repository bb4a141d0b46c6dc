/*
 * Out-of-line queue operations, which walk or relink the front-to-rear node chain. addtoend and
 * addtofront only splice pointers, so no node is copied or freed.
 */
#include "Kr/Queue.h"

namespace {
int kr_init = Kr_init();
}

void BQueue::clear() {
  while (_front) {
    Node* n = _front;
    _front = n->next;
    delete n;
  }
  _rear = nullptr;
}

int BQueue::length() const {
  int l = 0;
  for (Node* n = _front; n; n = n->next) l++;
  return l;
}

int BQueue::contains(Univ e) const {
  for (Node* n = _front; n; n = n->next)
    if (n->data == e) return 1;
  return 0;
}

void BQueue::addtoend(BQueue& q) {
  if (!q._front) return;
  if (_rear)
    _rear->next = q._front;
  else
    _front = q._front;
  _rear = q._rear;
  q._front = q._rear = nullptr;
}

void BQueue::addtofront(BQueue& q) {
  // This queue's nodes are first appended to q, then the whole chain moves back here, which leaves
  // q's nodes in front.
  q.addtoend(*this);
  addtoend(q);
}

void BQueue::copy(const BQueue& q) {
  clear();
  // Elements are enqueued in front-to-rear order, so the copy keeps the order of q.
  for (Node* n = q._front; n; n = n->next) enqueue(n->data);
}

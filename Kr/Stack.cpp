/*
 * Stack operations that walk the top-down node chain, freeing nodes back to the pool.
 */
#include "Kr/Stack.h"

namespace {
int kr_init = Kr_init();
}

void BStack::clear() {
  while (_top) {
    Node* n = _top;
    _top = n->next;
    delete n;
  }
}

int BStack::height() const {
  int h = 0;
  for (Node* n = _top; n; n = n->next) h++;
  return h;
}

int BStack::contains(Univ e) const {
  for (Node* n = _top; n; n = n->next)
    if (n->data == e) return 1;
  return 0;
}

int BStack::remove(Univ e) {
  // Walking a pointer to each link lets the top node and inner nodes be unlinked the same way.
  for (Node** pn = &_top; *pn; pn = &(*pn)->next) {
    if ((*pn)->data == e) {
      Node* n = *pn;
      *pn = n->next;
      delete n;
      return 1;
    }
  }
  return 0;
}

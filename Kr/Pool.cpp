/*
 * Hands out fixed-size elements carved from chunks of chunk_size bytes, keeping free elements on a
 * list _h threaded through their own storage. Each chunk stores, at byte _offset, the link to the
 * previously allocated chunk, so destroy can walk and release them all. construct fixes the
 * element size, or leaves 0 for growSize to set later, and grow refills the free list only when it
 * is empty. specialalloc and specialfree pass other requests to hmalloc and hfree, and POOL_DEBUG
 * selects how much is logged.
 */
#include "Kr/Pool.h"

#include <new>

namespace {
int kr_init = Kr_init();
int pool_debug = GetenvValue("POOL_DEBUG");
}  // namespace

// A chunk: elements from offset 0, the link to the previous chunk in its last
// pointer-sized word.
struct Pool::Chunk {
  static Chunk*& link(Chunk* c, int offset) {
    return *reinterpret_cast<Chunk**>(reinterpret_cast<char*>(c) + offset);
  }
};

void Pool::construct(unsigned esize, const char* name) {
  int debug = GetenvValue("POOL_DEBUG");  // may run before this file's own start-up
  assertx(!_esize && !_name);
  assertx(!_h && !_nalloc && !_chunkh);
  assertx(name);
  _name = name;
  _esize = esize;
  if (_esize) init();
  if (debug >= 2) SHOWF("Pool %-20s: construct (size %2d)\n", _name, int(_esize));
}

void Pool::init() {
  // Rounds up to a multiple of sizeof(Link) so each free element can hold its next link; e.g. 12
  // becomes 16 when Link is 8 bytes.
  _esize = unsigned((_esize + sizeof(Link) - 1) / sizeof(Link) * sizeof(Link));
  assertx(_esize>=sizeof(Link) && (_esize%sizeof(Link))==0);
  // Elements fill the bytes below _offset, and the last pointer-sized word holds the chunk link.
  _offset = int(chunk_size - sizeof(Chunk*));
}

void Pool::grow() {
  assertx(!_h);
  assertx(_esize);
  int nelem = _offset / int(_esize);
  assertx(nelem>0);
  if (pool_debug >= 3) SHOWF("Pool %-20s: allocating new chunk\n", _name);
  char* c = static_cast<char*>(::operator new(chunk_size));
  Chunk* chunk = reinterpret_cast<Chunk*>(c);
  Chunk::link(chunk, _offset) = _chunkh;
  _chunkh = chunk;
  // Threads the new elements in address order, with the last one ending the list.
  for (int i = 0; i < nelem; i++) {
    Link* l = reinterpret_cast<Link*>(c + size_t(i) * _esize);
    l->next = i + 1 < nelem ? reinterpret_cast<Link*>(c + size_t(i + 1) * _esize) : nullptr;
  }
  _h = reinterpret_cast<Link*>(c);
  _nalloc += nelem;
}

void Pool::growSize(int n) {
  assertx(!_h);
  // A pool constructed with size 0 takes its size from the first request.
  if (!_esize) {
    _esize = unsigned(n);
    init();
  }
  grow();
}

void* Pool::specialalloc(unsigned size) {
  if (pool_debug >= 2) SHOWF("Pool %-20s: alloc size %d\n", _name, int(size));
  return hmalloc(nullptr, int(size));
}

void Pool::specialfree(void* p, unsigned size) {
  if (pool_debug >= 2) SHOWF("Pool %-20s: free  size %d\n", _name, int(size));
  hfree(p);
}

int Pool::nfree() const {
  int n = 0;
  for (Link* l = _h; l; l = l->next) n++;
  return n;
}

void Pool::destroy() {
  int n = nfree();
  // Outstanding counts elements carved but not on the free list, and any nonzero count is always
  // reported.
  int outstanding = _nalloc - n;
  if (pool_debug >= 2 || (pool_debug == 1 && _nalloc) || outstanding)
    SHOWF("Pool %-20s: (size %2d) %6d/%-6d elements outstanding%s\n", _name ? _name : "?", int(_esize),
          outstanding, _nalloc, outstanding ? " **" : "");
  if (outstanding) return;  // the chunks stay allocated
  while (_chunkh) {
    Chunk* prev = Chunk::link(_chunkh, _offset);
    ::operator delete(static_cast<void*>(_chunkh));
    _chunkh = prev;
  }
  _h = nullptr;
  _nalloc = 0;
}

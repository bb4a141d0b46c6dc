#ifndef TESKEL_MESH_MESHASSERT_H
#define TESKEL_MESH_MESHASSERT_H

#include <cstdio>
#include <cstdlib>

// Invariant checks of the second-generation mesh library. They stay active in
// every build type: a broken invariant prints the expression, file and line on
// the error stream and ends the run.
#define CMESH_ASSERT(expr)                                                        \
  do {                                                                            \
    if (!(expr)) {                                                                \
      std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", #expr,     \
                   __FILE__, __LINE__);                                           \
      std::abort();                                                               \
    }                                                                             \
  } while (0)

#endif

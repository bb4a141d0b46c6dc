#ifndef TESKEL_CORE_CHECK_H
#define TESKEL_CORE_CHECK_H

#include <cstdio>
#include <cstdlib>

// Invariant checks that guard memory (a null element, an index out of range,
// freeing an element that is still linked) stay active in release builds:
// going on past them would corrupt the mesh instead of stopping cleanly.
#define TESKEL_CHECK(cond)                                                     \
    do {                                                                       \
        if (!(cond)) {                                                         \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__,        \
                         __LINE__, #cond);                                     \
            std::abort();                                                      \
        }                                                                      \
    } while (0)

#endif

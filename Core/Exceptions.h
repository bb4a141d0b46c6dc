#ifndef TESKEL_CORE_EXCEPTIONS_H
#define TESKEL_CORE_EXCEPTIONS_H

namespace Teskel {

// Thrown for topological impossibilities. The message is not copied: callers
// pass text literals.
class TopologyException {
public:
    TopologyException() : msg("failed to satisfy the manifold constraints") {}
    explicit TopologyException(const char* m) : msg(m) {}
    // Prints the message and a line end on the standard output.
    void what() const;
    const char* msg;
};

// Thrown when a file cannot be written.
class FException {
public:
    FException() : msg("failed to open file") {}
    explicit FException(const char* m) : msg(m) {}
    void what() const;
    const char* msg;
};

}  // namespace Teskel

#endif

#ifndef SOURCE_OUTOFRANGE_H
#define SOURCE_OUTOFRANGE_H

namespace Teskel {

// Thrown by value by the segmentation program's containers; the message is
// a string literal of the thrower and is not owned.
class out_of_range
{
public:
    const char* message;

    out_of_range();
    explicit out_of_range(const char* text);
    ~out_of_range();

    // Writes the message and a line end to standard output.
    void what() const;
};

} // namespace Teskel

#endif

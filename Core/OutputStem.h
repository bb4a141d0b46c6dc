#ifndef TESKEL_CORE_OUTPUTSTEM_H
#define TESKEL_CORE_OUTPUTSTEM_H

#include <string>

namespace Teskel {

// Stem under which a command writes its derived outputs: the path cut at the
// first "." of the file's own name. The folder part is kept as it is, so
// "run.2/s.m" gives "run.2/s" and "./x.m" gives "./x". Leading dots of the
// name belong to the name (".x.m" gives ".x"). A name with no "." gives the
// whole path, or `fallback` when one is given.
std::string outputStem(const std::string& path);
std::string outputStem(const std::string& path, const std::string& fallback);

// The stem followed by a suffix, e.g. outputName("a/b.m", "_cuv.fm") is
// "a/b_cuv.fm".
std::string outputName(const std::string& path, const std::string& suffix);

}  // namespace Teskel

#endif

#ifndef SOURCE_OUTPUTFILES_H
#define SOURCE_OUTPUTFILES_H

#include <string>

// Removes an output file that could not be written completely, so that no
// truncated volume is left behind. Only a regular file is removed: a device
// or pipe given as output name stays as it is.
void removePartialFile(const std::string& name);

#endif

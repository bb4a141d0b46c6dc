/*
 * Deletes an output file only when lstat reports a regular file; a symbolic link is not followed.
 */
#include "source/OutputFiles.h"

#include <cstdio>
#include <sys/stat.h>

void removePartialFile(const std::string& name)
{
    struct stat info;
    if (::lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        std::remove(name.c_str());
}

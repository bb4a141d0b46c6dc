/*
 * Gives the ZRK tests the shared file helpers, their own folder per test, and kHeader, a
 * twelve-line file head placed before level blocks.
 */
#ifndef TESKEL_TESTS_ZRKSTAT_ZRKTESTUTIL_H
#define TESKEL_TESTS_ZRKSTAT_ZRKTESTUTIL_H

#include <string>

#include "common/OwnFolderPerTest.h"
#include "common/TestFiles.h"

namespace zrktest {

using testfiles::readText;
using testfiles::writeText;

const char* const kHeader =
    "<width=>\n2\n<height=>\n3\n<xrange=>\n0 10\n<yrange=>\n0 10\n<zrange=>\n0 10\n<levels>\n2\n";

}  // namespace zrktest

#endif

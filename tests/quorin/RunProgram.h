#ifndef TESTS_QUORIN_RUNPROGRAM_H
#define TESTS_QUORIN_RUNPROGRAM_H

#include "common/RunProgram.h"
#include "common/OwnFolderPerTest.h"
#include "common/TestFiles.h"

using testfiles::readText;
using testfiles::writeText;

#endif

// The one process-wide connection to the numeric engine.
#pragma once

#include "platform/Engine.h"

// The engine handle; null until the first successful open.
extern Engine* gpMLEngine;

// Opens the engine unless it is open; prints "Starting Engine Fails" on
// standard output (no line end) and returns false when it cannot start.
bool InitMatlabEngine();
Engine* GetEngine();
// Closes the engine when one is open and clears the handle.
void CloseMatlabEngine();
// Opens the engine when needed, creates a rows x cols array holding
// rows*cols doubles of data (column-major), puts it under name and returns
// it to the caller, who owns it; null when the engine cannot start.
mxArray* _CreateDoubleMatrix(int rows, int cols, double* data, char* name);

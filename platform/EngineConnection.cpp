/*
 * Holds the single process-wide engine handle, which InitMatlabEngine opens lazily and
 * CloseMatlabEngine clears, and builds double matrices that go both to the caller and into the
 * engine's workspace.
 */
#include "platform/EngineConnection.h"

#include <algorithm>
#include <cstdio>

Engine* gpMLEngine = nullptr;

bool InitMatlabEngine() {
  if (gpMLEngine) return true;
  gpMLEngine = engOpen(nullptr);
  if (!gpMLEngine) {
    std::printf("Starting Engine Fails");
    std::fflush(stdout);
    return false;
  }
  return true;
}

Engine* GetEngine() { return gpMLEngine; }

void CloseMatlabEngine() {
  if (!gpMLEngine) return;
  engClose(gpMLEngine);
  gpMLEngine = nullptr;
}

mxArray* _CreateDoubleMatrix(int rows, int cols, double* data, char* name) {
  if (!InitMatlabEngine()) return nullptr;
  if (rows < 0 || cols < 0) return nullptr;
  mxArray* a = mxCreateDoubleMatrix(mwSize(rows), mwSize(cols), mxREAL);
  // Values are copied column-major; a null data pointer or an empty shape leaves the new matrix as
  // created.
  if (data && rows > 0 && cols > 0) std::copy(data, data + std::size_t(rows) * std::size_t(cols), mxGetPr(a));
  // The workspace receives its own copy, so the returned array stays the caller's to free.
  engPutVariable(gpMLEngine, name, a);
  return a;
}

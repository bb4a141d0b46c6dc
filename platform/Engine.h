// In-process numeric engine: a workspace of named arrays and the command
// texts the programs send to it.
#pragma once

#include "platform/Array.h"

struct Engine;

// Opens an engine; startcmd is ignored. Null when no engine can be had.
Engine* engOpen(const char* startcmd);
// Closes it and frees its workspace; 0 on success.
int engClose(Engine* ep);
// Puts a copy of pm into the workspace under name, replacing what was
// there; 0 on success.
int engPutVariable(Engine* ep, const char* name, const mxArray* pm);
// A copy of the named array, owned by the caller; null when absent.
mxArray* engGetVariable(Engine* ep, const char* name);
// Evaluates one command:
//   [V, D] = eigs(A, k, 'sm')   eigenpairs of smallest magnitude, the
//                               smallest last
//   B = inv(A)                  dense inverse
//   x = A\b                     linear solve
//   Z = griddata(X, Y, V, XI, YI, 'cubic')
// A trailing semicolon is allowed. Any other text, or a command that fails,
// writes an error message (to the output buffer when one is set, else to
// the error stream) and returns 1; 0 on success. A failed command removes
// the variables it was to assign, so that no earlier value of theirs passes
// for its result; text that is no command changes nothing.
int engEvalString(Engine* ep, const char* command);
// Sets a buffer of n bytes that receives the messages of engEvalString;
// null turns it off. 0 on success.
int engOutputBuffer(Engine* ep, char* buffer, int n);

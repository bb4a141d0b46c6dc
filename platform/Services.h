// Start-up control shared by the runtime, its components and the engine.
#pragma once

namespace Teskel {
namespace Numerics {

// True when the service named (runtime, kerrat, lomvar or engine) is listed
// in the environment variable TESKEL_PLATFORM_UNAVAILABLE (names separated
// by commas): tests use it to see how programs meet a service that cannot
// start.
bool serviceUnavailable(const char* name);

}  // namespace Numerics
}  // namespace Teskel

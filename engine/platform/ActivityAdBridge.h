#pragma once
#include <memory>

#include "engine/ads/AdBridge.h"

namespace nb {

// The Android app's advertising layer: the JNI bridge on SDL's current activity, taken once for the
// whole run. Null where there is no activity (desktop builds, or SDL could not give one).
std::unique_ptr<AdBridge> MakeActivityAdBridge();

} // namespace nb

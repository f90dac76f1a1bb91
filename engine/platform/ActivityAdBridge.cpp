/*
 * Builds the advertising bridge from SDL's JNI environment and activity on Android, and gives null
 * on other platforms.
 */
#include "engine/platform/ActivityAdBridge.h"

#ifdef __ANDROID__
#include <SDL_system.h>

#include "engine/ads/JniAdBridge.h"
#include "engine/core/Log.h"
#endif

namespace nb {

#ifdef __ANDROID__
std::unique_ptr<AdBridge> MakeActivityAdBridge() {
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    auto activity = static_cast<jobject>(SDL_AndroidGetActivity()); // a local reference
    if (!env || !activity) {
        Log("ad bridge: SDL gave no activity; adverts are off");
        return nullptr;
    }
    auto bridge = std::make_unique<JniAdBridge>(env, activity);
    // SDL hands over a new local reference that the caller must delete; it goes only after the
    // constructor has used it.
    env->DeleteLocalRef(activity);
    return bridge;
}
#else
std::unique_ptr<AdBridge> MakeActivityAdBridge() {
    return nullptr;
}
#endif

} // namespace nb

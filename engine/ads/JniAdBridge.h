#pragma once
#include <array>
#include <string_view>

#include <jni.h>

#include "engine/ads/AdBridge.h"

namespace nb {

// The advertising layer of the Android app, reached through JNI on the current activity. The
// activity provides `void showBannerAd()`, `void showInterstitialAd()`, `void showRewardAd(String)`
// and `void watchMoreInfo()`, and declares `static native void onAdReward(String reward)`, which
// this bridge registers: it may be called from any thread and queues the reward (PostAdReward).
// A method the activity lacks is logged once and its calls do nothing; an exception thrown by a
// call is cleared and logged, never left pending.
class JniAdBridge final : public AdBridge {
public:
    // `activity` may be a local reference: the bridge keeps a global one of its own. `env` belongs to
    // the calling thread, which makes every later Call (the main thread).
    JniAdBridge(JNIEnv* env, jobject activity);
    ~JniAdBridge() override;
    JniAdBridge(const JniAdBridge&) = delete;
    JniAdBridge& operator=(const JniAdBridge&) = delete;

    void Call(std::string_view method, std::string_view argument) override;

    // How many of the four methods the activity has (the rest were logged as missing).
    int methodsFound() const;
    bool rewardsRegistered() const { return rewardsRegistered_; }

private:
    struct Method {
        std::string_view name;
        const char* signature;
        jmethodID id = nullptr;
    };

    JNIEnv* Env() const;

    JavaVM* vm_ = nullptr;
    jobject activity_ = nullptr; // global reference
    bool rewardsRegistered_ = false;
    std::array<Method, 4> methods_{{
        {kShowBannerAd, "()V"},
        {kShowInterstitialAd, "()V"},
        {kShowRewardAd, "(Ljava/lang/String;)V"},
        {kWatchMoreInfo, "()V"},
    }};
};

} // namespace nb

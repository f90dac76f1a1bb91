/*
 * Routes advert requests out through a replaceable bridge and brings granted rewards back through
 * a queue. A granted name goes from PostAdReward into the queue, then DeliverAdRewards passes it
 * to the receiver on its caller's thread. The bridge and receiver have no lock, so they must stay
 * on the main thread.
 */
#include "engine/ads/AdBridge.h"

#include <mutex>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace nb {

namespace {

// Never holds null, because InstallAdBridge swaps in a default first; CurrentAdBridge relies on
// this when it dereferences.
std::unique_ptr<AdBridge>& Current() {
    static std::unique_ptr<AdBridge> bridge = std::make_unique<RecordingAdBridge>();
    return bridge;
}

// Rewards may be posted from the advertising layer's own threads; only this queue is shared.
struct RewardQueue {
    std::mutex mutex;
    std::vector<std::string> names;
};
RewardQueue& Queue() {
    static RewardQueue queue;
    return queue;
}

AdRewardReceiver& Receiver() {
    static AdRewardReceiver receiver;
    return receiver;
}

} // namespace

AdBridge& CurrentAdBridge() {
    return *Current();
}

// The caller owns the returned bridge, and destroying it invalidates references taken earlier from
// CurrentAdBridge.
std::unique_ptr<AdBridge> InstallAdBridge(std::unique_ptr<AdBridge> bridge) {
    if (!bridge) bridge = std::make_unique<RecordingAdBridge>();
    return std::exchange(Current(), std::move(bridge));
}

void PostAdReward(std::string name) {
    RewardQueue& q = Queue();
    std::lock_guard lock(q.mutex);
    q.names.push_back(std::move(name));
}

AdRewardReceiver SetAdRewardReceiver(AdRewardReceiver receiver) {
    return std::exchange(Receiver(), std::move(receiver));
}

int DeliverAdRewards() {
    std::vector<std::string> names;
    {
        RewardQueue& q = Queue();
        std::lock_guard lock(q.mutex);
        // Swapping empties the queue under the lock, which is released before receivers run, so a
        // receiver may call PostAdReward without deadlocking.
        names.swap(q.names);
    }
    for (const std::string& name : names) {
        // Copied: a receiver may replace itself while it runs.
        AdRewardReceiver receiver = Receiver();
        if (receiver) {
            receiver(name);
        } else {
            Log("ad reward \"" + name + "\" dropped: nothing receives rewards");
        }
    }
    // Dropped rewards count too: three names with no receiver still return 3.
    return static_cast<int>(names.size());
}

void ClearAdRewards() {
    RewardQueue& q = Queue();
    std::lock_guard lock(q.mutex);
    q.names.clear();
}

bool ParseAdRewardMode(std::string_view text, AdRewardMode* mode) {
    for (AdRewardMode m : {AdRewardMode::Grant, AdRewardMode::Deny, AdRewardMode::Manual})
        if (text == AdRewardModeName(m)) {
            *mode = m;
            return true;
        }
    // On failure *mode keeps its previous value.
    return false;
}

std::string_view AdRewardModeName(AdRewardMode mode) {
    switch (mode) {
    case AdRewardMode::Grant:
        return "grant";
    case AdRewardMode::Deny:
        return "deny";
    case AdRewardMode::Manual:
        return "manual";
    }
    return "manual";
}

void RecordingAdBridge::Call(std::string_view method, std::string_view argument) {
    calls_.push_back({std::string(method), std::string(argument), Time::frameCount});
    // Deny and Manual behave alike here: the call is only recorded.
    if (mode_ == AdRewardMode::Grant && method == kShowRewardAd) PostAdReward(std::string(argument));
}

} // namespace nb

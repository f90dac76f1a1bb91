#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nb {

// The app's advertising layer, reached by method name with one text argument (empty when the
// method takes none). The methods the game calls:
inline constexpr std::string_view kShowBannerAd = "showBannerAd";
inline constexpr std::string_view kShowInterstitialAd = "showInterstitialAd";
inline constexpr std::string_view kShowRewardAd = "showRewardAd"; // argument: the reward name
inline constexpr std::string_view kWatchMoreInfo = "watchMoreInfo";

class AdBridge {
public:
    virtual ~AdBridge() = default;
    // Returns at once; whatever the advert does happens later (main thread only).
    virtual void Call(std::string_view method, std::string_view argument) = 0;
};

// The process-wide bridge, standing for the current activity: it lives for the whole run, across
// scenes. Until a backend is installed it is a recording bridge in manual mode.
AdBridge& CurrentAdBridge();
// Makes `bridge` the current one (null restores the default) and returns the previous one.
std::unique_ptr<AdBridge> InstallAdBridge(std::unique_ptr<AdBridge> bridge);

// A reward the advertising layer has granted. Safe from any thread: the name is queued and handed to
// the receiver by the next DeliverAdRewards.
void PostAdReward(std::string name);

using AdRewardReceiver = std::function<void(const std::string& name)>;
// The one receiver of rewards (empty: none); set on the main thread. Returns the previous one. A receiver
// that lives in a scene must cope with being called after its scene has ended (hold a Ref, not a pointer).
AdRewardReceiver SetAdRewardReceiver(AdRewardReceiver receiver);

// Hands every queued reward to the receiver, in the order posted, on the calling (main) thread. The
// main loop calls it between frames. Rewards posted meanwhile wait for the next call; with no
// receiver a reward is dropped with a log line. Returns how many were taken from the queue.
int DeliverAdRewards();
// Forgets queued rewards (between tests).
void ClearAdRewards();

// What a bridge without real adverts does with a rewarded request.
enum class AdRewardMode {
    Grant,  // posts the reward at once (it arrives at the next frame boundary)
    Deny,   // never grants one
    Manual, // grants only what a test or script posts itself
};
// "grant", "deny", "manual"; false for anything else.
bool ParseAdRewardMode(std::string_view text, AdRewardMode* mode);
std::string_view AdRewardModeName(AdRewardMode mode);

// A bridge that keeps every call made, with the frame it was made in.
class RecordingAdBridge : public AdBridge {
public:
    struct Record {
        std::string method;
        std::string argument;
        int frame = 0;
    };

    explicit RecordingAdBridge(AdRewardMode mode = AdRewardMode::Manual) : mode_(mode) {}
    void Call(std::string_view method, std::string_view argument) override;

    AdRewardMode mode() const { return mode_; }
    const std::vector<Record>& calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }

private:
    AdRewardMode mode_;
    std::vector<Record> calls_;
};

} // namespace nb

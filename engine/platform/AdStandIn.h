#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/ads/AdBridge.h"
#include "engine/core/Component.h"
#include "engine/core/Enum.h"

namespace nb {

class TextLabel;

// The advertising layer of desktop runs, for a person at the window: every advert is drawn over the
// active scene. A rewarded advert is a full-screen card that counts down kRewardSeconds of real time
// before it grants its reward; closing it earlier grants nothing. The interstitial and the
// more-information page are cards that close at once, the banner a strip along the bottom. A card
// ends with the scene it was drawn in. Every call is recorded as by RecordingAdBridge.
class AdStandIn final : public RecordingAdBridge {
public:
    static constexpr float kRewardSeconds = 5;

    // `rewardCaption` says in the player's words what a reward name gives ("UnlockLevel": 解锁这一关);
    // empty for a name it does not know, which the card then leaves out.
    using RewardCaption = std::function<std::string(std::string_view reward)>;
    explicit AdStandIn(RewardCaption rewardCaption = {})
        : RecordingAdBridge(AdRewardMode::Manual), rewardCaption_(std::move(rewardCaption)) {}
    void Call(std::string_view method, std::string_view argument) override;

private:
    RewardCaption rewardCaption_;
};

// One advert on show, on the root object of its canvas.
class AdCard final : public Component {
public:
    enum class Kind { Banner, Interstitial, Reward, MoreInfo };

    Kind kind = Kind::Interstitial;
    std::string reward;   // the reward name of a rewarded advert
    float remaining = 0;  // seconds of the countdown still to run
    bool granted = false; // the countdown ran out and the reward was posted
    bool closed = false;
    Ref<TextLabel> countdown;

    void OnFrame() override;
    // The close button: ends the advert (a reward not yet earned is lost).
    void Close();
    void Describe(Fields& f) override;
};

} // namespace nb

NB_ENUM_NAMES(nb::AdCard::Kind, "Banner", "Interstitial", "Reward", "MoreInfo");

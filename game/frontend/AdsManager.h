#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Enum.h"
#include "engine/core/Signal.h"
#include "engine/ui/Control.h"

namespace nb {

enum class OnActivationAdType { Banner, Interstitial };

} // namespace nb
NB_ENUM_NAMES(nb::OnActivationAdType, "Banner", "Interstitial");
namespace nb {

// The game's caller of the ad bridge: banner and interstitial adverts on chosen buttons and on
// chosen objects becoming active, rewarded adverts by reward name, and the reward coming back,
// handed to the handler its screen put under that name (game/shared/Rewards.h).
class AdsManager final : public Component {
public:
    static inline Ref<AdsManager> instance;
    // What a reward gives, as the advert tells the player ("UnlockLevel": 解锁这一关); "" if unknown.
    static std::string RewardCaption(std::string_view type);

    struct VideoAd {
        Ref<Button> button;
        std::string type; // the reward name asked for
        void Describe(Fields& f) {
            f("button", button);
            f("type", type);
        }
    };
    struct OnActivationAds {
        Ref<SceneObject> target;
        OnActivationAdType type = OnActivationAdType::Banner;
        void Describe(Fields& f) {
            f("target", target);
            f("type", type);
        }
    };

    std::vector<Ref<Button>> showBannerAdButton;
    std::vector<Ref<Button>> showInterstitialAdButton;
    std::vector<VideoAd> showVideoAd;
    std::vector<OnActivationAds> showAdOnActivation;

    void OnWake() override;
    void OnStart() override;
    void OnFrame() override;
    void Describe(Fields& f) override;

    void WatchBannerAd();
    void WatchInterstitialAd();
    void WatchVideoAdGetProp(const std::string& type);
    // The reward with this name has been earned: unlock what it stands for. Unknown names do nothing.
    void WatchVideoAdGetPropCallBack(const std::string& type);

private:
    std::vector<int> onActivation; // per showAdOnActivation entry: 1 armed
    Connection tipRequests;        // the level task panel's hint
};

// The more-information button of the menu.
class MoreInfo final : public Component {
public:
    void OnStart() override;

private:
    void WatchMoreInfo();
};

} // namespace nb

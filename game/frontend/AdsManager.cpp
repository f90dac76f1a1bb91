/*
 * Sends advert requests to the ad bridge and passes earned rewards on to Rewards. Requests come
 * from buttons wired in OnStart, from watched objects that OnFrame sees becoming active, and from
 * the level's task panel. The answer arrives separately, as a reward name, through the receiver
 * set in OnWake, so nothing about a request is remembered here.
 */
#include "game/frontend/AdsManager.h"

#include "engine/ads/AdBridge.h"
#include "engine/core/InstanceSlots.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Control.h"
#include "game/shared/Rewards.h"
#include "game/tasks/TaskUI.h"

namespace nb {

NB_INSTANCE_SLOT(AdsManager);

namespace {

// Looks the bridge up for each call instead of keeping it, so a call goes to whichever bridge is
// current.
void CallBridge(std::string_view method, std::string_view argument = {}) {
    CurrentAdBridge().Call(method, argument);
}

// The task panel of the level on show, if a level is on show.
TaskUI* LevelTaskPanel() {
    return SceneManager::Active().FindComponent<TaskUI>(true);
}

} // namespace

void AdsManager::OnWake() {
    // Each scene's caller takes the slot (the one of an ended scene reads empty), and rewards go to
    // whichever caller holds it when they arrive.
    instance = this;
    // Captures nothing, so the receiver does not depend on this component staying alive. A reward
    // that arrives while the slot is empty is dropped.
    SetAdRewardReceiver([](const std::string& name) {
        if (AdsManager* ads = instance.get()) ads->WatchVideoAdGetPropCallBack(name);
    });
}

void AdsManager::OnStart() {
    for (const Ref<Button>& button : showBannerAdButton)
        if (button) button->onClick.AddListener([this] { WatchBannerAd(); });
    for (const Ref<Button>& button : showInterstitialAdButton)
        if (button) button->onClick.AddListener([this] { WatchInterstitialAd(); });
    // Each listener keeps its own copy of the reward name, so later changes to the list do not
    // reach it.
    for (const VideoAd& ad : showVideoAd)
        if (ad.button) ad.button->onClick.AddListener([this, type = ad.type] { WatchVideoAdGetProp(type); });
    // Every entry starts armed, whatever was loaded into the field, so a target that is already
    // active asks for its advert on the first frame.
    onActivation.assign(showAdOnActivation.size(), 1);
    // The level's task panel asks for its hint's advert itself.
    if (TaskUI* panel = LevelTaskPanel())
        tipRequests = panel->rewardAdvertRequested.Connect(
            *this, [this](const std::string& type) { WatchVideoAdGetProp(type); });
}

// Asks once per activation: the request disarms the entry, and seeing the target inactive arms it
// again. A target shown for 300 frames asks once. One hidden and shown again between two checks
// does not ask again.
void AdsManager::OnFrame() {
    // Bounded by both lists, since they are separate fields and Describe may leave them with
    // different lengths.
    for (size_t i = 0; i < showAdOnActivation.size() && i < onActivation.size(); ++i) {
        SceneObject* target = showAdOnActivation[i].target.get();
        if (!target) continue;
        if (onActivation[i] && target->activeInHierarchy()) {
            if (showAdOnActivation[i].type == OnActivationAdType::Interstitial)
                WatchInterstitialAd();
            else
                WatchBannerAd();
            onActivation[i] = 0;
        }
        if (!target->activeInHierarchy()) onActivation[i] = 1;
    }
}

void AdsManager::WatchBannerAd() {
    CallBridge(kShowBannerAd);
}

void AdsManager::WatchInterstitialAd() {
    CallBridge(kShowInterstitialAd);
}

void AdsManager::WatchVideoAdGetProp(const std::string& type) {
    CallBridge(kShowRewardAd, type);
}

std::string AdsManager::RewardCaption(std::string_view type) {
    if (type == "UnlockPlayerSkin") return "解锁这只蚊子";
    if (type == "UnlockUpBodySkin") return "解锁这件上衣";
    if (type == "UnlockDownBodySkin") return "解锁这件下装";
    if (type == "UnlockLevel") return "解锁这一关";
    if (type == "UnlockMainTaskTip") return "主线任务的提示";
    if (type == "UnlockBattleMode") return "解锁对战模式";
    return "";
}

void AdsManager::WatchVideoAdGetPropCallBack(const std::string& type) {
    // Each reward acts on its screen as it is now (the skin on show, the garment on her).
    Rewards::Grant(type);
}

void AdsManager::Describe(Fields& f) {
    f("showBannerAdButton", showBannerAdButton);
    f("showInterstitialAdButton", showInterstitialAdButton);
    f("showVideoAd", showVideoAd);
    f("showAdOnActivation", showAdOnActivation);
    f("onActivation", onActivation);
    f.Method("WatchBannerAd", [this](const Json&) {
        WatchBannerAd();
        return Json();
    });
    f.Method("WatchInterstitialAd", [this](const Json&) {
        WatchInterstitialAd();
        return Json();
    });
    // Demands exactly one string and otherwise throws an error naming the method, before any
    // request or grant is made.
    auto named = [](const Json& args, const char* method) {
        if (args.size() != 1 || !args[0].is_string())
            throw FieldError(std::string(method) + " takes a reward name");
        return args[0].get<std::string>();
    };
    f.Method("WatchVideoAdGetProp", [this, named](const Json& args) {
        WatchVideoAdGetProp(named(args, "WatchVideoAdGetProp"));
        return Json();
    });
    // Goes straight to the grant, without a call to the bridge.
    f.Method("WatchVideoAdGetPropCallBack", [this, named](const Json& args) {
        WatchVideoAdGetPropCallBack(named(args, "WatchVideoAdGetPropCallBack"));
        return Json();
    });
}

// Does nothing on an object that has no Button.
void MoreInfo::OnStart() {
    if (auto* button = GetComponent<Button>()) button->onClick.AddListener([this] { WatchMoreInfo(); });
}

void MoreInfo::WatchMoreInfo() {
    CallBridge(kWatchMoreInfo);
}

} // namespace nb

/*
 * Turns advert calls by name into cards drawn on canvases in the active scene. Call records the
 * request, then shows the banner or, if no other full-screen advert is up, a card of the requested
 * kind. Each advert's state lives in an AdCard on its canvas's root object, and Showing searches
 * the scene's roots for it, so no list of open adverts is kept here. A reward card counts down in
 * OnFrame and posts its reward once; Close hides and destroys the whole canvas.
 */
#include "engine/platform/AdStandIn.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/ui/UiFactory.h"

namespace nb {

namespace {

constexpr int kAdSortingOrder = 10000; // above every screen of the game
const glm::vec4 kBackdrop{0.02f, 0.02f, 0.04f, 0.94f};
const glm::vec4 kPanel{0.96f, 0.94f, 0.9f, 1};
const glm::vec4 kInk{0.12f, 0.1f, 0.16f, 1};
const glm::vec4 kCloseColor{0.35f, 0.35f, 0.42f, 1};

std::string CountdownText(float remaining) {
    // Rounded up, so that 4.2 seconds reads 5 and 0.3 reads 1; a zero is not shown while there is
    // still time to wait.
    return std::to_string(static_cast<int>(std::ceil(remaining))) + " 秒后获得奖励";
}

// The card of an advert of this kind that is on show in the active scene, if any.
AdCard* Showing(AdCard::Kind kind) {
    // Only root objects are looked at, which suffices because the cards are added to the canvas
    // object itself. A closed card does not count, so it cannot block the next advert even if its
    // object is still listed.
    for (SceneObject* root : SceneManager::Active().roots())
        if (auto* card = root->GetComponent<AdCard>(); card && !card->closed && card->kind == kind)
            return card;
    return nullptr;
}

bool FullScreenShowing() {
    // The banner is left out on purpose: it may stay up beside a full-screen card and does not
    // hold one back.
    for (auto kind : {AdCard::Kind::Interstitial, AdCard::Kind::Reward, AdCard::Kind::MoreInfo})
        if (Showing(kind)) return true;
    return false;
}

Canvas& AdCanvas(Scene& scene, const char* name) {
    Canvas& canvas = ui::CreateCanvas(scene, name);
    canvas.sortingOrder = kAdSortingOrder;
    return canvas;
}

void AddCloseButton(Scene& scene, AdCard& card, SceneObject& parent, glm::vec2 anchor, glm::vec2 position,
                    glm::vec2 size, const char* caption) {
    Button& close = ui::CreateButton(scene, "Close", parent, anchor, position, size, caption, kCloseColor);
    // The listener holds a Ref and tests it before use, so a press that arrives after the card is
    // gone does nothing.
    Ref<AdCard> target = card;
    close.onClick.AddListener([target] {
        if (target) target->Close();
    });
}

void ShowBanner(Scene& scene) {
    Canvas& canvas = AdCanvas(scene, "AdBanner");
    AdCard& card = canvas.object().AddComponent<AdCard>();
    card.kind = AdCard::Kind::Banner;
    Image& strip = ui::CreateImage(scene, "Strip", canvas.object(), {0.5f, 0}, {0, 0}, {0, 110}, kPanel);
    RectTransform& rect = *strip.GetComponent<RectTransform>();
    // Anchored to both bottom corners, the strip spans the canvas, which is why its own width is
    // given as 0.
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 0};
    TextLabel& text = ui::CreateLabel(scene, "Text", strip.object(), {0.5f, 0.5f}, {0, 0}, {1200, 90},
                                      "广告横幅 · 示例广告", 44);
    text.color = kInk;
    AddCloseButton(scene, card, strip.object(), {1, 0.5f}, {-20, 0}, {90, 80}, "×");
}

void ShowCard(Scene& scene, AdCard::Kind kind, const std::string& reward, const std::string& caption) {
    Canvas& canvas = AdCanvas(scene, "AdCard");
    AdCard& card = canvas.object().AddComponent<AdCard>();
    card.kind = kind;
    card.reward = reward;
    // The backdrop takes every touch, so nothing of the game beneath can be pressed.
    Image& backdrop =
        ui::CreateImage(scene, "Backdrop", canvas.object(), {0.5f, 0.5f}, {0, 0}, {0, 0}, kBackdrop);
    backdrop.GetComponent<RectTransform>()->Stretch();
    Image& panel =
        ui::CreateImage(scene, "Panel", backdrop.object(), {0.5f, 0.5f}, {0, 0}, {1100, 680}, kPanel);
    SceneObject& p = panel.object();
    const char* title = kind == AdCard::Kind::Reward         ? "激励广告"
                        : kind == AdCard::Kind::Interstitial ? "插屏广告"
                                                             : "更多信息";
    ui::CreateLabel(scene, "Title", p, {0.5f, 1}, {0, -60}, {1000, 110}, title, 72).color = kInk;
    // Without a caption the text promises a reward in general terms, with no name and no trailing
    // colon.
    std::string prize = caption.empty() ? "看完广告可获得奖励" : "看完广告可获得奖励：" + caption;
    std::string body = kind == AdCard::Kind::Reward         ? prize
                       : kind == AdCard::Kind::Interstitial ? "示例广告，可随时关闭"
                                                            : "更多好玩的游戏，敬请期待";
    ui::CreateLabel(scene, "Body", p, {0.5f, 0.6f}, {0, 0}, {1000, 100}, body, 44).color = kInk;
    if (kind == AdCard::Kind::Reward) {
        // Only a reward card gets a countdown. The label is kept in the card so that OnFrame can
        // rewrite it as the time runs down.
        card.remaining = AdStandIn::kRewardSeconds;
        TextLabel& countdown = ui::CreateLabel(scene, "Countdown", p, {0.5f, 0.4f}, {0, 0}, {1000, 100},
                                               CountdownText(card.remaining), 52);
        countdown.color = {0.8f, 0.3f, 0.2f, 1};
        card.countdown = countdown;
    }
    AddCloseButton(scene, card, p, {0.5f, 0}, {0, 50}, {360, 110}, "关闭");
}

} // namespace

void AdStandIn::Call(std::string_view method, std::string_view argument) {
    // Done before any of the early returns below, so that ignored and unknown calls are recorded
    // too.
    RecordingAdBridge::Call(method, argument);
    Scene& scene = SceneManager::Active();
    if (method == kShowBannerAd) {
        // Asking again while the banner is up changes nothing. This branch returns before the
        // full-screen check, so a banner can also be added while a card is on show.
        if (!Showing(AdCard::Kind::Banner)) ShowBanner(scene);
        return;
    }
    AdCard::Kind kind;
    if (method == kShowInterstitialAd) {
        kind = AdCard::Kind::Interstitial;
    } else if (method == kShowRewardAd) {
        kind = AdCard::Kind::Reward;
    } else if (method == kWatchMoreInfo) {
        kind = AdCard::Kind::MoreInfo;
    } else {
        Log("advert stand-in: no method \"" + std::string(method) + "\"");
        return;
    }
    // As with a real advertising layer, one full-screen advert at a time.
    if (FullScreenShowing()) {
        Log("advert stand-in: " + std::string(method) + " ignored, another advert is on show");
        return;
    }
    // The card needs its own string, since the argument is only a view. An empty rewardCaption_
    // must be tested first, because calling an empty std::function throws.
    ShowCard(scene, kind, std::string(argument), rewardCaption_ ? rewardCaption_(argument) : std::string());
}

void AdCard::OnFrame() {
    // Once granted, the card stays until it is closed, but its later frames end here.
    if (kind != Kind::Reward || granted) return;
    // Real time: a paused game does not pause its adverts.
    remaining = std::max(0.0f, remaining - Time::unscaledDeltaTime);
    if (remaining > 0) {
        if (countdown) countdown->text = CountdownText(remaining);
        return;
    }
    // Set before posting, so that the reward is posted once per card, whatever the posting sets
    // off.
    granted = true;
    PostAdReward(reward);
    if (countdown) countdown->text = "奖励已获得";
}

void AdCard::Close() {
    // A second close finds the flag set and does nothing.
    if (closed) return;
    // Hidden at once: the countdown must not finish later in the frame that closed it.
    closed = true;
    object().SetActive(false);
    Destroy(object());
}

void AdCard::Describe(Fields& f) {
    f("kind", kind);
    f("reward", reward);
    f("remaining", remaining);
    f("granted", granted);
    f("closed", closed);
    f("countdown", countdown);
    // Runs the same Close as the button does; the argument is ignored and the result is an empty
    // Json.
    f.Method("Close", [this](const Json&) {
        Close();
        return Json();
    });
}

} // namespace nb

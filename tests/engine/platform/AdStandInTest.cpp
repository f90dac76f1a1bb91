#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/AdStandIn.h"
#include "engine/ui/ScriptControl.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiFactory.h"

using namespace nb;

namespace {

class AdStandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        SceneManager::Shutdown();
        ClearAdRewards();
        SceneManager::Register("Game", [](Scene& s) {
            Canvas& canvas = ui::CreateCanvas(s, "GameUI");
            // Centred on the screen, so a full-screen card has to cover it and a banner must not.
            ui::CreateButton(s, "Play", canvas.object(), {0.5f, 0.5f}, {0, 0}, {400, 150}, "", glm::vec4(1));
        });
        SceneManager::LoadSceneNow("Game");
        // Has words for one reward only, so that the card's wording can be tested for a reward
        // nobody has described as well.
        auto owned = std::make_unique<AdStandIn>(
            [](std::string_view reward) { return reward == "UnlockLevel" ? std::string("解锁这一关") : ""; });
        // Taken before the move, which leaves the local pointer null. It is valid only while this
        // bridge stays installed.
        bridge = owned.get();
        InstallAdBridge(std::move(owned));
        SetAdRewardReceiver([this](const std::string& name) { rewards.push_back(name); });
        previousSink = SetLogSink([this](std::string_view line) { logged.emplace_back(line); });
        Frame();
    }
    void TearDown() override {
        // The sink and the receiver both capture the fixture, so they must be replaced before it
        // is destroyed.
        SetLogSink(previousSink);
        SetAdRewardReceiver({});
        InstallAdBridge(nullptr);
        ClearAdRewards();
        SceneManager::Shutdown();
        Time::Reset();
    }
    // One frame of the main loop, rewards delivered at its start as the real loops do.
    void Frame() {
        DeliverAdRewards();
        SceneManager::RunFrame(1.0f / 60);
    }
    void Seconds(float s) {
        // Rounds instead of cutting off, since a product such as 4.9 * 60 in floating point may
        // come out just below a whole frame count. Zero seconds runs no frame at all.
        for (long i = std::lround(s * 60); i > 0; --i) Frame();
    }
    // An inactive root counts as gone, so tests can ask for a closed card without caring how it
    // was put away.
    SceneObject* Root(const std::string& name) {
        SceneObject* o = SceneManager::Active().Find(name);
        return o && o->activeSelf() ? o : nullptr;
    }
    AdCard* Card() {
        SceneObject* o = Root("AdCard");
        return o ? o->GetComponent<AdCard>() : nullptr;
    }
    // Follows the card's child order, so a change to its layout must be matched here. A card must
    // be up, as the result of Card() isn't checked.
    SceneObject& CardClose() { return Card()->object().Child(0).Child(0).Child(3); }
    std::string PressPlay() {
        SceneObject& play = SceneManager::Active().Find("GameUI")->Child(0);
        std::string e = script::Press(play);
        // Lets go only after a press that worked, so the button isn't left held for the next
        // check.
        if (e.empty()) script::Release(play);
        return e;
    }

    AdStandIn* bridge = nullptr;
    std::vector<std::string> rewards, logged;
    LogSink previousSink;
};

// The card says what the reward gives in the game's words, never its internal name.
TEST_F(AdStandInTest, TheRewardedCardNamesTheRewardInThePlayersWords) {
    // The second reward has no words, and then the sentence ends before the colon instead of
    // falling back on the internal name.
    for (auto [reward, body] : {std::pair{"UnlockLevel", "看完广告可获得奖励：解锁这一关"},
                                std::pair{"SomethingNew", "看完广告可获得奖励"}}) {
        bridge->Call(kShowRewardAd, reward);
        Frame();
        ASSERT_NE(Card(), nullptr);
        auto* text = Card()->object().transform().FindDescendant("Body");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetComponent<TextLabel>()->text, body) << reward;
        // The card has to go before the next round, because only one full-screen advert is shown
        // at a time.
        script::Click(CardClose());
        Frame();
    }
}

TEST_F(AdStandInTest, ARewardIsGrantedOnlyOnceTheCountdownHasRunOut) {
    // 4.9 and 5.1 seconds sit six frames either side of the five-second countdown. The negative
    // entry checks that the reward doesn't wait for the card to be closed.
    struct Case {
        float closeAfter; // seconds; < 0: never closed
        bool rewarded;
    } cases[] = {{0, false}, {1, false}, {4.9f, false}, {5.1f, true}, {-1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("closed after " + std::to_string(c.closeAfter) + " s");
        rewards.clear();
        CurrentAdBridge().Call(kShowRewardAd, "UnlockPlayerSkin");
        ASSERT_NE(Card(), nullptr);
        EXPECT_EQ(Card()->kind, AdCard::Kind::Reward);
        if (c.closeAfter >= 0) {
            Seconds(c.closeAfter);
            ASSERT_EQ(script::Click(CardClose()), "");
            EXPECT_EQ(Root("AdCard"), nullptr) << "the close button ends the advert";
            // Runs past the full countdown after closing, so a reward still being counted down by
            // a closed card would turn up.
            Seconds(6);
        } else {
            Seconds(10);
            ASSERT_NE(Card(), nullptr) << "the card stays until it is closed";
            EXPECT_TRUE(Card()->granted);
            Card()->Close();
            Frame();
        }
        // Comparing the whole list also catches a reward paid twice, once by the countdown and
        // once by closing.
        EXPECT_EQ(rewards,
                  c.rewarded ? std::vector<std::string>{"UnlockPlayerSkin"} : std::vector<std::string>{});
    }
}

TEST_F(AdStandInTest, TheCountdownRunsInRealTimeWhileTheGameIsPaused) {
    Time::timeScale = 0;
    CurrentAdBridge().Call(kShowRewardAd, "UnlockMainTaskTip");
    Seconds(4.5f);
    EXPECT_TRUE(rewards.empty());
    // 4.5 of the 5 seconds are gone although game time stands still. The tolerance is three
    // frames.
    EXPECT_NEAR(Card()->remaining, 0.5f, 0.05f);
    Seconds(1);
    EXPECT_EQ(rewards, std::vector<std::string>{"UnlockMainTaskTip"});
}

TEST_F(AdStandInTest, EachAdvertShowsItsOwnCardAndFullScreenOnesCoverTheGame) {
    struct Case {
        std::string_view method;
        const char* root;
        AdCard::Kind kind;
        bool coversGame;
    } cases[] = {
        {kShowBannerAd, "AdBanner", AdCard::Kind::Banner, false},
        {kShowInterstitialAd, "AdCard", AdCard::Kind::Interstitial, true},
        {kWatchMoreInfo, "AdCard", AdCard::Kind::MoreInfo, true},
        {kShowRewardAd, "AdCard", AdCard::Kind::Reward, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method));
        CurrentAdBridge().Call(c.method, c.kind == AdCard::Kind::Reward ? "UnlockLevel" : "");
        Frame();
        SceneObject* root = Root(c.root);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->GetComponent<AdCard>()->kind, c.kind);
        // A refused press names what is in the way, which ties the refusal to the card's backdrop
        // and not to some other cause.
        std::string press = PressPlay();
        if (c.coversGame)
            EXPECT_NE(press.find("covered at its centre by AdCard/Backdrop"), std::string::npos) << press;
        else
            EXPECT_EQ(press, "");
        // Every advert can be closed at once (a reward then is simply not earned).
        root->GetComponent<AdCard>()->Close();
        Frame();
        EXPECT_EQ(Root(c.root), nullptr);
        EXPECT_EQ(PressPlay(), "");
    }
    // The reward card was closed after a single frame, far too early to earn anything.
    EXPECT_TRUE(rewards.empty());
    ASSERT_EQ(bridge->calls().size(), 4u);
    EXPECT_EQ(bridge->calls()[3].argument, "UnlockLevel");
}

TEST_F(AdStandInTest, OneFullScreenAdvertAtATimeAndUnknownMethodsAreLogged) {
    CurrentAdBridge().Call(kShowRewardAd, "UnlockLevel");
    // The reward card already up wins: this request is dropped with a log line, not queued or
    // swapped in.
    CurrentAdBridge().Call(kShowInterstitialAd, "");
    CurrentAdBridge().Call(kShowBannerAd, "");
    // A second banner while one is showing adds neither a card nor a log line, so the log below
    // holds two entries, not three.
    CurrentAdBridge().Call(kShowBannerAd, "");
    CurrentAdBridge().Call("showVideoAd", "x");
    Frame();
    int cards = 0, banners = 0;
    for (SceneObject* root : SceneManager::Active().roots()) {
        cards += root->name == "AdCard";
        banners += root->name == "AdBanner";
    }
    EXPECT_EQ(cards, 1);
    EXPECT_EQ(banners, 1);
    EXPECT_EQ(Card()->kind, AdCard::Kind::Reward);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("showInterstitialAd ignored"), std::string::npos) << logged[0];
    EXPECT_NE(logged[1].find("no method \"showVideoAd\""), std::string::npos) << logged[1];
    EXPECT_EQ(bridge->calls().size(), 5u) << "every call is recorded, shown or not";
}

TEST_F(AdStandInTest, AnAdvertEndsWithItsSceneAndEarnsNothing) {
    CurrentAdBridge().Call(kShowRewardAd, "UnlockLevel");
    Seconds(2);
    // Reloading the same scene must take the card with it, three seconds before it would have
    // paid.
    SceneManager::LoadSceneNow("Game");
    EXPECT_EQ(Card(), nullptr);
    // Two seconds before the reload and six after exceed the countdown, so a timer that outlived
    // the scene would be noticed.
    Seconds(6);
    EXPECT_TRUE(rewards.empty());
    // The next request shows a fresh card in the new scene.
    CurrentAdBridge().Call(kShowRewardAd, "UnlockLevel");
    EXPECT_NE(Card(), nullptr);
}

} // namespace

/*
 * Drives the tips banner from the outside: notices go in through GameEvent::PushEvent, frames run,
 * and the tests read the banner's active flag, its label and what is left in the queue. BuildHud
 * extends the fixture's level with the HUD component and the objects it refers to, and must come
 * first because the pointers are null until then. Watch condenses the frame-by-frame state into
 * one entry per run.
 */
#include <string>
#include <vector>

#include "engine/ui/TextLabel.h"
#include "game/levelflow/GamePlayUI.h"
#include "game/player/PlayerManager.h"
#include "tests/game/levelflow/ScreensFixture.h"

using namespace nb;
using namespace nb::test;

namespace {

class HudTest : public ScreensTest {
protected:
    GamePlayUI* ui = nullptr;
    SceneObject* banner = nullptr;
    TextLabel* text = nullptr;

    void BuildHud() {
        Build([this](Scene& scene) {
            scene.CreateObject("Player").AddComponent<PlayerManager>();
            ui = &hud->AddComponent<GamePlayUI>();
            banner = &scene.CreateObject("Tips", &hud->transform());
            ui->tipsAnima = &banner->AddComponent<Animator>(Timeline({"UIShowTips"}, 0.5f));
            text = &scene.CreateObject("Text", &banner->transform()).AddComponent<TextLabel>();
            ui->tipsText = text;
            // Copies the timeline into a controller of its own, so the Aim parameter can be added
            // to it.
            auto aim = std::make_shared<AnimatorController>(*Timeline({"UIAimHide"}));
            aim->AddBool("Aim");
            ui->aimAnima = &scene.CreateObject("Aim", &hud->transform()).AddComponent<Animator>(aim);
        });
    }

    // What the banner showed, one entry per run, with the frames it stayed up.
    struct Shown {
        std::string text;
        int frames;
    };
    std::vector<Shown> Watch(int frames) {
        std::vector<Shown> shown;
        bool wasUp = false;
        for (int i = 0; i < frames; ++i) {
            Frame();
            bool up = banner->activeSelf();
            // A run starts when the banner comes up or when its text changes while it is up. wasUp
            // is tested first, so back() is not reached while the list is empty.
            if (up && (!wasUp || shown.back().text != text->text)) shown.push_back({text->text, 0});
            if (up) ++shown.back().frames;
            wasUp = up;
        }
        return shown;
    }
};

TEST_F(HudTest, BannersShowOneAtATimeInPushOrder) {
    BuildHud();
    Frame();
    EXPECT_FALSE(banner->activeSelf()) << "hidden until a notice comes";
    GameEvent::PushEvent("tips", "完成吸手臂的血(3/3)");
    GameEvent::PushEvent("tips", "完成吸腿的血(2/2)");
    GameEvent::PushEvent("tips", "完成让她开灯");

    // Three 0.5 s banners take about 90 frames at 60 a second, which leaves room for the last one
    // to hide.
    std::vector<Shown> shown = Watch(200);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "完成吸手臂的血(3/3)");
    EXPECT_EQ(shown[1].text, "完成吸腿的血(2/2)");
    EXPECT_EQ(shown[2].text, "完成让她开灯");
    for (const Shown& s : shown) EXPECT_GE(s.frames, 30) << s.text << ": a whole run of the 0.5 s banner";
    EXPECT_FALSE(banner->activeSelf());
    EXPECT_TRUE(GameEvent::Queued().empty());
}

TEST_F(HudTest, NoticesWaitWhileTheHudIsHidden) {
    BuildHud();
    Frame();
    hud->SetActive(false);
    GameEvent::PushEvent("tips", "A");
    GameEvent::PushEvent("tips", "B");
    // Twice the length of a banner, so a queue that drained behind the hidden HUD would show in
    // the count.
    Frame(60);
    EXPECT_EQ(GameEvent::Queued().size(), 2u);
    hud->SetActive(true);
    std::vector<Shown> shown = Watch(120);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "A");
    EXPECT_EQ(shown[1].text, "B");
}

} // namespace

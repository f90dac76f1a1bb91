/*
 * Builds the in-level screens without the level itself and checks that they work, fit and can be
 * read. One test drives the buttons through script calls, stepping frames between each action and
 * its check, from the task panel through pause and loss to the main menu. A parameterised fixture
 * rebuilds the screens at several window sizes and compares screen rectangles, and the last test
 * walks the whole object tree measuring text contrast. Scenes, clock and window size are global,
 * so each test resets what it uses before loading.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "content/ui/LevelScreens.h"
#include "content/ui/Theme.h"
#include "engine/anim/Animator.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/ScriptControl.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiSystem.h"
#include "game/levelflow/GamePlayUIManager.h"
#include "game/levelflow/OnButtonPressed.h"
#include "game/shared/AudioManager.h"
#include "game/shared/GameEvent.h"

using namespace nb;

namespace {

// Time passes only through these fixed steps, so waits are counted in frames: 40 of them are about
// two thirds of a second, 180 are three seconds.
void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) SceneManager::RunFrame(1.0f / 60);
}
// The path must exist, as the result is dereferenced whatever the check says. Inactive objects are
// found too, which the checks on hidden panels depend on.
SceneObject& Find(const char* path) {
    SceneObject* o = SceneManager::Active().Find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
}

TEST(LevelScreens, WiredEndToEnd) {
    Time::Reset();
    Input::Reset();
    SceneManager::Shutdown();
    // A stand-alone scene with one object is enough, since the test only asks which scene is
    // active at the end.
    SceneManager::Register("MainMenu", [](Scene& s) { s.CreateObject("Menu"); });
    SceneManager::Register("Level", [](Scene& s) {
        // The screens' music button works on the AudioManager instance, so the scene needs one
        // although it has no level.
        s.CreateObject("Audio").AddComponent<AudioManager>();
        BuildLevelScreens(s, {});
    });
    SceneManager::LoadSceneNow("Level");
    Frame();
    GamePlayUIManager& m = *GamePlayUIManager::instance;
    m.ShowTaskUI();
    // Gives the panel time to come in before its close button is clicked; the play screen has to
    // be hidden meanwhile.
    Frame(40);
    EXPECT_FALSE(Find("LevelUI/GamePlayUI").activeSelf());
    EXPECT_EQ(script::Click(Find("LevelUI/GameTaskUI/Card/CloseButton")), "");
    Frame(40);
    EXPECT_TRUE(Find("LevelUI/GamePlayUI").activeSelf());
    // Action button held through the Space key path
    EXPECT_EQ(script::Press(Find("LevelUI/GamePlayUI/SmokingButton")), "");
    // A press takes effect when a frame is run, so `isDown` is read only after one; the release
    // below follows the same pattern.
    Frame();
    EXPECT_TRUE(Find("LevelUI/GamePlayUI/SmokingButton").GetComponent<OnButtonPressed>()->isDown);
    EXPECT_EQ(script::Release(Find("LevelUI/GamePlayUI/SmokingButton")), "");
    Frame();
    EXPECT_FALSE(Find("LevelUI/GamePlayUI/SmokingButton").GetComponent<OnButtonPressed>()->isDown);

    EXPECT_EQ(script::Click(Find("LevelUI/GamePlayUI/PauseButton")), "");
    Frame(40);
    // With the time scale at 0 the frames still run, and the clicks on the pause card below must
    // work in that state.
    EXPECT_EQ(Time::timeScale, 0);
    EXPECT_EQ(script::Click(Find("LevelUI/GamePauseUI/Card/MusicButton")), "");
    Frame();
    EXPECT_EQ(AudioManager::instance->music, 0);
    EXPECT_EQ(script::Click(Find("LevelUI/GamePauseUI/Card/CloseButton")), "");
    Frame();
    // Closing the card has to restore the time scale within a single frame, unlike the longer wait
    // allowed for opening it.
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_TRUE(Find("LevelUI/GamePlayUI").activeSelf());

    m.GameLose();
    Frame(180); // the card waits while the view turns to her, then lands
    EXPECT_TRUE(Find("LevelUI/RecommendUI").activeSelf());
    // The recommendation is dismissed before the lose card's own button is used, in the order a
    // player would meet them.
    EXPECT_EQ(script::Click(Find("LevelUI/RecommendUI/Card/BackButton")), "");
    Frame();
    EXPECT_FALSE(Find("LevelUI/RecommendUI").activeSelf());
    EXPECT_EQ(script::Click(Find("LevelUI/GameLoseUI/Card/MainMenuButton")), "");
    // The change of scene may take several frames. The loop stops as soon as the active scene is
    // another one and gives up after 60 frames, leaving the check below to report it.
    for (int i = 0; i < 60 && SceneManager::Active().name() == "Level"; ++i) Frame();
    EXPECT_EQ(SceneManager::Active().name(), "MainMenu");
    SceneManager::Shutdown();
}

// ---- layout and legibility ------------------------------------------------------------------

struct ScreenSize {
    // Becomes the suffix of the generated test name, so it must be unique and hold only letters,
    // digits or underscores, hence the spelt-out ratios.
    const char* name;
    int width, height;
};

// A new row here runs through both layout tests. Of these, portrait, tallPhone and square fall
// short of 4:3 and skip the ring test; FourByThree just qualifies, as 1440 × 3 equals 1080 × 4.
const ScreenSize kScreens[] = {
    {"720p", 1280, 720},
    {"FourByThree", 1440, 1080},
    {"TwentyOneByNine", 2520, 1080},
    {"ThirtyTwoByNine", 3840, 1080},
    {"phone", 2400, 1080},
    {"portrait", 720, 1280},
    {"tallPhone", 1080, 2400},
    {"square", 1000, 1000},
};

class LevelHudLayout : public ::testing::TestWithParam<ScreenSize> {
protected:
    void SetUp() override {
        Time::Reset();
        Input::Reset();
        SceneManager::Shutdown();
        // Set before the scene is loaded, so that the screens are laid out for this size from
        // their first frame.
        Screen::width = GetParam().width;
        Screen::height = GetParam().height;
        SceneManager::Register("Level", [](Scene& s) {
            s.CreateObject("Audio").AddComponent<AudioManager>();
            BuildLevelScreens(s, {});
        });
        SceneManager::LoadSceneNow("Level");
        Frame();
    }
    void TearDown() override {
        SceneManager::Shutdown();
        // The size is shared by the whole process, so it goes back to 1280 × 720 for tests that
        // don't set their own.
        Screen::width = 1280;
        Screen::height = 720;
    }
};

// The comparisons are strict, so controls that only touch don't overlap: with spans 0 to 100 and
// 100 to 200, the test 100 < 100 fails.
bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

TEST_P(LevelHudLayout, ControlsStayOnScreenAndClearOfEachOther) {
    const char* controls[] = {"HpBar", "PauseButton", "TaskButton", "Joystick", "SmokingButton"};
    std::vector<ScreenRect> rects;
    for (const char* name : controls) {
        std::string path = std::string("LevelUI/GamePlayUI/") + name;
        rects.push_back(Find(path.c_str()).GetComponent<RectTransform>()->screenRect());
        const ScreenRect& r = rects.back();
        EXPECT_GE(r.min.x, 0) << name;
        EXPECT_GE(r.min.y, 0) << name;
        EXPECT_LE(r.max().x, Screen::width) << name;
        EXPECT_LE(r.max().y, Screen::height) << name;
    }
    // `rects` was filled in the order of `controls`, so one index serves both. Starting `j` after
    // `i` takes each pair once, ten for five controls.
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j)
            EXPECT_FALSE(Overlap(rects[i], rects[j])) << controls[i] << " and " << controls[j];
}

TEST_P(LevelHudLayout, RingsCircleTheMosquitoWithoutCoveringIt) {
    // The game runs in landscape, 4:3 to 21:9 and wider (its orientation hint); a portrait or square
    // window only has to keep the controls apart.
    if (Screen::width * 3 < Screen::height * 4) GTEST_SKIP();
    // From the back camera the mosquito's body and legs span about 15 % of the screen's height,
    // just below the centre.
    const glm::vec2 screenCentre(Screen::width * 0.5f, Screen::height * 0.5f);
    for (const char* ring : {"Aim", "Smoking", "SmokingOk"}) {
        std::string path = std::string("LevelUI/GamePlayUI/") + ring;
        // At a height of 720 the centre may be off by less than 43.2 pixels, and the ring must be
        // taller than about 137.1: a size of 138 leaves a hole of 115.9, just over the required
        // 115.2.
        const ScreenRect r = Find(path.c_str()).GetComponent<RectTransform>()->screenRect();
        EXPECT_LT(glm::length(r.center() - screenCentre), 0.06f * Screen::height) << ring;
        // The hole (a ring picture's band is at most 8 % of its diameter each side) holds the body.
        EXPECT_GT(r.size.y * (1 - 2 * 0.08f), 0.16f * Screen::height) << ring;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, LevelHudLayout, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

using theme::Contrast;

// The fill behind a label: the last earlier sibling picture under its centre or the nearest picture
// above it (a partial fill such as the HP bar's counts as empty), laid
// over the darkest and the lightest the home shows through where it is not opaque.
std::vector<glm::vec3> Behind(SceneObject& label) {
    // Stays null when nothing opaque enough is found, and the label is then judged against the
    // home alone.
    const Image* fill = nullptr;
    const glm::vec2 centre = label.GetComponent<RectTransform>()->screenRect().center();
    // Climbs from the label towards the root and stops at the first level that supplies a fill, so
    // the nearest picture wins over those further out.
    for (Transform* t = &label.transform(); t && !fill; t = t->parent()) {
        Transform* parent = t->parent();
        if (!parent) break;
        // Later siblings are drawn over earlier ones, so each match replaces the one before. The
        // walk ends at the branch holding the label, as what comes after it is not behind the
        // text.
        for (int i = 0; i < parent->object().ChildCount(); ++i) {
            SceneObject& sibling = parent->object().Child(i);
            if (&sibling == &t->object()) break;
            const Image* image = sibling.GetComponent<Image>();
            if (image && image->fillMethod == FillMethod::None && image->color.a > 0.5f &&
                image->rectTransform().screenRect().Contains(centre))
                fill = image;
        }
        // The parent's own picture lies beneath its children, so it counts only when no sibling
        // covered the centre.
        if (!fill) {
            const Image* image = parent->object().GetComponent<Image>();
            if (image && image->color.a > 0.5f) fill = image;
        }
    }
    std::vector<glm::vec3> backgrounds;
    for (glm::vec3 home : {glm::vec3(0.05f), glm::vec3(0.75f)}) {
        glm::vec3 c = home;
        // Blends by the fill's alpha: black at 0.8 turns the light home's 0.75 into 0.15 and the
        // dark one's 0.05 into 0.01. The label has to stand out from both results.
        if (fill) c = glm::mix(home, glm::vec3(fill->color), fill->color.a);
        backgrounds.push_back(c);
    }
    return backgrounds;
}

TEST(LevelScreens, EveryLabelReadsAtFourAndAHalfToOne) {
    Time::Reset();
    SceneManager::Shutdown();
    SceneManager::Register("Level", [](Scene& s) {
        s.CreateObject("Audio").AddComponent<AudioManager>();
        BuildLevelScreens(s, {});
    });
    SceneManager::LoadSceneNow("Level");
    // Counts the labels measured, so that a walk which finds hardly any text fails instead of
    // passing unnoticed.
    int checked = 0;
    // A std::function because the lambda has to call itself by name for the children.
    std::function<void(SceneObject&, const std::string&)> visit = [&](SceneObject& o,
                                                                      const std::string& path) {
        // Labels with an outline are left out, since their contrast doesn't rest on the fill
        // alone. Active state isn't looked at, so panels that are hidden at the start are measured
        // as well.
        if (const TextLabel* label = o.GetComponent<TextLabel>(); label && label->outline.a == 0) {
            ++checked;
            for (glm::vec3 back : Behind(o))
                EXPECT_GE(Contrast(glm::vec3(label->color), back), 4.5f)
                    << path << " \"" << label->text << "\"";
        }
        for (int i = 0; i < o.ChildCount(); ++i) visit(o.Child(i), path + "/" + o.Child(i).name);
    };
    visit(Find("LevelUI"), "LevelUI");
    EXPECT_GT(checked, 20);
    SceneManager::Shutdown();
}

} // namespace

/*
 * Loads each named view of the home tour, headless for a few frames in one test and, when the
 * environment asks for it, in a window that saves a picture in the other. Both walk the same list
 * of scene names, which must be registered before they are loaded. Time is reset before each view
 * so that one view's clock does not carry into the next.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "content/home/HomeTourScene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/WindowedRun.h"
#include "engine/render/RenderSystem.h"

using namespace nb;

namespace {

// Each name is both the scene to load and the stem of its picture: "HomeTour.Kitchen" is saved as
// HomeTour.Kitchen.png.
const char* const kViews[] = {"HomeTour",
                              "HomeTour.LivingRoom",
                              "HomeTour.Kitchen",
                              "HomeTour.Bedroom",
                              "HomeTour.Bathroom",
                              "HomeTour.Shower",
                              "HomeTour.WomanStanding",
                              "HomeTour.WomanFace",
                              "HomeTour.WomanLying",
                              "HomeTour.WomanSide",
                              "HomeTour.WomanBath",
                              "HomeTour.WomanDead"};

// Every view builds and runs headless.
TEST(HomeTour, EveryViewRunsHeadless) {
    RegisterHomeTourScene();
    for (const char* view : kViews) {
        Time::Reset();
        SceneManager::Shutdown();
        ASSERT_TRUE(SceneManager::Has(view)) << view;
        SceneManager::LoadSceneNow(view);
        for (int i = 0; i < 5; ++i) SceneManager::RunFrame(1.0f / 60, false);
    }
    SceneManager::Shutdown();
}

// With NB_SCREENSHOT_DIR set (under Xvfb), writes one picture per view there.
TEST(HomeTour, Screenshots) {
    const char* dir = std::getenv("NB_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "set NB_SCREENSHOT_DIR to write the pictures";
    RegisterHomeTourScene();
    // Narrows the run to one view; the text must equal a name in the list exactly, or every view
    // is skipped.
    const char* only = std::getenv("NB_SCREENSHOT_VIEW");
    for (const char* view : kViews) {
        if (only && std::string(only) != view) continue;
        Time::Reset();
        WindowedOptions options;
        options.startScene = view;
        options.frames =
            std::getenv("NB_SCREENSHOT_FRAMES") ? std::atoi(std::getenv("NB_SCREENSHOT_FRAMES")) : 40;
        options.vsync = false;
        options.screenshotPath = std::string(dir) + "/" + view + ".png";
        int draws = 0;
        // Reads the count while the view's scene is still active. Each frame overwrites it, so the
        // limit below is held against the last count read, not the highest.
        options.afterFrame = [&draws] {
            if (auto* render = SceneManager::Active().FindSystem<RenderSystem>()) draws = render->drawCalls();
            return true;
        };
        EXPECT_EQ(RunWindowed(options), 0) << view;
        std::printf("%s: %d draws\n", view, draws);
        EXPECT_LE(draws, 300) << view;
    }
    SceneManager::Shutdown();
}

} // namespace

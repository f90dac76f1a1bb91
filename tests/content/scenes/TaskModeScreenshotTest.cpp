#include <gtest/gtest.h>

#include "tests/support/PrivateDisplay.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/wait.h>

#include "engine/platform/Png.h"

namespace {

// The level as a player first sees it once the task panel is closed, drawn under Xvfb.
TEST(TaskModeScreenshot, ShowsTheRoomTheMosquitoFromBehindAndTheDisplay) {
    if (!nb::test::HasPrivateDisplay()) GTEST_SKIP() << "needs Xvfb";
    auto dir = std::filesystem::temp_directory_path() / ("nb_taskmode_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string picture = (dir / "taskmode.png").string();
    std::ofstream(dir / "look.scenario")
        << "load TaskMode\n"
           "until LevelUI/GameTaskUI Animator.layer0.normalizedTime > 1 within 3\n"
           "click LevelUI/GameTaskUI/Card/CloseButton\n"
           "seconds 1\n"
           "screenshot "
        << picture << "\n";
    std::string command = nb::test::OnPrivateDisplay() + std::string(NIGHTBITE_EXE) + " --prefs " +
                          (dir / "prefs.db").string() + " --script " + (dir / "look.scenario").string() +
                          " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    ASSERT_EQ(WEXITSTATUS(status), 0) << command;

    nb::Image image;
    std::string error;
    ASSERT_TRUE(nb::ReadPng(picture, image, &error)) << error;
    ASSERT_EQ(image.width, 1280);
    ASSERT_EQ(image.height, 720);
    auto pixel = [&](int x, int y) { // y from the top
        const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * image.channels];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // A lit room: many colours.
    std::set<int> colours;
    for (int y = 0; y < image.height; y += 8)
        for (int x = 0; x < image.width; x += 8) {
            auto c = pixel(x, y);
            colours.insert((c[0] >> 4) << 8 | (c[1] >> 4) << 4 | (c[2] >> 4));
        }
    EXPECT_GT(colours.size(), 60u);
    // The mosquito's dark body right in front of the camera, a little below the centre.
    int dark = 0;
    for (int y = 360; y < 420; ++y)
        for (int x = 610; x < 670; ++x) {
            auto c = pixel(x, y);
            if (c[0] < 45 && c[1] < 45 && c[2] < 45) ++dark;
        }
    EXPECT_GT(dark, 40);
    // The display: the rose action button at the bottom right.
    auto button = pixel(1080, 560);
    EXPECT_GT(button[0], 180);
    EXPECT_LT(button[1], 150);
    std::filesystem::remove_all(dir);
}

} // namespace

#include <gtest/gtest.h>

#include "tests/support/PrivateDisplay.h"

#include "tests/app/window/Shell.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/platform/Png.h"

namespace {

using nb::test::Shell;

// --window sizes the window (a player's run quietly), the next run opens as the last one was left, and full
// screen fills a display that has no window manager to do it (a bare X server).
TEST(WindowOptions, TheSizeIsChosenRememberedAndFullScreenFillsABareDisplay) {
    if (!nb::test::HasPrivateDisplay()) GTEST_SKIP() << "needs Xvfb";
    auto dir = std::filesystem::temp_directory_path() / ("nb_window_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string prefs = (dir / "prefs.db").string(), picture = (dir / "shot.png").string();
    std::string game = nb::test::OnPrivateDisplay("1440x900x24") + std::string(NIGHTBITE_EXE) + " --prefs " +
                       prefs + " --frames 3";
    nb::Image image;
    auto size = [&](const std::string& options) {
        std::string out;
        EXPECT_EQ(Shell(game + " " + options + " --screenshot " + picture, out), 0) << out;
        std::string error;
        EXPECT_TRUE(nb::ReadPng(picture, image, &error)) << error;
        return std::to_string(image.width) + "x" + std::to_string(image.height);
    };
    EXPECT_EQ(size("--scene Demo"), "1280x720");
    EXPECT_EQ(size("--scene Demo --window 1000x600"), "1000x600");
    std::string out;
    ASSERT_EQ(Shell(game + " --scene Demo --window 1100x620", out), 0) << out; // a player's run: remembered
    // It opens the sound device too: without one, the game's single line, none of ALSA's probing.
    EXPECT_EQ(out.find("ALSA lib"), std::string::npos) << out;
    size_t audio = out.find("audio:");
    EXPECT_TRUE(audio == std::string::npos || out.find("audio:", audio + 1) == std::string::npos) << out;
    EXPECT_EQ(size("--scene Demo"), "1100x620");
    EXPECT_EQ(size("--fullscreen --scene MainMenu"), "1440x900");
    // The picture fills it: the menu's advert strip runs along the whole bottom edge.
    for (int x : {40, 720, 1400}) {
        const uint8_t* p = &image.pixels[(size_t(890) * image.width + x) * image.channels];
        EXPECT_GT(p[0] + p[1] + p[2], 600) << "x " << x << ": the strip's light face";
    }
    EXPECT_EQ(size("--scene Demo --window 2000x2000"), "1440x900") << "no larger than the display";

    for (const char* bad : {"--window 1600", "--window 100x100", "--window 1600x-9", "--window x900"}) {
        EXPECT_EQ(Shell(std::string(NIGHTBITE_EXE) + " " + bad, out), 2) << bad;
        EXPECT_NE(out.find("--window expects WIDTHxHEIGHT"), std::string::npos) << out;
    }
    std::filesystem::remove_all(dir);
}

} // namespace

#include <gtest/gtest.h>

#include "tests/support/PrivateDisplay.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "engine/platform/Png.h"

namespace {

struct Brightness {
    double mean = 0, p10 = 0, p90 = 0; // of luminance, 0..255
};

Brightness Measure(const nb::Image& image) {
    std::vector<float> luminance;
    luminance.reserve(size_t(image.width) * image.height);
    for (int i = 0; i < image.width * image.height; ++i) {
        const uint8_t* p = &image.pixels[size_t(i) * image.channels];
        luminance.push_back(0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]);
    }
    Brightness b;
    for (float l : luminance) b.mean += l;
    b.mean /= double(luminance.size());
    std::sort(luminance.begin(), luminance.end());
    b.p10 = luminance[luminance.size() / 10];
    b.p90 = luminance[luminance.size() * 9 / 10];
    return b;
}

// The first level's bedroom at night, as the player first sees it, and again two frames after the
// ceiling light is switched on (before she stirs).
// Night but readable: a mean luminance of 70..140 of 255 (the look aims at 80..120; the HUD and the
// bed's pale linen move it a little), and no more than a tenth of the picture near black (below 12).
// The light switched on must show: the mean rises by at least 6.
TEST(BedroomLightWindow, TheBedroomIsReadableAtNightAndTheCeilingLightShows) {
    if (!nb::test::HasPrivateDisplay()) GTEST_SKIP() << "needs Xvfb";
    auto dir = std::filesystem::temp_directory_path() / ("nb_bedroom_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string off = (dir / "off.png").string(), on = (dir / "on.png").string();
    std::ofstream(dir / "light.scenario") << "pref set UnlockLevel0 1\n"
                                             "pref set SelectLevel 0\n"
                                             "load TaskMode\n"
                                             "seconds 1.5\n"
                                             "click LevelUI/GameTaskUI/Card/CloseButton\n"
                                             "seconds 1\n"
                                             "screenshot "
                                          << off
                                          << "\n"
                                             "call Home/LightSwitch LightSwitch.Switch\n"
                                             "frames 2\n"
                                             "expect Home/LightSwitch LightSwitch.open == true\n"
                                             "screenshot "
                                          << on << "\n";
    std::string command = nb::test::OnPrivateDisplay() + std::string(NIGHTBITE_EXE) + " --prefs " +
                          (dir / "prefs.db").string() + " --script " + (dir / "light.scenario").string() +
                          " > " + (dir / "out.txt").string() + " 2>&1";
    int status = std::system(command.c_str());
    std::ifstream outFile(dir / "out.txt");
    std::string out((std::istreambuf_iterator<char>(outFile)), {});
    ASSERT_EQ(WEXITSTATUS(status), 0) << command << "\n" << out;

    nb::Image dark, lit;
    std::string error;
    ASSERT_TRUE(nb::ReadPng(off, dark, &error)) << error;
    ASSERT_TRUE(nb::ReadPng(on, lit, &error)) << error;
    Brightness before = Measure(dark), after = Measure(lit);
    std::printf("light off: mean %.1f p10 %.1f p90 %.1f; on: mean %.1f p10 %.1f p90 %.1f\n", before.mean,
                before.p10, before.p90, after.mean, after.p10, after.p90);
    EXPECT_GE(before.mean, 70);
    EXPECT_LE(before.mean, 140);
    EXPECT_GE(before.p10, 12);
    EXPECT_GE(after.mean - before.mean, 6);
    EXPECT_LE(after.mean, 170);
    std::filesystem::remove_all(dir);
}

} // namespace

/*
 * Runs the game on a private X display with a scenario that raises a banner and a rewarded ad,
 * then checks the result twice over. The scenario's own expect lines check the card's state while
 * the game runs. The screenshots it saves are then sampled at fixed pixels, once the run has ended
 * with 0.
 */
#include <gtest/gtest.h>

#include "tests/support/PrivateDisplay.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/platform/Png.h"

namespace {

std::array<int, 3> Pixel(const nb::Image& image, int x, int y) { // y from the top
    // Pixels lie row by row: in a picture 1280 wide with 4 channels, (400, 200) starts at byte
    // (200 * 1280 + 400) * 4 = 1025600. Nothing is bounds-checked, so x and y must lie inside the
    // picture.
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * image.channels];
    return {p[0], p[1], p[2]};
}

bool IsPaper(std::array<int, 3> c) { // the cards' and the strip's light face
    return c[0] > 220 && c[1] > 215 && c[2] > 200;
}

// A windowed run gets the stand-in: the rewarded card over everything, the banner strip over the game.
TEST(AdStandInWindow, DrawsTheRewardedCardOverTheGameAndTheBannerAlongTheBottom) {
    if (!nb::test::HasPrivateDisplay()) GTEST_SKIP() << "needs Xvfb";
    auto dir = std::filesystem::temp_directory_path() / ("nb_adwindow_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string card = (dir / "card.png").string(), banner = (dir / "banner.png").string();
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the game starts. The waits bracket the reward: not granted after 4.5 s, granted 1 s
    // later, and only then is the card closed.
    std::ofstream(dir / "ads.scenario") << "load Probe\n"
                                           "frames 2\n"
                                           "ad call showBannerAd\n"
                                           "ad call showRewardAd UnlockLevel\n"
                                           "seconds 4.5\n"
                                           "expect AdCard AdCard.granted == false\n"
                                           "screenshot "
                                        << card
                                        << "\n"
                                           "seconds 1\n"
                                           "expect AdCard AdCard.granted == true\n"
                                           "click AdCard/Backdrop/Panel/Close\n"
                                           "frames 2\n"
                                           "screenshot "
                                        << banner << "\n";
    std::string command = nb::test::OnPrivateDisplay() + std::string(NIGHTBITE_EXE) + " --prefs " +
                          (dir / "prefs.db").string() + " --script " + (dir / "ads.scenario").string() +
                          " > " + (dir / "out.txt").string() + " 2>&1";
    int status = std::system(command.c_str());
    std::ifstream outFile(dir / "out.txt");
    std::string out((std::istreambuf_iterator<char>(outFile)), {});
    ASSERT_EQ(WEXITSTATUS(status), 0) << command << "\n" << out;

    nb::Image image;
    std::string error;
    ASSERT_TRUE(nb::ReadPng(card, image, &error)) << error;
    // The sample points below are fixed for this width.
    ASSERT_EQ(image.width, 1280);
    EXPECT_TRUE(IsPaper(Pixel(image, 400, 200))) << "the card's panel";
    for (auto [x, y] : {std::pair{40, 40}, std::pair{640, 700}}) { // the backdrop, dimming the banner too
        auto c = Pixel(image, x, y);
        // A sum below 120 is an average under 40 per channel.
        EXPECT_LT(c[0] + c[1] + c[2], 120) << x << "," << y;
    }

    ASSERT_TRUE(nb::ReadPng(banner, image, &error)) << error;
    EXPECT_TRUE(IsPaper(Pixel(image, 200, 700))) << "the banner strip";
    // The same point was paper in the first picture.
    EXPECT_FALSE(IsPaper(Pixel(image, 400, 200))) << "the card is gone";
    std::filesystem::remove_all(dir);
}

} // namespace

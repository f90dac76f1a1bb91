#include <gtest/gtest.h>

#include "tests/app/window/Shell.h"
#include "tests/support/PrivateDisplay.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "engine/platform/Png.h"

namespace {

using Mask = std::vector<bool>;

float Luma(const nb::Image& image, size_t i) {
    const uint8_t* p = &image.pixels[i * size_t(image.channels)];
    return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
}

// The pixels where two pictures differ (by more than the rasteriser's noise).
Mask Differs(const nb::Image& a, const nb::Image& b) {
    Mask m(size_t(a.width) * a.height);
    for (size_t i = 0; i < m.size(); ++i) {
        const uint8_t* p = &a.pixels[i * size_t(a.channels)];
        const uint8_t* q = &b.pixels[i * size_t(b.channels)];
        m[i] = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 6;
    }
    return m;
}

// What a picture drawn over an empty background shows: every pixel that differs from its corner.
Mask Drawn(const nb::Image& image) {
    nb::Image empty = image;
    for (size_t i = 0; i < empty.pixels.size(); ++i)
        empty.pixels[i] = image.pixels[i % size_t(image.channels)];
    return Differs(image, empty);
}

// The mask grown (or, negative, shrunk) by `by` pixels in a square.
Mask Grown(const Mask& m, int width, int height, int by) {
    bool grow = by > 0;
    int r = std::abs(by);
    Mask rows(m.size()), out(m.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool v = !grow;
            for (int k = std::max(0, x - r); k <= std::min(width - 1, x + r); ++k)
                v = grow ? v || m[size_t(y) * width + k] : v && m[size_t(y) * width + k];
            rows[size_t(y) * width + x] = v;
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool v = !grow;
            for (int k = std::max(0, y - r); k <= std::min(height - 1, y + r); ++k)
                v = grow ? v || rows[size_t(k) * width + x] : v && rows[size_t(k) * width + x];
            out[size_t(y) * width + x] = v;
        }
    return out;
}

struct Mean {
    double luma = 0;
    size_t pixels = 0;
};

Mean MeanLuma(const nb::Image& image, const Mask& where) {
    Mean m;
    for (size_t i = 0; i < where.size(); ++i)
        if (where[i]) {
            m.luma += Luma(image, i);
            ++m.pixels;
        }
    if (m.pixels) m.luma /= double(m.pixels);
    return m;
}

// Level 0's first frame as the player sees it (the HUD and the mosquito aside); then, with the home
// hidden, her under her blanket and the blanket alone: where those two differ she is seen (what the
// blanket hides of her is not), and the rest of the blanket's picture is the blanket.
// Asleep in bed she must stand out by value: her pixels' mean luma at least 1.8 times the blanket's
// near her (within 80 px). The whole ring round her (blanket, pillow, headboard) is printed too.
TEST(WomanContrastWindow, AsleepInLevelZeroSheStandsOutFromHerBlanket) {
    if (!nb::test::HasPrivateDisplay()) GTEST_SKIP() << "needs Xvfb";
    auto dir = std::filesystem::temp_directory_path() / ("nb_woman_contrast_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string frame = (dir / "frame.png").string(), her = (dir / "her.png").string(),
                blanket = (dir / "blanket.png").string();
    std::ofstream(dir / "contrast.scenario") << "pref set UnlockLevel0 1\n"
                                                "pref set SelectLevel 0\n"
                                                "load TaskMode\n"
                                                "seconds 1.5\n"
                                                "click LevelUI/GameTaskUI/Card/CloseButton\n"
                                                "seconds 1\n"
                                                "set LevelUI SceneObject.activeSelf false\n"
                                                "set Player/0 SceneObject.activeSelf false\n"
                                                "frames 1\n"
                                                "screenshot "
                                             << frame
                                             << "\n"
                                                "set Home SceneObject.activeSelf false\n"
                                                "frames 1\n"
                                                "screenshot "
                                             << her
                                             << "\n"
                                                "set Woman SceneObject.activeSelf false\n"
                                                "frames 1\n"
                                                "screenshot "
                                             << blanket << "\n";
    std::string out;
    int status =
        nb::test::Shell(nb::test::OnPrivateDisplay() + NIGHTBITE_EXE + " --window 1280x720 --prefs " +
                            (dir / "prefs.db").string() + " --script " + (dir / "contrast.scenario").string(),
                        out);
    ASSERT_EQ(status, 0) << out;

    nb::Image full, covered, cover;
    std::string error;
    ASSERT_TRUE(nb::ReadPng(frame, full, &error)) << error;
    ASSERT_TRUE(nb::ReadPng(her, covered, &error)) << error;
    ASSERT_TRUE(nb::ReadPng(blanket, cover, &error)) << error;
    int w = full.width, h = full.height;
    ASSERT_TRUE(covered.width == w && covered.height == h && cover.width == w && cover.height == h);

    // Her edges blend with what is behind them: her pixels are those a pixel inside her outline.
    Mask herDrawn = Differs(covered, cover);
    Mask hers = Grown(herDrawn, w, h, -1);
    Mask clear = Grown(herDrawn, w, h, 3), near = Grown(herDrawn, w, h, 80), ring = Grown(herDrawn, w, h, 40);
    Mask coverDrawn = Grown(Drawn(cover), w, h, -1);
    Mask blanketNear(hers.size()), around(hers.size());
    for (size_t i = 0; i < hers.size(); ++i) {
        blanketNear[i] = coverDrawn[i] && near[i] && !clear[i];
        around[i] = ring[i] && !clear[i];
    }
    Mean she = MeanLuma(full, hers), bed = MeanLuma(full, blanketNear), room = MeanLuma(full, around);
    ASSERT_GT(she.pixels, 2000u) << "she is not in view";
    ASSERT_GT(bed.pixels, 2000u) << "her blanket is not in view";
    double againstBlanket = she.luma / std::max(1.0, bed.luma),
           againstRing = she.luma / std::max(1.0, room.luma);
    std::printf(
        "her mean luma %.1f (%zu px); blanket near her %.1f (%zu px): %.2fx; all round her %.1f: %.2fx\n",
        she.luma, she.pixels, bed.luma, bed.pixels, againstBlanket, room.luma, againstRing);
    EXPECT_GE(againstBlanket, 1.8);
    std::filesystem::remove_all(dir);
}

} // namespace

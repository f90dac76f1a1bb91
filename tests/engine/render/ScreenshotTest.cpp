// Renders through a real window under Xvfb (or the current display) in a child process.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unordered_map>

#include <gtest/gtest.h>

#include "tests/support/PrivateDisplay.h"

#include "content/demo/DemoScene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Png.h"
#include "engine/render/Camera.h"

namespace nb {
namespace {

// What is left of a finished child process. The status stays -1 unless the child ended by exiting,
// and `output` holds its standard output and error mixed in one text, which the tests search for
// messages.
struct Run {
    int status = -1;
    std::string output;
};

// Runs `command` with a display: an X server of its own when Xvfb is there, else $DISPLAY. Empty
// optional when neither is available.
std::optional<Run> RunWithDisplay(const std::string& command) {
    std::string line;
    if (nb::test::HasPrivateDisplay())
        line = nb::test::OnPrivateDisplay() + command;
    else if (std::getenv("DISPLAY"))
        line = "ASAN_OPTIONS=detect_leaks=0 " + command;
    else
        return std::nullopt;
    Run run;
    // Error output is sent into the same pipe, because the messages the tests look for may be
    // printed on either stream.
    FILE* pipe = popen((line + " 2>&1").c_str(), "r");
    if (!pipe) return std::nullopt;
    std::array<char, 512> buffer;
    while (fgets(buffer.data(), int(buffer.size()), pipe)) run.output += buffer.data();
    // Called after the pipe has been read to its end: waiting earlier could hang, with the child
    // blocked on a full pipe. It also collects the exit status.
    int status = pclose(pipe);
    // The exit code means something only after a normal exit; otherwise -1 stands, which no test
    // takes for success or for a reason to skip.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Keeps the top five bits of each channel, so shades that differ slightly count as one colour. For
// (0, 153, 153), 153 >> 3 is 19 and the result is 19 << 5 | 19 = 627.
uint32_t Quantized(const uint8_t* p) {
    return uint32_t(p[0] >> 3) << 10 | uint32_t(p[1] >> 3) << 5 | uint32_t(p[2] >> 3);
}

struct Region {
    int x0, y0, x1, y1; // pixel rows counted from the top, ends excluded
};

// Where the demo's television screen lands in the main camera's picture, from the same scene built
// headless (so the projection math and the GL picture must agree).
Region TelevisionOnScreen(int width, int height) {
    // Time, the scene manager and the screen size are shared by the whole process, so whatever an
    // earlier test left is cleared before the scene is built.
    Time::Reset();
    SceneManager::Shutdown();
    // Must match the picture's size, or the projected points would not be in its pixels.
    Screen::width = width;
    Screen::height = height;
    RegisterDemoScene();
    SceneManager::LoadSceneNow("Demo");
    SceneObject* screen = SceneManager::Active().Find("TV/Screen");
    Camera* camera = Camera::main();
    // A function that returns a value cannot use ASSERT, so the failure is recorded here and the
    // early return below avoids the null pointers.
    EXPECT_TRUE(screen && camera);
    // Starts inside out, so the first corner sets all four bounds. Returned as it is, it has x0
    // above x1 and fails the caller's size checks.
    Region r{width, height, 0, 0};
    if (!screen || !camera) return r;
    // The screen's four corners in its own space, where it lies flat in x and z: 1.6 by 0.9, which
    // is 16:9.
    for (float x : {-0.8f, 0.8f})
        for (float z : {-0.45f, 0.45f}) {
            glm::vec3 p = camera->WorldToScreenPoint(screen->transform().TransformPoint({x, 0, z}));
            // Screen points count y up from the bottom, picture rows down from the top: at height
            // 720, y = 500 becomes row 219.
            int px = int(p.x), row = height - 1 - int(p.y);
            r.x0 = std::min(r.x0, px);
            r.x1 = std::max(r.x1, px);
            r.y0 = std::min(r.y0, row);
            r.y1 = std::max(r.y1, row);
        }
    SceneManager::Shutdown();
    // Keep off the edges so the frame around the screen does not count.
    int insetX = (r.x1 - r.x0) / 10, insetY = (r.y1 - r.y0) / 10;
    // A tenth goes from each side, so a region 200 pixels wide loses 20 at either end and keeps
    // 160.
    return {r.x0 + insetX, r.y0 + insetY, r.x1 - insetX, r.y1 - insetY};
}

// Takes the demo's screenshot with `exe` and checks the picture.
void CheckDemoScreenshot(const std::string& exe) {
    // The process id keeps test runs at the same time from writing over each other's picture.
    std::string path =
        (std::filesystem::temp_directory_path() / ("nb_demo_screenshot_" + std::to_string(getpid()) + ".png"))
            .string();
    // A picture left by an earlier run must not pass for this one's if the program exits without
    // writing.
    std::filesystem::remove(path);
    auto run = RunWithDisplay("'" + exe + "' --screenshot '" + path + "' --frames 3 --scene Demo");
    // Skipping returns from this function only, so callers must have nothing left to do after it.
    if (!run) GTEST_SKIP() << "no Xvfb and no DISPLAY: the screenshot test needs a display";
    // Both the status and the message are needed: any other failure with status 1 goes on to the
    // assertion and fails the test.
    if (run->status == 1 && run->output.find("cannot open a window") != std::string::npos)
        GTEST_SKIP() << "no display could be opened: " << run->output;
    ASSERT_EQ(run->status, 0) << run->output;

    Image image;
    std::string error;
    ASSERT_TRUE(ReadPng(path, image, &error)) << error;
    ASSERT_EQ(image.width, 1280);
    ASSERT_EQ(image.height, 720);
    // The loops below step three bytes at a time, so a picture with an alpha channel would be read
    // out of line.
    ASSERT_EQ(image.channels, 3);

    // Not blank: many colours, and no single colour covering most of the picture.
    std::unordered_map<uint32_t, int> counts;
    for (size_t i = 0; i < image.pixels.size(); i += 3) ++counts[Quantized(&image.pixels[i])];
    int most = 0;
    for (auto& [colour, count] : counts) most = std::max(most, count);
    EXPECT_GT(counts.size(), 200u);
    EXPECT_LT(most, image.width * image.height / 2);

    // The television shows the top camera: its picture, with the camera's teal background at the edge.
    Region tv = TelevisionOnScreen(image.width, image.height);
    // Stops the test if the television was not found or is too small to judge: it must be more
    // than 20 pixels wide and more than 10 high after the inset.
    ASSERT_LT(tv.x0 + 20, tv.x1);
    ASSERT_LT(tv.y0 + 10, tv.y1);
    std::set<uint32_t> tvColours;
    int teal = 0, total = 0;
    auto isTeal = [](const uint8_t* p) {
        // Close to (0, 153, 153): red up to 11, green and blue from 142 to 164. The margin leaves
        // room for small rounding differences in drawing.
        return p[0] < 12 && std::abs(p[1] - 153) < 12 && std::abs(p[2] - 153) < 12;
    };
    for (int y = tv.y0; y < tv.y1; ++y)
        for (int x = tv.x0; x < tv.x1; ++x) {
            // Rows are stored one after another from the top, three bytes a pixel. At width 1280,
            // x = 10 in row 2 starts at byte (2 * 1280 + 10) * 3 = 7710.
            const uint8_t* p = &image.pixels[(size_t(y) * image.width + x) * 3];
            tvColours.insert(Quantized(p));
            teal += isTeal(p);
            ++total;
        }
    EXPECT_GT(tvColours.size(), 30u) << "television region " << tv.x0 << "," << tv.y0 << " - " << tv.x1 << ","
                                     << tv.y1;
    // More than a twentieth of the region has to be teal, so a few stray pixels are not enough.
    EXPECT_GT(teal, total / 20) << "the top camera's background should show along the picture's lower edge";
    // And teal appears nowhere else: the wall above the television is not the render texture.
    int tealAbove = 0;
    // Checks a band of up to 40 rows that ends 20 rows above the region, which leaves a gap for
    // the frame and the inset. The lower bound of 0 keeps the index inside the picture.
    for (int y = std::max(0, tv.y0 - 60); y < tv.y0 - 20; ++y)
        for (int x = tv.x0; x < tv.x1; ++x)
            tealAbove += isTeal(&image.pixels[(size_t(y) * image.width + x) * 3]);
    EXPECT_EQ(tealAbove, 0);
    std::filesystem::remove(path);
}

// Phones and browsers draw through OpenGL ES 3.0; NB_GL picks that context on the desktop too, and
// a value it does not know is refused by name instead of silently ignored.
TEST(Screenshot, TheWindowTakesTheContextNbGlAsksFor) {
    struct Case {
        const char* value;
        int status;
        const char* output;
    };
    // The accepted values must exit with 0 and name the context they got; the unknown one must
    // exit with 3 and repeat the value.
    for (const Case& c : {Case{"desktop", 0, "context desktop: "}, Case{"es", 0, "context es: OpenGL ES 3"},
                          Case{"gles2", 3, "NB_GL is \"gles2\"; it takes \"es\" or \"desktop\""}}) {
        // env sets the variable for the child alone, so this process and the other tests keep
        // their own environment.
        auto run = RunWithDisplay(std::string("env NB_GL=") + c.value + " '" + NB_RENDER_DEMO_EXE +
                                  "' --print-context");
        if (!run) GTEST_SKIP() << "no Xvfb and no DISPLAY: the context test needs a display";
        EXPECT_EQ(run->status, c.status) << c.value << ": " << run->output;
        EXPECT_NE(run->output.find(c.output), std::string::npos) << c.value << ": " << run->output;
    }
}

TEST(Screenshot, DemoSceneIsDrawnWithTheSecondCamerasPictureOnTheTelevision) {
    CheckDemoScreenshot(NB_RENDER_DEMO_EXE);
}

// The game's own executable, once it is built with the demo scene.
TEST(Screenshot, NightbiteTakesTheSameScreenshot) {
#ifdef NB_NIGHTBITE_EXE
    // The path is fixed at build time, but the program behind it may not have been built yet.
    if (!std::filesystem::exists(NB_NIGHTBITE_EXE)) GTEST_SKIP() << NB_NIGHTBITE_EXE << " is not built";
    auto probe = RunWithDisplay(std::string("'") + NB_NIGHTBITE_EXE + "' --help");
    // Only the help text is looked at, not the exit status, to learn whether the option exists.
    if (!probe || probe->output.find("--screenshot") == std::string::npos) GTEST_SKIP() << "no --screenshot";
    auto scene = RunWithDisplay(std::string("'") + NB_NIGHTBITE_EXE +
                                "' --frames 1 --screenshot /dev/null --scene Demo");
    // Status 2 with the scene's name in the output is how a missing scene is reported. Any other
    // result goes on to the full check, which then fails with its own message.
    if (scene && scene->status == 2 && scene->output.find("Demo") != std::string::npos)
        GTEST_SKIP() << "this nightbite build has no Demo scene yet: " << scene->output;
    CheckDemoScreenshot(NB_NIGHTBITE_EXE);
#else
    // Without the target the test still exists and shows up as skipped instead of disappearing
    // from the results.
    GTEST_SKIP() << "there is no nightbite target";
#endif
}

TEST(Screenshot, ShadersCompileAsGlslEs300) {
    auto run = RunWithDisplay(std::string("'") + NB_RENDER_DEMO_EXE + "' --check-gles-shaders");
    if (!run) GTEST_SKIP() << "no Xvfb and no DISPLAY";
    // Here status 3 means that no such context could be made, which says nothing about the
    // shaders. Any other status apart from 0 fails the test.
    if (run->status == 3) GTEST_SKIP() << "no OpenGL ES 3.0 context here: " << run->output;
    EXPECT_EQ(run->status, 0) << run->output;
}

// The drawing and the comparison both happen in the child process, which reports through its exit
// status. The same holds for the other --check tests below; this side only tells "no display"
// apart from a failed check.
TEST(Screenshot, EdgeSmoothingTouchesTheEdgesAndLeavesFlatAreas) {
    auto run = RunWithDisplay(std::string("'") + NB_RENDER_DEMO_EXE + "' --check-edges");
    if (!run) GTEST_SKIP() << "no Xvfb and no DISPLAY";
    if (run->status == 1 && run->output.find("cannot open a window") != std::string::npos)
        GTEST_SKIP() << run->output;
    EXPECT_EQ(run->status, 0) << run->output;
}

TEST(Screenshot, BelowFullScaleEdgesAreSmoothedWhileStretchedInOnePass) {
    auto run = RunWithDisplay(std::string("'") + NB_RENDER_DEMO_EXE + "' --check-smoothing-while-stretching");
    if (!run) GTEST_SKIP() << "no Xvfb and no DISPLAY";
    if (run->status == 1 && run->output.find("cannot open a window") != std::string::npos)
        GTEST_SKIP() << run->output;
    EXPECT_EQ(run->status, 0) << run->output;
}

TEST(Screenshot, CharactersShadowMapKeptWhileStillFollowsAMoveAndFitsTheView) {
    auto run = RunWithDisplay(std::string("'") + NB_RENDER_DEMO_EXE + "' --check-character-shadow");
    if (!run) GTEST_SKIP() << "no Xvfb and no DISPLAY";
    if (run->status == 1 && run->output.find("cannot open a window") != std::string::npos)
        GTEST_SKIP() << run->output;
    EXPECT_EQ(run->status, 0) << run->output;
}

TEST(Screenshot, StillInterfaceOfManyLayersShownFromItsPictureLooksTheSame) {
    auto run = RunWithDisplay(std::string("'") + NB_RENDER_DEMO_EXE + "' --check-interface-picture");
    if (!run) GTEST_SKIP() << "no Xvfb and no DISPLAY";
    if (run->status == 1 && run->output.find("cannot open a window") != std::string::npos)
        GTEST_SKIP() << run->output;
    // The child's output is attached to the failure, so what the program prints is all there is to
    // go on when a check fails.
    EXPECT_EQ(run->status, 0) << run->output;
}

TEST(Screenshot, ABackdropFoldedIntoTheViewLooksTheSameForAScreenOfFragmentsLess) {
    auto run = RunWithDisplay(std::string("'") + NB_RENDER_DEMO_EXE + "' --check-backdrop-folded");
    if (!run) GTEST_SKIP() << "no Xvfb and no DISPLAY";
    if (run->status == 1 && run->output.find("cannot open a window") != std::string::npos)
        GTEST_SKIP() << run->output;
    EXPECT_EQ(run->status, 0) << run->output;
}

TEST(Screenshot, StaticBatchingTakesDrawsAwayAndLeavesThePicture) {
    auto run = RunWithDisplay(std::string("'") + NB_RENDER_DEMO_EXE + "' --check-batching");
    if (!run) GTEST_SKIP() << "no Xvfb and no DISPLAY";
    if (run->status == 1 && run->output.find("cannot open a window") != std::string::npos)
        GTEST_SKIP() << run->output;
    EXPECT_EQ(run->status, 0) << run->output;
}

TEST(Screenshot, RoomsSeenThroughNoDoorwayAreLeftOutAndThePictureStaysTheSame) {
    auto run = RunWithDisplay(std::string("'") + NB_RENDER_DEMO_EXE + "' --check-rooms");
    if (!run) GTEST_SKIP() << "no Xvfb and no DISPLAY";
    if (run->status == 1 && run->output.find("cannot open a window") != std::string::npos)
        GTEST_SKIP() << run->output;
    EXPECT_EQ(run->status, 0) << run->output;
}

TEST(Screenshot, MinimisedWindowRunsNoFramesAndResumesWithoutTheElapsedPause) {
    auto run = RunWithDisplay(std::string("'") + NB_RENDER_DEMO_EXE + "' --check-hold");
    if (!run) GTEST_SKIP() << "no Xvfb and no DISPLAY";
    if (run->status == 1 && run->output.find("cannot open a window") != std::string::npos)
        GTEST_SKIP() << run->output;
    EXPECT_EQ(run->status, 0) << run->output;
}

TEST(Screenshot, UnknownSceneIsAnErrorNamingIt) {
    auto run =
        RunWithDisplay(std::string("'") + NB_RENDER_DEMO_EXE + "' --screenshot /tmp/x.png --scene Nowhere");
    if (!run) GTEST_SKIP() << "no Xvfb and no DISPLAY";
    // The nightbite test above reads this same status as "no such scene" and skips on it, so the
    // two have to change together.
    EXPECT_EQ(run->status, 2);
    EXPECT_NE(run->output.find("unknown scene 'Nowhere'"), std::string::npos) << run->output;
}

} // namespace
} // namespace nb

namespace nb {
namespace {

TEST(Screenshot, NoDisplayIsExitStatusOneNamingTheDisplay) {
    // RunWithDisplay is not used because it would supply a working display. The two variables are
    // removed so that SDL cannot pick Wayland or a driver named by the environment and open a
    // window after all.
    std::string command = std::string("env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:12345 '") +
                          NB_RENDER_DEMO_EXE + "' --frames 1 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 512> buffer;
    while (fgets(buffer.data(), int(buffer.size()), pipe)) output += buffer.data();
    int status = pclose(pipe);
    // The exit code can be read only after a normal exit, so a crash has to stop the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    // Several tests above skip when they see status 1 with the start of this message. Changing the
    // words in the program would turn those skips into failures on machines without a display.
    EXPECT_NE(output.find("cannot open a window (DISPLAY=:12345)"), std::string::npos) << output;
}

} // namespace
} // namespace nb

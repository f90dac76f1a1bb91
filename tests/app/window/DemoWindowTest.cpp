#include <gtest/gtest.h>

#include "tests/support/PrivateDisplay.h"

#include "tests/app/window/Shell.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using nb::test::Shell;

} // namespace

// The demo plays a level in the window on a store of its own: the player's progress, which its
// scenarios would change (the level, the unlocks), is as it was.
TEST(DemoWindow, PlaysALevelAndLeavesThePlayersProgressAlone) {
    if (!nb::test::HasPrivateDisplay()) GTEST_SKIP() << "needs Xvfb";
    auto dir = std::filesystem::temp_directory_path() / ("nb_demo_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string prefs = (dir / "prefs.db").string(), picture = (dir / "demo.png").string();
    std::string game = std::string(NIGHTBITE_EXE) + " --prefs " + prefs;
    std::string out;
    ASSERT_EQ(Shell("printf 'pref set SelectLevel 3\\npref set UnlockLevel3 1\\npref save\\n' | " + game +
                        " --headless --script -",
                    out),
              0)
        << out;

    ASSERT_EQ(
        Shell(nb::test::OnPrivateDisplay() + game + " --demo --frames 240 --screenshot " + picture, out), 0)
        << out;
    EXPECT_TRUE(std::filesystem::exists(picture)) << out;

    ASSERT_EQ(Shell("printf 'pref get SelectLevel -1\\npref get UnlockLevel0 -1\\n' | " + game +
                        " --headless --script -",
                    out),
              0)
        << out;
    EXPECT_NE(out.find(R"({"pref":"SelectLevel","value":3})"), std::string::npos) << out;
    EXPECT_NE(out.find(R"({"pref":"UnlockLevel0","value":-1})"), std::string::npos) << out;
    std::filesystem::remove_all(dir);
}

// An attract script with bytes that are no UTF-8 fails as a scenario would, and the demo says which
// file and goes on (the bad bytes shown as U+FFFD), instead of ending on an error that names nothing.
TEST(DemoWindow, AnAttractScriptWithBadBytesIsNamedAndTheDemoGoesOn) {
    if (!nb::test::HasPrivateDisplay()) GTEST_SKIP() << "needs Xvfb";
    auto dir = std::filesystem::temp_directory_path() / ("nb_demo_bytes_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "attract");
    std::ofstream(dir / "attract/win_level_0.scenario") << "frames 2\nload Level\xff\xfe\n";
    std::string out;
    int status =
        Shell("NB_RESOURCES=" + dir.string() + ":" + NB_DEFAULT_RESOURCE_DIRS + " " +
                  nb::test::OnPrivateDisplay() + NIGHTBITE_EXE + " --prefs " + (dir / "prefs.db").string() +
                  " --demo --frames 200 --screenshot " + (dir / "demo.png").string(),
              out);
    EXPECT_EQ(status, 0) << out;
    std::string named = "\"demo\":\"win_level_0\",\"status\":2";
    EXPECT_NE(out.find(named), std::string::npos) << out;
    EXPECT_NE(out.find((dir / "attract/win_level_0.scenario").string() + ": "), std::string::npos) << out;
    EXPECT_NE(out.find("\xEF\xBF\xBD"), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::exists(dir / "demo.png")) << "the demo went on to its last frame\n" << out;
    std::filesystem::remove_all(dir);
}

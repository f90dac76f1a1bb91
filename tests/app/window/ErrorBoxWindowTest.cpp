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

// A player's run that stops on broken content shows why in a box of its own, and SIGTERM still
// ends the game while the box is up: it exits with 2 as the error says, not by a signal or never.
TEST(ErrorBoxWindow, ABrokenModelIsShownAndSigtermEndsTheGame) {
    if (!nb::test::HasPrivateDisplay()) GTEST_SKIP() << "needs Xvfb";
    auto dir = std::filesystem::temp_directory_path() / ("nb_error_box_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "models");
    std::ofstream(dir / "models/home.glb") << "";
    // Started; once it has said what is wrong (a slow machine takes a while) the box has a second
    // to come up, then the game is told to end as a desktop's session would.
    std::string log = (dir / "out.txt").string();
    std::string game = std::string(NIGHTBITE_EXE) + " --prefs " + (dir / "prefs.db").string() +
                       " --scene TaskMode >" + log + " 2>&1";
    std::string script =
        game + " & pid=$!; i=0; until grep -q \"^nightbite: \" " + log +
        " || [ $i -ge 600 ]; do sleep 0.1; i=$((i+1)); done; sleep 1; kill -0 $pid && echo still up; "
        "kill -TERM $pid; wait $pid; echo ended with $?; cat " +
        log;
    std::string out;
    Shell("NB_RESOURCES=" + dir.string() + ":" + NB_DEFAULT_RESOURCE_DIRS + " " +
              nb::test::OnPrivateDisplay() + "sh -c '" + script + "'",
          out);
    EXPECT_NE(out.find("still up"), std::string::npos) << "the box waits for the player\n" << out;
    EXPECT_NE(out.find("ended with 2"), std::string::npos) << out;
    EXPECT_NE(out.find("models/home.glb: not a readable glTF 2.0 file: the file is empty"), std::string::npos)
        << out;
    std::filesystem::remove_all(dir);
}

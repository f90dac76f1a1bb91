#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/Demo.h"
#include "engine/core/Resources.h"

namespace {

struct MonkeyRun {
    int status = 0;
    std::string out;
};

// A headless monkey run on a fresh store of its own.
MonkeyRun Monkey(const std::string& args, const std::string& environment = "") {
    static int runs = 0;
    std::string prefs =
        ::testing::TempDir() + "/monkey-" + std::to_string(getpid()) + "-" + std::to_string(runs++) + ".db";
    std::filesystem::remove(prefs);
    std::string command = environment + NIGHTBITE_EXE + " --headless --prefs " + prefs + " " + args + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    MonkeyRun run;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) run.out.append(buf, n);
    run.status = WEXITSTATUS(pclose(p));
    return run;
}

// The lines without what the memory said, which no two runs share.
std::string WithoutMemory(const std::string& out) {
    std::string lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        nlohmann::json j = nlohmann::json::parse(line);
        j.erase("rssKB");
        lines += j.dump() + "\n";
    }
    return lines;
}

nlohmann::json LastLine(const std::string& out) {
    std::string last = out.substr(out.rfind('\n', out.size() - 2) + 1);
    return nlohmann::json::parse(last);
}

} // namespace

// The same seed plays the same run: same places at the same minutes, same time on each screen.
TEST(MonkeyTest, TheSameSeedPlaysTheSameRunAndAnotherSeedAnother) {
    MonkeyRun a = Monkey("--monkey 11 --frames 7200"), b = Monkey("--monkey 11 --frames 7200");
    MonkeyRun c = Monkey("--monkey 12 --frames 7200");
    ASSERT_EQ(a.status, 0) << a.out;
    ASSERT_EQ(c.status, 0) << c.out;
    EXPECT_EQ(WithoutMemory(a.out), WithoutMemory(b.out));
    EXPECT_NE(LastLine(a.out)["seconds"], LastLine(c.out)["seconds"]);
    // A line at the start and at each simulated minute, then the summary.
    EXPECT_EQ(std::count(a.out.begin(), a.out.end(), '\n'), 4) << a.out;
    EXPECT_EQ(LastLine(a.out)["frames"], 7200);
}

// The screens a run's summary says it spent time on, as "Scene/Screen".
std::set<std::string> ScreensOf(const nlohmann::json& summary) {
    std::set<std::string> screens;
    for (auto& [where, seconds] : summary["seconds"].items()) {
        size_t colon = where.find(": ");
        if (colon == std::string::npos) continue;
        std::string scene = where.substr(0, where.find_first_of(" :")), list = where.substr(colon + 2);
        for (size_t start = 0; start <= list.size();) {
            size_t plus = std::min(list.find('+', start), list.size());
            screens.insert(scene + "/" + list.substr(start, plus - start));
            start = plus + 1;
        }
    }
    return screens;
}

// Pressing the buttons on show takes it everywhere from the menu: into the shops, the level
// select, a level, the battle and their pause screens and out again, not tapping empty space in
// one screen. A few short runs of different seeds between them go everywhere.
TEST(MonkeyTest, FromTheMenuItReachesTheShopsTheLevelsAndThePause) {
    const std::set<std::string> wanted{"MainMenu/PlayerShopUI",  "MainMenu/WomanShopUI",
                                       "MainMenu/SelectLevelUI", "TaskMode/GamePlayUI",
                                       "TaskMode/GamePauseUI",   "BattleMode/GamePlayUI"};
    std::set<std::string> reached;
    int sceneChanges = 0;
    for (int seed = 1; seed <= 8; ++seed) {
        MonkeyRun run = Monkey("--monkey " + std::to_string(seed) + " --scene MainMenu --frames 14400");
        ASSERT_EQ(run.status, 0) << run.out;
        nlohmann::json summary = LastLine(run.out);
        sceneChanges += summary["sceneChanges"].get<int>();
        reached.merge(ScreensOf(summary));
        if (std::includes(reached.begin(), reached.end(), wanted.begin(), wanted.end())) break;
    }
    std::string seen;
    for (auto& s : reached) seen += s + " ";
    for (const std::string& screen : wanted)
        EXPECT_TRUE(reached.count(screen)) << screen << " not reached; reached: " << seen;
    EXPECT_GE(sceneChanges, 4);
}

// A data file that only a level reads, broken: the level the monkey starts from the menu ends the
// run with 2 and the file's name, not a crash on the way out (the menu's music was still playing).
TEST(MonkeyTest, ABrokenLevelStartedFromTheMenuEndsTheRunWithItsNameNotACrash) {
    auto dir = std::filesystem::temp_directory_path() / ("nb_monkey_content_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "data");
    std::ofstream(dir / "data/woman.json") << R"({"hp": 1e400})";
    std::string resources = "NB_RESOURCES=" + dir.string() + ":" + NB_DEFAULT_RESOURCE_DIRS + " ";
    int intoALevel = 0;
    for (int seed = 1; seed <= 6; ++seed) {
        MonkeyRun run =
            Monkey("--monkey " + std::to_string(seed) + " --scene MainMenu --frames 1200", resources);
        EXPECT_TRUE(run.status == 0 || run.status == 2) << seed << ": exit " << run.status << "\n" << run.out;
        if (run.status != 2) continue;
        ++intoALevel;
        EXPECT_NE(run.out.find("data/woman.json:1:"), std::string::npos) << run.out;
    }
    EXPECT_GT(intoALevel, 0) << "no run started a level";
    std::filesystem::remove_all(dir);
}

TEST(MonkeyTest, BadCombinationsAreRefused) {
    for (const char* args :
         {"--monkey", "--monkey -1", "--monkey x", "--monkey 1 --script -", "--monkey 1 --demo"}) {
        MonkeyRun run = Monkey(args);
        EXPECT_EQ(run.status, 2) << args << "\n" << run.out;
        EXPECT_NE(run.out.find("usage: nightbite"), std::string::npos) << args << "\n" << run.out;
    }
}

// The attract mode plays the levels by number, then the battle, and takes each name once (the
// first folder's copy).
TEST(DemoTest, PlaysTheLevelsInOrderThenTheBattle) {
    auto root = std::filesystem::temp_directory_path() / ("nb_attract_" + std::to_string(getpid()));
    for (const char* file :
         {"a/attract/win_level_10.scenario", "a/attract/win_battle.scenario",
          "a/attract/win_level_2.scenario", "a/attract/notes.txt", "a/attract/level_opens.scenario",
          "b/attract/win_level_2.scenario", "b/attract/win_level_0.scenario"}) {
        std::filesystem::create_directories((root / file).parent_path());
        std::ofstream(root / file) << "frames 1\n";
    }
    auto folders = nb::Resources::Folders();
    nb::Resources::SetFolders({(root / "a").string(), (root / "b").string(), (root / "none").string()});
    std::vector<std::string> scripts = nb::AttractScripts();
    nb::Resources::SetFolders(folders);
    std::vector<std::string> expected{(root / "b/attract/win_level_0.scenario").string(),
                                      (root / "a/attract/win_level_2.scenario").string(),
                                      (root / "a/attract/win_level_10.scenario").string(),
                                      (root / "a/attract/win_battle.scenario").string()};
    EXPECT_EQ(scripts, expected);
    std::filesystem::remove_all(root);
}

/*
 * Checks the scenario runner at two levels: inside the test process, by feeding text scripts to a
 * ScenarioRunner over tiny scenes, and from outside, by starting the real game with command lines,
 * piped input and prepared data files or stores. RunScript and RunAdScript do the first, while
 * RunExe and Session do the second, and most checks look for fragments of the printed JSON lines
 * plus the exit status. Across these tests status 0 means the script held, 1 that an expectation
 * or a flight failed, and 2 that a script, option or data file was unusable. The clock, the scene
 * manager, the advert bridge and the reward receiver are process-wide, so the in-process helpers
 * set them up and clear them in a fixed order around a run.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/ScenarioRunner.h"
#include "engine/ads/AdBridge.h"
#include "engine/core/InstanceSlots.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

using namespace nb;

namespace {

enum class Mood { Calm, Angry };
} // namespace
// Scripts read and write a Mood by these texts, and the error for an unknown text lists them in
// this order, so the expectations below depend on both spelling and order.
NB_ENUM_NAMES(Mood, "Calm", "Angry");

namespace {

// Gives scripts one field of each kind to address: a number, a whole number, an enum, an object
// reference and a list of vectors. The starting values matter, since tests read marks[1][2] as 6
// and the untouched speed as 1.0.
struct Walker : Component {
    static inline Ref<Walker> instance;
    float speed = 1;
    int steps = 0;
    Mood mood = Mood::Calm;
    Ref<SceneObject> target;
    std::vector<glm::vec3> marks{{1, 2, 3}, {4, 5, 6}};
    void OnWake() override { instance = this; }
    // Counting steps makes simulated time visible to a script. One second gives 50 steps, so a
    // step is 0.02 s, and at speed 2.5 it moves the walker 0.05 along z.
    void OnPhysicsStep() override {
        ++steps;
        transform().Translate({0, 0, speed * Time::deltaTime}, true);
    }
    // Binds the names used after "Walker." in a script to the live members, so a set writes
    // straight into the component. An error for an unknown field lists these names in alphabetical
    // order, so adding or renaming one also changes the text expected for Walker.height below.
    void Describe(Fields& f) override {
        f("speed", speed);
        f("steps", steps);
        f("mood", mood);
        f("target", target);
        f("marks", marks);
        f("layer0.state", mood); // names may hold dots
        // The arguments arrive as a JSON array, so the word "hi" is logged as ["hi"]. The returned
        // step count becomes the "value" of the call's output line, and the change of mood lets a
        // later get prove that the method ran.
        f.Method("Shout", [this](const Json& args) {
            Log("shout " + args.dump());
            mood = Mood::Angry;
            return Json(steps);
        });
    }
};
NB_INSTANCE_SLOT(Walker);

struct RunResult {
    int status;
    std::string out;
};

// Runs one script from a clean start and returns its exit status and standard output; what goes to
// the error stream is collected but not returned. Time and scenes are reset first so that step and
// frame counts do not depend on the test that ran before. Scenes registered before this call must
// outlive the Shutdown here, because RunAdScript registers its own scene first.
RunResult RunScript(const std::string& script) {
    Time::Reset();
    SceneManager::Shutdown();
    SceneManager::Register("Walk", [](Scene& s) {
        auto& w = s.CreateObject("Walker");
        // The tag is what the path #Player finds, as opposed to the plain name Walker or the
        // component form @Walker.
        w.tag = "Player";
        w.AddComponent<Walker>();
        s.CreateObject("Goal").transform().SetPosition({0, 0, 2});
        s.CreateObject("Room").transform();
        // Room has to be created before this line, because Bed looks it up to become its child.
        // The pair serves the path Room/Bed and the error that lists Room's children.
        s.CreateObject("Bed", &s.Find("Room")->transform());
    });
    std::ostringstream out, err;
    ScenarioRunner runner(out, err);
    std::istringstream in(script);
    int status = runner.Run(in);
    // The scene is torn down while the runner and its streams still exist, and before the text is
    // copied out.
    SceneManager::Shutdown();
    return {status, out.str()};
}

// Walks through the basic commands with numbers that can be worked out by hand: one second is 50
// steps, and 50 steps of 0.05 bring the walker to z = 2.5. The speed is addressed by object name
// and the target by component, so both path forms are used for writing.
TEST(ScenarioRunnerTest, LoadsStepsSetsAndExpects) {
    auto r = RunScript(R"(# walk a little
load Walk
set Walker Walker.speed 2.5
set @Walker Walker.target "Goal"
seconds 1
expect Walker Walker.steps == 50
expect #Player Transform.position == [0, 0, 2.5]
until Walker Transform.position >= 0 within 1  # vectors need == or !=
)");
    // The last line is an error on purpose: comparisons need numbers.
    EXPECT_EQ(r.status, 2);
    // The output line repeats the path and field as the script wrote them, then gives the value
    // found and the verdict.
    EXPECT_NE(r.out.find(R"({"path":"Walker","field":"Walker.steps","value":50,"ok":true})"),
              std::string::npos)
        << r.out;
    // The searched text stops inside the number because adding 0.05 fifty times in float lands
    // just under 2.5.
    EXPECT_NE(r.out.find(R"({"path":"#Player","field":"Transform.position","value":[0.0,0.0,2.49)"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("line 8: operator >= needs numbers"), std::string::npos) << r.out;
}

// Compares the whole output, so it fixes the order of lines as well as their content. Load, set
// and an until that holds print nothing, and the log line written during a call comes before the
// call's own result line.
TEST(ScenarioRunnerTest, UntilCallsEnumsReferencesAndLogsInOrder) {
    auto r = RunScript(R"(load Walk
until Walker Walker.steps >= 10 within 1
call @Walker Walker.Shout "hi"
get Walker Walker.mood
set Walker Walker.mood "Calm"
set Walker Walker.target "Room/Bed"
get Walker Walker.target
expect Walker Walker.mood != "Angry"
expect Walker Walker.speed > 100
)");
    // A comparison that is well formed but false gives 1, where a line the runner cannot carry out
    // gives 2.
    EXPECT_EQ(r.status, 1); // one expect failed
    // The call returns 10 because until stops at the first step where the condition holds. The
    // mood reads Angry after Shout, and Calm once the script has set it back. The reference set by
    // path is read back as that same path, Room/Bed.
    std::string expected = R"({"log":"shout [\"hi\"]"}
{"path":"@Walker","call":"Walker.Shout","value":10}
{"path":"Walker","field":"Walker.mood","value":"Angry"}
{"path":"Walker","field":"Walker.target","value":"Room/Bed"}
{"path":"Walker","field":"Walker.mood","value":"Calm","ok":true}
{"path":"Walker","field":"Walker.speed","value":1.0,"ok":false}
)";
    EXPECT_EQ(r.out, expected);
}

TEST(ScenarioRunnerTest, FieldsReadAndWriteIntoTheirValues) {
    auto r = RunScript(R"(load Walk
expect Walker Walker.marks[1][2] == 6
set Walker Walker.marks[0] [7, 8, 9]
get Walker Walker.marks[0]
expect Walker Walker.layer0.state == "Calm"
get Walker Walker.marks[5]
)");
    EXPECT_EQ(r.status, 2);
    // The script wrote 6 and the output shows 6.0, so whole and floating numbers are compared by
    // value and not by their text.
    EXPECT_NE(r.out.find(R"("field":"Walker.marks[1][2]","value":6.0,"ok":true)"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(R"("field":"Walker.marks[0]","value":[7.0,8.0,9.0])"), std::string::npos) << r.out;
    // The dot inside layer0.state must not be taken for a step into a field called layer0.
    EXPECT_NE(r.out.find(R"("field":"Walker.layer0.state","value":"Calm","ok":true)"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("line 6: Walker.marks[5]: no element 5"), std::string::npos) << r.out;
}

TEST(ScenarioRunnerTest, BadScriptsNameTheLineAndExitWithTwo) {
    struct Case {
        // A std::string, since one script is built at run time with 100000 opening brackets to
        // show that deep nesting is reported as bad JSON instead of exhausting the stack.
        std::string script;
        // The number cases fail at different stages. 1e400 is beyond a double and is refused as
        // JSON, 1e40 fits a double but not the float speed, and 3000000000 is whole but too large
        // for the int steps.
        const char* message;
    } cases[] = {
        {"load Walk\nsoar away\n", "line 2: unknown command \\\"soar\\\""},
        {"load Walk\nget Room/Sofa\n", "line 2: no child \\\"Sofa\\\" under \\\"Room\\\" (children: Bed)"},
        {"load Walk\nget Attic\n", "no root object \\\"Attic\\\""},
        {"load Walk\n\nset Walker Walker.speed {oops\n", "line 3: bad JSON"},
        {"load Walk\nset Walker Walker.speed " + std::string(100000, '[') + "\n", "line 2: bad JSON"},
        {"load Walk\nset Walker Walker.speed 1e400\n", "line 2: bad JSON"},
        {"load Walk\nset Walker Walker.speed \"fast\"\n", "line 2: Walker.speed: expected a number"},
        {"load Walk\nset Walker Walker.mood \"Sad\"\n", "expected one of Calm, Angry"},
        {"load Walk\nget Walker Walker.height\n",
         "no field height in Walker (fields: layer0.state, marks, mood, speed, steps, target)"},
        {"load Walk\nget Walker Runner.speed\n", "no component Runner on \\\"Walker\\\""},
        {"load Nowhere\n", "line 1: no scene \\\"Nowhere\\\""},
        {"frames many\n", "line 1: expected a whole number"},
        {"load Walk\nuntil Walker Walker.steps > 1000 within 0.5\n", "did not hold within"},
        {"load Walk\nget @Nobody\n", "no component Nobody in the scene"},
        {"pref get\n", "usage: pref get KEY DEFAULT"},
        {"touch sideways 0 1 1\n", "touch phase must be down, move or up"},
        {"load Walk\nuntil Walker Walker.steps > 1 within\n", "line 2: within needs one number of seconds"},
        // until waits for an object to appear, and names what was missing when it never does
        {"load Walk\nuntil Attic Walker.steps > 1 within 0.1\n",
         "did not hold within 0.100000 s (no root object"},
        {"load Walk\nset Walker Walker.speed 1e40\n", "line 2: Walker.speed: number out of range"},
        {"load Walk\nset Walker Transform.position [1, 2, 1e39]\n", "expected finite numbers"},
        {"ad\n", "line 1: usage: ad reward NAME"},
        {"ad watch\n", "ad takes reward, call, calls, count or clear, got \\\"watch\\\""},
        {"ad reward\n", "usage: ad reward NAME"},
        {"ad count showRewardAd ==\n", "usage: ad count METHOD [ARGUMENT] OP N"},
        {"ad count showRewardAd == some\n", "expected a whole number for the number of calls"},
        {"ad count showRewardAd ~ 1\n", "unknown operator"},
        // a number that the field cannot hold
        {"load Walk\nset Walker Walker.steps 1.5\n",
         "line 2: Walker.steps: expected a whole number, got 1.5"},
        {"load Walk\nset Walker Walker.steps 3000000000\n",
         "Walker.steps: number out of range: 3000000000 (this field holds -2147483648 to 2147483647)"},
        {"load Walk\nset Walker Walker.steps \"3\"\n", "Walker.steps: expected a number, got string"},
        // one bound for every number of seconds, whichever command takes it
        {"seconds 1e30\n", "line 1: seconds must be from 0 to 35791394 seconds, got 1e30"},
        {"seconds -1\n", "line 1: seconds must be from 0 to 35791394 seconds, got -1"},
        {"load Walk\nuntil Walker Walker.steps > 1000 within 1e20\n",
         "within must be from 0 to 35791394 seconds"},
        {"load Walk\nuntil Walker Walker.steps > 1000 within -1\n",
         "within must be from 0 to 35791394 seconds"},
        {"fly Walker within 1e30\n", "line 1: within must be from 0 to 35791394 seconds, got 1e30"},
        {"fly Walker within -1\n", "line 1: within must be from 0 to 35791394 seconds, got -1"},
        {"draw Arm within 1e30\n", "line 1: within must be from 0 to 35791394 seconds, got 1e30"},
        {"draw Arm until Walker Walker.steps > 3 within -0.5\n", "within must be from 0 to 35791394 seconds"},
        {"lead Arm within 35791395\n", "line 1: within must be from 0 to 35791394 seconds"},
        {"sting within 1e30\n", "line 1: within must be from 0 to 35791394 seconds, got 1e30"},
        {"sting within -1\n", "line 1: within must be from 0 to 35791394 seconds, got -1"},
        // a wrong number of words prints the command's usage
        {"load\n", "line 1: usage: load SCENE"},
        {"load Walk now\n", "line 1: usage: load SCENE"},
        {"time 3\n", "line 1: usage: time"},
        {"get\n", "line 1: usage: get PATH [Type.field]"},
        {"load Walk\nexpect Walker Walker.steps ==\n", "line 2: usage: expect PATH Type.field OP JSON"},
        {"click a b\n", "line 1: usage: press|release|click PATH"},
        // indexes past what a whole number holds (found by tools/fuzz.sh)
        {"load Walk\nget Walker Walker.marks[99999999999999999999]\n",
         "line 2: bad index [99999999999999999999] in marks[99999999999999999999]"},
    };
    for (const Case& c : cases) {
        auto r = RunScript(c.script);
        EXPECT_EQ(r.status, 2) << c.script;
        // Printing the script along with the output tells which row failed, since all rows share
        // these two checks.
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.script << "\n" << r.out;
    }
}

// Three places must agree on the list of commands: the help command, CommandList and the error for
// an unknown command. The list read from help is the reference for the other two, so a new command
// needs no change here.
TEST(ScenarioRunnerTest, HelpAndAnUnknownCommandListEveryUsage) {
    auto help = RunScript("help\n");
    // Stops the test here on failure, because the loop below parses what was printed and expects a
    // "usage" in each line.
    ASSERT_EQ(help.status, 0) << help.out;
    std::vector<std::string> usages;
    std::istringstream lines(help.out);
    // Help prints one JSON object per line, so the output is parsed line by line and not as a
    // single document.
    for (std::string line; std::getline(lines, line);) usages.push_back(Json::parse(line).at("usage"));
    for (const char* usage : {"load SCENE", "until PATH Type.field OP JSON [within SECONDS]",
                              "press|release|click PATH", "pref save", "ad clear", "screenshot FILE", "help"})
        EXPECT_NE(std::find(usages.begin(), usages.end(), usage), usages.end()) << usage << "\n" << help.out;
    std::string listed;
    for (const std::string& usage : usages) listed += "  " + usage + "\n";
    // CommandList is plain text with two leading spaces and a line end for each usage, in the same
    // order as help.
    EXPECT_EQ(ScenarioRunner::CommandList(), listed);

    auto wrong = RunScript("load Walk\nsoar away\n");
    EXPECT_EQ(wrong.status, 2);
    // Takes the last error object in the output and parses it, which turns the escaped line ends
    // back into real ones. The search below relies on that when it looks for a usage at the start
    // of an indented line.
    std::string error = Json::parse(wrong.out.substr(wrong.out.rfind("{\"error\""))).at("error");
    for (const std::string& usage : usages) EXPECT_NE(error.find("\n  " + usage), std::string::npos) << usage;
}

// Separates mistakes in a fly or draw line, which give 2, from a well-formed flight that does not
// reach its goal, which gives 1.
TEST(ScenarioRunnerTest, FlyErrorsAndAFlightThatFails) {
    struct Case {
        const char* line;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"fly\n", 2, "usage: fly PATH [within SECONDS]"},
        {"fly Nowhere\n", 2, "Nowhere"},
        {"fly Goal within\n", 2, "usage: fly PATH [within SECONDS]"},
        {"fly Goal within -1\n", 2, "within must be from 0 to"},
        {"draw Arm within x\n", 2, "within"},
        {"draw Arm\n", 2, "no mosquito's state or no action button"},
        {"draw Arm Walker\n", 2, "usage: draw PART|PATH [until PATH Type.field OP JSON] [within SECONDS]"},
        {"draw Arm until Walker Walker.steps ==\n", 2, "usage: draw PART|PATH [until"},
        {"draw Arm until Walker Walker.steps == 3 within\n", 2, "within needs one number"},
        {"draw Arm until Walker Walker.steps == {\n", 2, "bad JSON"},
        // Nothing here for a mouth to meet: the flight runs out of time and says where it got.
        {"fly Goal within 0.1\nget Walker\n", 1, "\"fly\":\"Goal\",\"ok\":false"},
    };
    for (const Case& c : cases) {
        // The Walk scene is loaded first, so that paths such as Goal and Walker resolve and the
        // failure comes from the line under test.
        auto run = RunScript(std::string("load Walk\n") + c.line);
        EXPECT_EQ(run.status, c.status) << c.line;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.line << run.out;
    }
    // The last row is run again to look at two more things: the failure says where the mosquito
    // got to, and the get that follows prints nothing.
    auto failed = RunScript("load Walk\nfly Goal within 0.1\nget Walker\n");
    EXPECT_NE(failed.out.find("the mosquito is at"), std::string::npos) << failed.out;
    EXPECT_EQ(failed.out.find("\"path\":\"Walker\""), std::string::npos)
        << "the run stops at a failed flight";
}

// Asks for rewarded adverts and counts the rewards that reach it, as the game's caller does.
struct RewardTaker : Component {
    std::vector<std::string> rewards;
    // The receiver is stored outside the scene, and RunAdScript clears it only after RunScript has
    // shut the scene down. The lambda therefore holds a Ref and tests it, where a captured this
    // could be used after the component was gone.
    void OnWake() override {
        Ref<RewardTaker> self = this;
        SetAdRewardReceiver([self](const std::string& name) {
            if (self) self->rewards.push_back(name);
        });
    }
    void Describe(Fields& f) override {
        f("rewards", rewards);
        // Asks through whichever bridge is installed at that moment, which is how one script can
        // be run under different reward modes. The method returns an empty Json, so the effect
        // shows only in the bridge's records and in rewards.
        f.Method("Ask", [](const Json& args) {
            CurrentAdBridge().Call(kShowRewardAd, args.at(0).get<std::string>());
            return Json();
        });
    }
};

// Wraps RunScript with an advert bridge in the given mode and a Shop scene holding one
// RewardTaker. The bridge must be in place before the script runs, and rewards left waiting by an
// earlier test are cleared so that they cannot reach this one. Afterwards the receiver is emptied
// and the bridge removed, so that later tests start without them.
RunResult RunAdScript(AdRewardMode mode, const std::string& script) {
    SceneManager::Register("Shop", [](Scene& s) { s.CreateObject("Taker").AddComponent<RewardTaker>(); });
    InstallAdBridge(std::make_unique<RecordingAdBridge>(mode));
    ClearAdRewards();
    RunResult r = RunScript(script);
    SetAdRewardReceiver({});
    InstallAdBridge(nullptr);
    return r;
}

// In manual mode asking for an advert only records the call, so the rewards stay empty after a
// further frame. Posting a reward is not delivery either: the list is still empty right after ad
// reward, and holds UnlockLevel once one more frame has run.
TEST(ScenarioRunnerTest, AdCommandsPostRewardsAndListAndCountTheBridgeCalls) {
    auto r = RunAdScript(AdRewardMode::Manual, R"(load Shop
frames 2
call Taker RewardTaker.Ask "UnlockLevel"
ad call showBannerAd
ad count showRewardAd UnlockLevel == 1
ad count showRewardAd UnlockPlayerSkin == 0
ad count showBannerAd == 1
ad calls
frames 1
expect Taker RewardTaker.rewards == []
ad reward UnlockLevel
expect Taker RewardTaker.rewards == []
frames 1
expect Taker RewardTaker.rewards == ["UnlockLevel"]
ad clear
ad calls
ad count showRewardAd > 0
)");
    EXPECT_EQ(r.status, 1) << "the last count fails, after ad clear";
    EXPECT_NE(r.out.find(R"({"adCount":"showRewardAd","argument":"UnlockLevel","value":1,"ok":true})"),
              std::string::npos)
        << r.out;
    // Without an argument the count covers calls to that method whatever they carried, and the
    // output line leaves out the "argument" entry.
    EXPECT_NE(r.out.find(R"({"adCount":"showBannerAd","value":1,"ok":true})"), std::string::npos) << r.out;
    // Both calls, once each, with the frame they were made in (a frame count of 2 after load's frame).
    std::string calls = R"({"adCall":"showRewardAd","argument":"UnlockLevel","frame":3})"
                        "\n"
                        R"({"adCall":"showBannerAd","argument":"","frame":3})";
    EXPECT_NE(r.out.find(calls), std::string::npos) << r.out;
    // The script lists the calls twice, before and after ad clear. Equal first and last positions
    // mean the text occurs once, so the second listing no longer had them.
    EXPECT_EQ(r.out.find(calls), r.out.rfind(calls)) << "ad clear forgets the calls\n" << r.out;
    // From the first check of the rewards onwards the first and the last false verdict are the
    // same one, so no check but the final count failed there.
    EXPECT_EQ(r.out.find("\"ok\":false", r.out.find("RewardTaker.rewards")), r.out.rfind("\"ok\":false"))
        << r.out;
    EXPECT_NE(r.out.find(R"({"adCount":"showRewardAd","value":0,"ok":false})"), std::string::npos) << r.out;
}

// Runs nearly the same request under each reward mode. Grant delivers one frame later without
// help, deny leaves the list empty after ten frames and refuses a posted reward, and manual
// delivers what the script posted, which here is a different name from the one asked for.
TEST(ScenarioRunnerTest, EachAdModeAnswersARewardedAdvertItsOwnWay) {
    struct Case {
        AdRewardMode mode;
        const char* script;
        int status;
        const char* out;
    } cases[] = {
        // grant: the reward comes back by itself at the next frame boundary
        {AdRewardMode::Grant,
         "load Shop\ncall Taker RewardTaker.Ask \"UnlockLevel\"\nexpect Taker RewardTaker.rewards == []\n"
         "frames 1\nexpect Taker RewardTaker.rewards == [\"UnlockLevel\"]\n",
         0, ""},
        // deny: nothing comes back, and a script cannot post one either
        {AdRewardMode::Deny,
         "load Shop\ncall Taker RewardTaker.Ask \"UnlockLevel\"\nframes 10\n"
         "expect Taker RewardTaker.rewards == []\nad reward UnlockLevel\n",
         2, "line 5: this run denies every reward (--ads deny)"},
        // manual: only what the script posts
        {AdRewardMode::Manual,
         "load Shop\ncall Taker RewardTaker.Ask \"UnlockLevel\"\nframes 10\n"
         "expect Taker RewardTaker.rewards == []\nad reward UnlockBattleMode\nframes 1\n"
         "expect Taker RewardTaker.rewards == [\"UnlockBattleMode\"]\n",
         0, ""},
    };
    for (const Case& c : cases) {
        auto r = RunAdScript(c.mode, c.script);
        EXPECT_EQ(r.status, c.status) << AdRewardModeName(c.mode) << "\n" << r.out;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("\"ok\":false"), std::string::npos) << AdRewardModeName(c.mode) << "\n" << r.out;
    }
}

// Runs the game with `args` (or, `whole`, the command line `args` itself), feeding `input` (printf
// format) to its standard input.
std::string RunExe(const std::string& args, int& status, const std::string& input = "", bool whole = false) {
    // The input sits in single quotes as a printf format, so callers write \\n for a line end, and
    // must not use a single quote or a bare percent sign. The error stream is merged in so that
    // messages on either stream can be searched. With `whole`, a caller can put an environment
    // setting before the program or run a longer shell line.
    std::string cmd =
        "printf '" + input + "' | " + (whole ? args : NIGHTBITE_EXE + std::string(" ") + args) + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // The shell reports the status of the last command in the pipe, which is the game and not
    // printf. A game that dies from a signal shows up as 128 plus the signal number, so a crash
    // cannot pass for the expected 2.
    status = WEXITSTATUS(pclose(p));
    return out;
}

// Covers unknown options, missing or wrong values, and combinations that are refused, such as
// --demo together with --headless.
TEST(CommandLineTest, BadOptionsShowTheUsageAndExitWithTwo) {
    for (const char* args :
         {"--bogus", "--seed -3", "--script", "--headless --screenshot x.png", "--headless --ads",
          "--headless --ads sometimes", "--ads grant", "--demo --headless", "--demo --scene MainMenu",
          "--demo --script x", "--headless --fullscreen", "--demo --window 800x600"}) {
        int status = 0;
        std::string out = RunExe(args, status);
        EXPECT_EQ(status, 2) << args;
        EXPECT_NE(out.find("usage: nightbite"), std::string::npos) << args << "\n" << out;
    }
    int status = 0;
    // Asking for help is a success, so it must end with 0, although a wrong option also prints a
    // usage.
    std::string out = RunExe("--help", status);
    EXPECT_EQ(status, 0);
    // An unknown scene is answered with the scenes there are.
    out = RunExe("--scene Nowhere", status);
    EXPECT_EQ(status, 2);
    for (const char* named :
         {"no scene \"Nowhere\"; the scenes are: ", "MainMenu", "TaskMode", "HomeTour.Kitchen"})
        EXPECT_NE(out.find(named), std::string::npos) << named << "\n" << out;
}

TEST(CommandLineTest, ScriptsFromAFileOrStandardInput) {
    int status = 0;
    std::string prefs = ::testing::TempDir() + "/cli-prefs.db";
    std::string out = RunExe("--headless --prefs " + prefs + " --script /nonexistent/script.txt", status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(out.find("cannot open the script"), std::string::npos) << out;
    // A folder and an endless device can both be opened, so the refusal has to look at the kind of
    // file. Reading /dev/zero to its end would never finish.
    for (const char* notAFile : {"/tmp", "/dev/zero"}) {
        out = RunExe("--headless --prefs " + prefs + " --script " + notAFile, status);
        EXPECT_EQ(status, 2) << notAFile;
        EXPECT_NE(out.find("is not a regular file"), std::string::npos) << out;
    }
    // One run stores the value and a second one reads it, so the 3 must have gone through the
    // file. The second script gives 0 as its default, which a lost value would show.
    out = RunExe("--headless --prefs " + prefs + " --script -", status,
                 "load Probe\\npref set Level 3\\npref save\\n");
    EXPECT_EQ(status, 0) << out;
    out = RunExe("--headless --prefs " + prefs + " --script -", status, "pref get Level 0\\n");
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find(R"({"pref":"Level","value":3})"), std::string::npos) << out;
}

TEST(CommandLineTest, AdsChoosesHowAHeadlessRunAnswersRewardedAdverts) {
    // With no receiver in the probe scene, a delivered reward shows as the log line that drops it.
    const char* dropped = R"(ad reward \"UnlockLevel\" dropped)";
    // A null mode leaves out --ads altogether, which checks the default. `delivered` is about the
    // log line and is separate from the status: a denied advert call still ends with 0, while a
    // denied ad reward ends with 2.
    struct Case {
        const char* mode;
        const char* script;
        int status;
        bool delivered;
    } cases[] = {
        {"grant", "load Probe\\nad call showRewardAd UnlockLevel\\nframes 1\\n", 0, true},
        {"deny", "load Probe\\nad call showRewardAd UnlockLevel\\nframes 5\\n", 0, false},
        {"deny", "load Probe\\nad reward UnlockLevel\\nframes 1\\n", 2, false},
        {"manual", "load Probe\\nad call showRewardAd UnlockLevel\\nframes 5\\n", 0, false},
        {"manual", "load Probe\\nad reward UnlockLevel\\nframes 1\\n", 0, true},
        {nullptr, "load Probe\\nad reward UnlockLevel\\nframes 1\\n", 0, true}, // manual by default
    };
    std::string prefs = ::testing::TempDir() + "/cli-ads-prefs.db";
    for (const Case& c : cases) {
        std::string args = "--headless --prefs " + prefs + " --script -";
        if (c.mode) args += std::string(" --ads ") + c.mode;
        int status = 0;
        std::string out = RunExe(args, status, c.script);
        EXPECT_EQ(status, c.status) << args << "\n" << c.script << "\n" << out;
        // Compares presence with the expectation in both directions, so a reward that arrives when
        // it should not fails the test too.
        EXPECT_EQ(out.find(dropped) != std::string::npos, c.delivered) << args << "\n"
                                                                       << c.script << "\n"
                                                                       << out;
    }
}

// A data file the level is built from that cannot be used ends the run with its name, not a crash,
// and what was stored stays.
TEST(CommandLineTest, AFaultyDataFileNamesItselfAndKeepsTheStore) {
    std::string dir = ::testing::TempDir() + "/cli-bad-data";
    std::filesystem::create_directories(dir + "/data");
    // A number where the name of a task belongs is valid JSON, so the fault is found when the
    // level data is read, and the message can name the entry and the key.
    std::ofstream(dir + "/data/levels.json") << R"({"levels": [{"mainTask": 3}]})";
    std::string prefs = dir + "/prefs.db";
    int status = 0;
    std::string out =
        RunExe("--headless --prefs " + prefs + " --script -", status, "pref set Level 4\\npref save\\n");
    ASSERT_EQ(status, 0) << out;
    out = RunExe("NB_RESOURCES=" + dir + " " + std::string(NIGHTBITE_EXE) +
                     " --headless --frames 2 --prefs " + prefs,
                 status, "", /*whole=*/true);
    EXPECT_EQ(status, 2) << out;
    EXPECT_NE(out.find("data/levels.json:1: levels: [0]: mainTask: expected a text"), std::string::npos)
        << out;
    // The default asked for is 0, so an answer of 4 shows that the failed start neither emptied
    // nor replaced the store.
    out = RunExe("--headless --prefs " + prefs + " --script -", status, "pref get Level 0\\n");
    EXPECT_NE(out.find(R"({"pref":"Level","value":4})"), std::string::npos) << out;
}

} // namespace

// A glTF binary holding only this JSON.
std::string GlbOf(std::string json) {
    while (json.size() % 4) json.push_back(' ');
    // Writes the low four bytes of a number, lowest first, as the binary glTF header needs. For
    // example 300 becomes 2C 01 00 00 in hexadecimal.
    auto word = [](size_t v) {
        std::string w(4, '\0');
        for (int i = 0; i < 4; ++i) w[size_t(i)] = char(v >> (8 * i));
        return w;
    };
    // The total length covers the 12-byte file header, the 8-byte chunk header and the JSON, hence
    // 20 plus its size. The JSON was padded with spaces to a multiple of four first, as the format
    // requires, so 10 bytes become 12 and the file is 32 long.
    return "glTF" + word(2) + word(20 + json.size()) + word(json.size()) + "JSON" + json;
}

// Corrupt content in a run a player starts (no script): each ends with 2 and a message naming the
// file and what was wrong, never a crash.
TEST(CommandLineTest, CorruptContentEndsTheRunWithItsNameNotACrash) {
    const std::string asset = R"("asset":{"version":"2.0"})";
    // Pairs one damaged file, given relative to the resource folder, with the message it must
    // cause. The faults range from text cut short to values out of range, names that lead nowhere
    // and node trees that loop.
    struct Case {
        const char* file;
        // Some numbers sit right at a limit: 18446744073709551616 is one more than an unsigned
        // 64-bit integer holds, and 9223372036854775808 one more than a signed one. In the looping
        // model A and B are each other's child while the scene lists only node 0, so the check has
        // to look beyond the nodes the scene reaches.
        std::string text;
        // Where a column is given it points at the first thing that went too far: with a limit of
        // 64 levels, the 65th bracket is reported as 1:65.
        const char* message;
    } cases[] = {
        {"data/skins.json", R"({"skins": [{"id": 0, "na)", "data/skins.json:1:"},
        {"data/skins.json", "", "data/skins.json:1:"},
        {"data/skins.json",
         R"({"skins": [{"id": 0, "name": "x", "maxHp": 100, "speed": 3e38, "attack": 1}]})",
         "skins[0]: speed: expected 0.001 to 0.02, got 3e+38"},
        {"data/woman.json", std::string(100000, '['), "data/woman.json:1:65: nested deeper than 64 levels"},
        {"data/woman.json", R"({"hp": 1e400})", "data/woman.json:1:"},
        {"data/woman.json", R"({"hp": 18446744073709551616})", "woman.json:1: hp: number out of range"},
        {"data/woman.json", R"({"hp": 9223372036854775808})", "woman.json:1: hp: number out of range"},
        {"data/woman.json", R"({"walkSpeed": 3e38})", "woman.json:1: walkSpeed: expected 0.1 to 5"},
        {"data/tasks/level4.json", R"({"tasks": [{"bloodType": "Arm", "count": -3, "taskTip": "x"}]})",
         "data/tasks/level4.json:1: tasks: [0]: count: expected 1 to 99, got -3"},
        {"data/levels.json",
         R"({"levels": [{"mainTask": "Level0MainTask", "sideTasks": "data/tasks/gone.json"}],
             "battle": {"mainTask": "BattleMainTask"}})",
         "data/tasks/gone.json: not found"},
        {"data/levels.json",
         R"({"levels": [{"mainTask": "Level0MainTask"}, {"mainTask": "LevelTwoMainTask"}],
             "battle": {"mainTask": "BattleMainTask"}})",
         "data/levels.json: levels[1].mainTask: no main task \"LevelTwoMainTask\" (the main tasks are "},
        {"data/levels.json", R"({"levels": [{"sideTasks": ""}], "battle": {"mainTask": "BattleMainTask"}})",
         "data/levels.json: levels[0].mainTask: names no main-task component"},
        {"models/home.glb",
         GlbOf("{" + asset + R"(,"nodes":[{"extras":)" + std::string(20000, '[') + std::string(20000, ']') +
               "}]}"),
         "models/home.glb: not a readable glTF 2.0 file: its JSON nests deeper than 64 levels"},
        {"models/home.glb", "", "models/home.glb: not a readable glTF 2.0 file: the file is empty"},
        {"models/home.glb", GlbOf("{" + asset + R"(,"buffers":[{"byteLength":0}]})"),
         "models/home.glb: not a readable glTF 2.0 file: buffer 0 has a byteLength of 0"},
        {"models/home.glb",
         GlbOf("{" + asset + R"(,"scenes":[{"nodes":[0]}],"nodes":[{"name":"Home"},)" +
               R"({"name":"A","children":[2]},{"name":"B","children":[1]}]})"),
         "models/home.glb: node \"A\" is its own ancestor"},
        {"models/home.glb",
         GlbOf("{" + asset + R"(,"buffers":[{"uri":"../../../../etc/passwd","byteLength":4}]})"),
         "models/home.glb: not a readable glTF 2.0 file: buffer 0 uri \"../../../../etc/passwd\" steps out"},
        {"models/home.glb",
         GlbOf("{" + asset + R"(,"nodes":[{"matrix":[1e30,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]}]})"),
         "models/home.glb: node \"Node0\" has a placement value beyond ±100000"},
    };
    int index = 0;
    for (const Case& c : cases) {
        // Each case gets a numbered folder that is emptied first, so neither the damaged file of
        // another case nor a store from an earlier run of the tests can affect it.
        std::string dir = ::testing::TempDir() + "/cli-corrupt-" + std::to_string(index++);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(std::filesystem::path(dir + "/" + c.file).parent_path());
        std::ofstream(dir + "/" + c.file) << c.text;
        int status = 0;
        std::string out = RunExe("NB_RESOURCES=" + dir + " " + std::string(NIGHTBITE_EXE) +
                                     " --headless --scene TaskMode --frames 2 --prefs " + dir + "/prefs.db",
                                 status, "", /*whole=*/true);
        EXPECT_EQ(status, 2) << c.file << " " << c.text.substr(0, 80) << "\n" << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.text.substr(0, 80) << "\n" << out;
        // Some inputs are tens of thousands of characters long, so this makes sure that the
        // message does not quote the whole file back.
        EXPECT_LT(out.size(), 2000u) << out.substr(0, 300);
    }
}

// What the player changes in the menu is saved at once: a run killed right after it (no exit save)
// leaves the next start with the switches off and the level that the start button chose.
TEST(CommandLineTest, SettingsChangedThenKilledAreThereAtTheNextStart) {
    std::string dir = ::testing::TempDir() + "/cli-killed";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string prefs = dir + "/prefs.db";
    int status = 0;
    // The first two unlocks are stored by a run of their own, so that the menu run below starts
    // from a known store.
    std::string out = RunExe("--headless --prefs " + prefs + " --script -", status,
                             "pref set UnlockLevel1 1\\npref set UnlockLevel2 1\\npref save\\n");
    ASSERT_EQ(status, 0) << out;

    // Time comes last because its output line serves as the signal that the clicks before it have
    // been carried out.
    std::string script = "load MainMenu\\nframes 2\\nclick MenuUI/MainMenuUI/MusicButton\\n"
                         "click MenuUI/MainMenuUI/SoundButton\\nclick MenuUI/MainMenuUI/TaskModeButton\\n"
                         "frames 2\\ntime\\n";
    // The script comes through a pipe held open, so the run waits for more until it is killed.
    std::string fifo = dir + "/script", log = dir + "/out.txt";
    // Descriptor 3 keeps the pipe's writing end open, so the game never sees the end of its script
    // and cannot leave by the normal way out. The loop looks for the time line every 0.1 s, at
    // most 600 times, which is about a minute. Only then is the game killed with signal 9, and
    // wait reports 128 + 9 = 137. The log is printed last so that it comes back as the output.
    std::string kill = "mkfifo " + fifo + "; " + NIGHTBITE_EXE + " --headless --prefs " + prefs +
                       " --script - < " + fifo + " > " + log + " 2>&1 & pid=$!; exec 3> " + fifo +
                       "; printf '" + script + "' >&3; i=0; until grep -q '\"time\"' " + log +
                       " || [ $i -ge 600 ]; do sleep 0.1; i=$((i+1)); done; kill -9 $pid; wait $pid; "
                       "echo killed $?; cat " +
                       log;
    out = RunExe(kill, status, "", /*whole=*/true);
    // Proves that the run was really killed. A game that had ended by itself would give another
    // number, and the test would then say nothing about saving at once.
    ASSERT_NE(out.find("killed 137"), std::string::npos) << out;
    ASSERT_NE(out.find("\"time\""), std::string::npos) << out;

    // The defaults given here are 1, 1 and 0, while the expected answers are 0, 0 and 2, so a
    // setting that was not saved cannot look right by chance.
    out = RunExe("--headless --prefs " + prefs + " --script -", status,
                 "pref get Music 1\\npref get Sound 1\\npref get SelectLevel 0\\n");
    EXPECT_NE(out.find(R"({"pref":"Music","value":0})"), std::string::npos) << out;
    EXPECT_NE(out.find(R"({"pref":"Sound","value":0})"), std::string::npos) << out;
    EXPECT_NE(out.find(R"({"pref":"SelectLevel","value":2})"), std::string::npos) << out;
}

namespace {

// The game run by `sh -c command`, fed its script in parts: what it printed so far can be waited for.
class Session {
public:
    // Starts the command with one pipe to its input and one from its output and error streams. If
    // a pipe cannot be made, the members keep their -1 values, which the destructor takes as
    // nothing to close or wait for.
    explicit Session(const std::string& command) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(out[1], 2);
            // The child has to drop its copy of the writing end, or its own input would never come
            // to an end when the parent closes its side.
            close(in[1]);
            close(out[0]);
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            // Reached only if the shell could not be started. _exit leaves at once, without
            // running the exit handlers or flushing the buffers copied from the test process.
            _exit(127);
        }
        close(in[0]);
        // While the parent held this end open, reading the output would never report the end, and
        // WaitFor could not tell that the game had finished.
        close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }
    // The input is closed first, so that a game still reading its script gets to the end of it
    // before the wait, and the wait then keeps a finished child from lingering. After Finish the
    // pid is -1 and nothing is waited for twice.
    ~Session() {
        EndInput();
        if (output_ >= 0) close(output_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    // The text goes straight to the game, so lines end in a real line feed here, unlike the
    // escaped ones that RunExe hands to printf.
    void Send(const std::string& lines) { (void)!write(input_, lines.data(), lines.size()); }
    void EndInput() {
        if (input_ >= 0) close(input_);
        // The -1 makes a second call harmless, which is needed because Finish and the destructor
        // both come through here.
        input_ = -1;
    }
    // Reads until `text` has been printed (true) or 60 s have gone by or the run ended (false).
    bool WaitFor(const std::string& text) {
        // Searches everything printed since the start, so a text that has already appeared is
        // found at once, and waiting for a second copy of it does not work. Time is counted in
        // steps of 100 ms, and only when a poll found nothing to read.
        for (int waited = 0; said_.find(text) == std::string::npos;) {
            pollfd p{output_, POLLIN, 0};
            if (poll(&p, 1, 100) == 0) {
                if ((waited += 100) > 60000) return false;
                continue;
            }
            char buf[4096];
            ssize_t n = read(output_, buf, sizeof buf);
            // Zero means that the writing ends are all closed, so the run is over, and a negative
            // result is a read error. Either way no more text will come.
            if (n <= 0) return false;
            said_.append(buf, size_t(n));
        }
        return true;
    }
    // Ends the script, collects the remaining output and returns the exit status. The output must
    // be drained before waiting, because a game blocked on a full pipe would never exit.
    int Finish() {
        EndInput();
        // Used for its reading and not for its answer: as the text does not turn up, the loop goes
        // on until the output ends.
        WaitFor("\n\x01 never printed");
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        // A death by signal is given as 128 plus its number, the way a shell does it, so it stays
        // distinct from a normal 0, 1 or 2.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    const std::string& Said() const { return said_; }

private:
    pid_t pid_ = -1;
    int input_ = -1, output_ = -1;
    std::string said_;
};

// What the player had stored, in `pref set` lines and as the `pref get` answers that show it kept.
const std::vector<std::pair<std::string, int>> kPlayersValues = {
    {"UnlockLevel1", 1},
    {"UnlockLevel2", 1},
    {"UnlockLevel3", 1},
    {"SelectLevel", 3},
    {"UpBodySkinSet", 2},
    {"DownBodySkinSet", 1},
    {"UnlockUpBodySkin2", 1},
    {"UnlockDownBodySkin1", 1},
    {"PlayerSkinSet", 1},
    {"UnlockPlayerSkin1", 1},
    {"Music", 0},
};

// `pref set` lines that store the player's values, or `pref get` lines that print them.
std::string StoredValuesScript(const std::string& command) {
    std::string script;
    for (const auto& [key, value] : kPlayersValues) {
        script.append(command).append(" ").append(key).append(" ");
        // The value -7 is the default passed to pref get. None of the player's values is -7, so a
        // missing key shows up as a mismatch.
        script.append(command == "pref set" ? std::to_string(value) : std::string("-7")).append("\\n");
    }
    return script;
}

// A fresh folder of that name holding a store with the player's values; the store's path, or
// empty (and a failure) when the store could not be written.
std::string StoreWithPlayersValues(const std::string& name) {
    std::string dir = ::testing::TempDir() + "/" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string prefs = dir + "/prefs.db";
    int status = 0;
    std::string out = RunExe("--headless --prefs " + prefs + " --script -", status,
                             StoredValuesScript("pref set") + "pref save\\n");
    // A fatal gtest assertion works only in a function that returns void, so the failure is
    // recorded here and the caller stops on the empty path.
    EXPECT_EQ(status, 0) << out;
    return status == 0 ? prefs : std::string();
}

// Reads the store with a fresh run of the game, so it sees what reached the file and not what some
// earlier run held in memory.
void ExpectPlayersValuesIn(const std::string& prefs) {
    int status = 0;
    std::string out =
        RunExe("--headless --prefs " + prefs + " --script -", status, StoredValuesScript("pref get"));
    for (const auto& [key, value] : kPlayersValues)
        EXPECT_NE(out.find("{\"pref\":\"" + key + "\",\"value\":" + std::to_string(value) + "}"),
                  std::string::npos)
            << key << "\n"
            << out;
}

} // namespace

// Another program holds the store locked while the game starts (1.5 s, past the second the game
// waits): the menu says it runs on defaults, its first-start writes are made on those, and once the
// lock is gone the first save keeps every value the player had.
TEST(CommandLineTest, AStoreLockedAtTheStartKeepsThePlayersValues) {
    std::string prefs = StoreWithPlayersValues("cli-locked");
    ASSERT_FALSE(prefs.empty());

    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(prefs.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Taken right after the lock, so the 1.5 s are counted from there. If the game took longer
    // than that to answer, the later sleep returns at once.
    auto locked = std::chrono::steady_clock::now();
    Session game(std::string(NIGHTBITE_EXE) + " --headless --prefs " + prefs + " --script -");
    // The lock on level 3 must show although the store has that level unlocked, which proves that
    // the menu is running on defaults. The pref get is last, so its answer marks the point up to
    // which the script has run.
    game.Send("load MainMenu\nframes 2\nget MenuUI/MainMenuUI/StoreNotice/Text TextLabel.text\n"
              "expect MenuUI/SelectLevelUI/Card/Level3/Lock SceneObject.activeSelf == true\n"
              "pref get UpBodySkinSet -7\n");
    // The lock may be released only after this answer, otherwise the game might open the store in
    // time and the test would miss the case it is for.
    ASSERT_TRUE(game.WaitFor("{\"pref\":\"UpBodySkinSet\"")) << game.Said();
    std::this_thread::sleep_until(locked + std::chrono::milliseconds(1500));
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    // Saves now that the file is free, then changes a setting that is not among the player's
    // values, so the final comparison stays valid.
    game.Send("pref save\nclick MenuUI/MainMenuUI/SoundButton\n");
    EXPECT_EQ(game.Finish(), 0) << game.Said();
    EXPECT_NE(game.Said().find("could not open " + prefs), std::string::npos) << game.Said();
    // The notice tells the player that the save cannot be opened just now, that defaults are in
    // use and that the original will not be overwritten.
    EXPECT_NE(game.Said().find("存档暂时打不开，先用默认设置，原存档不会被覆盖。"), std::string::npos)
        << game.Said();
    // The answer is 8, neither the -7 passed as default nor the stored 2, so the menu has written
    // its own first value in memory. The check after it shows that this 8 did not replace the 2 in
    // the file.
    EXPECT_NE(game.Said().find("{\"pref\":\"UpBodySkinSet\",\"value\":8}"), std::string::npos) << game.Said();
    ExpectPlayersValuesIn(prefs);
}

// A full disk (no file may grow) and a row that cannot be read: the store opens on the rows it can
// read, leaves the bad one for later, keeps no copy it could not make, and every save fails without
// touching what the player had.
TEST(CommandLineTest, AFullDiskWithABadRowKeepsThePlayersValues) {
    std::string prefs = StoreWithPlayersValues("cli-full");
    ASSERT_FALSE(prefs.empty());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(prefs.c_str(), &db), SQLITE_OK);
    // Plants a text where a number belongs. Sound is not among the player's values, so the final
    // check can still ask for all of those.
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO prefs VALUES ('Sound', 'loud')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    // Writes that would make a file longer fail as on a full disk (EFBIG instead of ENOSPC).
    Session game("trap '' XFSZ; ulimit -f 0; exec " + std::string(NIGHTBITE_EXE) + " --headless --prefs " +
                 prefs + " --script -");
    // Ignoring XFSZ, which carries over through exec, makes a write past the limit return an error
    // where the signal would have ended the game. Its output still arrives, since the limit is on
    // files and not on pipes. The level 3 lock must be hidden here, as the good rows were read.
    // Music is clicked twice so that it ends where it began, and both clicks and both pref save
    // lines meet the full disk.
    game.Send(
        "load MainMenu\nframes 2\nget MenuUI/MainMenuUI/StoreNotice/Text TextLabel.text\n"
        "expect MenuUI/SelectLevelUI/Card/Level3/Lock SceneObject.activeSelf == false\n"
        "click MenuUI/MainMenuUI/MusicButton\nclick MenuUI/MainMenuUI/MusicButton\npref save\npref save\n");
    // Failed saves are reported but do not end the run, so the status is still 0.
    EXPECT_EQ(game.Finish(), 0) << game.Said();
    EXPECT_NE(game.Said().find("有几项设置读不出来，已经恢复成默认的了。"), std::string::npos) << game.Said();
    // The bad row may be removed only when that can be written down, so the message has to say
    // that it was left, and the line about a dropped row must not appear.
    EXPECT_NE(game.Said().find("left in the file for now"), std::string::npos) << game.Said();
    EXPECT_EQ(game.Said().find("dropped 1"), std::string::npos) << game.Said();
    // Looks through the store's folder for a file with the .broken- mark, since a copy that could
    // not be written in full must not stay behind.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(prefs).parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".broken-"), std::string::npos) << entry.path();
    ExpectPlayersValuesIn(prefs);
}

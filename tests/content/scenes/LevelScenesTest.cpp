/*
 * Loads the real task and battle scenes from a level list and checks that the running game matches
 * the list. The fixture clears the global scene, clock and preference state around each test, and
 * can put changed data files in front of the game's own through the resource folder list. Level
 * choice travels through the stored `SelectLevel` number, so it has to be written before the scene
 * is loaded, and a few frames are run before anything is read back. One test walks the shipped
 * entries, one appends a level and plays it to the win, and one breaks the list in many ways and
 * expects the load to throw a message naming the spot.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/scenes/LevelScenes.h"
#include "engine/anim/Animator.h"
#include "engine/core/DataFile.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/levelflow/GameManager.h"
#include "game/levels/LevelMainTask.h"
#include "game/player/PlayerManager.h"
#include "game/shared/WardrobeCatalogue.h"
#include "game/tasks/TaskManager.h"
#include "game/woman/ChangingClothes.h"
#include "game/woman/Woman.h"

using namespace nb;

namespace nb {

// The main task of a level that only this test has.
class SeventhLevelTask final : public Component, public IMainTask {
public:
    // Plain flags with no logic behind them: whatever the task system or the test stores is what
    // the getters return.
    bool _ok = false, _toOk = false, _disable = false;
    std::string _taskTips = "让小姐姐看星星";
    bool ok() const override { return _ok; }
    void SetOk(bool v) override { _ok = v; }
    bool toOk() const override { return _toOk; }
    void SetToOk(bool v) override { _toOk = v; }
    bool disable() const override { return _disable; }
    void SetDisable(bool v) override { _disable = v; }
    std::string taskTips() const override { return _taskTips; }
    void SetTaskTips(const std::string& v) override { _taskTips = v; }
    // Does nothing, so this task never completes by itself; the test completes it through SetOk.
    void MainTask() override {}
};

} // namespace nb

namespace {

// Member initialisers run when gtest constructs the fixture, before SetUp and the test body. That
// is why `savedFolders` and `gameLevels` hold the state from before any Override call.
class LevelScenes : public ::testing::Test {
protected:
    std::vector<std::string> savedFolders = Resources::Folders();
    // ctest runs tests side by side: a folder of each test's own, searched before the game's.
    std::string dir =
        ::testing::TempDir() + "/levels-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();

    // The old scene goes first, then the preferences are emptied, so no level choice or unlock
    // from an earlier test reaches the next load.
    void SetUp() override {
        Time::Reset();
        SceneManager::Shutdown();
        PreferenceStore::Global().Close(); // in memory
        PreferenceStore::Global().DeleteAll();
        RegisterLevelScenes();
    }
    // Restoring the folder list matters because it is global: without it the next test in this
    // process would still read this test's level list first.
    void TearDown() override {
        SceneManager::Shutdown();
        Resources::SetFolders(savedFolders);
        PreferenceStore::Global().DeleteAll();
    }
    // Puts `files` (resource name → text) before the game's resources.
    void Override(const std::vector<std::pair<std::string, std::string>>& files) {
        // Names such as `data/tasks/level6.json` contain folders, so the parents are created for
        // each file; create_directories accepts ones that already exist.
        for (const auto& [name, text] : files) {
            std::filesystem::path path = std::filesystem::path(dir) / name;
            std::filesystem::create_directories(path.parent_path());
            // Opening the stream truncates, so a second Override in the same test replaces the
            // earlier text, which the fault cases rely on. The temporary stream closes at the end
            // of the statement, so the text is written out before a scene reads it.
            std::ofstream(path) << text;
        }
        // Built from `savedFolders` rather than the current list, so repeated calls leave `dir` in
        // front once instead of stacking it.
        std::vector<std::string> folders{dir};
        folders.insert(folders.end(), savedFolders.begin(), savedFolders.end());
        Resources::SetFolders(folders);
    }
    static void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) SceneManager::RunFrame(1.0f / 60.0f, false);
    }
    // Valid only once a level scene is loaded, since the instance is dereferenced unchecked; the
    // same goes for Tasks().
    static GameManager& Game() { return *GameManager::instance; }
    static TaskManager& Tasks() { return *TaskManager::instance; }
    // The game's own list, as read before any test's list is put in front of it.
    Json GameLevels() const { return gameLevels; }
    Json gameLevels = ReadDataFile("data/levels.json");
};

float Distance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(a - b);
}
// She stands on the navigation mesh, a little above or below a marker's height.
float Horizontal(const glm::vec3& a, const glm::vec3& b) {
    // Drops y, so points at (1, 0.2, 3) and (1, 0, 3.04) are 0.04 apart here and pass the 0.05
    // limit, though their full distance is about 0.2.
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// Every level of the game's list, and the battle, starts as its entry says.
TEST_F(LevelScenes, EachLevelStartsAsItsEntrySays) {
    // Slots number the task levels first and the battle after them: with six levels, slots 0 to 5
    // are levels and slot 6 is the battle.
    LevelList list = LevelList::Load();
    for (int slot = 0; slot < list.slotCount(); ++slot) {
        bool battle = slot == list.levelCount();
        SCOPED_TRACE(battle ? "battle" : "level " + std::to_string(slot));
        const LevelEntry& entry = *list.AtSlot(slot);
        // Has to precede the load, because the scene picks its level from this value. The battle
        // has a scene of its own and needs no selection.
        if (!battle) PreferenceStore::Global().SetInt("SelectLevel", slot);
        SceneManager::LoadSceneNow(battle ? "BattleMode" : "TaskMode");
        Frame(2);

        for (const std::string& marker : entry.MarkerNames())
            EXPECT_NE(Game().RouteMarker(marker), nullptr) << marker;
        // At its spawn marker, or at the level's own place facing the level's own point.
        const Transform& mosquito = Game().player->transform();
        // value_or evaluates its argument either way, so the spawn marker must exist even for an
        // entry that gives its own position.
        glm::vec3 start =
            entry.mosquito.position.value_or(Game().RouteMarker(entry.mosquito.spawn)->position());
        EXPECT_LT(Distance(mosquito.position(), start), 0.05f);
        if (entry.mosquito.lookAt) {
            // Both directions are flattened to x and z before comparing, so a point above or below
            // the mosquito doesn't count against it. A dot product of 0.99 allows roughly 8
            // degrees of error.
            glm::vec3 toward = *entry.mosquito.lookAt - mosquito.position(), forward = mosquito.forward();
            EXPECT_GT(glm::dot(glm::normalize(glm::vec2(toward.x, toward.z)),
                               glm::normalize(glm::vec2(forward.x, forward.z))),
                      0.99f);
        }
        EXPECT_LT(Horizontal(Game().woman->transform().position(),
                             Game().RouteMarker(entry.woman.spawn)->position()),
                  0.05f);
        // Where the level fixes her first state she starts awake in it, else asleep in bed (in the
        // battle, up and hunting).
        const Woman& her = *Game().woman->GetComponent<Woman>();
        const Animator& animator = *her.human()->animator;
        // A state in the entry decides both checks: she must be in that state and out of bed. With
        // none, the mode decides: GoBed with `InBed` set for a level, GoPlayer with it clear for
        // the battle.
        if (!entry.woman.state.empty()) {
            EXPECT_EQ(EnumName(her.state), entry.woman.state);
            EXPECT_FALSE(animator.GetBool("InBed"));
        } else {
            EXPECT_EQ(her.state, battle ? Woman::State::GoPlayer : Woman::State::GoBed);
            EXPECT_EQ(animator.GetBool("InBed"), !battle);
        }
        auto* clothes = Game().woman->GetComponent<ChangingClothes>();
        const WardrobeCatalogue& wardrobe = WardrobeCatalogue::Get();
        // The entry names garments while the component holds catalogue indexes, so the name is
        // looked up here; -1 is expected when the entry names none.
        EXPECT_EQ(clothes->clothesIndex, entry.woman.clothes ? wardrobe.TopIndex(*entry.woman.clothes) : -1);
        EXPECT_EQ(clothes->trousersIndex,
                  entry.woman.trousers ? wardrobe.BottomIndex(*entry.woman.trousers) : -1);

        // The task system picked this entry's side tasks and main-task holder, and no other.
        size_t sideTasks = entry.sideTasks.empty() ? 0 : LoadDataFile<Task>(entry.sideTasks).tasks.size();
        // An entry without a side-task file must yield no taskings at all, hence the zero above
        // instead of a file read.
        EXPECT_EQ(Tasks().taskings.size(), sideTasks);
        // An assertion that stops the test, because the loop below indexes `mainTasks` by slot.
        // The battle has a holder too, so the count is that of the slots and not of the levels.
        ASSERT_EQ(static_cast<int>(Tasks().mainTasks.size()), list.slotCount());
        for (int other = 0; other < list.slotCount(); ++other)
            EXPECT_EQ(Tasks().mainTasks[static_cast<size_t>(other)]->activeSelf(), other == slot) << other;
    }
    // The bathroom levels put the mosquito in the bathroom.
    EXPECT_EQ(list.levels[4].mosquito.spawn, "bathRoomSpawn");
    EXPECT_EQ(list.levels[5].mosquito.spawn, "bathRoomSpawn");
}

// A new level is one entry in the list and its main-task component: nothing else names it.
TEST_F(LevelScenes, ASeventhLevelIsOneEntryAndItsMainTask) {
    // Registered before the load, so the name in the new entry can be resolved while the scene is
    // built. The factory attaches the component to the holder it is handed.
    MainTasks::Register("SeventhLevelTask", [](SceneObject& holder) -> Component& {
        return holder.AddComponent<SeventhLevelTask>();
    });
    Json levels = GameLevels();
    // Everything below counts on the new entry landing at index 6: the selected level, the
    // holder's name and the unlock key. If the shipped list grows, those numbers have to move with
    // it.
    ASSERT_EQ(levels["levels"].size(), 6u);
    levels["levels"].push_back({{"sideTasks", "data/tasks/level6.json"},
                                {"mainTask", "SeventhLevelTask"},
                                {"hint", "带小姐姐去客厅"},
                                {"mosquito", {{"spawn", "bathRoomSpawn"}}},
                                {"woman", {{"spawn", "livingRoomSpawn"}, {"clothes", "YellowCami"}}},
                                {"routeMarkers", {"sleepPath", "livingRoomSpawn"}}});
    // The second file's name must equal the entry's `sideTasks` text, as that is the path the game
    // looks up.
    Override({{"data/levels.json", levels.dump(2)},
              {"data/tasks/level6.json",
               R"({"tasks": [{"bloodType": "Face", "count": 1, "taskTip": "在脸上吸血"}]})"}});
    PreferenceStore::Global().SetInt("SelectLevel", 6);
    SceneManager::LoadSceneNow("TaskMode");
    Frame(2);

    EXPECT_EQ(Game().level, 6); // not taken for a level past the last
    EXPECT_EQ(Game().levelCount(), 7);
    EXPECT_LT(
        Horizontal(Game().woman->transform().position(), Game().RouteMarker("livingRoomSpawn")->position()),
        0.05f);
    EXPECT_EQ(Game().woman->GetComponent<ChangingClothes>()->clothesIndex,
              WardrobeCatalogue::Get().TopIndex("YellowCami"));
    ASSERT_EQ(Tasks().taskings.size(), 1u);
    EXPECT_EQ(Tasks().taskings[0].task->taskTip, "在脸上吸血");
    // The cast gives null for any other component type, so a non-null result shows that the
    // registered factory made the current main task.
    auto* mainTask = dynamic_cast<SeventhLevelTask*>(Tasks().currentMainTask());
    ASSERT_NE(mainTask, nullptr);
    EXPECT_EQ(mainTask->object().name, "Level6MainTask");

    // Played through: a draw on her face and the main task done win it and unlock the eighth.
    Tasks().SetTasking(BloodType::Face, 1);
    // The single draw above meets the side task's count of 1, and this meets the main task; the
    // win needs both. The frames that follow let the game notice it.
    mainTask->SetOk(true);
    Frame(4);
    EXPECT_TRUE(Game().gameEnded());
    // The list ends at index 6, yet winning it still stores the next number: the unlock key for 7
    // goes from its default 0 to 1, and the selection moves from 6 to 7.
    EXPECT_EQ(PreferenceStore::Global().GetInt("UnlockLevel7", 0), 1);
    EXPECT_EQ(PreferenceStore::Global().GetInt("SelectLevel", 0), 7);
}

TEST_F(LevelScenes, AFaultyLevelListNamesTheFileAndTheField) {
    // Each case damages one spot of an otherwise good list, so the message can only come from that
    // spot. Indexes in the expected texts depend on the shipped data: the extra door in level 4 is
    // reported as `doorsOpen[1]` because one door is listed there already.
    struct Case {
        const char* what;
        std::function<void(Json&)> spoil;
        // Matched as a part of the whole error text, so some cases leave out the start or cut off
        // a list that would change as tasks are added.
        const char* message;
    } cases[] = {
        {"marker the home lacks", [](Json& j) { j["levels"][3]["routeMarkers"].push_back("toGarden"); },
         "data/levels.json: levels[3]: the home has no route marker \"toGarden\""},
        {"spawn the home lacks", [](Json& j) { j["battle"]["mosquito"]["spawn"] = "attic"; },
         "data/levels.json: battle: the home has no route marker \"attic\""},
        {"state she does not have", [](Json& j) { j["levels"][4]["woman"]["state"] = "Swimming"; },
         "data/levels.json: levels[4].woman.state: \"Swimming\" is no state of hers"},
        {"no main task", [](Json& j) { j["levels"][1].erase("mainTask"); },
         "data/levels.json: levels[1].mainTask: names no main-task component"},
        // A level the game has no main task for could never be won.
        {"main task the game lacks", [](Json& j) { j["levels"][0]["mainTask"] = "NotBuiltYetMainTask"; },
         "data/levels.json: levels[0].mainTask: no main task \"NotBuiltYetMainTask\" (the main tasks are "
         "BattleMainTask, Level0MainTask"},
        {"no levels", [](Json& j) { j["levels"] = Json::array(); },
         "data/levels.json: levels: the task mode needs"},
        {"garment by number", [](Json& j) { j["levels"][4]["woman"]["clothes"] = 13; },
         ": levels: [4]: woman: clothes: expected a text"},
        {"garment the wardrobe lacks", [](Json& j) { j["levels"][4]["woman"]["clothes"] = "towel"; },
         "data/levels.json: levels[4].woman.clothes: \"towel\" is no top in data/wardrobe.json"},
        {"bottom the wardrobe lacks", [](Json& j) { j["levels"][5]["woman"]["trousers"] = "BathTowel"; },
         "data/levels.json: levels[5].woman.trousers: \"BathTowel\" is no bottom in data/wardrobe.json"},
        {"wiring to nothing", [](Json& j) { j["levels"][3]["wiring"]["doorSwitch"] = "Home/GardenGate"; },
         "data/levels.json: levels[3].wiring.doorSwitch: no object at \"Home/GardenGate\""},
        {"wiring a field the task lacks",
         [](Json& j) {
             // The misspelt key takes the place of the right one, and the expected message is
             // about the unknown name, not about the field that is now absent.
             j["levels"][0]["wiring"]["tvSwtich"] = "Home/TvSwitch";
             j["levels"][0]["wiring"].erase("tvSwitch");
         },
         "data/levels.json: levels[0].wiring: unknown field \"tvSwtich\""},
        {"wiring an object without what the field needs",
         [](Json& j) { j["levels"][0]["wiring"]["tvSwitch"] = "Home/LightSwitch"; },
         "data/levels.json: levels[0].wiring: tvSwitch: no TVSwitch on \"Home/LightSwitch\""},
        {"door open that is no door", [](Json& j) { j["levels"][4]["doorsOpen"].push_back("Home/Soap"); },
         "data/levels.json: levels[4].doorsOpen[1]: no door at \"Home/Soap\""},
        {"a number for a field the task lacks",
         [](Json& j) { j["levels"][0]["mainTaskValues"]["taskTargetOutBedCount"] = 3; },
         "data/levels.json: levels[0].mainTaskValues: unknown field \"taskTargetOutBedCount\""},
        {"a point to face that is no point",
         [](Json& j) { j["levels"][0]["mosquito"]["lookAt"] = "Home/Tv"; },
         ": levels: [0]: mosquito: lookAt: "},
        {"a swat by a fraction", [](Json& j) { j["battle"]["woman"]["handAttack"] = 2.5; },
         ": battle: woman: handAttack: "},
        {"side-task file missing", [](Json& j) { j["levels"][2]["sideTasks"] = "data/tasks/nope.json"; },
         "data/levels.json: levels[2].sideTasks: data/tasks/nope.json: not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // GameLevels returns a copy, so one case's damage doesn't carry over into the next.
        Json levels = GameLevels();
        c.spoil(levels);
        Override({{"data/levels.json", levels.dump(2)}});
        try {
            // No level is selected here, and the battle's faults are also expected from the task
            // scene: loading checks the whole list, not just the entry about to be played.
            // Returning normally means that the fault went unnoticed, which is recorded as a
            // failure.
            SceneManager::LoadSceneNow("TaskMode");
            ADD_FAILURE() << "built";
        } catch (const DataFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

} // namespace

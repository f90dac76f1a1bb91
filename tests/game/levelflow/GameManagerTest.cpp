#include "tests/game/LevelFixture.h"

using namespace nb;

namespace nb::test {
namespace {

using GameManagerTest = LevelTest;

PreferenceStore& Prefs() {
    return PreferenceStore::Global();
}

TEST_F(GameManagerTest, EndsOnceAsALossOrAWin) {
    struct Case {
        const char* name;
        int hp;          // the mosquito's hit points before the frame
        bool mainTaskOk; // the main task reports done
        bool sideTasks;  // the level has an undone side task
        bool won, lost;
    } cases[] = {
        {"hit points exactly 0 lose", 0, false, false, false, true},
        {"below 0 loses too", -3, false, false, false, true},
        {"a loss and a win in one frame end as a loss", 0, true, false, false, true},
        {"a main task with no side tasks wins at once", 5, true, false, true, false},
        {"an undone side task keeps the level going", 5, true, true, false, false},
        {"nothing done, alive: playing on", 5, false, false, false, false},
    };
    for (const Case& c : cases) {
        std::vector<Task> levels(6);
        if (c.sideTasks) levels[0] = Tasks({{BloodType::Arm, 2, "在手臂上吸血"}});
        Build(levels);
        Frame();
        mosquito->SetHp(c.hp);
        mainTasks[0]->SetOk(c.mainTaskOk);
        Frame(3); // the task system latches the main task in a physics step
        EXPECT_EQ(win->activeSelf(), c.won) << c.name;
        EXPECT_EQ(lose->activeSelf(), c.lost) << c.name;
        EXPECT_EQ(game->gameEnded(), c.won || c.lost) << c.name;
        EXPECT_EQ(Logged("游戏胜利"), c.won) << c.name;
        logs.clear();
    }
}

TEST_F(GameManagerTest, AWinStoresTheNextLevelAsUnlockedAndSelected) {
    for (int level : {2, 5}) {
        Build(std::vector<Task>(6), [level](GameManager& g) { g.level = level; });
        Frame();
        mainTasks[static_cast<size_t>(level)]->SetOk(true);
        Frame(3);
        std::string key = "UnlockLevel" + std::to_string(level + 1);
        EXPECT_EQ(Prefs().GetInt(key, 0), 1) << key;
        EXPECT_EQ(Prefs().GetInt("SelectLevel", -1), level + 1);
        EXPECT_EQ(game->level, level + 1); // it names the next level while the win screen shows
        EXPECT_TRUE(win->activeSelf());
    }
}

TEST_F(GameManagerTest, NothingChangesAfterTheEnd) {
    Build(std::vector<Task>(6));
    Frame();
    mainTasks[0]->SetOk(true);
    Frame(3);
    ASSERT_TRUE(win->activeSelf());
    Prefs().SetInt("SelectLevel", 42);
    mosquito->SetHp(0);
    Frame(10);
    EXPECT_FALSE(lose->activeSelf());
    EXPECT_EQ(Prefs().GetInt("SelectLevel", 0), 42);
    EXPECT_EQ(game->level, 1);
}

TEST_F(GameManagerTest, TheMosquitoDyingAfterAWinShowsNoLoss) {
    Build(std::vector<Task>(6));
    Frame();
    mainTasks[0]->SetOk(true);
    Frame(3);
    ASSERT_TRUE(win->activeSelf());
    mosquito->died.Emit(); // its death animation ran out after the win
    Frame();
    EXPECT_FALSE(lose->activeSelf());
    EXPECT_TRUE(win->activeSelf());
}

// However the mosquito comes to die, and whatever follows, the screens hear of the loss once.
TEST_F(GameManagerTest, ALossIsToldOnce) {
    for (bool byHit : {true, false}) {
        Build(std::vector<Task>(6));
        Frame();
        int losses = 0, wins = 0;
        Connection lost = game->levelLost.Connect(*game, [&losses] { ++losses; });
        Connection won = game->levelWon.Connect(*game, [&wins] { ++wins; });
        if (byHit)
            mosquito->BeAttack(1000);
        else
            mosquito->SetHp(0);
        mosquito->BeAttack(5);
        mosquito->SetHp(-1);
        mainTasks[0]->SetOk(true);
        Frame(120);
        EXPECT_EQ(losses, 1) << byHit;
        EXPECT_EQ(wins, 0) << byHit;
        EXPECT_TRUE(lose->activeSelf());
    }
}

TEST_F(GameManagerTest, ABattleWonLeavesTheLevelKeysAlone) {
    Prefs().SetInt("SelectLevel", 3);
    // Six levels and the battle's slot after them.
    Build(std::vector<Task>(7), [](GameManager& g) {
        g.gameMode = GameMode::Battle;
        g.levels.levels.pop_back();
    });
    Frame();
    ASSERT_GE(tasks->level, 0);
    ASSERT_LT(tasks->level, int(mainTasks.size())) << "slot";
    mainTasks[size_t(tasks->level)]->SetOk(true); // the battle's own slot
    Frame(3);
    EXPECT_TRUE(win->activeSelf());
    EXPECT_EQ(Prefs().GetInt("SelectLevel", -1), 3);
    EXPECT_EQ(Prefs().GetInt("UnlockLevel4", 0), 0);
}

TEST_F(GameManagerTest, TheLevelComesFromTheStoreUnlessTheSceneFixesIt) {
    struct Case {
        int stored;     // "SelectLevel" in the store, -1 for none
        int sceneLevel; // the controller's level as the scene sets it
        int played;
        bool logged;
    } cases[] = {
        {-1, -1, 0, false},                   // a fresh store plays level 0
        {3, -1, 3, false},  {4, 2, 2, false}, // a scene with level 2 ignores the store
        {6, -1, 5, true}, // past the last level (after winning level 5): replay the last one
        {-7, -1, 0, true},
    };
    for (const Case& c : cases) {
        Prefs().DeleteAll();
        if (c.stored != -1) Prefs().SetInt("SelectLevel", c.stored);
        Build(std::vector<Task>(6), [&c](GameManager& g) { g.level = c.sceneLevel; });
        Frame();
        EXPECT_EQ(game->level, c.played) << c.stored;
        EXPECT_EQ(Logged("does not exist"), c.logged) << c.stored;
        EXPECT_TRUE(mainTasks[static_cast<size_t>(c.played)]->object().activeSelf());
        logs.clear();
    }
}

TEST_F(GameManagerTest, AStoredSkinOutsideTheListFallsBackToSkinZero) {
    Prefs().SetInt("PlayerSkinSet", 7);
    Build(std::vector<Task>(6));
    Frame();
    EXPECT_TRUE(Logged("stored skin 7 is not in the skin list; using skin 0"));
    EXPECT_EQ(mosquito->hp(), 10); // skin 0's hit points
}

TEST_F(GameManagerTest, WakingClearsNoticesLeftFromAnEarlierLevel) {
    GameEvent::PushEvent("tips", "old");
    Build(std::vector<Task>(6));
    EXPECT_TRUE(GameEvent::Queued().empty());
}

} // namespace
} // namespace nb::test

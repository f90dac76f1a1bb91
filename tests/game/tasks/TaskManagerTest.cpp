#include <climits>

#include "tests/game/LevelFixture.h"

using namespace nb;

namespace nb::test {
namespace {

using TaskManagerTest = LevelTest;

TEST_F(TaskManagerTest, SideTasksCompleteOnReachingTheirTargetWithTheirNotice) {
    Build({Tasks({{BloodType::Arm, 3, "在手臂上吸血"},
                  {BloodType::Arm, 1, "再吸一次手臂"},
                  {BloodType::Face, 0, "什么都不用做"},
                  {BloodType::Leg, 2, "在腿上吸血"}})});
    Frame(2);
    // Target 0 is done in the first physics step.
    EXPECT_TRUE(tasks->taskings[2].ok);
    EXPECT_EQ(Notices(), std::vector<std::string>{"完成什么都不用做(0/0)"});
    GameEvent::Clear();

    for (int i = 0; i < 3; ++i) {
        tasks->SetTasking(BloodType::Arm, 1); // both arm entries count every draw
        Frame(2);
    }
    EXPECT_TRUE(tasks->taskings[0].ok);
    EXPECT_EQ(tasks->taskings[1].count, 3);
    EXPECT_TRUE(tasks->taskings[1].ok); // reached 1 on the first draw and was seen then
    EXPECT_EQ(Notices(), (std::vector<std::string>{"完成再吸一次手臂(1/1)", "完成在手臂上吸血(3/3)"}));

    // A count that jumps past the target between two steps is still seen, with the count it reached.
    tasks->SetTasking(BloodType::Leg, 3);
    Frame(3);
    EXPECT_TRUE(tasks->taskings[3].ok);
    EXPECT_EQ(Notices().back(), "完成在腿上吸血(2/3)");
}

TEST_F(TaskManagerTest, AMainTaskDoneForOneStepStaysDone) {
    Build({Tasks({})});
    Frame();
    mainTasks[0]->SetOk(true);
    tasks->OnPhysicsStep();
    mainTasks[0]->SetOk(false);
    Frame(2);
    EXPECT_TRUE(tasks->mainTaskOk);
    EXPECT_EQ(Notices(), std::vector<std::string>{"完成让她打开灯"});
    EXPECT_TRUE(win->activeSelf()); // no side tasks: the main task alone wins
}

TEST_F(TaskManagerTest, OnlyTheLevelsOwnMainTaskRuns) {
    Build(std::vector<Task>(3), [](GameManager& g) { g.level = 1; });
    Frame();
    EXPECT_FALSE(mainTasks[0]->object().activeSelf());
    EXPECT_TRUE(mainTasks[1]->object().activeSelf());
    EXPECT_FALSE(mainTasks[2]->object().activeSelf());
    EXPECT_EQ(tasks->currentMainTask(), mainTasks[1]);
}

TEST_F(TaskManagerTest, ALevelWithoutAMainTaskCannotBeWonAndNothingFails) {
    Build({Tasks({{BloodType::Arm, 1, "在手臂上吸血"}})});
    Destroy(mainTasks[0]->object());
    Frame();
    tasks->SetTasking(BloodType::Arm, 1);
    Frame(5);
    EXPECT_TRUE(tasks->taskings[0].ok);
    EXPECT_FALSE(tasks->mainTaskOk);
    EXPECT_FALSE(game->gameEnded());
}

// A script that rewrites the side tasks while the level runs (as `set @TaskManager TaskManager.tasks...`
// does) once left the progress pointing at the freed lists.
TEST_F(TaskManagerTest, RewritingTheTasksWhileTheLevelRunsMovesTheProgressToTheNewEntries) {
    Build({Tasks({{BloodType::Arm, 3, "在手臂上吸血"}, {BloodType::Leg, 2, "在腿上吸血"}})});
    Frame();
    tasks->SetTasking(BloodType::Arm, 1);
    Frame(2);

    FieldAccess access("tasks");
    tasks->Describe(access);
    Json lists = access.Get();
    lists[0]["tasks"][0]["count"] = 1;
    lists[0]["tasks"].push_back({{"bloodType", "Face"}, {"count", 1}, {"taskTip", "在脸上吸血"}});
    access.Set(lists);

    ASSERT_EQ(tasks->taskings.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(tasks->taskings[i].task, &tasks->tasks[0].tasks[i]) << i;
    EXPECT_EQ(tasks->taskings[0].count, 1); // kept by position
    EXPECT_EQ(tasks->taskings[2].count, 0);
    Frame(2);
    EXPECT_TRUE(tasks->taskings[0].ok); // the lowered target is reached
    EXPECT_EQ(Notices(), std::vector<std::string>{"完成在手臂上吸血(1/1)"});
    tasks->SetTasking(BloodType::Face, 1);
    Frame(2);
    EXPECT_TRUE(tasks->taskings[2].ok);

    // A list without the running level leaves no progress behind, and counting goes on safely.
    access.Set(Json::array());
    EXPECT_TRUE(tasks->taskings.empty());
    EXPECT_EQ(tasks->asset, nullptr);
    tasks->SetTasking(BloodType::Arm, 1);
    Frame(2);
}

TEST_F(TaskManagerTest, TheProgressAndWhatRunsAreReadOnly) {
    Build({Tasks({{BloodType::Arm, 3, "在手臂上吸血"}})});
    Frame();
    for (const char* name : {"taskings", "asset", "mainTask"}) {
        FieldAccess access(name);
        tasks->Describe(access);
        ASSERT_TRUE(access.found()) << name;
        EXPECT_THROW(access.Set(access.Get()), FieldError) << name;
    }
    EXPECT_EQ(tasks->taskings[0].count, 0);
}

TEST_F(TaskManagerTest, CountsSaturateInsteadOfWrapping) {
    Build({Tasks({{BloodType::Arm, 3, "在手臂上吸血"}})});
    Frame();
    tasks->SetTasking(BloodType::Arm, INT_MAX);
    tasks->SetTasking(BloodType::Arm, INT_MAX);
    EXPECT_EQ(tasks->taskings[0].count, INT_MAX);
}

} // namespace
} // namespace nb::test

namespace nb::test {
namespace {

TEST_F(TaskManagerTest, ProgressAndTheMainTaskAreReadOnlyFromOutside) {
    Build({Tasks({{BloodType::Arm, 2, "在手臂上吸血"}})});
    Frame();
    for (const char* field : {"taskings", "mainTask"}) {
        Json write = {{field, Json::array()}};
        EXPECT_THROW(LoadFields(
                         write, [this](Fields& f) { tasks->Describe(f); }, "script"),
                     FieldError)
            << field;
    }
    EXPECT_EQ(tasks->taskings.size(), 1u);
}

} // namespace
} // namespace nb::test

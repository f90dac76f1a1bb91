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

} // namespace
} // namespace nb::test

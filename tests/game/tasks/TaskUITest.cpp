/*
 * Runs the task panel inside a test level and compares what it displays with the progress held by
 * the task system. BuildPanel assembles the level, a bare panel and its widgets by hand; the
 * frames that follow let the panel build its rows and pick up changes. Tests then drive the task
 * system or click the hint button, and read the rows back through Caption, Progress and Done.
 * Those helpers find widgets by child position, so they depend on the layout that Row creates.
 */
#include "game/tasks/TaskUI.h"
#include "engine/ui/Control.h"
#include "engine/ui/UiFactory.h"
#include "tests/game/LevelFixture.h"

namespace nb::test {
namespace {

// A bare row: Toggle on the root, caption (child 1) with the progress under it, done mark (child 2).
SceneObject& Row(Scene& scene, Transform* parent) {
    // Creation order fixes the child indices: Box becomes child 0, Caption child 1 and Done child
    // 2. Moving a line here breaks the lookups by index.
    RectTransform& row = ui::CreateRect(scene, "Row", parent->object(), {0.5f, 0.5f}, {0, 0}, {100, 10});
    row.object().AddComponent<Toggle>();
    ui::CreateRect(scene, "Box", row.object(), {0.5f, 0.5f}, {0, 0}, {10, 10});
    TextLabel& caption = ui::CreateLabel(scene, "Caption", row.object(), {0.5f, 0.5f}, {0, 0}, {50, 10}, "");
    // Starts fully opaque, so that the fading of a finished row's caption can be measured later.
    caption.color = glm::vec4(1);
    ui::CreateLabel(scene, "Progress", caption.object(), {0.5f, 0.5f}, {0, 0}, {50, 10}, "", 36, true);
    ui::CreateRect(scene, "Done", row.object(), {0.5f, 0.5f}, {0, 0}, {10, 10}).object().SetActive(false);
    return row.object();
}

class TaskUITest : public LevelTest {
protected:
    // A panel added to the level before its first frame.
    void BuildPanel(std::vector<Task::_Task> sideTasks, bool withTipButton = true) {
        Build({Tasks(std::move(sideTasks))});
        Scene& scene = SceneManager::Active();
        Canvas& canvas = ui::CreateCanvas(scene, "Canvas");
        SceneObject& root =
            ui::CreateRect(scene, "Panel", canvas.object(), {0.5f, 0.5f}, {0, 0}, {500, 500}).object();
        panel = &root.AddComponent<TaskUI>();
        panel->otherTaskContent = &ui::CreateRect(scene, "List", root, {0.5f, 0.5f}, {0, 0}, {100, 100});
        // The panel gets the function itself and calls it to make its rows, in place of a prefab.
        panel->otherTaskPre = Row;
        panel->mainTaskToggle = &ui::CreateRect(scene, "MainTick", root, {0.5f, 0.5f}, {0, 0}, {10, 10})
                                     .object()
                                     .AddComponent<Toggle>();
        panel->mainTaskTipText = &ui::CreateLabel(scene, "MainTip", root, {0.5f, 0.5f}, {0, 0}, {50, 10}, "");
        panel->tip = &ui::CreateRect(scene, "Tip", root, {0.5f, 0.5f}, {0, 0}, {50, 10}).object();
        panel->tip->SetActive(false);
        panel->tipText = &ui::CreateLabel(scene, "TipText", *panel->tip, {0.5f, 0.5f}, {0, 0}, {50, 10}, "");
        if (withTipButton)
            panel->tipButton =
                &ui::CreateButton(scene, "TipButton", root, {0.5f, 0.5f}, {0, 0}, {10, 10}, "", {});
        panel->asset.levelMainTaskTip = {"先开灯\\n再开风扇"};
        advertRequests = panel->rewardAdvertRequested.Connect(
            [this](const std::string& name) { requested.push_back(name); });
    }
    std::string Caption(int i) const {
        return panel->otherTaskToggle[size_t(i)]->Child(1).GetComponent<TextLabel>()->text;
    }
    std::string Progress(int i) const {
        return panel->otherTaskToggle[size_t(i)]->Child(1).Child(0).GetComponent<TextLabel>()->text;
    }
    bool Done(int i) const {
        SceneObject& row = *panel->otherTaskToggle[size_t(i)];
        // The tick and the done mark must agree, so a row that updates just one of them fails
        // wherever Done is asked.
        EXPECT_EQ(row.GetComponent<Toggle>()->isOn, row.Child(2).activeSelf());
        return row.Child(2).activeSelf();
    }

    TaskUI* panel = nullptr;
    std::vector<std::string> requested;
    Connection advertRequests;
};

TEST_F(TaskUITest, RowsShowCaptionsProgressAndTicks) {
    BuildPanel({{BloodType::Arm, 2, "在手臂上吸血"}, {BloodType::Leg, 0, "什么都不用做"}});
    Frame(2);
    ASSERT_EQ(panel->otherTaskToggle.size(), 2u);
    EXPECT_EQ(Caption(0), "在手臂上吸血");
    EXPECT_EQ(panel->mainTaskTipText->text, "让她打开灯");
    // The colour tags are part of the label's text: the count has its own colour, and the bracket,
    // slash and target share another. Stripped of tags this reads (0/2).
    EXPECT_EQ(Progress(0), "<#FF6D83>(</color><#6DC2FF>0</color><#FF6D83>/2)</color>");
    EXPECT_FALSE(Done(0));
    // Done before the panel saw it: shown done from the start, target twice.
    EXPECT_TRUE(Done(1));
    EXPECT_EQ(Progress(1), TaskUI::Progress(0, 0));

    tasks->SetTasking(BloodType::Arm, 1);
    Frame(2);
    EXPECT_EQ(Progress(0), TaskUI::Progress(1, 2));
    tasks->SetTasking(BloodType::Arm, 1);
    Frame(2);
    // This is the third draw against a target of 2, so the raw count is 3 while the label has to
    // stay at 2/2.
    tasks->SetTasking(BloodType::Arm, 1); // counted past the target: still shows 2/2
    Frame(2);
    EXPECT_TRUE(Done(0));
    EXPECT_EQ(Progress(0), TaskUI::Progress(2, 2));
    EXPECT_NEAR(panel->otherTaskToggle[0]->Child(1).GetComponent<TextLabel>()->color.a, 128 / 255.0f, 1e-6f);
}

TEST_F(TaskUITest, NoSideTasksBuildsNoRows) {
    BuildPanel({});
    Frame(2);
    EXPECT_TRUE(panel->otherTaskToggle.empty());
    EXPECT_EQ(panel->otherTaskContent->transform().childCount(), 0);
}

TEST_F(TaskUITest, MainTickFollowsTheLatchNotTheTasksFlag) {
    BuildPanel({{BloodType::Arm, 5, "在手臂上吸血"}});
    Frame();
    mainTasks[0]->SetOk(true);
    // Called directly while the flag is still up. The flag drops on the next line, before a frame
    // runs, so the tick can come only from what this step recorded.
    tasks->OnPhysicsStep(); // the task system latches it
    mainTasks[0]->SetOk(false);
    Frame(2);
    EXPECT_TRUE(panel->mainTaskToggle->isOn);
}

TEST_F(TaskUITest, HintOpensOnlyOnceUnlockedAndToggles) {
    BuildPanel({});
    Frame(2);
    panel->tipButton->Click();
    // While the hint is locked, a click sends out the reward's name and leaves the hint closed.
    EXPECT_EQ(requested, std::vector<std::string>{"UnlockMainTaskTip"});
    EXPECT_FALSE(panel->tip->activeSelf());

    panel->unlockCurrentLevelTip = true; // the reward came back
    panel->tipButton->Click();
    EXPECT_TRUE(panel->tip->activeSelf());
    EXPECT_EQ(panel->tipText->text, "先开灯\n再开风扇");
    panel->tipButton->Click();
    EXPECT_FALSE(panel->tip->activeSelf());
    // Still the single request from the first click: once unlocked, opening and closing the hint
    // asks for no further advert.
    EXPECT_EQ(requested.size(), 1u);
}

TEST_F(TaskUITest, ALevelWithoutAHintShowsNoHintButton) {
    BuildPanel({});
    // Replaces the hint from BuildPanel before the first frame, so the panel starts with this one.
    panel->asset.levelMainTaskTip = {""};
    Frame(2);
    EXPECT_FALSE(panel->tipButton->object().activeSelf());
}

TEST_F(TaskUITest, WorksWithoutATipButton) {
    BuildPanel({{BloodType::Arm, 1, "在手臂上吸血"}}, false);
    Frame(2);
    EXPECT_EQ(panel->otherTaskToggle.size(), 1u);
    EXPECT_FALSE(panel->unlockCurrentLevelTip);
}

} // namespace
} // namespace nb::test

#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiFactory.h"
#include "game/tasks/Line2D.h"
#include "game/tasks/ScreenEdgeTips.h"

namespace nb {
namespace {

struct LineCase {
    const char* what;
    glm::vec3 a1, a2, b1, b2;
    int result;
    glm::vec2 point;
};

TEST(Line2D, IntersectionCases) {
    const LineCase cases[] = {
        {"crossing in the middle", {0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, Line2D::CROSS, {1, 1}},
        {"meeting only at an end point", {0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 3, 0}, Line2D::CROSS, {2, 0}},
        {"overlapping on one line", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, Line2D::COLINE, {0, 0}},
        {"bounding boxes apart", {0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 4, 0}, Line2D::NOT_CROSS, {0, 0}},
        {"parallel, boxes overlapping",
         {0, 0, 0},
         {2, 2, 0},
         {0, 1, 0},
         {2, 3, 0},
         Line2D::NOT_CROSS,
         {0, 0}},
        {"depth is ignored", {0, 0, 5}, {2, 2, -3}, {0, 2, 9}, {2, 0, 1}, Line2D::CROSS, {1, 1}},
    };
    for (const LineCase& c : cases) {
        glm::vec2 p(-7);
        EXPECT_EQ(Line2D(c.a1, c.a2).Intersection(Line2D(c.b1, c.b2), p), c.result) << c.what;
        EXPECT_NEAR(p.x, c.point.x, 1e-4f) << c.what;
        EXPECT_NEAR(p.y, c.point.y, 1e-4f) << c.what;
    }
}

// A camera at the origin looking along +Z (90° vertical view) on a 1280 × 720 screen, the source
// straight ahead, and a marker on a full-screen canvas.
class ScreenEdgeTipsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        SceneManager::Shutdown();
        Screen::width = 1280;
        Screen::height = 720;
        SceneManager::Register("EdgeTest", [](Scene& s) {
            SceneObject& cam = s.CreateObject("Camera");
            cam.tag = "MainCamera";
            cam.AddComponent<Camera>().fieldOfView = 90;
            s.CreateObject("From").transform().SetPosition({0, 0, 5});
            s.CreateObject("To");
            Canvas& canvas = ui::CreateCanvas(s, "Canvas");
            RectTransform& area =
                ui::CreateRect(s, "Area", canvas.object(), {0.5f, 0.5f}, {0, 0}, {1920, 1080});
            area.Stretch();
            ui::CreateRect(s, "Marker", area.object(), {0.5f, 0.5f}, {0, 0}, {60, 60});
            ui::CreateLabel(s, "Distance", area.object(), {0.5f, 0.5f}, {0, 0}, {100, 40}, "?");
            s.CreateObject("Tips").AddComponent<ScreenEdgeTips>();
        });
        SceneManager::LoadSceneNow("EdgeTest");
        Scene& s = SceneManager::Active();
        tips = s.FindComponent<ScreenEdgeTips>();
        from = s.Find("From");
        to = s.Find("To");
        marker = s.Find("Canvas/Area/Marker")->GetComponent<RectTransform>();
        label = s.Find("Canvas/Area/Distance")->GetComponent<TextLabel>();
        tips->fatherContainer = s.Find("Canvas/Area")->GetComponent<RectTransform>();
        tips->targetContainer = marker;
        tips->distanceLabel = label;
        tips->prefabWidth = 40;
        tips->fromHero = from;
        tips->toHero = to;
        SceneManager::RunFrame(1.0f / 60); // starts: edges built from the screen size, camera taken
        label->text = std::string(1, '?'); // `= "?"` is a false -Wrestrict in GCC 12 at -O3
        marker->anchoredPosition = {11, 22};
    }
    void TearDown() override { SceneManager::Shutdown(); }

    // The marker's place in screen pixels (the canvas maps 1080 units onto 720 pixels).
    glm::vec2 MarkerOnScreen() const {
        return tips->fatherContainer->LocalToScreen(marker->anchoredPosition);
    }

    ScreenEdgeTips* tips = nullptr;
    SceneObject* from = nullptr;
    SceneObject* to = nullptr;
    RectTransform* marker = nullptr;
    TextLabel* label = nullptr;
};

TEST_F(ScreenEdgeTipsTest, OnScreenTargetGetsTheMarkerAboveIt) {
    to->transform().SetPosition({1, 0, 10}); // 36 px right of the centre
    tips->UpdateImp();
    EXPECT_NEAR(marker->anchoredPosition.x, 36 * 1.5f, 0.1f); // canvas units
    EXPECT_NEAR(marker->anchoredPosition.y, 50, 0.1f);
    EXPECT_EQ(label->text, "5米"); // √26 m
}

TEST_F(ScreenEdgeTipsTest, OffScreenTargetsPutItOnTheEdgeTheyLieBeyond) {
    struct Case {
        const char* what;
        glm::vec3 target;
        glm::vec2 screen;
    };
    const Case cases[] = {
        // Right of the view at eye height: the line from the centre leaves at x = W − a.
        {"to the right", {30, 0, 10}, {1280 - 20, 360}},
        {"above", {0, 30, 10}, {640, 720 - 20}},
        // Behind and to the right: the raw projection lands on the left; the marker goes right.
        {"behind, to the right", {3, 0, -10}, {1280 - 20, 360}},
    };
    for (const Case& c : cases) {
        to->transform().SetPosition(c.target);
        tips->UpdateImp();
        glm::vec2 p = MarkerOnScreen();
        EXPECT_NEAR(p.x, c.screen.x, 0.5f) << c.what;
        EXPECT_NEAR(p.y, c.screen.y, 0.5f) << c.what;
    }
}

TEST_F(ScreenEdgeTipsTest, NothingMovesWithoutASourceOnScreenOrATarget) {
    tips->toHero = nullptr;
    tips->UpdateImp();
    tips->toHero = to;
    from->transform().SetPosition({0, 0, -5}); // behind the camera: off screen
    to->transform().SetPosition({1, 0, 10});
    tips->UpdateImp();
    tips->fromHero = nullptr;
    tips->UpdateImp();
    EXPECT_EQ(marker->anchoredPosition, glm::vec2(11, 22));
    EXPECT_EQ(label->text, "?");
}

TEST_F(ScreenEdgeTipsTest, DistanceRoundsHalvesToEven) {
    const std::pair<float, const char*> cases[] = {
        {2.5f, "2米"}, {3.5f, "4米"}, {0.4f, "0米"}, {12.4f, "12米"}};
    for (auto [distance, text] : cases) {
        // Straight ahead of the source, on screen.
        to->transform().SetPosition({0, 0, 5 + distance});
        tips->UpdateImp();
        EXPECT_EQ(label->text, text) << distance;
    }
}

} // namespace
} // namespace nb

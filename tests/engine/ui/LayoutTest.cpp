#include "UiFixture.h"

#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"

using namespace nb;
using namespace nb::test;

namespace {

void ExpectRect(const ScreenRect& r, glm::vec2 min, glm::vec2 size) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.size.x, size.x, 1e-3f);
    EXPECT_NEAR(r.size.y, size.y, 1e-3f);
}

TEST_F(UiTest, RectLayoutFollowsTheScreenSize) {
    RectTransform *corner = nullptr, *panel = nullptr, *inner = nullptr;
    Build([&](Scene& s, SceneObject& canvas) {
        // 20 units in from the top right corner, 200 x 100.
        corner = &ui::CreateRect(s, "Corner", canvas, {1, 1}, {-20, -20}, {200, 100});
        // The middle half of the screen, scaled by a half about its centre ...
        panel = &ui::CreateRect(s, "Panel", canvas, {0.5f, 0.5f}, {0, 0}, {0, 0});
        panel->SetAnchors({0.25f, 0.25f}, {0.75f, 0.75f});
        panel->transform().SetLocalScale({0.5f, 0.5f, 1});
        // ... holding an element stretched along its bottom edge, 10 units high.
        inner = &ui::CreateRect(s, "Inner", panel->object(), {0.5f, 0}, {0, 10}, {-40, 10});
        inner->SetAnchors({0, 0}, {1, 0});
    });

    const float k = 720.0f / 1080; // pixels per canvas unit
    ExpectRect(corner->screenRect(), {1280 - 220 * k, 720 - 120 * k}, {200 * k, 100 * k});
    // The canvas is 1920 x 1080 units here; the panel covers 960 x 540 units, drawn at half size.
    ExpectRect(panel->screenRect(), {640 - 240 * k, 360 - 135 * k}, {480 * k, 270 * k});
    ExpectRect(inner->screenRect(), {640 - 240 * k + 10 * k, 360 - 135 * k + 5 * k}, {460 * k, 5 * k});

    // A wide phone: matched by height, the canvas becomes 2400 units wide at one pixel each.
    Screen::width = 2400;
    Screen::height = 1080;
    ExpectRect(corner->screenRect(), {2400 - 220, 1080 - 120}, {200, 100});
    ExpectRect(panel->screenRect(), {1200 - 300, 540 - 135}, {600, 270});
    ExpectRect(inner->screenRect(), {1200 - 300 + 10, 540 - 135 + 5}, {580, 5});

    // Screen points back into an element's own units, origin at its pivot (the top right corner).
    EXPECT_NEAR(corner->ScreenToLocal({2400 - 20, 1080 - 20}).x, 0, 1e-3f);
    EXPECT_NEAR(corner->ScreenToLocal({2400 - 120, 1080 - 70}).y, -50, 1e-3f);
}

TEST_F(UiTest, LocalPositionMovesTheElementAndReparentingKeepsItsPlace) {
    RectTransform *box = nullptr, *other = nullptr;
    Build([&](Scene& s, SceneObject& canvas) {
        box = &ui::CreateRect(s, "Box", canvas, {0, 0}, {100, 50}, {100, 100});
        other = &ui::CreateRect(s, "Other", canvas, {0.5f, 0.5f}, {300, 0}, {400, 400});
    });
    Frame();
    EXPECT_EQ(glm::vec2(box->transform().localPosition()), glm::vec2(-960 + 100, -540 + 50))
        << "the local position mirrors the pivot relative to the canvas centre";

    box->transform().SetLocalPosition({0, 0, 0}); // "put it in the middle of its parent"
    Frame();
    EXPECT_EQ(box->anchoredPosition, glm::vec2(960, 540));
    EXPECT_EQ(box->screenRect().min, glm::vec2(640, 360)); // its pivot is its bottom left corner

    box->anchoredPosition = glm::vec2(10, 10);
    box->transform().SetParent(&other->transform(), true);
    Frame();
    EXPECT_EQ(box->anchoredPosition, glm::vec2(10, 10)) << "a new parent keeps the anchored position";
    const float k = 720.0f / 1080;
    EXPECT_NEAR(box->screenRect().min.x, 640 + (300 - 200 + 10) * k, 1e-3f);
}

TEST_F(UiTest, LayoutGroupStacksRowsFromATemplate) {
    SceneObject* list = nullptr;
    Build([&](Scene& s, SceneObject& canvas) {
        list = &ui::CreateRect(s, "List", canvas, {0.5f, 0.5f}, {0, 0}, {600, 600}).object();
        auto& group = list->AddComponent<LayoutGroup>();
        group.spacing = 10;
        group.padding = {5, 0, 20, 0};
    });
    Prefab row = [](Scene& s, Transform* parent) -> SceneObject& {
        SceneObject& o = s.CreateObject("Row", parent);
        o.AddComponent<RectTransform>().sizeDelta = {300, 80};
        return o;
    };
    for (int i = 0; i < 3; ++i) scene().Instantiate(row, &list->transform());
    Frame();
    auto top = list->GetComponent<RectTransform>()->screenRect().max().y;
    const float k = 720.0f / 1080;
    for (int i = 0; i < 3; ++i) {
        ScreenRect r = list->Child(i).GetComponent<RectTransform>()->screenRect();
        EXPECT_NEAR(r.max().y, top - (20 + i * 90) * k, 1e-3f) << "row " << i;
    }
}

// The layout pass works each frame out once, parents first, and hands it down; whatever it leaves
// must be what each element works out on its own from its parents, through an object without a
// rectangle, a canvas inside the canvas, scales, a layout group and moves between passes.
TEST_F(UiTest, TheLayoutPassAgreesWithEachElementsOwnFrame) {
    std::vector<RectTransform*> rects;
    RectTransform *panel = nullptr, *moved = nullptr;
    Build([&](Scene& s, SceneObject& canvas) {
        panel = &ui::CreateRect(s, "Panel", canvas, {0.5f, 0.5f}, {30, -20}, {0, 0});
        panel->SetAnchors({0.1f, 0.2f}, {0.7f, 0.9f});
        panel->pivot = {0.25f, 0.75f};
        panel->transform().SetLocalScale({0.8f, 1.25f, 1});
        SceneObject& plain = s.CreateObject("Plain", &panel->transform()); // no rectangle
        RectTransform& inPixels = ui::CreateRect(s, "InPixels", plain, {0, 0}, {40, 50}, {60, 70});
        SceneObject& inner = s.CreateObject("InnerCanvas", &panel->transform());
        inner.AddComponent<RectTransform>().SetAnchors({0.5f, 0}, {1, 0.5f});
        inner.AddComponent<Canvas>();
        RectTransform& deep = ui::CreateRect(s, "Deep", inner, {1, 1}, {-5, -5}, {20, 30});
        RectTransform& list =
            ui::CreateRect(s, "List", *deep.object().Parent(), {0, 1}, {10, -10}, {200, 300});
        list.object().AddComponent<LayoutGroup>().spacing = 4;
        for (int i = 0; i < 3; ++i) {
            RectTransform& row =
                ui::CreateRect(s, "Row", list.object(), {0, 1}, {0, 0}, {100, 20 + 5.0f * i});
            rects.push_back(&row);
        }
        moved = &inPixels;
        rects.insert(rects.end(), {panel, &inPixels, inner.GetComponent<RectTransform>(), &deep, &list});
    });
    auto expectAgreed = [&](const char* when) {
        for (RectTransform* r : rects) {
            RectTransform::Frame own = r->ComputeFrame();
            EXPECT_EQ(glm::vec2(r->transform().localPosition()), own.pivotInParent)
                << r->object().name << " " << when;
        }
    };
    Frame();
    expectAgreed("after the first pass");
    ScreenRect before = rects[2]->screenRect();

    // Moved between passes: the panel by its fields, an element by its local position.
    panel->anchoredPosition += glm::vec2(100, 50);
    panel->transform().SetLocalScale({1, 1, 1});
    moved->transform().SetLocalPosition(moved->transform().localPosition() + glm::vec3(7, 9, 0));
    Frame();
    expectAgreed("after the moves");
    EXPECT_EQ(moved->anchoredPosition, glm::vec2(47, 59)) << "the move is folded into the anchored position";
    EXPECT_NE(rects[2]->screenRect().min, before.min) << "rows follow their panel";
}

} // namespace

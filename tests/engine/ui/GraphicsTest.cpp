/*
 * Checks how UI shapes become triangles, how colour markup becomes runs of text, and how touches
 * drive the joystick, slider and toggle. The batch tests add shapes by hand and query the result,
 * while the fill test draws one image and measures its triangles. The control tests build a
 * canvas, then send touches whose order matters, since a hold started by one touch carries into
 * the next. Layout is given in canvas units and touches in pixels, at two pixels to three units.
 */
#include <algorithm>

#include "UiFixture.h"
#include "engine/ui/RichText.h"
#include "engine/ui/UiBatch.h"

using namespace nb;
using namespace nb::test;

namespace {

// The same bytes as the tags #FF6D83 and #6DC2FF, each over 255.
const glm::vec4 kWhite(1), kPink(1, 0x6D / 255.0f, 0x83 / 255.0f, 1),
    kBlue(0x6D / 255.0f, 0xC2 / 255.0f, 1, 1);

TEST(UiBatchTest, OnlyARectangleOverTheWholeScreenHalfOpaqueOrMoreDimsIt) {
    struct Case {
        const char* what;
        ScreenRect rect;
        float alpha;
        bool glyphs, dims;
    };
    // A rectangle is a corner and a size, so {-20, -20} with {840, 640} ends at (820, 620) and
    // covers the screen. Its alpha of exactly 0.5 also pins the threshold as inclusive.
    const Case cases[] = {
        {"a backdrop over the screen", {{0, 0}, {800, 600}}, 0.6f, false, true},
        {"a faint one", {{0, 0}, {800, 600}}, 0.3f, false, false},
        {"one a little short of an edge", {{0, 0}, {800, 560}}, 0.9f, false, false},
        {"one past every edge", {{-20, -20}, {840, 640}}, 0.5f, false, true},
        {"glyphs over the screen", {{0, 0}, {800, 600}}, 1, true, false},
    };
    for (const Case& c : cases) {
        UiBatch batch;
        batch.Quad({}, {{10, 10}, {100, 40}}, {0, 0}, {1, 1}, glm::vec4(1)); // a button before it
        UiTexture texture;
        texture.glyphAtlas = c.glyphs;
        batch.Quad(texture, c.rect, {0, 0}, {1, 1}, {0, 0, 0, c.alpha});
        EXPECT_EQ(batch.DimsTheScreen(800, 600, 0.5f), c.dims) << c.what;
    }
    UiBatch halves;
    halves.Quad({}, {{0, 0}, {400, 600}}, {0, 0}, {1, 1}, glm::vec4(0, 0, 0, 1));
    halves.Quad({}, {{400, 0}, {400, 600}}, {0, 0}, {1, 1}, glm::vec4(0, 0, 0, 1));
    EXPECT_FALSE(halves.DimsTheScreen(800, 600, 0.5f)) << "two halves, neither over the whole screen";
}

TEST(UiBatchTest, TheBackdropIsTheTopmostPlainRectangleOfOneColourOverTheScreen) {
    const glm::vec4 dim(0.05f, 0, 0.1f, 0.6f), tint(0.9f, 0.5f, 0.2f, 0.3f);
    UiBatch batch;
    batch.Quad({}, {{10, 10}, {100, 40}}, {0, 0}, {1, 1}, kWhite); // a button under it
    batch.Quad({}, {{0, 0}, {800, 600}}, {0, 0}, {1, 1}, dim);
    batch.Quad({}, {{0, 0}, {800, 600}}, {0, 0}, {1, 1}, tint);
    batch.Quad({}, {{200, 150}, {400, 300}}, {0, 0}, {1, 1}, kWhite); // the card over them
    UiTexture glyphs;
    glyphs.glyphAtlas = true;
    batch.Quad(glyphs, {{0, 0}, {800, 600}}, {0, 0}, {1, 1}, kWhite); // text is never one
    UiBatch::Backdrop found = batch.FindBackdrop(800, 600);
    // Each quad adds six vertices: the button takes 0 to 5, the dim veil 6 to 11, and the tint,
    // the upper of the two veils, starts at 12.
    EXPECT_EQ(found.firstVertex, 12);
    EXPECT_EQ(found.color, tint);

    UiBatch shaded; // one colour fading into another is no veil
    // The two triangles share the a-c diagonal and cover the whole screen, so only the different
    // colour at c can rule them out.
    UiVertex a{{0, 0}, {0, 0}, dim}, b{{800, 0}, {1, 0}, dim}, c{{800, 600}, {1, 1}, tint},
        d{{0, 600}, {0, 1}, dim};
    shaded.Triangle({}, a, b, c);
    shaded.Triangle({}, a, c, d);
    shaded.Quad({}, {{0, 0}, {800, 560}}, {0, 0}, {1, 1}, dim); // short of an edge
    // -1 means that no backdrop was found.
    EXPECT_EQ(shaded.FindBackdrop(800, 600).firstVertex, -1);
}

TEST(UiBatchTest, AWhollySeeThroughRectangleDrawsNothing) {
    UiBatch batch;
    batch.Quad({}, {{0, 0}, {800, 600}}, {0, 0}, {1, 1}, {1, 1, 1, 0}); // a hit area over the screen
    EXPECT_TRUE(batch.vertices().empty());
    // Only alpha zero is dropped here; a barely visible quad still yields its two triangles.
    batch.Quad({}, {{0, 0}, {800, 600}}, {0, 0}, {1, 1}, {1, 1, 1, 0.01f});
    EXPECT_EQ(batch.vertices().size(), 6u);
}

TEST(RichTextTest, ColourTagsBecomeRuns) {
    struct Case {
        const char* markup;
        std::vector<TextRun> runs;
    };
    // A tag that is refused opens nothing, so the </color> after it has nothing to close and stays
    // in the text too, leaving one run.
    const Case cases[] = {
        {"plain", {{"plain", kWhite}}},
        {"", {}},
        {"<#FF6D83>(</color><#6DC2FF>3</color><#FF6D83>/5)</color>",
         {{"(", kPink}, {"3", kBlue}, {"/5)", kPink}}},
        // Nested: the inner colour ends and the outer one resumes.
        {"a<#FF6D83>b<#6DC2FF>c</color>d</color>e",
         {{"a", kWhite}, {"b", kPink}, {"c", kBlue}, {"d", kPink}, {"e", kWhite}}},
        // Unclosed: runs to the end.
        {"x<#6DC2FF>yz", {{"x", kWhite}, {"yz", kBlue}}},
        // Unknown tags, bad colours, a stray close and a lone bracket are text.
        {"<b>bold</b>", {{"<b>bold</b>", kWhite}}},
        {"<#GG0000>x</color>", {{"<#GG0000>x</color>", kWhite}}},
        {"1 < 2 </color>", {{"1 < 2 </color>", kWhite}}},
        {"<#6DC2FF", {{"<#6DC2FF", kWhite}}},
        // The other spelling, an alpha channel, and same-coloured neighbours merged.
        {"<color=#6DC2FF80>h</color><#FFFFFF>i</color>j",
         {{"h", glm::vec4(glm::vec3(kBlue), 128 / 255.0f)}, {"ij", kWhite}}},
        {"中<#FF6D83>文</color>", {{"中", kWhite}, {"文", kPink}}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseRichText(c.markup, kWhite), c.runs) << c.markup;

    // A tag's alpha multiplies the label's own.
    auto faded = ParseRichText("<#FF6D83>x</color>", glm::vec4(1, 1, 1, 0.5f));
    // A tag without alpha digits counts as opaque: 1 * 0.5 = 0.5.
    EXPECT_FLOAT_EQ(faded[0].color.a, 0.5f);
    // E4 B8 AD is one three-byte character; FF can never occur in UTF-8 and turns into the
    // replacement character.
    EXPECT_EQ(DecodeUtf8("a\xE4\xB8\xAD\xFF"), std::u32string(U"a中\uFFFD"));
}

// The area of the triangles an image draws, in pixels.
float DrawnArea(Image& image, const ScreenRect& rect) {
    UiBatch batch;
    image.Draw(batch, GraphicPlace{rect, glm::vec2(1)});
    float area = 0;
    const auto& v = batch.vertices();
    // Every three vertices are one triangle, with no index list. Half the cross product of two
    // sides is its area, and abs makes the winding irrelevant. Overlapping triangles would count
    // twice.
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        glm::vec2 a = v[i + 1].position - v[i].position, b = v[i + 2].position - v[i].position;
        area += std::abs(a.x * b.y - a.y * b.x) * 0.5f;
    }
    return area;
}

TEST_F(UiTest, FillAmountsOutsideTheRangeDrawAsTheNearestBound) {
    Image* image = nullptr;
    Build([&](Scene& s, SceneObject& canvas) {
        image = &ui::CreateImage(s, "Bar", canvas, {0, 0}, {0, 0}, {200, 100});
    });
    const ScreenRect rect{{0, 0}, {200, 100}};
    for (FillMethod method : {FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial360}) {
        image->fillMethod = method;
        image->fillAmount = 0.25f;
        // The full image is 200 * 100 = 20000, so a quarter is 5000 whichever way it is cut. The
        // radial quarter is the 100 x 50 corner block.
        EXPECT_NEAR(DrawnArea(*image, rect), 5000, 1) << EnumName(method);
        image->fillAmount = 1.7f;
        EXPECT_NEAR(DrawnArea(*image, rect), 20000, 1) << EnumName(method);
        image->fillAmount = -0.4f; // hit points below zero: an empty bar
        EXPECT_EQ(DrawnArea(*image, rect), 0) << EnumName(method);
    }

    // Radial fill starts at the top and runs clockwise: a quarter is the top right quarter.
    image->fillMethod = FillMethod::Radial360;
    image->fillAmount = 0.25f;
    UiBatch batch;
    image->Draw(batch, GraphicPlace{rect, glm::vec2(1)});
    for (const UiVertex& v : batch.vertices()) {
        // The centre is (100, 50) and y grows upwards; the small slack allows for rounding in the
        // radial corners.
        EXPECT_GE(v.position.x, 100 - 1e-3f);
        EXPECT_GE(v.position.y, 50 - 1e-3f);
    }
    // Horizontal from the right keeps the right end.
    image->fillMethod = FillMethod::Horizontal;
    image->fillOrigin = 1;
    image->fillAmount = 0.5f;
    // Without this the radial triangles would still be in the batch and be checked along with the
    // new ones.
    batch.Clear();
    image->Draw(batch, GraphicPlace{rect, glm::vec2(1)});
    for (const UiVertex& v : batch.vertices()) EXPECT_GE(v.position.x, 100);
}

TEST_F(UiTest, JoystickAxesFollowTheKnob) {
    Joystick* stick = nullptr;
    // A 300-unit stick centred at (300, 300) units: pixels (200, 200), radius 100 pixels.
    Build([&](Scene& s, SceneObject& canvas) {
        stick = &ui::CreateJoystick(s, "Stick", canvas, {0, 0}, {150, 150}, 300);
    });
    struct Case {
        glm::vec2 finger;
        glm::vec2 axes;
    };
    // Axes are the offset from the centre over the 100-pixel radius: (250, 200) gives 50 / 100 =
    // 0.5. (300, 300) is about 141 pixels away, so it is pulled back to the rim along its
    // direction, giving 0.7071 on both axes.
    const Case cases[] = {
        {{200, 200}, {0, 0}},
        {{250, 200}, {0.5f, 0}},
        {{200, 150}, {0, -0.5f}},
        {{500, 200}, {1, 0}}, // beyond the base: held to the rim
        {{300, 300}, {0.70710678f, 0.70710678f}},
        {{0, 0}, {-0.70710678f, -0.70710678f}},
    };
    Touch(0, TouchPhase::Began, {200, 200});
    for (const Case& c : cases) {
        Touch(0, TouchPhase::Moved, c.finger);
        EXPECT_NEAR(Input::GetAxis("Horizontal"), c.axes.x, 1e-4f) << c.finger.x << "," << c.finger.y;
        EXPECT_NEAR(Input::GetAxis("Vertical"), c.axes.y, 1e-4f) << c.finger.x << "," << c.finger.y;
        glm::vec2 knob = stick->knob->anchoredPosition;
        // The knob is placed in canvas units, where the radius is 150: an axis of 0.5 puts it at
        // 75.
        EXPECT_NEAR(knob.x, c.axes.x * 150, 1e-2f);
        EXPECT_NEAR(knob.y, c.axes.y * 150, 1e-2f);
    }
    Touch(0, TouchPhase::Ended, {0, 0});
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0) << "springs back on release";
    EXPECT_EQ(stick->knob->anchoredPosition, glm::vec2(0));

    // A second finger on the stick does not take it over.
    Touch(0, TouchPhase::Began, {250, 200});
    // Had this finger taken over, the axis would read -0.5.
    Touch(1, TouchPhase::Began, {150, 200});
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 1e-4f);
    // Finger 0 is still down, so it is hiding the stick, not a release, that brings the axis back
    // to zero.
    stick->object().SetActive(false);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
}

TEST_F(UiTest, SliderAndToggle) {
    Slider* slider = nullptr;
    Toggle* toggle = nullptr;
    Build([&](Scene& s, SceneObject& canvas) {
        // 300 x 60 pixels from (0, 0).
        auto& image = ui::CreateImage(s, "Slider", canvas, {0, 0}, {0, 0}, {450, 90});
        slider = &image.object().AddComponent<Slider>();
        slider->minValue = 0;
        slider->maxValue = 10;
        // In pixels the box spans (0, 200) to (60, 260), so the tap at (30, 230) lands in its
        // middle.
        auto& box = ui::CreateImage(s, "Toggle", canvas, {0, 0}, {0, 300}, {90, 90});
        toggle = &box.object().AddComponent<Toggle>();
    });
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    Touch(0, TouchPhase::Began, {75, 30});
    Touch(0, TouchPhase::Moved, {600, 30}); // dragged past the end
    Touch(0, TouchPhase::Ended, {600, 30});
    // The press at 75 of 300 pixels gives 0.25 * 10 = 2.5, and the drag is held to the maximum
    // even though the finger has left the slider. Lifting at the same spot changes nothing and
    // adds no third event.
    EXPECT_EQ(values, (std::vector<float>{2.5f, 10}));

    std::vector<bool> states;
    toggle->onValueChanged.AddListener([&](bool on) { states.push_back(on); });
    Touch(0, TouchPhase::Began, {30, 230});
    Touch(0, TouchPhase::Ended, {30, 230});
    EXPECT_TRUE(toggle->isOn);
    // The tap already turned it on, so the list keeps its single entry.
    toggle->SetIsOn(true); // no change, no event
    EXPECT_EQ(states, std::vector<bool>{true});
}

} // namespace

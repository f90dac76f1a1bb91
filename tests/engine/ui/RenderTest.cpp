#include <vector>

#include "engine/render/GlApi.h"
#include <SDL.h>

#include "UiFixture.h"
#include "engine/ui/GlyphAtlas.h"

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
// The GL driver keeps a few small allocations for the life of the process; they are not ours.
#define NB_IGNORE_DRIVER_LEAKS __lsan::ScopedDisabler driverAllocations
#else
#define NB_IGNORE_DRIVER_LEAKS
#endif

using namespace nb;
using namespace nb::test;

namespace {

// Draws through the real UiSystem into a small window's framebuffer; skipped without a display.
class UiRenderTest : public UiTest {
protected:
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;

    void SetUp() override {
        UiTest::SetUp();
        NB_IGNORE_DRIVER_LEAKS;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no display: " << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        window = SDL_CreateWindow("ui test", 0, 0, 640, 360, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) context = SDL_GL_CreateContext(window);
        if (!context) GTEST_SKIP() << "no GL 3.3 context: " << SDL_GetError();
        SDL_GL_MakeCurrent(window, context);
        Screen::width = 640;
        Screen::height = 360;
    }
    void TearDown() override {
        SceneManager::Shutdown(); // the UI renderer goes while its context is still there
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        UiTest::TearDown();
    }
    std::vector<uint8_t> Render() {
        NB_IGNORE_DRIVER_LEAKS;
        glViewport(0, 0, 640, 360);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        SceneManager::RunFrame(1.0f / 60, true);
        std::vector<uint8_t> pixels(640 * 360 * 4);
        glReadPixels(0, 0, 640, 360, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    // Pixels (origin bottom left) in a rectangle whose channel is above 128.
    static int Lit(const std::vector<uint8_t>& px, const ScreenRect& r, int channel) {
        int n = 0;
        for (int y = int(r.min.y); y < int(r.max().y); ++y)
            for (int x = int(r.min.x); x < int(r.max().x); ++x)
                if (px[(size_t(y) * 640 + x) * 4 + channel] > 128) ++n;
        return n;
    }
};

TEST_F(UiRenderTest, ChineseLabelAndImageAreDrawn) {
    ASSERT_TRUE(GlyphAtlas::Get().available()) << "no CJK font";
    TextLabel* label = nullptr;
    Image* box = nullptr;
    Build([&](Scene& s, SceneObject& canvas) {
        // Canvas units are 3 pixels each here.
        label = &ui::CreateLabel(s, "Hello", canvas, {0.5f, 1}, {0, -60}, {1500, 240}, "晚上好，小姐姐", 120);
        label->color = glm::vec4(0, 1, 0, 1);
        box = &ui::CreateImage(s, "Box", canvas, {0, 0}, {60, 60}, {300, 300}, glm::vec4(1, 0, 0, 1));
    });
    std::vector<uint8_t> px = Render();
    ScreenRect text = label->rectTransform().screenRect();
    int green = Lit(px, text, 1);
    // Seven glyphs of 40 pixels cover a good share of a 500 x 80 box, but far from all of it.
    EXPECT_GT(green, 1500);
    EXPECT_LT(green, int(text.size.x * text.size.y * 0.6f));
    EXPECT_EQ(Lit(px, text, 0), 0);
    ScreenRect boxRect = box->rectTransform().screenRect();
    EXPECT_EQ(Lit(px, boxRect, 0), int(boxRect.size.x * boxRect.size.y));
    EXPECT_EQ(Lit(px, ScreenRect{{300, 10}, {300, 150}}, 0) + Lit(px, ScreenRect{{300, 10}, {300, 150}}, 1),
              0);

    // Hidden, it leaves the background.
    label->object().SetActive(false);
    px = Render();
    EXPECT_EQ(Lit(px, text, 1), 0);
}

} // namespace

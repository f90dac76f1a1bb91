// nb-render-demo [--screenshot FILE] [--frames N] [--scene NAME] | --check-gles-shaders | --check-hold |
//                --check-edges | --check-smoothing-while-stretching | --check-batching | --check-rooms |
//                --check-character-shadow | --check-interface-picture | --print-context
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/GlApi.h"
#include <SDL.h>

#include "tests/engine/render/window/InterfaceLayers.h"

#include "content/demo/DemoScene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Window.h"
#include "engine/platform/WindowedRun.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuCounters.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Rooms.h"
#include "engine/render/Shaders.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiSystem.h"

namespace {

// The picture drawn so far, RGBA rows from the bottom.
std::vector<uint8_t> ReadFrame() {
    std::vector<uint8_t> pixels(size_t(nb::Screen::width) * nb::Screen::height * 4);
    glReadPixels(0, 0, nb::Screen::width, nb::Screen::height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// A run of the demo scene for `frames` frames, unpaced.
nb::WindowedOptions DemoRun(int frames) {
    nb::WindowedOptions options;
    options.startScene = "Demo";
    options.frames = frames;
    options.vsync = false;
    return options;
}

// Exit 0: every shader compiles as GLSL ES 3.00; 3: no ES context here; 1: a shader failed.
int CheckGlesShaders() {
    nb::WindowOptions options;
    options.gles = true;
    options.width = 64;
    options.height = 64;
    std::string error;
    auto window = nb::Window::Open(options, &error);
    if (!window) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 3;
    }
    int status = 0;
    // The shaders as written, every feature on (skinning too), and the plainest variant.
    const nb::shaders::SurfaceFeatures everything{true, true, true, true, true, true, true, true};
    for (const auto& source : nb::shaders::All())
        for (const std::string& defines :
             {std::string(), nb::shaders::LitDefines(0, false, false, false),
              nb::shaders::LitDefines(8, true, true, true, everything) + nb::shaders::ShadowDefines(true)}) {
            if (!nb::shaders::Build(source, true, &error, defines)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                status = 1;
            }
        }
    if (!nb::shaders::Build(nb::UiShader(), true, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        status = 1;
    }
    return status;
}

// Minimises the window after frame 2 and restores it 0.4 s later from another thread: no frame may
// run meanwhile, and the next frame's time must not include the pause. Exit 0 when both hold.
int CheckHold() {
    nb::WindowedOptions options = DemoRun(4);
    std::thread restorer;
    auto pausedAt = std::chrono::steady_clock::now();
    int frame = 0, status = 1;
    options.afterFrame = [&] {
        ++frame;
        if (frame == 2) {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_MINIMIZED;
            SDL_PushEvent(&e);
            pausedAt = std::chrono::steady_clock::now();
            restorer = std::thread([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                SDL_Event r{};
                r.type = SDL_WINDOWEVENT;
                r.window.event = SDL_WINDOWEVENT_RESTORED;
                SDL_PushEvent(&r);
            });
        } else if (frame == 3) {
            double away = std::chrono::duration<double>(std::chrono::steady_clock::now() - pausedAt).count();
            std::printf("away %.3f s, next frame time %.3f s\n", away, nb::Time::unscaledDeltaTime);
            status = away >= 0.39 && nb::Time::unscaledDeltaTime < 0.2f ? 0 : 1;
        }
        return true;
    };
    int run = nb::RunWindowed(options);
    if (restorer.joinable()) restorer.join();
    return run != 0 ? run : status;
}

// Share of pixels whose colour differs by more than `by` in a channel.
double Changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int by) {
    size_t changed = 0, pixels = a.size() / 4;
    for (size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a[i * 4 + c]) - int(b[i * 4 + c])) > by) {
                ++changed;
                break;
            }
    return double(changed) / double(pixels);
}

// Draws the demo's still view with hard edges, then smoothed. Exit 0 when smoothing changed some
// pixels (the edges) and left nearly all of the picture (the flat areas) as it was.
int CheckEdges() {
    nb::WindowedOptions options = DemoRun(6);
    int frame = 0, status = 1;
    std::vector<uint8_t> hard;
    options.afterFrame = [&] {
        nb::RenderSystem& render = nb::SceneManager::Active().System<nb::RenderSystem>();
        ++frame;
        if (frame == 1) render.edgeSmoothing = false;
        if (frame == 3) {
            hard = ReadFrame();
            render.edgeSmoothing = true;
        }
        if (frame == 5) {
            std::vector<uint8_t> smooth = ReadFrame();
            size_t changed = 0, pixels = smooth.size() / 4;
            for (size_t i = 0; i < pixels; ++i)
                for (int c = 0; c < 3; ++c)
                    if (std::abs(int(smooth[i * 4 + c]) - int(hard[i * 4 + c])) > 8) {
                        ++changed;
                        break;
                    }
            double share = double(changed) / double(pixels);
            std::printf("smoothing changed %.2f %% of the pixels\n", share * 100);
            status = changed > 200 && share < 0.15 ? 0 : 1;
            return false;
        }
        return true;
    };
    int run = nb::RunWindowed(options);
    return run != 0 ? run : status;
}

// Below full scale: the demo smoothed at the picture's size and then stretched, smoothed while it is
// stretched in one pass, and stretched unsmoothed. Exit 0 when the one pass looks like the two,
// still smooths the edges, and shades each window pixel once where the two passes shade it more.
int CheckSmoothingWhileStretching() {
    nb::WindowedOptions options = DemoRun(10);
    int frame = 0, status = 1;
    std::vector<uint8_t> twoPasses, onePass;
    uint64_t twoPassFragments = 0, onePassFragments = 0;
    auto postFragments = [](const nb::RenderSystem& render) {
        for (const auto& v : render.viewStats())
            if (v.name == "post") return v.fragments;
        return uint64_t(0);
    };
    options.afterFrame = [&] {
        nb::RenderSystem& render = nb::SceneManager::Active().System<nb::RenderSystem>();
        ++frame;
        if (frame == 1) {
            render.adaptiveRenderScale = false;
            render.renderScale = 0.75f;
            render.smoothWhileStretching = false;
            render.countFragments = true;
        }
        if (frame == 3) {
            twoPasses = ReadFrame();
            twoPassFragments = postFragments(render);
            render.smoothWhileStretching = true;
        }
        if (frame == 5) {
            onePass = ReadFrame();
            onePassFragments = postFragments(render);
            render.edgeSmoothing = false;
        }
        if (frame == 7) {
            std::vector<uint8_t> hard = ReadFrame();
            double off = Changed(twoPasses, onePass, 24), smoothed = Changed(hard, onePass, 8);
            const uint64_t pixels = uint64_t(nb::Screen::width) * uint64_t(nb::Screen::height);
            std::printf("one pass differs from two on %.3f %% of the pixels, smooths %.2f %%; post fragments "
                        "%.2f a pixel in one pass, %.2f in two\n",
                        off * 100, smoothed * 100, double(onePassFragments) / double(pixels),
                        double(twoPassFragments) / double(pixels));
            // Fragment counts only where the driver has them.
            bool fewer = twoPassFragments == 0 || onePassFragments * 5 < twoPassFragments * 4;
            status = off < 0.01 && smoothed > 0.0005 && fewer ? 0 : 1;
            return false;
        }
        return true;
    };
    int run = nb::RunWindowed(options);
    return run != 0 ? run : status;
}

// A ball that moves (so it casts into the characters' map) hangs in front of the camera. Exit 0 when
// the map kept from the frame before gives the picture a fresh one gives, a move of the ball is seen
// at once, and the map fitted to the view shows the shadow as the full-size one does.
int CheckCharacterShadow() {
    nb::WindowedOptions options = DemoRun(16);
    int frame = 0, status = 1, fittedTexels = 0;
    nb::Transform* ball = nullptr;
    glm::vec3 a{0}, b{0};
    std::vector<uint8_t> kept, fresh, moved, full;
    options.afterFrame = [&] {
        nb::RenderSystem& render = nb::SceneManager::Active().System<nb::RenderSystem>();
        render.adaptiveRenderScale = false;
        ++frame;
        if (frame == 1) {
            nb::Transform& eye = nb::Camera::main()->transform();
            nb::SceneObject& o = nb::SceneManager::Active().CreateObject("Ball");
            a = eye.position() + eye.forward() * 2.5f - eye.up() * 0.6f;
            b = a + eye.right() * 0.35f;
            o.transform().SetPosition(b);
            o.AddComponent<nb::MeshRenderer>(nb::Mesh::Sphere(0.25f, 16, 12),
                                             nb::Material::Make({0.9f, 0.9f, 0.9f, 1}, "Ball"));
            ball = &o.transform();
        }
        if (frame == 3) ball->SetPosition(a); // moving: in the characters' map from here on
        if (frame == 6) kept = ReadFrame();   // the map of frame 4, kept since
        if (frame == 6) render.characterShadowKept = false;
        if (frame == 8) {
            fresh = ReadFrame();
            render.characterShadowKept = true;
            ball->SetPosition(b);
        }
        if (frame == 9) {
            moved = ReadFrame();
            fittedTexels = render.characterShadowTexels();
            render.characterShadowFitted = false;
        }
        if (frame == 11) {
            full = ReadFrame();
            render.characterShadowFitted = true;
            render.viewDimmed = true; // as under a backdrop, for the next frame's 3D
            render.dimmedCharacterShadowScale = 0.5f;
        }
        if (frame == 12) {
            // Under a dimmed view, at half the scale, half the texels a side.
            double keptOff = Changed(kept, fresh, 0), move = Changed(fresh, moved, 24),
                   fitOff = Changed(moved, full, 24);
            std::printf("kept map differs on %.3f %%, the move changed %.2f %%, the fitted map differs on "
                        "%.3f %% (texels %d, %d under a dimmed view)\n",
                        keptOff * 100, move * 100, fitOff * 100, fittedTexels,
                        render.characterShadowTexels());
            status = keptOff == 0 && move > 0.002 && fitOff < 0.003 && fittedTexels < 1024 &&
                             render.characterShadowTexels() == fittedTexels / 2
                         ? 0
                         : 1;
            return false;
        }
        return true;
    };
    int run = nb::RunWindowed(options);
    return run != 0 ? run : status;
}

// Two see-through full-screen layers and a card over the demo: an interface of many layers. Exit 0
// when, still, it is shown from its picture and looks as drawn layer by layer, and a change to it
// shows on the next frame.
int CheckInterfacePicture() {
    nb::WindowedOptions options = DemoRun(14);
    int frame = 0, status = 1;
    nb::SceneObject* card = nullptr;
    std::vector<uint8_t> layered, fromPicture;
    options.afterFrame = [&] {
        nb::Scene& scene = nb::SceneManager::Active();
        nb::UiSystem& ui = scene.System<nb::UiSystem>();
        scene.System<nb::RenderSystem>().adaptiveRenderScale = false;
        ++frame;
        if (frame == 1) {
            // The 3D stands still too, so two frames differ only where the interface does.
            for (nb::Light* l : scene.FindComponents<nb::Light>()) l->shadows = false;
            card = &nb::test::AddInterfaceLayers(scene);
            ui.cacheStillInterface = false;
        }
        if (frame == 5) {
            layered = ReadFrame();
            ui.cacheStillInterface = true;
        }
        if (frame == 8) {
            fromPicture = ReadFrame();
            card->SetActive(false);
        }
        if (frame == 9) {
            std::vector<uint8_t> changed = ReadFrame();
            double off = Changed(layered, fromPicture, 2), shown = Changed(fromPicture, changed, 24);
            std::printf("from its picture: %s, differs from the layers on %.3f %% of the pixels; the change "
                        "showed on %.1f %%\n",
                        ui.drewFromPicture() ? "yes" : "no", off * 100, shown * 100);
            status = off < 0.001 && shown > 0.1 ? 0 : 1;
            return false;
        }
        if (frame == 8 && !ui.drewFromPicture()) {
            std::printf("the still interface was drawn layer by layer\n");
            return false;
        }
        return true;
    };
    int run = nb::RunWindowed(options);
    return run != 0 ? run : status;
}

// A card over a backdrop, the backdrop folded into the 3D's smoothing pass: drawn layer by layer and
// from the picture, and with the tint under the backdrop too (it takes the veil). Exit 0 when both look as
// the layers drawn over the view, and the picture, shown only where the card is, takes most of a screen of
// fragments less.
int CheckBackdropFolded() {
    nb::WindowedOptions options = DemoRun(40);
    int frame = 0, status = 1;
    std::vector<uint8_t> layered, foldedLayers, tintLayered;
    double off = 0, pictureFragments = 0, foldedFragments = 0;
    nb::GpuCounters counters;
    options.afterFrame = [&] {
        nb::Scene& scene = nb::SceneManager::Active();
        nb::UiSystem& ui = scene.System<nb::UiSystem>();
        nb::RenderSystem& render = scene.System<nb::RenderSystem>();
        render.adaptiveRenderScale = false;
        const double pixels = double(nb::Screen::width) * nb::Screen::height;
        ++frame;
        // Five frames a setting: still by then, the picture (if any) made, the last frame counted.
        struct Setting {
            bool fold, picture;
        };
        const Setting settings[] = {{false, false}, {false, true},  {true, false},
                                    {true, true},   {false, false}, {true, true}};
        const int phase = (frame - 1) / 5, at = (frame - 1) % 5;
        if (frame == 1) {
            for (nb::Light* l : scene.FindComponents<nb::Light>()) l->shadows = false;
            nb::test::AddInterfaceLayers(scene, false);
        }
        if (frame == 21) nb::test::AddInterfaceLayers(scene, true); // a tint over it: the backdrop under
        if (at == 0) {
            ui.foldBackdrop = settings[phase].fold;
            ui.cacheStillInterface = settings[phase].picture;
        }
        if (at == 3) counters.Begin();
        if (at != 4) return true;
        counters.End();
        const double fragments = double(counters.fragments()) / pixels;
        if (phase == 0) layered = ReadFrame();
        if (phase == 1) pictureFragments = fragments;
        if (phase == 2) foldedLayers = ReadFrame();
        if (phase == 3) {
            foldedFragments = fragments;
            off = std::max({Changed(layered, foldedLayers, 2), Changed(layered, ReadFrame(), 2),
                            ui.drewFromPicture() && render.laidVeil().a > 0 ? 0.0 : 1.0});
        }
        if (phase == 4) tintLayered = ReadFrame();
        if (phase == 5) {
            off = std::max({off, Changed(tintLayered, ReadFrame(), 2), render.laidVeil().a > 0 ? 0.0 : 1.0});
            std::printf("folded: differs from the layers on %.3f %% at most; fragments a pixel %.2f, folded "
                        "%.2f\n",
                        off * 100, pictureFragments, foldedFragments);
            status = off < 0.001 && foldedFragments < pictureFragments - 0.6 ? 0 : 1;
            return false;
        }
        return true;
    };
    int run = nb::RunWindowed(options);
    return run != 0 ? run : status;
}

// Draws the demo's still view with every renderer on its own, then with static batching. Exit 0 when
// batching took draws away and left the picture as it was.
int CheckBatching() {
    nb::WindowedOptions options = DemoRun(6);
    int frame = 0, status = 1, separateDraws = 0;
    std::vector<uint8_t> separate;
    options.afterFrame = [&] {
        nb::RenderSystem& render = nb::SceneManager::Active().System<nb::RenderSystem>();
        ++frame;
        if (frame == 1) {
            render.staticBatching = false;
            // A row of blocks of one paint in front of the camera: what batching merges.
            nb::Scene& scene = nb::SceneManager::Active();
            nb::Transform& eye = nb::Camera::main()->transform();
            auto paint = nb::Material::Make({0.8f, 0.6f, 0.3f, 1}, "Blocks");
            auto box = nb::Mesh::Box(glm::vec3(0.25f));
            for (int i = 0; i < 12; ++i) {
                nb::SceneObject& o = scene.CreateObject("Block" + std::to_string(i));
                o.transform().SetPosition(eye.position() + eye.forward() * 3.0f +
                                          eye.right() * ((i - 5.5f) * 0.3f));
                o.AddComponent<nb::MeshRenderer>(box, paint);
            }
        }
        if (frame == 3) {
            separate = ReadFrame();
            separateDraws = render.drawCalls();
            render.staticBatching = true;
        }
        if (frame == 5) {
            std::vector<uint8_t> batched = ReadFrame();
            size_t changed = 0, pixels = batched.size() / 4;
            for (size_t i = 0; i < pixels; ++i)
                for (int c = 0; c < 3; ++c)
                    if (std::abs(int(batched[i * 4 + c]) - int(separate[i * 4 + c])) > 8) {
                        ++changed;
                        break;
                    }
            double share = double(changed) / double(pixels);
            std::printf("draws %d separately, %d batched; %.3f %% of the pixels changed\n", separateDraws,
                        render.drawCalls(), share * 100);
            status = render.drawCalls() < separateDraws && share < 0.005 ? 0 : 1;
            return false;
        }
        return true;
    };
    int run = nb::RunWindowed(options);
    return run != 0 ? run : status;
}

// Three rooms in a row ahead of the camera, far from the demo's own things: a doorway into the second,
// none into the third. A ball in the second shows through the doorway, one beside it is hidden behind
// the wall, one in the third behind two walls. Exit 0 when the rooms leave the picture as it was and
// took the hidden balls' draws away.
int CheckRooms() {
    nb::WindowedOptions options = DemoRun(8);
    int frame = 0, status = 1, allDraws = 0;
    std::vector<uint8_t> all;
    options.afterFrame = [&] {
        nb::Scene& scene = nb::SceneManager::Active();
        nb::RenderSystem& render = scene.System<nb::RenderSystem>();
        ++frame;
        if (frame == 1) {
            render.adaptiveRenderScale = false;
            render.roomCulling = false;
            const glm::vec3 base(0, 0, 200);
            nb::Transform& eye = nb::Camera::main()->transform();
            eye.SetPosition(base + glm::vec3(0, 1.5f, 0));
            eye.SetEulerAngles({0, 0, 0});
            auto box = [&](const char* name, glm::vec3 lo, glm::vec3 hi) {
                nb::SceneObject& o = scene.CreateObject(name);
                o.transform().SetPosition(base + (lo + hi) * 0.5f);
                o.AddComponent<nb::MeshRenderer>(nb::Mesh::Box(hi - lo),
                                                 nb::Material::Make({0.8f, 0.75f, 0.7f, 1}, "Wall"));
            };
            box("LeftOfTheDoor", {-3, 0, 1.95f}, {-0.5f, 3, 2.05f});
            box("RightOfTheDoor", {0.5f, 0, 1.95f}, {3, 3, 2.05f});
            box("OverTheDoor", {-0.5f, 2, 1.95f}, {0.5f, 3, 2.05f});
            box("FarWall", {-3, 0, 5.95f}, {3, 3, 6.05f});
            auto ball = [&](const char* name, glm::vec3 at, glm::vec4 colour) {
                nb::SceneObject& o = scene.CreateObject(name);
                o.transform().SetPosition(base + at);
                o.AddComponent<nb::MeshRenderer>(nb::Mesh::Sphere(0.3f, 16, 12),
                                                 nb::Material::Make(colour, name));
            };
            ball("Seen", {0, 1, 4}, {0.9f, 0.2f, 0.2f, 1});
            ball("BehindTheWall", {2.2f, 1, 4}, {0.2f, 0.9f, 0.2f, 1});
            ball("InTheThirdRoom", {0, 1, 8}, {0.2f, 0.2f, 0.9f, 1});
            ball("Near", {-1.5f, 1, 1}, {0.9f, 0.9f, 0.2f, 1});
            auto space = [&](const char* name, glm::vec3 lo, glm::vec3 hi, bool doorway) {
                nb::SceneObject& o = scene.CreateObject(name);
                o.transform().SetPosition(base + (lo + hi) * 0.5f);
                if (doorway)
                    o.AddComponent<nb::Doorway>().size = hi - lo;
                else
                    o.AddComponent<nb::Room>().size = hi - lo;
            };
            space("First", {-3, 0, -1}, {3, 3, 2}, false);
            space("Second", {-3, 0, 2}, {3, 3, 6}, false);
            space("Third", {-3, 0, 6}, {3, 3, 10}, false);
            space("Door", {-0.5f, 0, 1.9f}, {0.5f, 2, 2.1f}, true);
        }
        if (frame == 4) {
            all = ReadFrame();
            allDraws = render.drawCalls();
            render.roomCulling = true;
        }
        if (frame == 6) {
            std::vector<uint8_t> culled = ReadFrame();
            double off = Changed(all, culled, 2);
            std::printf("draws %d without the rooms, %d with; %.3f %% of the pixels changed\n", allDraws,
                        render.drawCalls(), off * 100);
            status = off == 0 && render.drawCalls() <= allDraws - 2 ? 0 : 1;
            return false;
        }
        return true;
    };
    int run = nb::RunWindowed(options);
    return run != 0 ? run : status;
}

// Opens a window as the game does and prints which kind of context it got and its version.
int PrintContext() {
    std::string error;
    auto window = nb::Window::Open(nb::WindowOptions{}, &error);
    if (!window) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 3;
    }
    std::printf("context %s: %s\n", nb::gl::IsDesktopGl() ? "desktop" : "es",
                reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    RegisterDemoScene();
    nb::WindowedOptions options;
    options.startScene = "Demo";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--check-gles-shaders") return CheckGlesShaders();
        if (arg == "--print-context") return PrintContext();
        if (arg == "--check-hold") return CheckHold();
        if (arg == "--check-edges") return CheckEdges();
        if (arg == "--check-smoothing-while-stretching") return CheckSmoothingWhileStretching();
        if (arg == "--check-batching") return CheckBatching();
        if (arg == "--check-rooms") return CheckRooms();
        if (arg == "--check-character-shadow") return CheckCharacterShadow();
        if (arg == "--check-interface-picture") return CheckInterfacePicture();
        if (arg == "--check-backdrop-folded") return CheckBackdropFolded();
        if (arg == "--screenshot" && hasValue)
            options.screenshotPath = argv[++i];
        else if (arg == "--frames" && hasValue)
            options.frames = std::atoi(argv[++i]);
        else if (arg == "--scene" && hasValue)
            options.startScene = argv[++i];
        else {
            std::fprintf(stderr, "nb-render-demo: unknown or incomplete argument '%s'\n", arg.c_str());
            return 2;
        }
    }
    return nb::RunWindowed(options);
}

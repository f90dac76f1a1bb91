// The game's own frames in a real window, measured against a yardstick a phone's GPU shares with
// llvmpipe: one full-screen lit pass. Run under Xvfb 1280x720 with LP_NUM_THREADS=2:
//   tools/xvfb.sh 1280x720x24 build/release/bench/nightbite-bench --benchmark_filter=BM_RenderHome
// Each figure is the median of alternating blocks (game frames, then reference passes), so the
// load other processes put on the machine falls on both sides alike.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/GlApi.h"
#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "content/scenes/LevelScenes.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Window.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/GpuCounters.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shaders.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiBatch.h"
#include "engine/ui/UiSystem.h"
#include "game/levelflow/GameManager.h"
#include "game/levelflow/GamePlayUIManager.h"
#include "game/player/PlayerManager.h"
#include "game/woman/Woman.h"

namespace {

using namespace nb;

constexpr float kFrame = 1.0f / 60;

// One quad over the whole window, with a texture and the moon's light, through the renderer's lit
// shader without lamps or shadows: the cheapest pass that still lights every pixel as the game does.
class LitPass {
public:
    bool Build(std::string* error) {
        program_ = shaders::Build(shaders::Lit(), !gl::IsDesktopGl(), error,
                                  shaders::LitDefines(0, false, true, false, {}));
        if (!program_) return false;
        // Position, normal, uv; the normal faces the camera.
        const float quad[] = {-1, -1, 0.5f, 0, 0, -1, 0, 0, 1,  -1, 0.5f, 0, 0, -1, 1, 0,
                              1,  1,  0.5f, 0, 0, -1, 1, 1, -1, 1,  0.5f, 0, 0, -1, 0, 1};
        const unsigned indices[] = {0, 1, 2, 0, 2, 3};
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        GLuint buffers[2];
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
        for (int a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                              reinterpret_cast<void*>(3 * sizeof(float)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                              reinterpret_cast<void*>(6 * sizeof(float)));
        glBindVertexArray(0);
        // A 256² checker of two warm tones, mipmapped as the game's textures are.
        std::vector<unsigned char> texels(256 * 256 * 4);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                unsigned char* t = &texels[size_t(y * 256 + x) * 4];
                bool light = ((x / 16) ^ (y / 16)) & 1;
                t[0] = light ? 200 : 120, t[1] = light ? 170 : 90, t[2] = light ? 140 : 70, t[3] = 255;
            }
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(program_);
        auto at = [&](const char* name) { return glGetUniformLocation(program_, name); };
        const glm::mat4 identity(1);
        const glm::mat3 normals(1);
        for (const char* m : {"uModel", "uViewProjection", "uShadowMatrix", "uCharacterShadowMatrix"})
            glUniformMatrix4fv(at(m), 1, GL_FALSE, glm::value_ptr(identity));
        glUniformMatrix3fv(at("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normals));
        glUniform4f(at("uColor"), 1, 1, 1, 1);
        glUniform3f(at("uEmission"), 0, 0, 0);
        glUniform1f(at("uShininess"), 24);
        glUniform1f(at("uSpecular"), 0.2f);
        glUniform3f(at("uCameraPosition"), 0, 0, -1);
        glUniform3f(at("uAmbient"), 0.10f, 0.09f, 0.11f);
        glm::vec3 moon = glm::normalize(glm::vec3(0.3f, -0.4f, 1));
        glUniform3fv(at("uDirectionalDirection"), 1, glm::value_ptr(moon));
        glUniform3f(at("uDirectionalColor"), 0.6f, 0.65f, 0.8f);
        glUniform1i(at("uTexture"), 0);
        glUseProgram(0);
        return true;
    }
    ~LitPass() {
        if (program_) glDeleteProgram(program_);
        if (texture_) glDeleteTextures(1, &texture_);
        if (vao_) glDeleteVertexArrays(1, &vao_);
    }
    void Draw() const {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, Screen::width, Screen::height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(program_);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glBindVertexArray(vao_);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
        glUseProgram(0);
    }

private:
    GLuint program_ = 0, vao_ = 0, texture_ = 0;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v[(v.size() - 1) / 2] + v[v.size() / 2]) / 2;
}

// Milliseconds per frame over `frames` frames of `draw`, each presented, the GPU finished at the end.
double MsPerFrame(Window& window, int frames, const std::function<void()>& draw) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        draw();
        window.Swap();
    }
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
           frames;
}

void GameFrame() {
    SceneManager::RunFrame(kFrame, true);
}

struct Bench {
    std::unique_ptr<Window> window;
    LitPass reference;
    std::function<void()> beforeFrame; // keeps a scene as it is measured (the battle's mosquito alive)
    void Frame() const {
        if (beforeFrame) beforeFrame();
        GameFrame();
    }
};

// A window and the reference pass; null, with the benchmark skipped, where there is no display.
std::unique_ptr<Bench> Open(benchmark::State& state) {
    setenv("LP_NUM_THREADS", "2", 0); // llvmpipe's thread count, unless the caller chose one
    WindowOptions options;
    options.vsync = false;
    std::string error;
    auto bench = std::make_unique<Bench>();
    bench->window = Window::Open(options, &error);
    if (!bench->window) {
        state.SkipWithError(("no display (run it under tools/xvfb.sh 1280x720x24): " + error).c_str());
        return nullptr;
    }
    if (!bench->reference.Build(&error)) {
        state.SkipWithError(("the lit shader does not build: " + error).c_str());
        return nullptr;
    }
    PreferenceStore::Global().Close(); // in memory: the benchmark stores nothing
    Time::Reset();
    SceneManager::Shutdown();
    RegisterLevelScenes();
    return bench;
}

void Settle(const Bench& b, int frames) {
    for (int i = 0; i < frames; ++i) {
        b.Frame();
        b.window->Swap();
    }
}

// The frame in reference passes (median of alternating blocks), and the same blocks' frame times.
struct Timing {
    double ratio = 0, frameMs = 0, passMs = 0;
};
Timing Measure(const Bench& b, const std::function<void()>& frame, int blocks = 12) {
    std::vector<double> ratios, frames, passes;
    for (int block = 0; block < blocks; ++block) {
        double frameMs = MsPerFrame(*b.window, 12, frame);
        double passMs = MsPerFrame(*b.window, 30, [&] { b.reference.Draw(); });
        ratios.push_back(frameMs / passMs);
        frames.push_back(frameMs);
        passes.push_back(passMs);
    }
    return {Median(ratios), Median(frames), Median(passes)};
}

// Fragment-shader invocations and triangles of one frame, over the window's pixels.
struct Work {
    double fragmentsPerPixel = 0, triangles = 0;
};
Work Count(const Bench& b, const std::function<void()>& frame) {
    GpuCounters counters;
    counters.Begin();
    frame();
    counters.End();
    b.window->Swap();
    return {double(counters.fragments()) / (double(Screen::width) * Screen::height),
            double(counters.primitives())};
}

// Everything one view reports: the yardstick, fragments, and draws and triangles by view (the
// renderer's shadow maps, cameras and post pass, then the interface).
void ReportAtScale(benchmark::State& state, const Bench& b, const std::string& prefix);
// At full scale, then at the adaptive render scale's floor (where a GPU as slow as this one goes).
void Report(benchmark::State& state, const Bench& b, const std::string& prefix) {
    RenderSystem& render = SceneManager::Active().System<RenderSystem>();
    render.adaptiveRenderScale = false;
    render.renderScale = 1;
    Settle(b, 2);
    ReportAtScale(state, b, prefix);
    render.renderScale = render.renderScaleFloor();
    Settle(b, 2);
    ReportAtScale(state, b, prefix + "floor_");
    state.counters[prefix + "floor_render_scale"] = render.renderScale;
    render.renderScale = 1;
    render.adaptiveRenderScale = true;
}

void ReportAtScale(benchmark::State& state, const Bench& b, const std::string& prefix) {
    if (!GpuCounters::Available()) state.SkipWithError("no pipeline statistics queries on this driver");
    auto frame = [&] { b.Frame(); };
    Timing t = Measure(b, frame);
    Work whole = Count(b, frame);
    Work pass = Count(b, [&] { b.reference.Draw(); });
    Scene& scene = SceneManager::Active();
    RenderSystem* render = scene.FindSystem<RenderSystem>();
    if (render) render->countFragments = true;
    b.Frame();
    b.window->Swap();
    if (render) render->countFragments = false;
    double pixels = double(Screen::width) * Screen::height;
    double viewFragments = 0;
    int draws = 0;
    if (render)
        for (const RenderSystem::ViewStats& v : render->viewStats()) {
            std::string name = prefix + "view_" + v.name;
            std::replace(name.begin(), name.end(), ' ', '_');
            state.counters[name + "_draws"] += v.draws;
            state.counters[name + "_triangles"] += double(v.triangles);
            state.counters[name + "_fragments_per_pixel"] += double(v.fragments) / pixels;
            viewFragments += double(v.fragments);
            draws += v.draws;
        }
    if (UiSystem* ui = scene.FindSystem<UiSystem>()) {
        UiBatch batch;
        ui->BuildBatch(batch);
        state.counters[prefix + "view_ui_draws"] = double(batch.commands().size());
        state.counters[prefix + "view_ui_triangles"] = double(batch.vertices().size() / 3);
        state.counters[prefix + "view_ui_fragments_per_pixel"] =
            whole.fragmentsPerPixel - viewFragments / pixels;
        draws += int(batch.commands().size());
    }
    state.counters[prefix + "frame_to_lit_pass"] = t.ratio;
    state.counters[prefix + "frame_ms"] = t.frameMs;
    state.counters[prefix + "fragments_per_pixel"] = whole.fragmentsPerPixel;
    state.counters[prefix + "draws"] = draws;
    state.counters[prefix + "triangles"] = whole.triangles;
    state.counters["lit_pass_ms"] = t.passMs;
    state.counters["lit_pass_fragments_per_pixel"] = pass.fragmentsPerPixel;
    state.counters["width"] = Screen::width;
    state.counters["height"] = Screen::height;
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) state.counters["load"] = load[0];
}

// A level opens with its task card over the view; the same frame once the player closed it.
void ReportCardThenPlay(benchmark::State& state, const Bench& b) {
    Settle(b, 120); // the card in, the navigation built
    Report(state, b, "card_");
    GamePlayUIManager::instance->ShowTaskUI(); // the card's close button
    Settle(b, 60);                             // the card gone
    Report(state, b, "");
}

// The first level as it idles: her asleep in bed, the HUD over the bedroom.
void BM_RenderHome(benchmark::State& state) {
    auto b = Open(state);
    if (!b) return;
    PreferenceStore::Global().SetInt("SelectLevel", 0);
    SceneManager::LoadSceneNow("TaskMode");
    for (auto _ : state) ReportCardThenPlay(state, *b);
    SceneManager::Shutdown();
}
BENCHMARK(BM_RenderHome)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The battle with her hunting the mosquito, which is kept circling her, alive.
void OpenBattle(Bench& b) {
    SceneManager::LoadSceneNow("BattleMode");
    Woman* woman = SceneManager::Active().FindComponent<Woman>();
    PlayerManager* player = GameManager::instance->player->GetComponent<PlayerManager>();
    player->fleeTime = 1e9f;
    glm::vec3 centre = woman->transform().position();
    b.beforeFrame = [player, centre, frame = 0]() mutable {
        float t = float(frame++) * kFrame;
        float radius = 1.5f + 0.9f * std::sin(t * 0.7f);
        player->transform().SetPosition(
            centre + glm::vec3(radius * std::sin(t * 0.5f), 1.1f, radius * std::cos(t * 0.5f)));
        player->SetHp(100);
    };
}

// The battle.
void BM_RenderHomeBattle(benchmark::State& state) {
    auto b = Open(state);
    if (!b) return;
    OpenBattle(*b);
    for (auto _ : state) ReportCardThenPlay(state, *b);
    SceneManager::Shutdown();
}
BENCHMARK(BM_RenderHomeBattle)
    ->Name("BM_RenderHome/battle")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The budget's steps, in the order they were taken: each is switched on over the ones before it.
struct Step {
    const char* name;
    std::function<void(RenderSystem&, bool)> set;
};
void CacheStillInterface(bool on) {
    if (UiSystem* ui = SceneManager::Active().FindSystem<UiSystem>()) ui->cacheStillInterface = on;
}

const std::vector<Step>& Steps() {
    static const std::vector<Step> steps{
        {"her_shadow_fitted_and_kept",
         [](RenderSystem& r, bool on) { r.characterShadowFitted = r.characterShadowKept = on; }},
        {"two_lamps_a_draw_the_rest_folded", [](RenderSystem& r, bool on) { r.lampsPerDraw = on ? 2 : 8; }},
        {"render_scale_at_floor_smoothed_there",
         [](RenderSystem& r, bool on) {
             r.adaptiveRenderScale = false;
             r.renderScale = on ? r.minRenderScale : 1;
         }},
        {"still_interface_from_its_picture", [](RenderSystem&, bool on) { CacheStillInterface(on); }},
        {"smoothing_one_texel_each_way", [](RenderSystem& r, bool on) { r.edgeSmoothingFarTaps = !on; }},
        {"smoothed_while_stretched", [](RenderSystem& r, bool on) { r.smoothWhileStretching = on; }},
        {"rooms_seen_through_doorways", [](RenderSystem& r, bool on) { r.roomCulling = on; }},
        {"dimmed_view_floor",
         [](RenderSystem& r, bool on) {
             if (on && r.viewDimmed) r.renderScale = r.dimmedMinRenderScale;
         }},
        {"backdrop_in_the_smoothing_pass_card_over_its_rect",
         [](RenderSystem&, bool on) {
             if (UiSystem* ui = SceneManager::Active().FindSystem<UiSystem>()) ui->foldBackdrop = on;
         }},
    };
    return steps;
}

// What the budget would take beyond the steps, each alone over all of them: what it costs in looks.
struct WhatIf {
    const char* name;
    std::function<void(Scene&, bool)> set;
};
const std::vector<WhatIf>& WhatIfs() {
    static const std::vector<WhatIf> whatIfs{
        {"if_render_scale_067",
         [](Scene& s, bool on) {
             if (on) s.System<RenderSystem>().renderScale = 0.67f;
         }},
        {"if_her_map_half_the_texels_under_a_dimmed_view",
         [](Scene& s, bool on) { s.System<RenderSystem>().dimmedCharacterShadowScale = on ? 0.5f : 1; }},
        {"if_no_edge_smoothing", [](Scene& s, bool on) { s.System<RenderSystem>().edgeSmoothing = !on; }},
        {"if_no_moon_shadows",
         [](Scene& s, bool on) {
             for (Light* l : s.FindComponents<Light>())
                 if (l->type == LightType::Directional) l->shadows = !on;
         }},
        {"if_no_interface",
         [](Scene& s, bool on) {
             static std::vector<Canvas*> hidden;
             if (on)
                 for (Canvas* c : s.FindComponents<Canvas>())
                     if (c->enabled()) {
                         c->SetEnabled(false);
                         hidden.push_back(c);
                     }
             if (!on) {
                 for (Canvas* c : hidden) c->SetEnabled(true);
                 hidden.clear();
             }
         }},
    };
    return whatIfs;
}

// Each step's gain in one run: the frame with none of the steps, then with each added, then each
// what-if over all of them, in alternating blocks with the reference pass.
void ReportSteps(benchmark::State& state, const Bench& b, const std::string& prefix) {
    Scene& scene = SceneManager::Active();
    RenderSystem& render = scene.System<RenderSystem>();
    const std::vector<Step>& steps = Steps();
    const std::vector<WhatIf>& whatIfs = WhatIfs();
    const size_t configs = steps.size() + 1 + whatIfs.size();
    auto use = [&](size_t config) {
        size_t taken = std::min(config, steps.size());
        for (size_t i = 0; i < steps.size(); ++i) steps[i].set(render, i < taken);
        for (size_t i = 0; i < whatIfs.size(); ++i) whatIfs[i].set(scene, config == steps.size() + 1 + i);
        Settle(b, 2);
    };
    auto name = [&](size_t config) {
        return prefix + std::to_string(config) + "_" +
               (config == 0              ? "before"
                : config <= steps.size() ? steps[config - 1].name
                                         : whatIfs[config - steps.size() - 1].name);
    };
    std::vector<std::vector<double>> ratios(configs);
    for (int block = 0; block < 8; ++block)
        for (size_t config = 0; config < configs; ++config) {
            use(config);
            double frameMs = MsPerFrame(*b.window, 10, [&] { b.Frame(); });
            double passMs = MsPerFrame(*b.window, 20, [&] { b.reference.Draw(); });
            ratios[config].push_back(frameMs / passMs);
        }
    for (size_t config = 0; config < configs; ++config) {
        use(config);
        state.counters[name(config) + "_frame_to_lit_pass"] = Median(ratios[config]);
        state.counters[name(config) + "_fragments_per_pixel"] =
            Count(b, [&] { b.Frame(); }).fragmentsPerPixel;
    }
    use(steps.size());
}

void BM_RenderHomeSteps(benchmark::State& state) {
    auto b = Open(state);
    if (!b) return;
    for (auto _ : state) {
        PreferenceStore::Global().SetInt("SelectLevel", 0);
        SceneManager::LoadSceneNow("TaskMode");
        Settle(*b, 120);
        GamePlayUIManager::instance->ShowTaskUI();
        Settle(*b, 60);
        ReportSteps(state, *b, "level_");
        OpenBattle(*b);
        Settle(*b, 120);
        ReportSteps(state, *b, "battle_card_");
        b->beforeFrame = nullptr;
        SceneManager::LoadSceneNow("MainMenu");
        Settle(*b, 120);
        ReportSteps(state, *b, "menu_");
    }
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) state.counters["load"] = load[0];
    SceneManager::Shutdown();
}
BENCHMARK(BM_RenderHomeSteps)
    ->Name("BM_RenderHome/steps")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The main menu: her in her corner of the bedroom behind the menu panel.
void BM_RenderHomeMenu(benchmark::State& state) {
    auto b = Open(state);
    if (!b) return;
    SceneManager::LoadSceneNow("MainMenu");
    Settle(*b, 120);
    for (auto _ : state) Report(state, *b, "");
    SceneManager::Shutdown();
}
BENCHMARK(BM_RenderHomeMenu)
    ->Name("BM_RenderHome/menu")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

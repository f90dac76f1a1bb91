#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "content/scenes/LevelScenes.h"
#include "content/ui/Theme.h"
#include "content/woman/WomanPrefab.h"
#include "engine/anim/Animator.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Control.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScriptControl.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiSystem.h"
#include "game/levelflow/GamePlayUIManager.h"

using namespace nb;

namespace {

// The user interface of a screen drawn on the CPU from the same triangles the renderer gets, to
// read each label against what lies behind it. The home behind the screens is not drawn here: where
// it shows through, it is taken once as the darkest and once as the brightest it gets (a lit
// headboard), and a label must read on both. An outline counts as what is behind light text only
// where the home shows through (light text with a dark ring reads over a busy picture); over a
// card or a bar the fill itself must give the contrast.
const glm::vec3 kDarkHome{0.05f, 0.05f, 0.09f}, kBrightHome{0.86f, 0.80f, 0.74f};
constexpr float kMinimum = 4.5f;

using theme::Contrast;

glm::vec4 Sample(const UiTexture& texture, glm::vec2 uv) {
    auto at = [](float t, int size) { return std::clamp(int(t * size), 0, size - 1); };
    if (texture.glyphAtlas) {
        const std::vector<uint8_t>& px = GlyphAtlas::Get().pixels();
        int x = at(uv.x, GlyphAtlas::kSize), y = at(uv.y, GlyphAtlas::kSize);
        return {1, 1, 1, px[size_t(y) * GlyphAtlas::kSize + x] / 255.0f};
    }
    if (texture.sprite && texture.sprite->width > 0) {
        const Sprite& s = *texture.sprite;
        const uint8_t* p = &s.rgba[(size_t(at(uv.y, s.height)) * s.width + at(uv.x, s.width)) * 4];
        return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
    }
    if (texture.glTexture) return glm::vec4(0); // a camera's picture: the home shows there
    return glm::vec4(1);
}

// Every graphic of the scene's canvases in drawing order, with its triangles.
struct Drawn {
    Graphic* graphic;
    int first, last; // vertices
};
struct Frame {
    UiBatch batch;
    std::vector<Drawn> drawn;
    std::vector<UiTexture> textureOf; // per vertex
};

void Collect(SceneObject& o, Frame& frame) {
    if (!o.activeInHierarchy()) return;
    for (Graphic* g : o.GetComponents<Graphic>()) {
        if (!g->enabled()) continue;
        RectTransform::Frame f = g->rectTransform().ComputeFrame();
        glm::vec2 a = f.origin + f.scale * f.rectMin, b = f.origin + f.scale * (f.rectMin + f.rectSize);
        int first = int(frame.batch.vertices().size());
        g->Draw(frame.batch, GraphicPlace{ScreenRect{glm::min(a, b), glm::abs(b - a)}, f.scale});
        frame.drawn.push_back({g, first, int(frame.batch.vertices().size())});
    }
    for (int i = 0; i < o.ChildCount(); ++i) Collect(o.Child(i), frame);
}

Frame Draw(Scene& scene) {
    scene.System<UiSystem>().Layout();
    Frame frame;
    for (SceneObject* root : scene.roots())
        if (Canvas* canvas = root->GetComponent<Canvas>(); canvas && canvas->enabled()) Collect(*root, frame);
    frame.textureOf.resize(frame.batch.vertices().size());
    for (const UiBatch::Command& c : frame.batch.commands())
        for (int v = c.firstVertex; v < c.firstVertex + c.vertexCount; ++v)
            frame.textureOf[size_t(v)] = c.texture;
    return frame;
}

// A rectangle of pixels, composited in order.
struct Pixels {
    glm::ivec2 min, size;
    std::vector<glm::vec4> rgba; // colour and how much of it the user interface covers
    glm::vec4& at(int x, int y) { return rgba[size_t(y - min.y) * size.x + (x - min.x)]; }
};

// Draws triangles [first, last) of the frame into `out`; with `solid`, what a glyph covers by half
// or more is drawn fully (the glyphs' cores) and the rest not at all.
void Rasterise(const Frame& frame, int first, int last, Pixels& out, bool solid = false,
               std::vector<bool>* core = nullptr) {
    const auto& v = frame.batch.vertices();
    for (int t = first; t + 2 < last; t += 3) {
        const UiVertex &a = v[size_t(t)], &b = v[size_t(t + 1)], &c = v[size_t(t + 2)];
        const UiTexture& texture = frame.textureOf[size_t(t)];
        glm::vec2 lo = glm::min(a.position, glm::min(b.position, c.position)),
                  hi = glm::max(a.position, glm::max(b.position, c.position));
        int x0 = std::max(out.min.x, int(std::floor(lo.x))),
            x1 = std::min(out.min.x + out.size.x, int(std::ceil(hi.x)));
        int y0 = std::max(out.min.y, int(std::floor(lo.y))),
            y1 = std::min(out.min.y + out.size.y, int(std::ceil(hi.y)));
        auto edge = [](glm::vec2 p, glm::vec2 q, glm::vec2 r) {
            return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
        };
        float area = edge(a.position, b.position, c.position);
        if (std::abs(area) < 1e-6f) continue;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                glm::vec2 p(x + 0.5f, y + 0.5f);
                float w0 = edge(b.position, c.position, p) / area,
                      w1 = edge(c.position, a.position, p) / area;
                float w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                glm::vec2 uv = a.uv * w0 + b.uv * w1 + c.uv * w2;
                glm::vec4 colour = a.color * w0 + b.color * w1 + c.color * w2;
                glm::vec4 src = colour * Sample(texture, uv);
                if (solid) {
                    bool inside = src.a >= 0.5f * colour.a && colour.a > 0.05f;
                    if (!inside) continue;
                    src.a = colour.a;
                    if (core) (*core)[size_t(y - out.min.y) * out.size.x + (x - out.min.x)] = true;
                }
                glm::vec4& dst = out.at(x, y);
                dst = glm::vec4(glm::vec3(src) * src.a + glm::vec3(dst) * (1 - src.a),
                                src.a + dst.a * (1 - src.a));
            }
    }
}

struct Finding {
    std::string label, text;
    float contrast;
};

std::string PathOf(const SceneObject& o) {
    std::string path = o.name;
    for (const Transform* t = o.transform().parent(); t; t = t->parent())
        path = t->object().name + "/" + path;
    return path;
}

// The lowest contrast of each shown label against what is behind it (the tenth percentile over its
// glyphs' cores, so a few edge pixels do not decide).
std::vector<Finding> LabelContrasts(Scene& scene) {
    Frame frame = Draw(scene);
    std::vector<Finding> findings;
    glm::ivec2 screen(Screen::width, Screen::height);
    for (size_t i = 0; i < frame.drawn.size(); ++i) {
        auto* label = dynamic_cast<TextLabel*>(frame.drawn[i].graphic);
        if (!label || label->text.empty() || frame.drawn[i].first == frame.drawn[i].last) continue;
        ScreenRect r = label->rectTransform().screenRect();
        glm::ivec2 lo = glm::max(glm::ivec2(glm::floor(r.min)), glm::ivec2(0));
        glm::ivec2 hi = glm::min(glm::ivec2(glm::ceil(r.max())), screen);
        if (hi.x <= lo.x || hi.y <= lo.y) continue;
        // Behind a dialog's dimming (a later layer over the whole screen that takes the pointer)
        // a text is not there to be read.
        bool behindDialog = false;
        for (size_t j = i + 1; j < frame.drawn.size() && !behindDialog; ++j) {
            auto* image = dynamic_cast<Image*>(frame.drawn[j].graphic);
            ScreenRect d = frame.drawn[j].graphic->rectTransform().screenRect();
            behindDialog = image && image->raycastTarget && image->color.a >= 0.3f && d.min.x <= 0 &&
                           d.min.y <= 0 && d.max().x >= Screen::width && d.max().y >= Screen::height;
        }
        if (behindDialog) continue;
        const Drawn& self = frame.drawn[i];
        int glyphStart = self.first;
        if (label->outline.a > 0) glyphStart = self.first + (self.last - self.first) / 9 * 8;
        float worst = 1e9f;
        for (glm::vec3 home : {kDarkHome, kBrightHome}) {
            Pixels behind{lo, hi - lo, {}}, seen{lo, hi - lo, {}};
            behind.rgba.assign(size_t(behind.size.x) * behind.size.y, glm::vec4(home, 0));
            seen.rgba = behind.rgba;
            std::vector<bool> core(behind.rgba.size(), false);
            // What the user interface covers behind the label decides whether its outline counts.
            Pixels under = behind;
            for (size_t j = 0; j < i; ++j)
                if (!dynamic_cast<TextLabel*>(frame.drawn[j].graphic))
                    Rasterise(frame, frame.drawn[j].first, frame.drawn[j].last, under);
            for (size_t j = 0; j < frame.drawn.size(); ++j) {
                const Drawn& d = frame.drawn[j];
                if (j == i) {
                    Pixels probe = seen;
                    std::vector<bool> mask(core.size(), false);
                    Rasterise(frame, glyphStart, d.last, probe, true, &mask);
                    float cover = 0;
                    int n = 0;
                    for (size_t k = 0; k < mask.size(); ++k)
                        if (mask[k]) cover += under.rgba[k].a, ++n;
                    bool ringCounts = label->outline.a > 0 && n > 0 && cover / n < 0.5f;
                    if (ringCounts) {
                        Rasterise(frame, d.first, glyphStart, behind);
                        Rasterise(frame, d.first, glyphStart, seen);
                    }
                    Rasterise(frame, glyphStart, d.last, seen, true, &core);
                } else if (!dynamic_cast<TextLabel*>(d.graphic)) {
                    Rasterise(frame, d.first, d.last, behind);
                    Rasterise(frame, d.first, d.last, seen);
                }
            }
            // A text that a later layer covers whole is not on show.
            Pixels over{lo, hi - lo, std::vector<glm::vec4>(core.size(), glm::vec4(0))};
            for (size_t j = i + 1; j < frame.drawn.size(); ++j)
                if (!dynamic_cast<TextLabel*>(frame.drawn[j].graphic))
                    Rasterise(frame, frame.drawn[j].first, frame.drawn[j].last, over);
            float hidden = 0;
            int coreCount = 0;
            for (size_t k = 0; k < core.size(); ++k)
                if (core[k]) hidden += over.rgba[k].a, ++coreCount;
            if (coreCount > 0 && hidden / coreCount > 0.95f) continue;
            std::vector<float> contrasts;
            for (size_t k = 0; k < core.size(); ++k)
                if (core[k])
                    contrasts.push_back(Contrast(glm::vec3(seen.rgba[k]), glm::vec3(behind.rgba[k])));
            if (contrasts.size() < 4) continue;
            std::sort(contrasts.begin(), contrasts.end());
            worst = std::min(worst, contrasts[contrasts.size() / 10]);
        }
        if (worst < 1e8f) findings.push_back({PathOf(label->object()), label->text, worst});
    }
    return findings;
}

// A layer over the whole screen that takes the pointer: a dialog's dimming, or its card on it.
bool IsDialog(Graphic* top) {
    auto fullScreen = [](const SceneObject& o) {
        auto* image = o.GetComponent<Image>();
        if (!image || !image->raycastTarget) return false;
        ScreenRect d = image->rectTransform().screenRect();
        return d.min.x <= 0 && d.min.y <= 0 && d.max().x >= Screen::width && d.max().y >= Screen::height;
    };
    for (const Transform* t = top ? &top->transform() : nullptr; t; t = t->parent()) {
        if (fullScreen(t->object())) return true;
        for (int i = 0; i < t->object().ChildCount(); ++i)
            if (fullScreen(t->object().Child(i))) return true;
    }
    return false;
}

// Controls that are off the screen, or that something drawn later hides where the player would
// press them; and her head and hands under a control or a text.
std::vector<std::string> LayoutFaults(Scene& scene, bool checkHer) {
    UiSystem& ui = scene.System<UiSystem>();
    ui.Layout();
    std::vector<std::string> faults;
    std::vector<ScreenRect> covers;
    std::function<void(SceneObject&)> visit = [&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        ScreenRect r =
            o.GetComponent<RectTransform>() ? o.GetComponent<RectTransform>()->screenRect() : ScreenRect{};
        bool onScreen = r.max().x > 0 && r.max().y > 0 && r.min.x < Screen::width && r.min.y < Screen::height;
        if (auto* control = o.GetComponent<Control>();
            control && control->enabled() && control->interactable && onScreen && r.size.x > 0) {
            const float slack = 2;
            if (r.min.x < -slack || r.min.y < -slack || r.max().x > Screen::width + slack ||
                r.max().y > Screen::height + slack)
                faults.push_back(PathOf(o) + " runs off the screen");
            else if (Graphic* top = ui.RaycastTop(r.center());
                     ui.ControlAt(r.center()) != control && !IsDialog(top))
                faults.push_back(
                    PathOf(o) + " is hidden under " +
                    (ui.RaycastTop(r.center()) ? PathOf(ui.RaycastTop(r.center())->object()) : "nothing"));
            covers.push_back(r);
        }
        if (auto* label = o.GetComponent<TextLabel>();
            label && !label->text.empty() && onScreen && label->color.a * label->tint.a > 0.05f)
            covers.push_back(r);
        for (int i = 0; i < o.ChildCount(); ++i) visit(o.Child(i));
    };
    for (SceneObject* root : scene.roots())
        if (root->GetComponent<Canvas>()) visit(*root);
    if (!checkHer) return faults;
    SceneObject* her = scene.Find("WomanMain");
    Camera* camera = Camera::main();
    if (!her || !camera) return {"no woman or camera in the menu"};
    for (const char* bone : {"Head", "LeftHand", "RightHand"}) {
        Transform* t = her->transform().Find("Model/" + WomanBonePath(bone));
        if (!t) {
            faults.push_back(std::string("no bone ") + bone);
            continue;
        }
        // The head bone sits at the neck: her face is a hand's breadth above it.
        glm::vec3 at = t->position() + glm::vec3(0, std::string(bone) == "Head" ? 0.1f : 0.0f, 0);
        glm::vec3 p = camera->WorldToScreenPoint(at);
        if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x > Screen::width || p.y > Screen::height) continue;
        float margin = Screen::height * 0.05f;
        for (const ScreenRect& r : covers)
            if (p.x > r.min.x - margin && p.x < r.max().x + margin && p.y > r.min.y - margin &&
                p.y < r.max().y + margin) {
                faults.push_back(std::string("her ") + bone + " is covered");
                break;
            }
    }
    return faults;
}

class ScreenContrast : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Input::Reset();
        SceneManager::Shutdown();
        PreferenceStore::Global().Close(); // in memory
        PreferenceStore::Global().DeleteAll();
        RegisterLevelScenes();
        Screen::width = 1280;
        Screen::height = 720;
    }
    void TearDown() override {
        SceneManager::Shutdown();
        PreferenceStore::Global().DeleteAll();
        Screen::width = 1280;
        Screen::height = 720;
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) SceneManager::RunFrame(1.0f / 60.0f, false);
    }
    static SceneObject& Find(const std::string& path) {
        SceneObject* o = SceneManager::Active().Find(path);
        if (!o) throw std::runtime_error("no " + path);
        return *o;
    }
    static void Click(const std::string& path) {
        std::string error = script::Click(Find(path));
        if (!error.empty()) throw std::runtime_error(path + ": " + error);
    }
    // Every screen is looked at in the three shapes the game is laid out for, switched while it is
    // shown (as a window being resized is).
    void Check(const std::string& screen, bool her = false) {
        for (glm::ivec2 size : {glm::ivec2(1280, 720), glm::ivec2(1600, 720), glm::ivec2(960, 720)}) {
            Screen::width = size.x;
            Screen::height = size.y;
            Frames(1); // the window's new shape is taken up in the frame after it changes
            std::string shape = screen + " at " + std::to_string(size.x) + "x" + std::to_string(size.y);
            if (size.x == 1280) // what the screen's interface costs to draw, for the record
                std::printf("%s: %zu interface vertices\n", screen.c_str(),
                            Draw(SceneManager::Active()).batch.vertices().size());
            for (const Finding& f : LabelContrasts(SceneManager::Active())) {
                ++labels;
                EXPECT_GE(f.contrast, kMinimum) << shape << ": " << f.label << " \"" << f.text << "\"";
                lowest = std::min(lowest, f.contrast);
            }
            for (const std::string& fault : LayoutFaults(SceneManager::Active(), her))
                ADD_FAILURE() << shape << ": " << fault;
        }
        Screen::width = 1280;
        Screen::height = 720;
    }
    int labels = 0;
    float lowest = 1e9f;
};

TEST_F(ScreenContrast, EveryMenuScreenReadsAndLeavesHerAndItsControlsClear) {
    ASSERT_TRUE(GlyphAtlas::Get().available()) << "no CJK font";
    SceneManager::LoadSceneNow("MainMenu");
    Frames(3);
    Check("menu", true);
    const std::pair<const char*, const char*> screens[] = {
        {"MenuUI/MainMenuUI/PlayerShopButton", "MenuUI/PlayerShopUI/BackButton"},
        {"MenuUI/MainMenuUI/WomanShopButton", "MenuUI/WomanShopUI/BackButton"},
        {"MenuUI/MainMenuUI/SelectLevelButton", "MenuUI/SelectLevelUI/Card/BackButton"}};
    for (const auto& [open, back] : screens) {
        Click(open);
        Frames(50);
        Check(open, std::string(open).find("WomanShop") != std::string::npos);
        if (std::string(open).find("SelectLevel") != std::string::npos) {
            Click("MenuUI/SelectLevelUI/Card/Level2");
            Frames(2);
            Check("unlock dialog");
            Click("MenuUI/UnlockLevelUI/Card/BackButton");
            Frames(2);
        }
        Click(back);
        Frames(50);
    }
    std::printf("menu: %d labels, lowest contrast %.2f\n", labels, lowest);
}

TEST_F(ScreenContrast, EveryLevelScreenReadsAndKeepsItsControlsClear) {
    ASSERT_TRUE(GlyphAtlas::Get().available()) << "no CJK font";
    PreferenceStore::Global().SetInt("SelectLevel", 0);
    SceneManager::LoadSceneNow("TaskMode");
    Frames(40);
    Check("task panel");
    Click("LevelUI/GameTaskUI/Card/CloseButton");
    Frames(40);
    // The display as it is while she is drawn from and while she hunts the mosquito.
    for (const char* shown : {"Smoking", "Timer", "UpCameraRaw"})
        Find(std::string("LevelUI/GamePlayUI/") + shown).SetActive(true);
    Check("display");
    GamePlayUIManager& screens = *GamePlayUIManager::instance;
    screens.GamePause();
    Frames(30);
    Check("pause");
    screens.GamePlay();
    Frames(2);
    screens.GameWin();
    Frames(90);
    Check("win");
    SceneManager::LoadSceneNow("TaskMode");
    Frames(40);
    Click("LevelUI/GameTaskUI/Card/CloseButton");
    Frames(40);
    GamePlayUIManager::instance->GameLose();
    Frames(20);
    Check("loss");
    Frames(80);
    Check("recommendation");
    SceneManager::LoadSceneNow("BattleMode");
    Frames(40);
    Click("LevelUI/GameTaskUI/Card/CloseButton");
    Frames(40);
    Check("battle display");
    std::printf("levels: %d labels, lowest contrast %.2f\n", labels, lowest);
}

} // namespace

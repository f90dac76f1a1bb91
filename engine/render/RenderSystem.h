#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Scene.h"
#include "engine/render/Rooms.h"
#include "engine/render/StaticBatches.h"

namespace nb {

class Camera;
class GpuCounters;
class Mesh;
struct RenderItem;
namespace shaders {
struct SurfaceFeatures;
}

// Draws the scene's 3D content: shadow maps from the first directional light, then every enabled
// camera in depth order into its target. Made by the first camera, light or renderer of a scene.
// Runs first among the systems' Render() (order 0); the user interface draws over it (order >= 100).
class RenderSystem final : public SceneSystem {
public:
    RenderSystem();
    ~RenderSystem() override;
    static constexpr int kMaxPointLights = 8;
    // Lamps lit per pixel on one draw, the brightest there; the light of the rest is spread evenly
    // over it (each lamp costs a draw's every pixel as much as a fifth of a simple lit pass).
    int lampsPerDraw = 2;

    glm::vec3 ambientColor{0.10f, 0.09f, 0.11f};
    glm::vec3 fogColor{0, 0, 0};
    float fogDensity = 0;     // per world unit; 0: no fog
    int shadowMapSize = 1024; // what stands still, over the whole scene
    // What moves (her, the mosquito) casts into a map of its own, fitted round those of them within
    // this distance of the main camera, so their shadows are sharp where the player looks.
    int characterShadowSize = 1024;
    float characterShadowDistance = 6;
    // Their map drawn with only as many texels as the view needs (up to characterShadowSize), and
    // drawn again only when one of them or the map moved.
    bool characterShadowFitted = true;
    bool characterShadowKept = true;
    // The 3D picture's size relative to the window (0.25..1): below 1 the screen cameras draw
    // smaller and the picture is stretched, for slow GPUs; the interface stays sharp.
    float renderScale = 1;
    // With adaptiveRenderScale the renderer picks the scale itself, at most renderScale and at
    // least minRenderScale, from the measured frame time: down a step while frames take longer
    // than targetFrameMs, up a step while they take under three quarters of it.
    bool adaptiveRenderScale = true;
    float minRenderScale = 0.75f;
    // While the interface dims the whole view (a full-screen card over its backdrop, which sets
    // viewDimmed each frame), the floor is this one: a softer picture hardly shows under it.
    float dimmedMinRenderScale = 0.5f;
    bool viewDimmed = false;
    // Under such a view her shadow map takes this share of the texels a side the picture would ask.
    // Below 1 her shadow's edge shows steps through the backdrop, so it stays at 1 here.
    float dimmedCharacterShadowScale = 1;
    float renderScaleFloor() const;
    float targetFrameMs = 1000.0f / 30;
    float currentRenderScale() const;
    // Samples per pixel for the screen cameras' picture (edges without stair steps); 0 or 1 draws
    // straight to the window. The interface is drawn after, unsampled.
    int msaaSamples = 0;
    // Without multisampling: smooth the screen cameras' edges in one full-screen pass instead,
    // far cheaper where the GPU is slow at many samples.
    bool edgeSmoothing = true;
    // Blends two texels each way along an edge; else one (two fetches a pixel fewer).
    bool edgeSmoothingFarTaps = false;
    // Below full scale: smooth while stretching the picture over the window in one pass (each window
    // pixel filtered from the picture, its neighbours along an edge the picture's own texels), in
    // place of smoothing at the picture's size and stretching after (a second full-screen pass).
    bool smoothWhileStretching = true;
    // A colour the smoothing pass lays over the whole 3D picture at its alpha, asked for as that pass
    // runs: the interface folds a backdrop that dims the view into it, so the backdrop costs no pixels
    // of its own. laidVeil() is what the last frame laid (alpha 0: none, as when nothing smooths).
    std::function<glm::vec4()> veil;
    glm::vec4 laidVeil() const { return laidVeil_; }

    // With Room and Doorway components in the scene, a camera standing in a room draws only what lies
    // in the rooms it sees through doorways (what is hidden behind walls costs the GPU all the same).
    bool roomCulling = true;

    // Renderers that stand still are merged by material and cell of space (see StaticBatches).
    bool staticBatching = true;
    // Metres. Small cells keep each batch's box close round what it holds, so only the furniture a
    // character's shadow can fall on reads that shadow's map, and lamps and culling fit it closely:
    // 6 m cells cost the home benchmark about 9 % more frame time than 2 m ones, with a third of the
    // draws.
    float batchCellSize = 2;

    int order() const override { return 0; }
    void Render() override;

    // What the last Render() drew (all cameras), for benchmarks and tests.
    int drawCalls() const { return drawCalls_; }
    // The same by view: "shadows", then each camera by its object's name, then "post". With
    // countFragments each view also counts its fragment-shader invocations where the driver can
    // (a GPU query per view, read at the frame's end: it waits for the GPU, so for benchmarks).
    struct ViewStats {
        std::string name;
        int draws = 0;
        long long triangles = 0;
        uint64_t fragments = 0;
    };
    const std::vector<ViewStats>& viewStats() const { return views_; }
    int characterShadowTexels() const { return characterTexels_; } // the last map's side drawn into
    bool countFragments = false;

    const StaticBatches& staticBatches() const { return batches_; }

private:
    // The frame's passes, in the order Render() runs them; each can be read (and timed) alone.
    struct Frame;
    struct View;
    void Gather(Frame& f);
    void RenderShadows(Frame& f);
    void PrepareScreenTargets(Frame& f);
    void RenderCamera(Frame& f, Camera& camera);
    void RenderOpaque(Frame& f, View& view, const std::vector<RenderItem*>& opaque);
    void RenderTransparent(Frame& f, View& view, const std::vector<RenderItem*>& transparent);
    bool UseProgram(const Frame& f, View& view, bool textured, int count,
                    const shaders::SurfaceFeatures& surface);
    void DrawItem(const Frame& f, View& view, const RenderItem& item);
    void RenderPost(Frame& f);
    static void LeavePlainState();
    void BeginView(const std::string& name);
    void EndView();
    void Count(const Mesh& mesh);

    StaticBatches batches_;
    RoomVisibility rooms_;
    bool hasRooms_ = false;
    int drawCalls_ = 0;
    int characterTexels_ = 0;
    glm::vec4 laidVeil_{0};
    // The adaptive render scale: the scale now, and the frame times since it last moved.
    float adaptiveScale_ = 1;
    double lastFrameSeconds_ = 0, measuredMs_ = 0;
    int measuredFrames_ = 0;
    void AdaptRenderScale();
    std::vector<ViewStats> views_;
    std::vector<std::unique_ptr<GpuCounters>> viewCounters_;
    static inline int pass_ = 0; // counts camera passes, across scenes (the GL programs are shared)
};

// Drops every GL object the renderer keeps across scenes; the window calls it before its context ends.
void ReleaseRenderResources();
// Builds the renderer's shaders now (start-up), so the first frame does not pay for them; false and
// `error` set on failure.
bool PrepareRenderResources(std::string* error);

} // namespace nb

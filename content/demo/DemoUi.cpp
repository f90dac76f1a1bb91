/*
 * Puts one sample of each kind of widget on a single canvas. Each is anchored to a corner or an
 * edge with an offset that points inwards, so they keep their places when the canvas changes
 * shape. The buttons only write to the log.
 */
#include "content/demo/DemoUi.h"

#include "engine/core/Log.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/UiFactory.h"

using namespace nb;

void AddDemoUi(Scene& scene, RenderTexture* secondCamera) {
    SceneObject& canvas = ui::CreateCanvas(scene, "DemoCanvas").object();

    TextLabel& greeting =
        ui::CreateLabel(scene, "Greeting", canvas, {0.5f, 1}, {0, -40}, {1000, 120}, "晚上好，小姐姐", 84);
    greeting.color = {1, 0.95f, 0.85f, 1};
    ui::CreateLabel(scene, "Progress", canvas, {0.5f, 1}, {0, -170}, {800, 90},
                    "已吸血 <#FF6D83>(</color><#6DC2FF>3</color><#FF6D83>/5)</color>", 60, true);

    ui::CreateJoystick(scene, "Joystick", canvas, {0, 0}, {80, 80}, 360);

    Button& bite = ui::CreateButton(scene, "BiteButton", canvas, {1, 0}, {-80, 80}, {240, 240}, "吸血",
                                    {0.85f, 0.2f, 0.3f, 0.9f});
    bite.actionKey = true;
    Button& pause = ui::CreateButton(scene, "PauseButton", canvas, {1, 1}, {-40, -40}, {200, 110}, "暂停",
                                     {0.2f, 0.45f, 0.8f, 0.9f});
    bite.onClick.AddListener([] { Log("demo: bite"); });
    pause.onClick.AddListener([] { Log("demo: pause"); });

    // Made on the first call and kept, so building the scene again reuses the same disc.
    static SpriteRef disc = MakeCircleSprite("demo/gauge", 128, glm::vec4(1));
    Image& gaugeBack = ui::CreateImage(scene, "GaugeBack", canvas, {1, 0}, {-360, 80}, {160, 160},
                                       {0.1f, 0.1f, 0.1f, 0.6f}, disc);
    // Centred on the back disc at the same size, so the dark disc shows through the 35 percent
    // left unfilled.
    Image& gauge = ui::CreateImage(scene, "Gauge", gaugeBack.object(), {0.5f, 0.5f}, {0, 0}, {160, 160},
                                   {0.4f, 0.9f, 0.5f, 1}, disc);
    gauge.fillMethod = FillMethod::Radial360;
    gauge.fillAmount = 0.65f;
    gauge.raycastTarget = false;

    Image& frame =
        ui::CreateImage(scene, "CloseUpFrame", canvas, {0, 1}, {40, -40}, {500, 300}, {1, 1, 1, 0.8f});
    // 480 by 280 inside 500 by 300 leaves an even border of 10.
    RawImage& picture = ui::CreateRect(scene, "CloseUp", frame.object(), {0.5f, 0.5f}, {0, 0}, {480, 280})
                            .object()
                            .AddComponent<RawImage>();
    picture.raycastTarget = false;
    // The texture id is asked for at each call and not stored, but the pointer is, so the texture
    // must outlive this picture. With a null camera the picture gets no source.
    if (secondCamera) picture.textureSource = [secondCamera] { return secondCamera->colorTextureId(); };
}

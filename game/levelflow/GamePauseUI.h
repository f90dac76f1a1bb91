#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/ui/Sprite.h"

namespace nb {

class Button;
class Slider;

// The pause screen: wires its buttons to the screens manager, shows the sound and music switches
// and applies the camera-speed slider.
class GamePauseUI final : public Component {
public:
    Ref<Button> mainMenuButton;
    Ref<Button> restartButton;
    Ref<Button> musicClickButton;
    Ref<Button> soundClickButton;
    Ref<Slider> cameraSpeedSlider;
    Ref<Button> closeButton;
    std::vector<SpriteRef> musicImg; // [0] off, [1] on
    std::vector<SpriteRef> soundImg; // [0] off, [1] on

    void OnStart() override;
    void OnFrame() override;
    void Describe(Fields& f) override;

private:
    void ShowSwitches();
    std::vector<Connection> heard;
};

} // namespace nb

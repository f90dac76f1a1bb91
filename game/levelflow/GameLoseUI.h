#pragma once
#include "engine/core/Component.h"

namespace nb {

class Button;

// The loss screen: restart and menu; once its opening animation has played through it offers the
// recommendation panel, once per scene.
class GameLoseUI final : public Component {
public:
    Ref<Button> restartButton;
    Ref<Button> mainMenuButton;

    void OnStart() override;
    void OnFrame() override;
    void Describe(Fields& f) override;

private:
    bool rec = true; // the recommendation panel is still to be offered
};

} // namespace nb

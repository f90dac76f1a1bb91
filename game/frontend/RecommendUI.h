#pragma once
#include "engine/core/Component.h"
#include "engine/core/Signal.h"

namespace nb {

class Button;

// The recommendation panel of a level scene: go to the skin shop, or back.
class RecommendUI final : public Component {
public:
    Ref<Button> backButton;
    Ref<Button> goPlayerShopButton;
    // Its buttons' presses; the level's screens answer them.
    Signal<> backPressed;
    Signal<> goPlayerShopPressed;

    void OnStart() override;
    void Describe(Fields& f) override;
};

} // namespace nb

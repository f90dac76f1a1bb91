#pragma once
#include "engine/core/Component.h"

namespace nb {

class Button;

// The recommendation panel of a level scene: go to the skin shop, or back.
class RecommendUI final : public Component {
public:
    Ref<Button> backButton;
    Ref<Button> goPlayerShopButton;

    void OnStart() override;
    void Describe(Fields& f) override;
};

} // namespace nb

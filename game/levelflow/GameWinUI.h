#pragma once
#include "engine/core/Component.h"

namespace nb {

class Button;

// The win screen: menu and next level; after the last level or in battle only the menu remains.
class GameWinUI final : public Component {
public:
    Ref<Button> mainMenuButton;
    Ref<Button> nextButton;

    void OnStart() override;
    void Describe(Fields& f) override;
};

} // namespace nb

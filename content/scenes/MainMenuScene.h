#pragma once

#include "engine/core/Component.h"

namespace nb {

class Button;
class AsyncLoadScene;

// Until the real menu comes: a title, a start button for the task mode and one for the battle mode,
// both through the loading panel.
class MenuStartButtons final : public Component {
public:
    Ref<Button> taskModeButton;
    Ref<Button> battleModeButton;
    Ref<SceneObject> loadSceneUI;

    void OnStart() override;
    void Describe(Fields& f) override;

private:
    void StartScene(const char* name);
};

void BuildMainMenu(Scene& scene);

} // namespace nb

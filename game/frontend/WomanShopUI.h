#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/ui/Sprite.h"

namespace nb {

class Button;

// The wardrobe: a row of upper-body and one of lower-body garment buttons. Pressing a garment puts
// it on the menu woman; an unlocked one is also stored as her choice, a locked one brings up its
// unlock button. Pressing the lower garment she wears takes it off.
class WomanShopUI final : public Component {
public:
    Ref<Button> backButton;
    Ref<Button> unlockButton1;  // unlock the upper garment on show; shown only while one is previewed
    Ref<Button> unlockButton2;  // the same for the lower garment
    Ref<SceneObject> upperBody; // its children are the upper-garment buttons, in garment order
    Ref<SceneObject> lowerBody;
    // One garment button: child 0 shows the garment's picture, child 1 the selection mark, child 2
    // the lock mark.
    Prefab selectButtonPre;
    Ref<SceneObject> woman;                 // the menu's woman, with her clothes and covers
    std::vector<SpriteRef> uppperBodyImage; // one per upper garment, in garment order
    std::vector<SpriteRef> lowerBodyImage;
    int currentUpBodySelect = 0;   // the upper garment on her (chosen or previewed)
    int currentDownBodySelect = 0; // the lower garment on her; -1 none

    void OnStart() override;
    void Describe(Fields& f) override;

    // The rewards "UnlockUpBodySkin" and "UnlockDownBodySkin": the garment on her is unlocked and chosen.
    void UnlockUpBodySkinCallBack();
    void UnlockDownBodySkinCallBack();

private:
    Button* AddButton(const SpriteRef& sprite, SceneObject& father);
    void SelectUppperBody(int newSelect);
    void SelectLowerBody(int newSelect);
    void UnlockUpBodySkin();
    void UnlockDownBodySkin();
    void Back();
    void ShowMark(const Ref<SceneObject>& row, int garment, int mark, bool shown);
};

} // namespace nb

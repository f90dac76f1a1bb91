#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Sprite.h"
#include "game/player/PlayerAttr.h"

namespace nb {

class Animator;
class Button;
class Image;
class TextLabel;

// The skin shop: pages through the mosquito's skins one at a time, shows the skin's model, name and
// four attribute bars, and one action button: unlock by a rewarded advert, use, or (in use) nothing.
class PlayerShopUI final : public Component {
public:
    Ref<Button> backButton;
    Ref<Button> befromButton;
    Ref<Button> nextButton;
    Ref<Button> selectButton;
    SpriteRef selectImg;                     // unlocked, not in use: press to use
    SpriteRef unlockImg;                     // locked: press to watch an advert
    SpriteRef useImg;                        // in use
    std::vector<Ref<SceneObject>> playerFBX; // one model per skin; only the one on show is active
    int index = 0;                           // the skin on show
    Ref<Animator> animator;
    float maxHp = 200, attack = 5, speed = 0.02f, smokingTime = 2; // the bars' scales
    Ref<TextLabel> userName;
    std::vector<Ref<Image>> playerAttrSlider; // hit points, attack, speed, blood-drawing time
    std::vector<PlayerAttr> playerAttr;       // one per skin, in model order

    void OnStart() override;
    void Describe(Fields& f) override;

    // The reward "UnlockPlayerSkin": the skin on show is unlocked and put in use.
    void UnlockCallBack();

    // How full the blood-drawing bar is: full up to twice the scale, then falling toward empty.
    static float DrawTimeFill(float drawTime, float scale);

private:
    void UpdateSkin(int skin);
    void UpdateButton();
    void UpdateAttr();
    void Next();
    void Beform();
    void Use();
    void Unlock();
    int SkinCount() const { return static_cast<int>(playerFBX.size()); }
};

} // namespace nb

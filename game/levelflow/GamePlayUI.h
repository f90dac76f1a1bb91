#pragma once
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "game/shared/GameMode.h"

namespace nb {

class Animator;
class Button;
class Image;
class TextLabel;
class PlayerManager;
class MobileVisionInput;
enum class MosquitoAction;

// The heads-up display: action, pause and task buttons, hit points, aim mark, draw progress, the
// close-up picture, the escape countdown and the notice banners; turns the held action button
// into the mosquito's draw.
class GamePlayUI final : public Component {
public:
    Ref<Button> smokingButton; // also carries OnButtonPressed
    Ref<Button> pauseButton;
    Ref<Button> taskButton;
    Ref<Image> hpImg;
    Ref<TextLabel> hpText;        // on the bar: "生命 <hit points>"
    Ref<Animator> hpAnima;        // "UIHpBeAttack", "UIHpBeFind", "UIHpAdd"
    Ref<SceneObject> smoking;     // first child: the progress fill image
    Ref<TextLabel> smokingText;   // under the ring: "吸血中…" and the part drawn from
    Ref<Animator> smokingOkAnima; // "UISmokingOk"
    Ref<Animator> aimAnima;       // bool "Aim"
    Ref<Animator> tipsAnima;      // "UIShowTips"
    Ref<TextLabel> tipsText;
    Ref<SceneObject> timer; // Animator with "UITimer"; first child: the time-left fill image
    Ref<SceneObject> upCameraRaw;
    Ref<MobileVisionInput> mobileVisionInput;
    float lastMobileXSpeed = 0;
    float lastMobildYSpeed = 0;
    Ref<Image> womanHp;

    // A body part as the draw's label names it ("手臂"); empty for skin that counts for no part.
    static const char* PartName(BloodType part);

    void OnStart() override;
    void OnFrame() override;
    void Describe(Fields& f) override;
    std::vector<std::string> ConfigurationWarnings() const override;

private:
    void HearMainTask();
    void ShowAction(MosquitoAction action);
    void UpdateButton();
    void ShowHp(int hp);
    // While she has seen the mosquito, the hit-point bar warns (a hit's own animation goes first).
    void UpdateFoundWarning();
    void UpdateTips();
    void UpdateSmokingSlider();
    void UpdateUpCameraRaw();
    void UpdateWomanHp();
    bool Missing(const char* what);

    bool showTips = false;
    bool heardMainTask = false;
    int shownHp = -1; // what hpText says
    Ref<PlayerManager> playerManager;
    std::vector<Connection> heard;
};

} // namespace nb

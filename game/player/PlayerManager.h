#pragma once
#include <limits>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Enum.h"
#include "engine/core/Signal.h"
#include "game/shared/GameMode.h"
#include "game/shared/Interfaces.h"

namespace nb {

class Camera;
class Animator;
class CapsuleCollider;
class PlayerController;
class HoldItme;

// What the action button does now.
enum class MosquitoAction { Draw, Sting, Switch, PickUp, Drop };

} // namespace nb
NB_ENUM_NAMES(nb::MosquitoAction, "Draw", "Sting", "Switch", "PickUp", "Drop");
namespace nb {

// The mosquito's state: hit points, what is in front of its mouth, drawing blood, stinging,
// carrying, switching, being chased and escaping, and dying.
class PlayerManager final : public Component, public IDestructibleObjects {
public:
    static inline Ref<PlayerManager> instance;

    static constexpr float kMouthRay = 0.05f; // reach of the mouth check
    static constexpr float kStingRay = 0.1f;  // reach of a sting
    static constexpr int kHealPerDraw = 5;

    Ref<Camera> backCamera; // follows behind; steering is relative to its heading
    Ref<Camera> upCamera;   // the close-up shown while drawing
    int maxHp = 10;
    int attack = 1;
    float attackTime = 1;   // seconds between stings
    float smokingTime = 15; // seconds of drawing per completed draw
    bool beFind = false;
    float fleeTime = 3;
    // Her hunts grow longer after every escape, up to this; the level sets it.
    float maxFleeTime = std::numeric_limits<float>::infinity();
    float fleeTimer = 0;
    bool flee = true;
    // Set in the scene (private there; public here so the prefab can fill them).
    Ref<Animator> attackEffectAnima;
    Ref<SceneObject> hold;
    std::vector<Ref<SceneObject>> FBX;
    float staSmokingTime = 0;
    MosquitoAction action = MosquitoAction::Draw; // what the action button would do now
    bool drawing = false;                         // a draw runs, from drawingPart
    BloodType drawingPart = BloodType::Normal;    // what the running draw counts for
    Ref<SceneObject> findHumanSkin;
    bool inSmoking = false;
    bool aim = false;
    bool findHoldItme = false;
    bool findSwitchItem = false;

    // What happens to the mosquito, for whoever shows or answers it (the screens, the level).
    Signal<int> attacked;                 // a hit landed, with its damage
    Signal<int> hpChanged;                // the hit points now, whatever changed them
    Signal<BloodType> drawCompleted;      // a draw from this body part completed
    Signal<MosquitoAction> actionChanged; // what the action button would do now changed
    Signal<BloodType> drawStarted;        // a draw began on this body part (or moved onto it, starting over)
    Signal<> died;                        // once, when its hit points reach 0

    // IDestructibleObjects
    int hp() const override { return _hp; }
    void SetHp(int value) override;
    void BeAttack(int attack) override;

    void ChangeFBX(int fbxIndex);
    void OtherOperation();
    void Smoking();
    void StopSmoking();
    void StopHolding();
    // What the action button would do with what is in front of the mouth (and what it carries).
    MosquitoAction NextAction() const;
    void StopSwitch();
    void Attack();
    void Found();
    void BeWave();
    void Fill();
    void Restry();
    void AdsorbentSkin();
    void StopAdsorbentSkin();

    void OnWake() override;
    void OnStart() override;
    void OnFrame() override;
    void OnCollisionExit(Collision& collision) override;
    void Describe(Fields& f) override;

    bool dead() const { return die; }
    Ref<HoldItme> heldItem() const { return holdItme; }

private:
    void CheckMonthInSkin();
    void InSmoking();
    void Holding();
    void Switch();
    void RestoreBackCamera();
    // Every change of the hit points goes through here: it tells who shows them, and dies at 0.
    void ChangeHp(int value);

    float changeBackCameraPos = .25f;
    float lastChangeBackCameraPos = .25f;
    glm::vec3 lastBackCameraPos{0};
    int _hp = 10;
    float staAttackTime = 0;
    Ref<CapsuleCollider> playerCollider;
    Ref<PlayerController> playerController;
    Ref<HoldItme> holdItme;
    ISwitch* switchItem = nullptr;
    Ref<Component> switchComponent; // the same switch, as a handle that reads null once gone
    bool die = false;
    bool findHuman = false;
};

} // namespace nb

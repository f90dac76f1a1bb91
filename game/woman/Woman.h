#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Enum.h"
#include "game/shared/Interfaces.h"
#include "game/woman/Human.h"

namespace nb {

class Animator;
class Bag;
class InteractionObject;
class ChangingFace;
class PlayerManager;

// The woman: her hit points and weapons, her routine as a state machine, and, while she is free,
// her perception of the mosquito and her defence (noticing, arming, chasing, hitting or spraying,
// tolerating blood drawing in bed, swatting from the bed and getting up).
class Woman final : public Component, public IHuman, public IDestructibleObjects {
public:
    enum class State : int {
        GoBed = 0,
        InBed = 1,
        GoPlayer = 2,
        Interactive = 3,
        Dead = 4,
        ToSleep = 5,
        GoBathRoom = 6,
        InBathRoom = 7,
        GoShowerRoom = 8,
        InShowerRoom = 9,
        WipeFace = 10,
        GoBathtub = 11,
        InBathtub = 12,
        ToDigOut = 13,
        Triumph = 14,
    };

    State state = State::GoBed;
    int maxHp = 0; // her full hit points for the battle bar; set at start-up in battle mode only
    Ref<SceneObject> weapon;
    Ref<SceneObject> handWeapon;
    int handAttack = 1;
    int sprayAttack = 0; // hit points a puff of her insecticide takes; 0: as the can has it
    Ref<Transform> leftHand, rightHand;
    bool useHand = false;
    Ref<Bag> bag;
    int useWeaponIndex = -1; // -1 the hand, 0 or more a bag item
    float attackTime = 2;
    float attackTimer = 0;
    float attackDuration = 0;
    float attackDurationTime = 1.5f;
    float moveDelay = 2;
    float moveDelayTimer = 0;
    int enduranceMinCount = 3, enduranceMaxCount = 6;
    float enduraceMinTime = 3, enduraceMaxTime = 6;
    int enduranceCount = 0;
    float enduranceTime = 0;
    float enduranceTimer = 0;
    Ref<ChangingFace> changingFace;

    // IHuman
    Human* human() const override { return const_cast<Human*>(&_human); }
    void SetHuman(Human* value) override {
        if (value) _human = *value;
    }
    SceneObject* eye() const override { return _eye.get(); }
    void SetEye(SceneObject* value) override { _eye = value; }

    // IDestructibleObjects: hit points never go below 0.
    int hp() const override { return _hp; }
    void SetHp(int value) override { _hp = value < 0 ? 0 : value; }
    void BeAttack(int attack) override;

    // What a level's main task asks of her; each puts her in the state that does it.
    // Walks to `point` and reaches for `target` with her right hand; `wait` keeps her where she is
    // until her path follower runs again.
    void GoAndReach(Transform& point, InteractionObject* target, bool wait);
    void GoToBathroom(Transform* bath); // walks to the bathroom, on to the shower's door
    void StopHere();                    // stands where she is, out of her routine
    void WipeFace();                    // wipes the shampoo from her face
    void GoToShower(bool endWalk);      // for the shower; `endWalk` ends a walk under way (to the tub)
    void DigOut();                      // climbs out of the bath after what fell in
    void Faint();                       // falls down as in defeat
    // The mosquito is down: she leaves whatever she was doing and shows it to `onlooker` (the view),
    // cheering where she stands or swatting once more from her bed.
    void Triumph(Transform* onlooker);
    bool isDown() const { return state == State::Dead; }
    bool isHunting() const { return state == State::GoPlayer; }
    bool isShowering() const { return state == State::InShowerRoom; }
    bool isTriumphant() const { return state == State::Triumph; }
    // Where her face is seen from, whatever her gaze: her front as she stands, or, lying in bed or
    // the bath, the way her face is turned.
    glm::vec3 faceFront() const;

    void FindPlayer();
    void GoSleep();
    void SleepFindPlayer();
    void Sleeping();

    void OnStart() override;
    void OnFrame() override;
    void Describe(Fields& f) override;
    std::vector<std::string> ConfigurationWarnings() const override;

    // Swings of the hand heard so far ("WomanAttack" plays once per swing).
    int swingsHeard() const { return swingSounds; }

private:
    PlayerManager* Player() const;
    Animator* Model() const;
    bool GoAlong(const Ref<Transform>& path, const char* name);
    void StartIn(const std::string& stateName);
    bool Arrived() const;
    void ResetRotation();
    void PlayFace(const char* name, int index = -1);
    void SetBool(const char* name, bool value);
    void SetLayerWeight(int layer, float weight);
    void SetWeaponUse(bool on);
    // Takes bag item `index` into `hand` with its spout aimed at the mosquito; null if the bag has none.
    SceneObject* TakeItem(int index, Transform* hand);
    // Puts whatever she holds away: a bag item back in the bag, the hand back to solid.
    void PutWeaponAway();
    void ArmHand();
    void HandSwing();
    bool HandReaches(const Transform& target);
    void Frame();
    void InteractiveFrame();
    void TriumphFrame();

    Human _human;
    Ref<SceneObject> _eye;
    int _hp = 100;
    // One "WomanAttack" per swing: the swing count of the hand layer last heard, -1 out of reach.
    int lastSwing = -1;
    int swingSounds = 0;
};

} // namespace nb

// Her states by name, in their order: the one list of them (their numbers are their places).
NB_ENUM_NAMES(nb::Woman::State, "GoBed", "InBed", "GoPlayer", "Interactive", "Dead", "ToSleep", "GoBathRoom",
              "InBathRoom", "GoShowerRoom", "InShowerRoom", "WipeFace", "GoBathtub", "InBathtub", "ToDigOut",
              "Triumph");

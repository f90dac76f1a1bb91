#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace nb {

class Animator;
class AudioSource;
class LookAtIK;
class NavAgent;
class NavMeshAI;

// A character's body record: a data asset (content/data/woman.json) that the owner binds to its
// own parts with Init, and that then carries out her sight, reach, walking, chase and damage.
// Copying a record copies its settings only: the copy is unbound until its own Init.
struct Human {
    // What the data file holds.
    struct Settings {
        int hp = 100;           // given to the owner at Init
        float walkSpeed = 1;    // agent speed while walking
        float attackDis = 1;    // within this she turns toward the mosquito
        float targetDis = 0.7f; // within this she attacks
        void Describe(Fields& f);
    };
    Settings settings;

    // Run-time state from here on, set by Init.
    Ref<SceneObject> human;
    Ref<Transform> transform;
    Ref<SceneObject> eye;
    Ref<Animator> animator;
    Ref<NavAgent> meshAgent;
    Ref<NavMeshAI> meshAI;
    Ref<LookAtIK> lookAtIK;
    bool sleep = false;
    Ref<AudioSource> audioSource;

    Human() = default;
    explicit Human(const Settings& values) : settings(values) {}
    Human(const Human& other) : settings(other.settings) {}
    Human& operator=(const Human& other);

    // Reads the settings from a data file; throws FieldError naming the file and field.
    static Human Load(const std::string& path);

    void Init(SceneObject& owner);
    void LookPlayer();
    bool AttackPlayer();
    void Move();
    void GoPlayer();
    void StopMove();
    void SetMeshAIPath(const std::vector<Ref<Transform>>& path);
    void BeAttack(int attack);

    bool lastFindPlayer() const { return _lastFindPlayer; }
    void SetLastFindPlayer(bool value) { _lastFindPlayer = value; }
    bool findPlayer() const { return _findPlayer; }
    void SetFindPlayer(bool value) { _findPlayer = value; }
    bool lookPlayer() const { return _lookPlayer; }
    void SetLookPlayer(bool value) { _lookPlayer = value; }

    void Describe(Fields& f);

private:
    void ToPlayer();
    // Back to the state before Init: no parts, no flags.
    void Unbind();
    // Logs a missing part once per record and says whether the step can go on.
    bool Ready(bool ok, const char* what);

    bool _lastFindPlayer = false;
    bool _findPlayer = false;
    bool _lookPlayer = false;
    bool warnedMissing = false;
};

} // namespace nb

/*
 * Builds the animator controller that drives the woman, with its clips written out as poses in
 * code. Pose functions such as Stand and LieUp fill a Pose; clip functions line poses up at given
 * times and hand them to MakeClip, which writes tracks for the bones and values that a Mask picks.
 * MakeController puts the whole-body clips on the Base layer and the masked ones on the layers
 * above, then wires the transitions. Neighbouring clips share their end poses, so editing one pose
 * function shifts the start or end of several clips. WomanController builds all of it once and
 * shares it.
 */
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "content/woman/WomanPrefab.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/Transform.h"
#include "game/woman/WomanParameters.h"

namespace nb {

namespace {

// The names are keys in Pose::e as well as arguments to WomanBonePath, so they must match to the
// letter. A misspelt bone in a Set call still compiles, and adds an entry that MakeClip never
// looks up.
const char* const kAllBones[] = {
    "Pelvis",       "Spine",    "Chest",         "Neck",          "Head",      "LeftUpperArm",
    "LeftLowerArm", "LeftHand", "RightUpperArm", "RightLowerArm", "RightHand", "LeftUpperLeg",
    "LeftLowerLeg", "LeftFoot", "RightUpperLeg", "RightLowerLeg", "RightFoot"};
const glm::vec3 kPelvisRest{0, 0.92f, 0};

// Her whole-body pose: Euler angles per bone (degrees), the model's place and turn under her root,
// the pelvis height, and the "HitWeight" the pose gives.
struct Pose {
    std::map<std::string, glm::vec3> e;
    // rootPos and rootRot move the whole model, while pelvis is an offset inside it, so the pelvis
    // ends up at rootPos + rootRot * pelvis.
    glm::vec3 rootPos{0};
    glm::quat rootRot{1, 0, 0, 0};
    glm::vec3 pelvis = kPelvisRest;
    // Stays 0 in each pose but the swat of HandAttack.
    float hitWeight = 0;

    // Replaces all three angles: a pose built on Stand loses Stand's values for that bone unless
    // they are given again.
    Pose& Set(const std::string& bone, glm::vec3 euler) {
        e[bone] = euler;
        return *this;
    }
    // Sums the angles component by component; a bone with no entry starts from zero. On LieUp,
    // whose neck is {18, 0, 0}, adding {20, 0, 0} gives {38, 0, 0}.
    Pose& Add(const std::string& bone, glm::vec3 euler) {
        e[bone] += euler;
        return *this;
    }
    // Looks up with find because operator[] would insert and cannot be used on a const map. A
    // missing bone reads as zero, so a pose need only name the bones it moves.
    glm::vec3 Get(const std::string& bone) const {
        auto it = e.find(bone);
        return it == e.end() ? glm::vec3(0) : it->second;
    }
};

// The turn that takes +Z to `forward` and +Y to `up`.
glm::quat Orient(glm::vec3 forward, glm::vec3 up) {
    // Neither vector may be zero, nor may the two be parallel: a zero vector would be normalized,
    // here or below, and the result would be NaN.
    forward = glm::normalize(forward);
    // Removes the part of up that lies along forward, so the axes stand at right angles and the
    // matrix is a pure rotation. The up passed in may therefore be approximate.
    up = glm::normalize(up - forward * glm::dot(up, forward));
    // The columns say where X, Y and Z go. The order in the cross product matters: swapped, it
    // would give a mirrored basis, which no quaternion can express.
    return glm::quat_cast(glm::mat3(glm::cross(up, forward), up, forward));
}
// Places the model so that its pelvis lands at `pelvisAt` (her root's space) for the turn `rot`.
void PlacePelvis(Pose& p, const glm::quat& rot, const glm::vec3& pelvisAt) {
    p.rootRot = rot;
    // Solves pelvisAt = rootPos + rot * p.pelvis for rootPos, so p.pelvis needs its final value
    // before the call. For LieUp the turn takes {0, 0.92, 0} to {0, 0, 0.92}; subtracted from
    // {-1.15, 0.62, 0.11} that puts the model at {-1.15, 0.62, -0.81}. The pelvis is exact at the
    // keys; between them position and turn run on separate tracks.
    p.rootPos = pelvisAt - rot * p.pelvis;
}

// Chooses which tracks MakeClip writes. Leaving a bone out differs from leaving it unset in a
// pose: the first gives the clip no track for it, the second gives a track that holds it at zero.
struct Mask {
    std::vector<std::string> bones;
    bool root = false, pelvisPosition = false, hitWeight = false;
};
// The default for MakeClip. Since each Base clip then keys each bone, an arm raised in one state
// is given a value by the next one too, instead of depending on what played before.
Mask Everything() {
    Mask m;
    for (const char* b : kAllBones) m.bones.push_back(b);
    m.root = m.pelvisPosition = m.hitWeight = true;
    return m;
}

// For each masked bone this walks all the keys and takes that bone's angles from each pose, so the
// tracks share the same key times. Callers list keys in rising time with the last one at `length`;
// looping clips repeat their first pose there, so the wrap does not jump.
ClipPtr MakeClip(const std::string& name, float length, bool loop,
                 const std::vector<std::pair<float, Pose>>& keys, const Mask& mask = Everything()) {
    auto clip = std::make_shared<AnimationClip>(name, length, loop);
    for (const std::string& bone : mask.bones) {
        AnimationClip::Keys<glm::quat> k;
        for (auto& [t, p] : keys) k.push_back({t, QuatFromEuler(p.Get(bone))});
        clip->Rotation(WomanBonePath(bone), k, Interpolation::Smooth);
    }
    // The pelvis can have two tracks: its rotation comes from the bone list above, its position
    // from here. Squats, the sag in Dead and the bob of the walk need the position track.
    if (mask.pelvisPosition) {
        AnimationClip::Keys<glm::vec3> k;
        for (auto& [t, p] : keys) k.push_back({t, p.pelvis});
        clip->Position("Pelvis", k, Interpolation::Smooth);
    }
    if (mask.root) {
        AnimationClip::Keys<glm::vec3> pos;
        AnimationClip::Keys<glm::quat> rot;
        for (auto& [t, p] : keys) {
            pos.push_back({t, p.rootPos});
            rot.push_back({t, p.rootRot});
        }
        clip->Position("", pos, Interpolation::Smooth);
        clip->Rotation("", rot, Interpolation::Smooth);
    }
    if (mask.hitWeight) {
        AnimationClip::Keys<float> k;
        for (auto& [t, p] : keys) k.push_back({t, p.hitWeight});
        // Linear makes a plain ramp: in HandAttack the weight is 0 at 0 s and 1 at 0.22 s, so it
        // is 0.5 at 0.11 s.
        clip->Parameter(WomanParameters::HitWeight, k, Interpolation::Linear);
    }
    return clip;
}

// ---- poses ----------------------------------------------------------------------------------
Pose Stand() {
    // Signs used by the poses: a negative X swings an arm or thigh forward, a positive X bends a
    // knee or leans the spine forward, and left and right mirror each other by flipping Y and Z.
    // Many clips start or end on this pose, so an edit here shows in all of them.
    Pose p;
    p.Set("LeftUpperArm", {2, 0, -7}).Set("RightUpperArm", {2, 0, 7});
    p.Set("LeftLowerArm", {-12, 0, 0}).Set("RightLowerArm", {-12, 0, 0});
    p.Set("LeftHand", {0, 0, 4}).Set("RightHand", {0, 0, -4});
    p.Set("LeftUpperLeg", {0, 0, -1.5f}).Set("RightUpperLeg", {0, 0, 1.5f});
    return p;
}

// The bed and bath points lie in her root's space: she stands at the marker facing +Z with no turn.
// Bed: her side of the mattress is 1.15 m to -X, its top 0.52 m up; pillow toward +Z.
const glm::vec3 kBedPelvisUp{-1.15f, 0.62f, -0.81f + 0.92f};
// Each z is the model's own -0.81 plus the 0.92 from feet to pelvis, which points along +Z once
// she lies. All three come to 0.11, so rolling from one lying pose to another does not slide her
// along the bed. The heights differ with the side she lies on, 0.10 to 0.18 m over the mattress
// top.
const glm::vec3 kBedPelvisSide{-1.2f, 0.70f, -0.81f + 0.92f};
const glm::vec3 kBedPelvisDown{-1.15f, 0.64f, -0.81f + 0.92f};

// Only the root turn lays her down; bone angles stay relative to her own body. So the neck's 18
// and the head's 10 degrees, a forward nod when standing, lift the head toward the ceiling here.
Pose LieUp() {
    Pose p;
    p.Set("Neck", {18, 0, 0}).Set("Head", {10, 0, 0});
    p.Set("LeftUpperArm", {-4, 0, -10}).Set("RightUpperArm", {-4, 0, 10});
    p.Set("LeftLowerArm", {-35, 0, 0}).Set("RightLowerArm", {-8, 0, 0});
    p.Set("LeftUpperLeg", {-4, 0, -3}).Set("RightUpperLeg", {-8, 0, 4}).Set("RightLowerLeg", {10, 0, 0});
    p.Set("LeftFoot", {20, 0, 0}).Set("RightFoot", {20, 0, 0});
    PlacePelvis(p, Orient({0, 1, 0}, {0, 0, 1}), kBedPelvisUp);
    return p;
}
Pose LieSide() { // on her left side, facing the room (+X)
    Pose p;
    p.Set("Spine", {8, 0, 0}).Set("Neck", {10, 0, -12}).Set("Head", {5, 0, -10});
    p.Set("LeftUpperArm", {-80, 0, -5}).Set("LeftLowerArm", {-70, 0, 0});
    p.Set("RightUpperArm", {-35, 0, 8}).Set("RightLowerArm", {-50, 0, 0});
    p.Set("LeftUpperLeg", {-40, 0, 0}).Set("LeftLowerLeg", {60, 0, 0});
    p.Set("RightUpperLeg", {-55, 0, 0}).Set("RightLowerLeg", {70, 0, 0});
    p.Set("LeftFoot", {15, 0, 0}).Set("RightFoot", {15, 0, 0});
    PlacePelvis(p, Orient({1, 0, 0}, {0, 0, 1}), kBedPelvisSide);
    return p;
}
Pose LieDown() { // face down, head turned toward the room
    Pose p;
    p.Set("Neck", {-5, 35, 0}).Set("Head", {-5, 40, 0});
    p.Set("LeftUpperArm", {0, 0, -55}).Set("LeftLowerArm", {-95, 0, 0});
    p.Set("RightUpperArm", {0, 0, 55}).Set("RightLowerArm", {-95, 0, 0});
    p.Set("LeftUpperLeg", {0, 0, -6}).Set("RightUpperLeg", {-25, 0, 18}).Set("RightLowerLeg", {45, 0, 0});
    p.Set("LeftFoot", {-40, 0, 0}).Set("RightFoot", {-30, 0, 0});
    PlacePelvis(p, Orient({0, -1, 0}, {0, 0, 1}), kBedPelvisDown);
    return p;
}
// The thighs' -85 and the shins' 85 cancel, so the shins hang straight down.
Pose SitOnBed() {
    Pose p = Stand();
    p.pelvis = {0, 0.56f, -0.08f};
    p.Set("Spine", {10, 0, 0}).Set("Chest", {4, 0, 0});
    p.Set("LeftUpperLeg", {-85, 0, -4}).Set("RightUpperLeg", {-85, 0, 4});
    p.Set("LeftLowerLeg", {85, 0, 0}).Set("RightLowerLeg", {85, 0, 0});
    p.Set("LeftUpperArm", {-20, 0, -12}).Set("RightUpperArm", {-20, 0, 12});
    p.Set("LeftLowerArm", {-40, 0, 0}).Set("RightLowerArm", {-40, 0, 0});
    // She faces +X, away from the bed. The turn carries the pelvis offset of -0.08 from z to x, so
    // the pelvis sits at {-0.40, 0.56, 0}, 4 cm over the mattress top. Changing p.pelvis or
    // rootPos alone lifts her off the bed or sinks her into it.
    p.rootRot = Orient({1, 0, 0}, {0, 1, 0});
    p.rootPos = {-0.32f, 0, 0};
    return p;
}
// Facing +X puts her back to the bed, which lies to -X, and her front to the tub, which lies to
// +X, so the trips to both use this pose.
Pose StandTurned(glm::vec3 at) {
    Pose p = Stand();
    p.rootRot = Orient({1, 0, 0}, {0, 1, 0});
    p.rootPos = at;
    return p;
}

// Bath: the tub's middle is 0.725 m to +X of her point; she reclines with her head toward +Z.
Pose InTub() {
    Pose p;
    // up and fwd are already at right angles (0.55 * 0.84 - 0.84 * 0.55 = 0), so Orient keeps both
    // as given. up leans about 57 degrees from the vertical toward +Z, which is the whole recline;
    // change one vector and the other has to follow.
    glm::vec3 up = glm::normalize(glm::vec3(0, 0.55f, 0.84f));
    glm::vec3 fwd = glm::normalize(glm::vec3(0, 0.84f, -0.55f));
    p.Set("Neck", {18, 0, 0}).Set("Head", {8, 0, 0});
    p.Set("LeftUpperArm", {-20, 0, -14}).Set("RightUpperArm", {-20, 0, 14});
    p.Set("LeftLowerArm", {-35, 0, 0}).Set("RightLowerArm", {-35, 0, 0});
    p.Set("LeftUpperLeg", {-45, 0, -4}).Set("RightUpperLeg", {-55, 0, 5});
    p.Set("LeftLowerLeg", {30, 0, 0}).Set("RightLowerLeg", {45, 0, 0});
    PlacePelvis(p, Orient(fwd, up), {0.725f, 0.24f, -0.1f});
    return p;
}
Pose StandInTub() {
    return StandTurned({0.72f, 0.12f, 0});
}

// Works on a copy, so the caller's base pose stays as it was. phase swings between 1 and -1: at 1
// the left elbow is at -130 and the right at -106, at -1 the other way round, so the forearms rub
// in turn. The arms are Set and drop the base's arms, while the nod is Added: 12 degrees standing,
// 8 + 12 = 20 in the tub.
Pose WithWipe(Pose p, float phase) {
    p.Set("LeftUpperArm", {-62, 12 * phase, -12}).Set("RightUpperArm", {-62, -12 * phase, 12});
    p.Set("LeftLowerArm", {-118 - 12 * phase, 0, 0}).Set("RightLowerArm", {-118 + 12 * phase, 0, 0});
    p.Set("LeftHand", {-20, 0, 20}).Set("RightHand", {-20, 0, -20});
    p.Add("Head", {12, 0, 0});
    return p;
}

// ---- clips ----------------------------------------------------------------------------------
ClipPtr Idle() {
    // Played by the Move state. It has no steps in it; those are in Walk and WalkArms on layers of
    // their own.
    Pose a = Stand(), b = Stand();
    b.Add("Chest", {-1.5f, 0, 0}).Add("Head", {2, 3, 0});
    b.Add("LeftUpperArm", {-2, 0, -1}).Add("RightUpperArm", {-2, 0, 1});
    return MakeClip("Idle", 3, true, {{0, a}, {1.5f, b}, {3, a}});
}

// The menu: she stands idling, and now and then greets the player with a wave of her right hand.
ClipPtr Idel() {
    Pose a = Stand(), b = Stand();
    b.Add("Pelvis", {0, 0, 1.5f}).Add("Chest", {-1.5f, 0, -1}).Add("Head", {2, -3, 2});
    b.Add("LeftUpperArm", {-2, 0, -1}).Add("RightUpperArm", {-2, 0, 1});
    return MakeClip("Idel", 3.2f, true, {{0, a}, {1.6f, b}, {3.2f, a}});
}
ClipPtr Hello() {
    auto wave = [](float swing) {
        Pose p = Stand();
        // swing is added to the forearm's 25 degrees, so over the keys below it goes 25, 50, 15,
        // 50, 20 while the upper arm stays raised.
        p.Set("RightUpperArm", {-20, 0, 140})
            .Set("RightLowerArm", {0, 0, 25 + swing})
            .Set("RightHand", {0, 0, 0});
        p.Add("Chest", {0, 0, -2}).Add("Head", {0, -6, 5});
        return p;
    };
    return MakeClip("Hello", 2.0f, false,
                    {{0, Stand()},
                     {0.4f, wave(0)},
                     {0.65f, wave(25)},
                     {0.9f, wave(-10)},
                     {1.15f, wave(25)},
                     {1.4f, wave(-5)},
                     {2.0f, Stand()}});
}

ClipPtr GoBed() {
    // Leans back on the way down: the spine goes from 10 to 10 - 25 = -15. The clip then ends on
    // LieUp(), the first key of SleepUp, so the change between the two states has no jump.
    Pose sitLean = SitOnBed();
    sitLean.Add("Spine", {-25, 0, 0});
    return MakeClip("GoBed", 2.4f, false,
                    {{0, Stand()},
                     {0.6f, StandTurned({-0.22f, 0, 0})},
                     {1.2f, SitOnBed()},
                     {1.6f, sitLean},
                     {2.4f, LieUp()}});
}
ClipPtr OutBed() {
    // The opposite lean to GoBed: 10 + 15 = 25 degrees forward before she rises. The clip starts
    // from LieUp() even if she lay on her side or face down; the 0.4 transition into OutBed has to
    // cover that difference.
    Pose sitLean = SitOnBed();
    sitLean.Add("Spine", {15, 0, 0});
    return MakeClip("OutBed", 2.0f, false,
                    {{0, LieUp()},
                     {0.7f, SitOnBed()},
                     {1.0f, sitLean},
                     {1.5f, StandTurned({-0.22f, 0, 0})},
                     {2.0f, Stand()}});
}
// Add keeps the chest and head angles of the given pose, which lets one function serve the three
// sleeping states and the bath.
ClipPtr Breathing(const std::string& name, Pose p) {
    Pose b = p;
    // A gentle heave: the arms hang from the chest, and a mosquito landed on them should stay put.
    b.Add("Chest", {-0.8f, 0, 0}).Add("Head", {0, 2, 0});
    return MakeClip(name, 4, true, {{0, p}, {2, b}, {4, p}});
}
// `side` must fit the pose: false goes with LieUp, true with LieSide, as the arm takes another
// path when she lies on her side. The arm angles are Set but the neck is Added, so LieUp's neck of
// 18 goes to 38, 43 and 33. First and last key are the lying pose itself, which is where SleepUp
// and SleepRight begin.
ClipPtr Wave(const std::string& name, const Pose& lying, bool side) {
    Pose up = lying, hit = lying, after = lying;
    if (!side) {
        up.Set("RightUpperArm", {-140, 0, 20}).Set("RightLowerArm", {-40, 0, 0}).Add("Neck", {20, 0, 0});
        hit.Set("RightUpperArm", {-60, 0, -35}).Set("RightLowerArm", {-10, 0, 0}).Add("Neck", {25, 0, 0});
        after.Set("RightUpperArm", {-40, 0, -30}).Set("RightLowerArm", {-20, 0, 0}).Add("Neck", {15, 0, 0});
    } else {
        up.Set("RightUpperArm", {-30, 0, 120}).Set("RightLowerArm", {-30, 0, 0}).Add("Neck", {0, 0, 15});
        hit.Set("RightUpperArm", {-50, 0, 10}).Set("RightLowerArm", {-5, 0, 0});
        after.Set("RightUpperArm", {-45, 0, 15}).Set("RightLowerArm", {-30, 0, 0});
    }
    return MakeClip(name, 1.2f, false, {{0, lying}, {0.35f, up}, {0.6f, hit}, {0.85f, after}, {1.2f, lying}});
}
ClipPtr SprayFromBed(const std::string& name, const Pose& lying, bool side) {
    Pose raise = lying, left = lying, right = lying;
    // Gives the three poses the same trunk, forearm and hand, so that only the left upper arm
    // tells them apart; its Y angle sweeps from -25 to 25. The 15-degree spine lift is for lying
    // on her back and is dropped on her side.
    for (Pose* p : {&raise, &left, &right}) {
        p->Add("Spine", {side ? 0.0f : 15.0f, 0, 0}).Add("Neck", {15, 0, 0});
        p->Set("LeftLowerArm", {-15, 0, 0}).Set("LeftHand", {-10, 0, 0});
    }
    raise.Set("LeftUpperArm", {-100, 0, -10});
    left.Set("LeftUpperArm", {-110, -25, -25});
    right.Set("LeftUpperArm", {-95, 25, 5});
    return MakeClip(name, 2.4f, false,
                    {{0, lying}, {0.4f, raise}, {0.9f, left}, {1.4f, right}, {1.9f, raise}, {2.4f, lying}});
}
ClipPtr BeAttack() {
    // Reached in 0.15 s and released over 0.45 s, so the jerk is quick and the recovery slow.
    Pose flinch = Stand();
    flinch.Set("Spine", {-10, 0, 0}).Set("Neck", {-10, 0, 0}).Set("Head", {-8, 0, 6});
    flinch.Set("LeftUpperArm", {-50, 0, -20}).Set("LeftLowerArm", {-100, 0, 0});
    flinch.Set("RightUpperArm", {-55, 0, 20}).Set("RightLowerArm", {-105, 0, 0});
    return MakeClip("BeAttack", 0.6f, false, {{0, Stand()}, {0.15f, flinch}, {0.6f, Stand()}});
}
ClipPtr Dead() {
    Pose sag = Stand();
    // 0.20 below the rest height, to go with the bent knees.
    sag.pelvis = {0, 0.72f, 0};
    sag.Set("Spine", {18, 0, 0}).Set("Neck", {20, 0, 0}).Set("Head", {20, 0, 10});
    sag.Set("LeftUpperLeg", {-40, 0, -4}).Set("RightUpperLeg", {-45, 0, 4});
    sag.Set("LeftLowerLeg", {70, 0, 0}).Set("RightLowerLeg", {75, 0, 0});
    sag.Set("LeftUpperArm", {0, 0, -20}).Set("RightUpperArm", {0, 0, 20});
    // Copies sag with its pelvis at 0.72, and PlacePelvis works from that value. `down` below is a
    // fresh Pose, back at 0.92, so each pose is placed by its own pelvis height.
    Pose fall = sag;
    PlacePelvis(fall, QuatFromEuler({-50, 0, 0}), {0, 0.45f, -0.25f});
    Pose down;
    down.Set("Neck", {-5, 0, 0}).Set("Head", {0, 35, 0});
    down.Set("LeftUpperArm", {0, 0, -60}).Set("RightUpperArm", {-10, 0, 45});
    down.Set("LeftLowerArm", {-30, 0, 0}).Set("RightLowerArm", {-50, 0, 0});
    down.Set("LeftUpperLeg", {-10, 0, -8}).Set("RightUpperLeg", {-35, 0, 6}).Set("RightLowerLeg", {50, 0, 0});
    PlacePelvis(down, QuatFromEuler({-90, 0, 0}), {0, 0.12f, -0.6f});
    // Does not loop, and the controller adds no transition out of Dead, so the `down` pose is
    // where the clip ends.
    return MakeClip("Dead", 2.2f, false, {{0, Stand()}, {0.6f, sag}, {1.3f, fall}, {2.2f, down}});
}
ClipPtr WipeFace(const std::string& name, const Pose& base) {
    // Two full rubs in 1.2 s; beginning and ending at phase 1 closes the loop.
    return MakeClip(name, 1.2f, true,
                    {{0, WithWipe(base, 1)},
                     {0.3f, WithWipe(base, -1)},
                     {0.6f, WithWipe(base, 1)},
                     {0.9f, WithWipe(base, -1)},
                     {1.2f, WithWipe(base, 1)}});
}
ClipPtr ToBathtub() {
    Pose step = StandTurned({0.3f, 0.04f, 0});
    step.Set("RightUpperLeg", {-70, 0, 0}).Set("RightLowerLeg", {80, 0, 0});
    Pose inside = StandInTub();
    // Keeps the turn and place of StandInTub and lowers only the pelvis. As she faces +X, the
    // offset {0, 0.55, -0.1} from {0.72, 0.12, 0} puts it at {0.62, 0.67, 0}. The last key then
    // turns her lengthwise and leans her back in one move.
    Pose squat = inside;
    squat.pelvis = {0, 0.55f, -0.1f};
    squat.Set("LeftUpperLeg", {-90, 0, -5}).Set("RightUpperLeg", {-90, 0, 5});
    squat.Set("LeftLowerLeg", {110, 0, 0}).Set("RightLowerLeg", {110, 0, 0}).Set("Spine", {20, 0, 0});
    return MakeClip("ToBathtub", 2.4f, false,
                    {{0, Stand()},
                     {0.5f, StandTurned({0.1f, 0, 0})},
                     {1.0f, step},
                     {1.4f, inside},
                     {1.9f, squat},
                     {2.4f, InTub()}});
}
ClipPtr OutBathtub() {
    // The same halfway point as in ToBathtub, but with the left leg raised instead of the right.
    Pose step = StandTurned({0.3f, 0.04f, 0});
    step.Set("LeftUpperLeg", {-70, 0, 0}).Set("LeftLowerLeg", {80, 0, 0});
    return MakeClip("OutBathtub", 1.8f, false,
                    {{0, InTub()},
                     {0.6f, StandInTub()},
                     {1.1f, step},
                     {1.5f, StandTurned({0.1f, 0, 0})},
                     {1.8f, Stand()}});
}
ClipPtr Scrub() {
    auto at = [](float phase) {
        Pose p = Stand();
        p.Set("LeftUpperArm", {-150, 10 * phase, -35}).Set("RightUpperArm", {-150, -10 * phase, 35});
        // Opposite signs make the forearms work against each other: at phase 1 the left is at -95
        // and the right at -115.
        p.Set("LeftLowerArm", {-105 + 10 * phase, 0, 0}).Set("RightLowerArm", {-105 - 10 * phase, 0, 0});
        p.Set("Head", {8, 6 * phase, 0});
        return p;
    };
    return MakeClip("Scrub", 1.6f, true,
                    {{0, at(1)}, {0.4f, at(-1)}, {0.8f, at(1)}, {1.2f, at(-1)}, {1.6f, at(1)}});
}
ClipPtr DigOut() {
    auto at = [](float phase) {
        Pose p = StandTurned({0.05f, 0, 0});
        p.pelvis = {0, 0.86f, -0.06f};
        // Spine and chest add up to a stoop of 65 degrees, from which the neck takes back 10. The
        // pelvis goes 6 cm down and 6 cm back to go with it.
        p.Set("Spine", {40, 0, 0}).Set("Chest", {25, 0, 0}).Set("Neck", {-10, 0, 0});
        p.Set("LeftUpperLeg", {-25, 0, -4}).Set("RightUpperLeg", {-25, 0, 4});
        p.Set("LeftLowerLeg", {25, 0, 0}).Set("RightLowerLeg", {25, 0, 0});
        // The arms dig in turn: at phase 1 the left reaches to -80 while the right is at -40, and
        // 0.8 s later they have swapped.
        p.Set("LeftUpperArm", {-60 - 20 * phase, 0, -8}).Set("RightUpperArm", {-60 + 20 * phase, 0, 8});
        p.Set("LeftLowerArm", {-25, 0, 0}).Set("RightLowerArm", {-25, 0, 0});
        return p;
    };
    return MakeClip("DigOut", 1.6f, true, {{0, at(1)}, {0.8f, at(-1)}, {1.6f, at(1)}});
}

// ---- upper layers ---------------------------------------------------------------------------
Mask Bones(std::vector<std::string> bones, bool hitWeight = false) {
    // root and pelvisPosition stay false, so a clip made with this mask cannot shift her; Walk
    // switches pelvisPosition on for itself.
    Mask m;
    m.bones = std::move(bones);
    m.hitWeight = hitWeight;
    return m;
}
const std::vector<std::string> kRightArm{"RightUpperArm", "RightLowerArm", "RightHand"};
const std::vector<std::string> kLeftArm{"LeftUpperArm", "LeftLowerArm", "LeftHand"};

ClipPtr HandAttack() {
    // Not built on Stand, since only the right arm is keyed and other bones would be ignored.
    // `through` leaves the hand unset, which keys it at zero.
    Pose raised, swat, through;
    raised.Set("RightUpperArm", {-120, 0, 30}).Set("RightLowerArm", {-90, 0, 0}).Set("RightHand", {20, 0, 0});
    swat.Set("RightUpperArm", {-80, 0, 0}).Set("RightLowerArm", {-10, 0, 0}).Set("RightHand", {-10, 0, 0});
    // The weight peaks at 0.22 s, is back at 0 by 0.45 s and stays there while the arm is raised
    // again, so each round of the loop gives one peak.
    swat.hitWeight = 1;
    through.Set("RightUpperArm", {-45, 0, -15}).Set("RightLowerArm", {-20, 0, 0});
    return MakeClip("HandAttack", 0.7f, true, {{0, raised}, {0.22f, swat}, {0.45f, through}, {0.7f, raised}},
                    Bones(kRightArm, true));
}
ClipPtr HandGuard() {
    // The clip raises the left arm and ends with it up; nothing in it brings the arm down again.
    Pose rest = Stand(), guard;
    guard.Set("LeftUpperArm", {-45, 0, -12}).Set("LeftLowerArm", {-120, 0, 0}).Set("LeftHand", {0, 0, 10});
    return MakeClip("HandGuard", 0.4f, false, {{0, rest}, {0.4f, guard}}, Bones(kLeftArm));
}
ClipPtr SprayIdle() {
    Pose a, b;
    a.Set("RightUpperArm", {-78, 0, 6}).Set("RightLowerArm", {-18, 0, 0}).Set("RightHand", {-8, 0, 0});
    b = a;
    b.Add("RightUpperArm", {-3, 3, 0});
    return MakeClip("SprayIdle", 2, true, {{0, a}, {1, b}, {2, a}}, Bones(kRightArm));
}
ClipPtr StandAttack() {
    Pose a, b, c;
    // The same angles as pose `a` in SprayIdle, which follows this clip when it ends. Change both
    // together, or the arm will shift at the hand-over.
    a.Set("RightUpperArm", {-78, 0, 6}).Set("RightLowerArm", {-18, 0, 0}).Set("RightHand", {-8, 0, 0});
    b.Set("RightUpperArm", {-92, 0, 0}).Set("RightLowerArm", {-2, 0, 0}).Set("RightHand", {-14, 0, 0});
    c = b;
    c.Add("RightUpperArm", {4, 6, 0});
    return MakeClip("StandAttack", 1.0f, false, {{0, a}, {0.2f, b}, {0.45f, c}, {0.7f, b}, {1.0f, a}},
                    Bones(kRightArm));
}
ClipPtr Walk() {
    auto at = [](float s) { // s = -1 left foot forward, +1 right foot forward
        Pose p;
        p.Set("LeftUpperLeg", {25 * s, 0, -1.5f}).Set("RightUpperLeg", {-25 * s, 0, 1.5f});
        p.Set("LeftLowerLeg", {s > 0 ? 8.0f : 12.0f, 0, 0})
            .Set("RightLowerLeg", {s < 0 ? 8.0f : 12.0f, 0, 0});
        p.Set("LeftFoot", {-5 * s, 0, 0}).Set("RightFoot", {5 * s, 0, 0});
        // The spine takes back 3 of the pelvis's 5 degrees of yaw, so her upper body turns far
        // less than her hips.
        p.Set("Pelvis", {0, 5 * s, 0}).Set("Spine", {3, -3 * s, 0});
        // The pelvis is at 0.90 with the feet apart and at 0.93 as the legs pass, which gives two
        // bobs in each 1 s loop.
        p.pelvis = kPelvisRest - glm::vec3(0, 0.02f, 0);
        return p;
    };
    // The leg that swings is the one about to lead: between at(-1), left foot forward, and at(1),
    // right foot forward, comes pass(false), which bends the right knee to 45. Pelvis turn and
    // feet are unset here and so key at zero.
    auto pass = [](bool leftSwings) {
        Pose p;
        p.Set(leftSwings ? "LeftUpperLeg" : "RightUpperLeg", {-8, 0, 0})
            .Set(leftSwings ? "LeftLowerLeg" : "RightLowerLeg", {45, 0, 0});
        p.Set(leftSwings ? "RightUpperLeg" : "LeftUpperLeg", {4, 0, 0})
            .Set(leftSwings ? "RightLowerLeg" : "LeftLowerLeg", {5, 0, 0});
        p.Set("Spine", {3, 0, 0});
        p.pelvis = kPelvisRest + glm::vec3(0, 0.01f, 0);
        return p;
    };
    // No arm bones: the arms are left to WalkArms and to the layers for swatting, guarding and
    // spraying.
    Mask m = Bones({"Pelvis", "Spine", "LeftUpperLeg", "LeftLowerLeg", "LeftFoot", "RightUpperLeg",
                    "RightLowerLeg", "RightFoot"});
    m.pelvisPosition = true;
    return MakeClip("Walk", 1.0f, true,
                    {{0, at(-1)}, {0.25f, pass(false)}, {0.5f, at(1)}, {0.75f, pass(true)}, {1.0f, at(-1)}},
                    m);
}
ClipPtr WalkArms() {
    // s means the same as in Walk, and both clips last 1 s; change the length in both or neither,
    // or arms and legs drift apart. At s = 1 the right foot and the left arm are forward, the arm
    // at -18. The forward elbow bends to -23 while max holds the other at -15.
    auto at = [](float s) {
        Pose p;
        p.Set("LeftUpperArm", {-18 * s, 0, -7}).Set("RightUpperArm", {18 * s, 0, 7});
        p.Set("LeftLowerArm", {-15 - 8 * std::max(0.0f, s), 0, 0})
            .Set("RightLowerArm", {-15 - 8 * std::max(0.0f, -s), 0, 0});
        return p;
    };
    std::vector<std::string> arms = kLeftArm;
    arms.insert(arms.end(), kRightArm.begin(), kRightArm.end());
    return MakeClip("WalkArms", 1.0f, true, {{0, at(-1)}, {0.5f, at(1)}, {1.0f, at(-1)}}, Bones(arms));
}

std::shared_ptr<AnimatorController> MakeController() {
    auto c = std::make_shared<AnimatorController>();
    c->AddReal(WomanParameters::Forward).AddReal(WomanParameters::HitWeight);
    for (const char* b : WomanParameters::kBools) c->AddBool(b);

    // Each layer reference is finished with before the next AddLayer call; keep to that order
    // unless AddLayer is known to leave earlier references valid.
    AnimatorLayer& base = c->AddLayer("Base");
    base.AddState("Move", Idle());
    base.AddState("GoBed", GoBed());
    base.AddState("SleepUp", Breathing("SleepUp", LieUp()));
    base.AddState("SleepRight", Breathing("SleepRight", LieSide()));
    base.AddState("SleepClimb", Breathing("SleepClimb", LieDown()));
    base.AddState("SleepUpWave", Wave("SleepUpWave", LieUp(), false));
    base.AddState("SleepRightWave", Wave("SleepRightWave", LieSide(), true));
    base.AddState("SleepUpAttack", SprayFromBed("SleepUpAttack", LieUp(), false));
    base.AddState("SleepRightAttack", SprayFromBed("SleepRightAttack", LieSide(), true));
    base.AddState("OutBed", OutBed());
    base.AddState("BeAttack", BeAttack());
    base.AddState("Dead", Dead());
    base.AddState("WipeFace", WipeFace("WipeFace", Stand()));
    base.AddState("ToBathtub", ToBathtub());
    base.AddState("InBathtub", Breathing("InBathtub", InTub()));
    base.AddState("BathWipeFace", WipeFace("BathWipeFace", InTub()));
    base.AddState("OutBathtub", OutBathtub());
    base.AddState("Scrub", Scrub());
    base.AddState("DigOut", DigOut());
    base.AddState("Idel", Idel());
    base.AddState("Hello", Hello());
    // Her model's clips only.
    base.AddState("Cheer", nullptr);
    base.AddState("BathCheer", nullptr);
    base.DefaultState("Move");

    // Needs no source state, so death can interrupt anything on this layer.
    base.AddAnyStateTransition("Dead").When(WomanParameters::Dead, true).Duration(0.2f);
    base.AddTransition("Move", "GoBed").When(WomanParameters::InBed, true).Duration(0.2f);
    base.AddTransition("GoBed", "SleepUp").ExitTime(1).Duration(0.3f);
    // Getting up wins over every other change while she lies.
    for (const char* lying : {"GoBed", "SleepUp", "SleepRight", "SleepClimb", "SleepUpWave", "SleepRightWave",
                              "SleepUpAttack", "SleepRightAttack"})
        base.AddTransition(lying, "OutBed").When(WomanParameters::InBed, false).Duration(0.4f);
    base.AddTransition("OutBed", "Move").ExitTime(1).Duration(0.2f);
    // SleepClimb has no wave or spray clip of its own. She is turned onto her back, plays the
    // SleepUp version and exits to SleepUp, from where ToClimbSleep, if still set, turns her face
    // down again.
    for (const char* from : {"SleepUp", "SleepClimb"}) {
        base.AddTransition(from, "SleepUpWave").When(WomanParameters::ToWave, true).Duration(0.25f);
        base.AddTransition(from, "SleepUpAttack").When(WomanParameters::SleepAttack, true).Duration(0.3f);
    }
    base.AddTransition("SleepRight", "SleepRightWave").When(WomanParameters::ToWave, true).Duration(0.25f);
    base.AddTransition("SleepRight", "SleepRightAttack")
        .When(WomanParameters::SleepAttack, true)
        .Duration(0.3f);
    base.AddTransition("SleepUp", "SleepRight").When(WomanParameters::ToRightSleep, true).Duration(1.0f);
    base.AddTransition("SleepUp", "SleepClimb").When(WomanParameters::ToClimbSleep, true).Duration(1.2f);
    // With both flags set ToRightSleep wins: SleepClimb moves to SleepRight, and the false
    // condition here keeps her there. Without it she would roll back and forth between the two.
    base.AddTransition("SleepRight", "SleepClimb")
        .When(WomanParameters::ToClimbSleep, true)
        .When(WomanParameters::ToRightSleep, false)
        .Duration(1.2f);
    base.AddTransition("SleepRight", "SleepUp")
        .When(WomanParameters::ToRightSleep, false)
        .When(WomanParameters::ToClimbSleep, false)
        .Duration(1.0f);
    base.AddTransition("SleepClimb", "SleepRight").When(WomanParameters::ToRightSleep, true).Duration(1.2f);
    base.AddTransition("SleepClimb", "SleepUp")
        .When(WomanParameters::ToRightSleep, false)
        .When(WomanParameters::ToClimbSleep, false)
        .Duration(1.2f);
    base.AddTransition("SleepUpWave", "SleepUp").ExitTime(1).Duration(0.25f);
    base.AddTransition("SleepRightWave", "SleepRight").ExitTime(1).Duration(0.25f);
    base.AddTransition("SleepUpAttack", "SleepUp").ExitTime(1).Duration(0.3f);
    base.AddTransition("SleepRightAttack", "SleepRight").ExitTime(1).Duration(0.3f);
    base.AddTransition("BeAttack", "Move").ExitTime(1).Duration(0.15f);
    base.AddTransition("Move", "WipeFace").When(WomanParameters::WipeFace, true).Duration(0.3f);
    base.AddTransition("WipeFace", "Move").When(WomanParameters::WipeFace, false).Duration(0.3f);
    base.AddTransition("Move", "ToBathtub").When(WomanParameters::ToBathtub, true).Duration(0.2f);
    // The only way on from ToBathtub while she lives. If the ToBathtub flag drops during the
    // climb, she still finishes it and leaves from InBathtub.
    base.AddTransition("ToBathtub", "InBathtub").ExitTime(1).Duration(0.3f);
    base.AddTransition("InBathtub", "BathWipeFace").When(WomanParameters::WipeFace, true).Duration(0.3f);
    base.AddTransition("BathWipeFace", "InBathtub").When(WomanParameters::WipeFace, false).Duration(0.3f);
    for (const char* from : {"InBathtub", "BathWipeFace"})
        base.AddTransition(from, "OutBathtub").When(WomanParameters::ToBathtub, false).Duration(0.3f);
    base.AddTransition("OutBathtub", "Move").ExitTime(1).Duration(0.2f);
    base.AddTransition("Move", "Scrub").When(WomanParameters::Scrub, true).Duration(0.3f);
    base.AddTransition("Scrub", "Move").When(WomanParameters::Scrub, false).Duration(0.3f);
    base.AddTransition("Move", "DigOut").When(WomanParameters::DigOut, true).Duration(0.4f);
    // Read as a fraction of the 2 s clip this is 1.7 s, when the last swing is over and the arm is
    // on its way down.
    base.AddTransition("Hello", "Idel").ExitTime(0.85f).Duration(0.3f);
    base.AddTransition("Move", "Cheer").When(WomanParameters::Cheer, true).Duration(0.3f);
    base.AddTransition("InBathtub", "BathCheer").When(WomanParameters::Cheer, true).Duration(0.3f);

    // From here on the layers hold masked clips, which move only some bones over the Base pose.
    AnimatorLayer& hand = c->AddLayer("HandAttack", 0);
    hand.AddState("HandAttack", HandAttack());
    AnimatorLayer& guard = c->AddLayer("Hand", 0);
    guard.AddState("HandGuard", HandGuard());
    AnimatorLayer& spray = c->AddLayer("SprayAttack", 0);
    spray.AddState("SprayIdle", SprayIdle());
    spray.AddState("StandAttack", StandAttack());
    spray.AddTransition("StandAttack", "SprayIdle").ExitTime(1).Duration(0.15f);
    AnimatorLayer& walk = c->AddLayer("Walk", 0);
    walk.AddState("Walk", Walk());
    AnimatorLayer& arms = c->AddLayer("WalkArms", 0);
    arms.AddState("WalkArms", WalkArms());
    // Comes last, once the states and transitions of all the layers are in place.
    c->Validate();
    return c;
}

} // namespace

ControllerPtr WomanController() {
    // Built on the first call, after which every caller shares the same controller. The build
    // reads kLeftArm and kRightArm, which are constructed at program start, so do not call this
    // from a static initializer in another source file.
    static const ControllerPtr controller = MakeController();
    return controller;
}

} // namespace nb

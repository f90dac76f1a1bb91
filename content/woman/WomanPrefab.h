#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Scene.h"

namespace nb {

class Material;

// Her prefab: root "Woman" (navigation agent, path follower, face, clothes, covers, hand interactions,
// audio source) with the model "Model" as first child (animator, look-at solver) and the bones under
// it: Pelvis/Spine/Chest/Neck/Head, Chest/{Left,Right}UpperArm/..LowerArm/..Hand,
// Pelvis/{Left,Right}UpperLeg/..LowerLeg/..Foot. Hit zones are "Human"-tagged colliders on the bones.
SceneObject& BuildWoman(Scene& scene, Transform* parent);

// Her animation controller: layers 0 base, 1 hand attack, 2 hand guard, 3 spray attack, 4 walk
// (legs), 5 walk (arms); shared by every woman.
ControllerPtr WomanController();

// Face frames drawn into textures: 0 open, 1 half shut, 2 shut, 3 angry, 4 boxing, 5 faint, 6 happy,
// 7 wink, 8 startled.
std::vector<std::shared_ptr<Material>> WomanFaceMaterials();

// Bone paths below the model, by name ("RightHand" -> "Pelvis/Spine/Chest/RightUpperArm/...").
std::string WomanBonePath(const std::string& bone);

} // namespace nb

#pragma once
#include "engine/core/Scene.h"

namespace nb {

class Woman;
struct Human;

// A puff of insecticide: a small cloud with a rigid body (no gravity), a trigger, a hitting object
// and its spreading.
SceneObject& BuildInsecticidePuff(Scene& scene, Transform* parent);
// A puff of shampoo foam: the same, but harmless (its hitting object stays off).
SceneObject& BuildFoamPuff(Scene& scene, Transform* parent);
// The can in her bag: its origin is the grip; the spout "Spout" on top carries a LookTarget.
SceneObject& BuildInsecticideCan(Scene& scene, Transform* parent);
// Makes a bathroom bottle spray foam from its top when a level switches it on.
void MakeSprayBottle(SceneObject& bottle);

// Gives the woman of a level her behaviour: her bag with the can as item 0, and `Woman` with her
// body record, eye, hitting hand and hand holds.
Woman& AddWomanBehaviour(SceneObject& woman, const Human& record);
// Starts her found asleep on her back in bed (her root at the bed's marker, unturned).
void StartAsleep(SceneObject& woman);

} // namespace nb

#pragma once
#include <vector>

#include "engine/core/Scene.h"
#include "game/player/PlayerAttr.h"

namespace nb {

class RenderTexture;

// The mosquito: root "Player" (tag "Player") with its body, collider, audio source, flight
// controller and state, one model per skin of data/skins.json (children "0", "1", ... by id), the back camera
// (tag "MainCamera"), the close-up camera that draws into a render texture, the attachment point and the
// sting effect. In a live scene build it with scene.Instantiate(BuildMosquito, parent), so that it wakes
// whole.
SceneObject& BuildMosquito(Scene& scene, Transform* parent);

// One skin's model on its own (the skin shop shows them), named by its skin number.
SceneObject& BuildMosquitoModel(Scene& scene, Transform& parent, int skin);

// The close-up camera's picture, for the heads-up display's `upCameraRaw`; null if it has none.
RenderTexture* MosquitoCloseUpTexture(SceneObject& mosquito);

// The skins from data/skins.json, each the model of its id (0, 1, ... with none left out); throws
// FieldError naming the file, entry and field.
std::vector<PlayerAttr> LoadMosquitoSkins();
// How many skin models the mosquito has: one per skin.
int MosquitoModelCount();

} // namespace nb

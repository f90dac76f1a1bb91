/*
 * Asks the scene for its RenderSystem whenever a light is enabled.
 */
#include "engine/render/Light.h"

#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"

namespace nb {

void Light::OnEnable() {
    scene().System<RenderSystem>();
}

} // namespace nb

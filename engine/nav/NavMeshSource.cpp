#include "engine/nav/NavMeshSource.h"

#include "engine/core/Scene.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Collider.h"

namespace nb {

bool NavMeshSource::DoorClosed() const {
    if (!object().activeInHierarchy()) return false;
    for (Collider* c : object().GetComponents<Collider>())
        if (c->enabled()) return true;
    return false;
}

void NavMeshSource::OnEnable() {
    scene().System<NavWorld>(); // so the mesh gets built on the first frame
}

} // namespace nb

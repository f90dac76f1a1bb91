#pragma once
#include "engine/core/Component.h"

namespace nb {

enum class NavSourceKind { Walkable, Obstacle, Door };
} // namespace nb
NB_ENUM_NAMES(nb::NavSourceKind, "Walkable", "Obstacle", "Door");
namespace nb {

// Marks the colliders on its object for the navigation mesh build. Walkable: surfaces flat enough to
// walk on (floors, rugs); Obstacle: solid, nothing walks on or through it (walls, furniture); Door: a
// doorway whose passability follows the object's colliders at run time: blocked while any of them is
// enabled on an active object, open otherwise (the mesh is not rebuilt).
class NavMeshSource final : public Component {
public:
    NavSourceKind kind = NavSourceKind::Obstacle;

    bool DoorClosed() const; // for a Door: is its collider switched on
    void OnEnable() override;
    void Describe(Fields& f) override { f("kind", kind); }
};

} // namespace nb

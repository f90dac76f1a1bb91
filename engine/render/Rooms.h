#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace nb {

// A room of a building, for drawing: a box round the object's position (`center`, `size` in its
// space). Where the camera stands in a room, the renderer draws only what lies in the rooms it can see:
// its own, and those it sees through doorways.
class Room final : public Component {
public:
    glm::vec3 center{0};
    glm::vec3 size{1};
    Bounds worldBounds() const;
    void OnEnable() override;
    void Describe(Fields& f) override {
        f("center", center);
        f("size", size);
    }
};

// An opening between rooms: the rooms its box overlaps see each other through it.
class Doorway final : public Component {
public:
    glm::vec3 center{0};
    glm::vec3 size{1};
    Bounds worldBounds() const;
    void Describe(Fields& f) override {
        f("center", center);
        f("size", size);
    }
};

// Which rooms one view sees, and so what in them can be seen. A room is seen through a doorway of a
// room already seen where the doorway shows on screen within what that room is seen through, so a room
// two doorways away is seen only where the two line up.
class RoomVisibility {
public:
    void Set(std::vector<Bounds> rooms, const std::vector<Bounds>& doorways);
    // Works out the rooms seen from `eye`; false (everything may be seen) where the eye is in no room.
    bool See(const glm::vec3& eye, const glm::mat4& viewProjection);
    // Whether a box may be seen: it lies in the eye's room, or shows on screen where a room it lies in
    // is seen, or lies in no room at all.
    bool MaySee(const Bounds& box) const;

    // Part of the screen, in normalised device coordinates.
    struct Rect {
        glm::vec2 min{1}, max{-1};
        bool empty() const { return min.x >= max.x || min.y >= max.y; }
    };
    // What a room is seen through (empty: not seen).
    const Rect& seen(size_t room) const { return seen_[room]; }
    size_t rooms() const { return rooms_.size(); }

private:
    struct Link {
        Bounds box;
        std::vector<size_t> rooms;
    };
    std::vector<Bounds> rooms_;
    std::vector<Link> doorways_;
    std::vector<Rect> seen_;
    std::vector<bool> holdsEye_;
    glm::mat4 viewProjection_{1};
    Rect OnScreen(const Bounds& box, const Rect& within) const;
};

} // namespace nb

/*
 * Works out which rooms can be seen through chains of doorways and tests boxes against the result.
 * Set links each doorway to the rooms it overlaps, See spreads screen rectangles from the eye's
 * rooms through those links, and MaySee reads what See left in seen_ and holdsEye_. Set has to
 * come first, and See again whenever the eye or the matrix changes.
 */
#include "engine/render/Rooms.h"

#include <algorithm>
#include <array>
#include <deque>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSystem.h"

namespace nb {

namespace {

Bounds Around(const Component& c, const glm::vec3& center, const glm::vec3& size) {
    return Bounds{center - size * 0.5f, center + size * 0.5f}.Transformed(c.transform().localToWorld());
}

// Strict, so sharing a face is not enough: a room ending at x = 4 overlaps a doorway from 3.9 to
// 4.1 but not one starting at 4.
bool Overlap(const Bounds& a, const Bounds& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y &&
           a.min.z < b.max.z && b.min.z < a.max.z;
}

// Counts shared faces too, which MaySee needs because its shrunken box can be flat.
bool Touch(const Bounds& a, const Bounds& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

bool Contains(const Bounds& b, const glm::vec3& p) {
    return glm::all(glm::greaterThanEqual(p, b.min)) && glm::all(glm::lessThanEqual(p, b.max));
}

// Where the two do not meet, min ends up past max, which Rect::empty() reports.
RoomVisibility::Rect Intersection(const RoomVisibility::Rect& a, const RoomVisibility::Rect& b) {
    return {glm::max(a.min, b.min), glm::min(a.max, b.max)};
}

} // namespace

Bounds Room::worldBounds() const {
    return Around(*this, center, size);
}

void Room::OnEnable() {
    scene().System<RenderSystem>();
}

Bounds Doorway::worldBounds() const {
    return Around(*this, center, size);
}

void RoomVisibility::Set(std::vector<Bounds> rooms, const std::vector<Bounds>& doorways) {
    rooms_ = std::move(rooms);
    doorways_.clear();
    for (const Bounds& d : doorways) {
        Link link{d, {}};
        for (size_t r = 0; r < rooms_.size(); ++r)
            if (Overlap(d, rooms_[r])) link.rooms.push_back(r);
        // A doorway overlapping fewer than two rooms leads nowhere and is dropped.
        if (link.rooms.size() > 1) doorways_.push_back(std::move(link));
    }
    seen_.assign(rooms_.size(), Rect{});
    holdsEye_.assign(rooms_.size(), false);
}

// The outline on screen of the part of the box before the near plane, cut to `within`.
RoomVisibility::Rect RoomVisibility::OnScreen(const Bounds& box, const Rect& within) const {
    std::array<glm::vec4, 8> corners;
    for (int i = 0; i < 8; ++i)
        corners[size_t(i)] =
            viewProjection_ * glm::vec4((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                                        (i & 4) ? box.max.z : box.min.z, 1);
    // Before the near plane where z + w >= 0; an edge through it is cut there.
    auto before = [](const glm::vec4& c) { return c.z + c.w; };
    Rect r{glm::vec2(1e9f), glm::vec2(-1e9f)};
    bool any = false;
    auto add = [&](const glm::vec4& c) {
        glm::vec2 p = glm::vec2(c) / std::max(c.w, 1e-6f);
        r.min = glm::min(r.min, p);
        r.max = glm::max(r.max, p);
        any = true;
    };
    for (int i = 0; i < 8; ++i) {
        const glm::vec4& a = corners[size_t(i)];
        if (before(a) >= 0) add(a);
        // Going only from a clear bit to a set one visits each of the 12 edges once: corner 5
        // (binary 101) leads only to 7.
        for (int axis : {1, 2, 4}) {
            if (i & axis) continue;
            const glm::vec4& b = corners[size_t(i | axis)];
            if ((before(a) >= 0) == (before(b) >= 0)) continue;
            // The cut lies where z + w reaches 0: with 3 at one end and -1 at the other, 3 / (3 +
            // 1) = 0.75 of the way along.
            add(a + (b - a) * (before(a) / (before(a) - before(b))));
        }
    }
    if (!any) return Rect{};
    return Intersection(r, within);
}

bool RoomVisibility::See(const glm::vec3& eye, const glm::mat4& viewProjection) {
    viewProjection_ = viewProjection;
    std::fill(seen_.begin(), seen_.end(), Rect{});
    std::deque<size_t> open;
    for (size_t r = 0; r < rooms_.size(); ++r) {
        holdsEye_[r] = Contains(rooms_[r], eye);
        if (!holdsEye_[r]) continue;
        seen_[r] = Rect{glm::vec2(-1), glm::vec2(1)};
        open.push_back(r);
    }
    // Every seen_ is empty here, so MaySee would refuse any box lying in a room; the caller must
    // not ask it after a false.
    if (open.empty()) return false;
    // What a room is seen through only grows, so this ends; the cap keeps rounding from going on.
    for (size_t steps = 0; !open.empty() && steps < 4 * (rooms_.size() + 1) * (doorways_.size() + 1);
         ++steps) {
        size_t from = open.front();
        open.pop_front();
        for (const Link& d : doorways_) {
            if (std::find(d.rooms.begin(), d.rooms.end(), from) == d.rooms.end()) continue;
            Rect through = OnScreen(d.box, seen_[from]);
            if (through.empty()) continue;
            for (size_t to : d.rooms) {
                // A room holding the eye already has the whole screen and cannot grow.
                if (to == from || holdsEye_[to]) continue;
                Rect& s = seen_[to];
                Rect grown =
                    s.empty() ? through : Rect{glm::min(s.min, through.min), glm::max(s.max, through.max)};
                // Queued again only on growth; otherwise two linked rooms would keep requeuing
                // each other until the cap.
                if (!s.empty() && grown.min == s.min && grown.max == s.max) continue;
                s = grown;
                open.push_back(to);
            }
        }
    }
    return true;
}

bool RoomVisibility::MaySee(const Bounds& box) const {
    // Drawn a little smaller: a wall on the line between two rooms is in both, a room's walls only in it.
    glm::vec3 shrink = glm::min(box.size() * 0.5f, glm::vec3(0.06f));
    // A wall 0.1 thick shrinks by 0.05 a side to a flat sheet, one 0.3 thick to 0.18. The core
    // only picks the rooms; the screen test uses the full box.
    Bounds core{box.min + shrink, box.max - shrink};
    bool inAny = false;
    for (size_t r = 0; r < rooms_.size(); ++r) {
        if (!Touch(core, rooms_[r])) continue;
        inAny = true;
        if (holdsEye_[r]) return true;
        if (!seen_[r].empty() && !OnScreen(box, seen_[r]).empty()) return true;
    }
    return !inAny;
}

} // namespace nb

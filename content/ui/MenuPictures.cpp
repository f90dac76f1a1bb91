/*
 * Draws small pictures in code from signed distances to simple shapes. A public function hands
 * Draw a shading lambda, which joins shapes with min, cuts them with max, turns distance into
 * opacity with Coverage and, where there are several colours, layers them with Over. Draw looks
 * the name up first and shades only when no sprite is registered under it, so whatever changes a
 * picture's look must also change its name.
 */
#include "content/ui/MenuPictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace nb::menu {

namespace {

using glm::vec2;
using glm::vec4;

// Signed distances (negative inside), in pixels.
float Box(vec2 p, vec2 centre, vec2 half, float radius = 0) {
    // The radius is taken off the half size here and given back at the end, so rounding the
    // corners does not widen the box: 30 half wide still reaches 30.
    vec2 d = glm::abs(p - centre) - half + vec2(radius);
    return glm::length(glm::max(d, vec2(0))) + std::min(std::max(d.x, d.y), 0.0f) - radius;
}
float Disc(vec2 p, vec2 centre, float radius) {
    return glm::length(p - centre) - radius;
}
float Segment(vec2 p, vec2 a, vec2 b, float thickness) {
    vec2 pa = p - a, ba = b - a;
    // Clamping the nearest point to the stroke's ends makes them round. The thickness is a radius,
    // so 8 gives a stroke 16 wide. The ends must differ, or this divides zero by zero.
    float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - thickness;
}
float Coverage(float distance) {
    // A one-pixel soft edge: 1 from half a pixel inside, 0.5 on the line, 0 from half a pixel
    // outside.
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

// Draws a picture pixel by pixel from a shading function of the pixel centre (y grows downward).
SpriteRef Draw(const std::string& name, int width, int height, const std::function<vec4(vec2)>& shade) {
    if (SpriteRef found = FindSprite(name)) return found;
    auto sprite = std::make_shared<Sprite>();
    sprite->name = name;
    sprite->width = width;
    sprite->height = height;
    sprite->rgba.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Clamping keeps the conversion to bytes in range; 0.5 becomes 128.
            vec4 c = glm::clamp(shade(vec2(x + 0.5f, y + 0.5f)), vec4(0), vec4(1));
            uint8_t* px = &sprite->rgba[(static_cast<size_t>(y) * width + x) * 4];
            for (int i = 0; i < 4; ++i) px[i] = static_cast<uint8_t>(std::round(c[i] * 255));
        }
    RegisterSprite(sprite);
    return sprite;
}

vec4 Over(vec4 below, vec4 above) {
    // Colours are not premultiplied, hence the division by the joint alpha. Half-opaque over
    // half-opaque gives 0.75, with the upper colour weighing 0.5 / 0.75, two thirds. Two clear
    // layers return early, as there is nothing to divide by.
    float a = above.a + below.a * (1 - above.a);
    if (a <= 0) return vec4(0);
    glm::vec3 rgb = (glm::vec3(above) * above.a + glm::vec3(below) * below.a * (1 - above.a)) / a;
    return vec4(rgb, a);
}

} // namespace

SpriteRef SwitchFace(bool on) {
    return Draw(on ? "ui/switchOn" : "ui/switchOff", 128, 64, [on](vec2 p) {
        vec4 pill = on ? vec4(0.40f, 0.82f, 0.62f, 1) : vec4(0.38f, 0.40f, 0.50f, 1);
        vec2 knob(on ? 96.0f : 32.0f, 32.0f);
        // Radius 31 in a picture 64 high leaves a pixel free all round for the soft edge.
        float aPill = Coverage(Segment(p, vec2(32, 32), vec2(96, 32), 31));
        float aKnob = Coverage(Disc(p, knob, 24));
        return Over(vec4(glm::vec3(pill), aPill), vec4(1, 1, 1, aKnob));
    });
}

SpriteRef LockIcon() {
    return Draw("ui/lock", 96, 96, [](vec2 p) {
        float shackle = std::abs(Disc(p, vec2(48, 40), 20)) - 6;
        // The cut at 44 lies below the body's top edge at 38, so the body hides the ring's cut
        // ends.
        shackle = std::max(shackle, p.y - 44); // only its upper half
        float body = Box(p, vec2(48, 62), vec2(30, 24), 8);
        float hole = std::min(Disc(p, vec2(48, 58), 6), Box(p, vec2(48, 68), vec2(3, 8)));
        vec4 gold(0.98f, 0.80f, 0.32f, 1), dark(0.35f, 0.22f, 0.10f, 1);
        vec4 c = vec4(glm::vec3(gold), Coverage(std::min(shackle, body)));
        return Over(c, vec4(glm::vec3(dark), Coverage(hole) * Coverage(body)));
    });
}

SpriteRef CheckIcon() {
    return Draw("ui/check", 96, 96, [](vec2 p) {
        float d =
            std::min(Segment(p, vec2(22, 50), vec2(40, 68), 7), Segment(p, vec2(40, 68), vec2(74, 30), 7));
        return vec4(1, 1, 1, Coverage(d));
    });
}

SpriteRef ArrowIcon(bool left) {
    return Draw(left ? "ui/arrowLeft" : "ui/arrowRight", 96, 96, [left](vec2 p) {
        // Mirroring the sample point lets both arrows share the strokes below, which point right.
        if (left) p.x = 96 - p.x;
        float d =
            std::min(Segment(p, vec2(36, 22), vec2(62, 48), 8), Segment(p, vec2(62, 48), vec2(36, 74), 8));
        return vec4(1, 1, 1, Coverage(d));
    });
}

SpriteRef PlayIcon() {
    return Draw("ui/play", 96, 96, [](vec2 p) {
        // A triangle pointing right.
        vec2 a(30, 20), b(30, 76), c(76, 48);
        auto edge = [&](vec2 u, vec2 v) {
            // The normal points out of the shape only if the corners run clockwise on screen, as
            // a, c, b do. In the other order inside and outside would swap.
            vec2 n = glm::normalize(vec2(v.y - u.y, u.x - v.x));
            return glm::dot(p - u, n);
        };
        return vec4(1, 1, 1, Coverage(std::max({edge(a, c), edge(c, b), edge(b, a)})));
    });
}

SpriteRef SelectionFrame() {
    return Draw("ui/selectionFrame", 128, 128, [](vec2 p) {
        // The absolute value turns the filled box into its outline, 4 pixels to each side. The box
        // spans 4 to 124, so the ring just fills the 128 pixels.
        float ring = std::abs(Box(p, vec2(64), vec2(60), 22)) - 4;
        return vec4(1.0f, 0.84f, 0.45f, Coverage(ring));
    });
}

SpriteRef GarmentIcon(const std::string& name, GarmentShape shape, glm::vec3 color) {
    return Draw("ui/garment/" + name, 96, 96, [shape, color](vec2 p) {
        float d = 1e9f;
        switch (shape) {
        case GarmentShape::Tank:
            d = std::min(Box(p, vec2(48, 58), vec2(22, 26), 6), Segment(p, vec2(34, 20), vec2(34, 34), 4));
            d = std::min(d, Segment(p, vec2(62, 20), vec2(62, 34), 4));
            break;
        case GarmentShape::ShortSleeve:
        case GarmentShape::LongSleeve: {
            d = Box(p, vec2(48, 54), vec2(22, 30), 6);
            vec2 end = shape == GarmentShape::ShortSleeve ? vec2(18, 44) : vec2(12, 76);
            // The far sleeve mirrors this one about the middle, x = 48: an end at 18 becomes 78.
            d = std::min(d, Segment(p, vec2(34, 30), end, 8));
            d = std::min(d, Segment(p, vec2(62, 30), vec2(96 - end.x, end.y), 8));
            // Cut after the sleeves are joined, so that they cannot fill the opening again.
            d = std::max(d, -Disc(p, vec2(48, 22), 9)); // the neckline
            break;
        }
        case GarmentShape::Towel:
            d = Box(p, vec2(48, 50), vec2(26, 34), 10);
            break;
        case GarmentShape::Shorts:
            d = std::min(
                Box(p, vec2(48, 34), vec2(26, 12), 4),
                std::min(Box(p, vec2(35, 54), vec2(13, 16), 4), Box(p, vec2(61, 54), vec2(13, 16), 4)));
            break;
        case GarmentShape::Skirt: {
            // Clockwise again, as the outward normals need; the largest edge distance is then
            // negative only inside all four sides.
            vec2 a(30, 24), b(66, 24), c(80, 74), e(16, 74);
            auto edge = [&](vec2 u, vec2 v) {
                vec2 n = glm::normalize(vec2(v.y - u.y, u.x - v.x));
                return glm::dot(p - u, n);
            };
            d = std::max({edge(a, b), edge(b, c), edge(c, e), edge(e, a)});
            break;
        }
        case GarmentShape::Trousers:
            d = std::min(
                Box(p, vec2(48, 22), vec2(24, 8), 3),
                std::min(Box(p, vec2(36, 52), vec2(11, 32), 4), Box(p, vec2(60, 52), vec2(11, 32), 4)));
            break;
        }
        // Taking 2.5 from the distance grows the same shape by 2.5 pixels, which shows as a dark
        // rim once the colour is laid over it.
        float outline = Coverage(d - 2.5f), fill = Coverage(d);
        vec4 ink(0.10f, 0.10f, 0.16f, outline);
        return Over(ink, vec4(color, fill));
    });
}

} // namespace nb::menu

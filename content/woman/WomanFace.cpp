/*
 * Paints the woman's faces in memory and wraps each in a material. FaceFrame starts from a Canvas
 * filled with skin colour, lays down blush, eyes, nose and mouth in that order, and bakes the
 * result into a texture. Disc, Stroke and Arc take coordinates in 128 units, scale them to pixels
 * and end in Fill, which does the blending. Later shapes cover earlier ones, so the order of the
 * calls is part of the drawing. WomanFaceMaterials runs all this once and afterwards hands out the
 * same materials.
 */
#include <algorithm>
#include <cmath>
#include <functional>

#include <glm/glm.hpp>

#include "content/woman/WomanPrefab.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace nb {

namespace {

// Faces are drawn on a 128-unit square, baked at twice that so the lines stay crisp up close.
constexpr int kScale = 2;
// 256 pixels a side, so a baked face takes 262144 bytes. Drawing code keeps to the 128 units, and
// a new kScale needs no change there.
constexpr int kSize = 128 * kScale;

// A face picture in the face patch's UV space (x right across her face as seen from her right, y up).
class Canvas {
public:
    // The skin colour is repeated in the Grin mouth, which paints over part of itself with it;
    // change both together.
    Canvas() : px_(kSize * kSize, glm::vec3(0.97f, 0.80f, 0.70f)) {}

    // Neither radius may be zero, as the test divides by r. An eye at {40, 64} with radii {10,
    // 12.5} becomes a centre of {80, 128} and radii of {20, 25} in pixels.
    void Disc(glm::vec2 c, glm::vec2 r, glm::vec3 col, float alpha = 1) {
        c *= float(kScale);
        r *= float(kScale);
        Fill(
            [&](glm::vec2 p) {
                glm::vec2 d = (p - c) / r;
                return glm::dot(d, d) <= 1;
            },
            col, alpha, c - r, c + r);
    }
    // A stroke along a curve given as points.
    void Stroke(const std::vector<glm::vec2>& pts, float width, glm::vec3 col) {
        // Each segment is filled on its own with the points within half a width of it, which
        // rounds ends and joints. Segments overlap at the joints, which is why alpha is fixed at
        // 1: a see-through stroke would be denser there. Fewer than two points draw nothing.
        width *= float(kScale);
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            glm::vec2 a = pts[i] * float(kScale), b = pts[i + 1] * float(kScale);
            Fill(
                [&](glm::vec2 p) {
                    glm::vec2 ab = b - a;
                    // The nearest place on the segment, held between its ends. The 1e-6 avoids
                    // dividing by zero when both points are the same; the result is then a round
                    // dot.
                    float t = std::clamp(glm::dot(p - a, ab) / std::max(1e-6f, glm::dot(ab, ab)), 0.0f, 1.0f);
                    return glm::length(p - (a + ab * t)) <= width * 0.5f;
                },
                col, 1, glm::min(a, b) - glm::vec2(width), glm::max(a, b) + glm::vec2(width));
        }
    }
    // An arc of an ellipse around c from angle a0 to a1 (degrees, 0 = right, 90 = up).
    void Arc(glm::vec2 c, glm::vec2 r, float a0, float a1, float width, glm::vec3 col) {
        std::vector<glm::vec2> pts;
        // Always 16 straight pieces, however long the arc. Angles grow from right through up, so
        // 210 to 330 passes the bottom and curves like a smile, while 30 to 150 passes the top and
        // curves like a frown.
        for (int i = 0; i <= 16; ++i) {
            float a = glm::radians(a0 + (a1 - a0) * i / 16.0f);
            pts.push_back(c + r * glm::vec2(std::cos(a), std::sin(a)));
        }
        Stroke(pts, width, col);
    }

    // Rounds to the nearest byte: 0.97 * 255 + 0.5 = 247.85 is stored as 247. The clamp keeps the
    // cast in range. Rows go out in the canvas's own order, with y = 0, the chin end, first.
    std::shared_ptr<Texture> Bake() const {
        std::vector<uint8_t> rgba(kSize * kSize * 4);
        for (int i = 0; i < kSize * kSize; ++i) {
            for (int k = 0; k < 3; ++k)
                rgba[i * 4 + k] = uint8_t(std::clamp(px_[i][k], 0.0f, 1.0f) * 255 + 0.5f);
            rgba[i * 4 + 3] = 255;
        }
        return Texture::FromPixels(kSize, kSize, std::move(rgba));
    }

private:
    // Only pixels within the shape's box [lo, hi] are tested (faces are drawn as the game starts).
    void Fill(const std::function<bool(glm::vec2)>& inside, glm::vec3 col, float alpha, glm::vec2 lo,
              glm::vec2 hi) {
        // Clipped to the picture, so a shape may hang over the edge; one that lies wholly outside
        // leaves an empty range and draws nothing. lo and hi must enclose the shape, or it is cut
        // off.
        int x0 = std::max(0, int(std::floor(lo.x)) - 1), x1 = std::min(kSize - 1, int(std::ceil(hi.x)) + 1);
        int y0 = std::max(0, int(std::floor(lo.y)) - 1), y1 = std::min(kSize - 1, int(std::ceil(hi.y)) + 1);
        // Four samples per pixel smooth the edges.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                int hits = 0;
                for (glm::vec2 o : {glm::vec2(0.25f, 0.25f), glm::vec2(0.75f, 0.25f), glm::vec2(0.25f, 0.75f),
                                    glm::vec2(0.75f, 0.75f)})
                    hits += inside(glm::vec2(x, y) + o);
                if (!hits) continue;
                glm::vec3& p = px_[y * kSize + x];
                // Coverage scales alpha: with alpha 0.5 and two of the four samples inside, a
                // quarter of the new colour is mixed in.
                p = glm::mix(p, col, alpha * hits / 4.0f);
            }
    }
    std::vector<glm::vec3> px_;
};

const glm::vec3 kInk{0.16f, 0.09f, 0.08f};
const glm::vec3 kBrow{0.36f, 0.22f, 0.18f};
const glm::vec3 kIris{0.36f, 0.2f, 0.13f};
const glm::vec3 kIrisDeep{0.16f, 0.08f, 0.06f};
const glm::vec3 kLip{0.82f, 0.38f, 0.42f};
const glm::vec3 kMouth{0.45f, 0.12f, 0.16f};
const glm::vec3 kBlush{0.98f, 0.58f, 0.6f};
// Both are 24 units from the middle line at x = 64. The first belongs to the `left` argument of
// FaceFrame, the second to `right`.
const glm::vec2 kEyes[2] = {{40, 64}, {88, 64}};

enum class Eye { Open, Half, Shut, Happy, Angry, Narrow, Cross, Wide };
enum class Mouth { Smile, Small, Frown, Grit, O, Grin };

// A soft brow high over the eye, its inner end a little lower.
void Brow(Canvas& c, glm::vec2 at, float side) {
    c.Stroke({at + glm::vec2(side * 9, 17), at + glm::vec2(side * 2, 20.5f), at + glm::vec2(side * -6, 20.5f),
              at + glm::vec2(side * -11, 17.5f)},
             2.2f, kBrow);
}

// The upper lid as a thick lash line that flicks out at the outer corner, two lashes off it.
void Lashes(Canvas& c, glm::vec2 at, glm::vec2 r, float side) {
    // Runs 0.8 outside the white of the eye and is thick enough to cover its upper edge, so it has
    // to be drawn after the discs.
    c.Arc(at, r + glm::vec2(0.8f, 0.8f), 15, 165, 3.4f, kInk);
    glm::vec2 outer = at + glm::vec2(side * -(r.x + 0.5f), r.y * 0.25f);
    c.Stroke({outer, outer + glm::vec2(side * -4.5f, 3.5f)}, 2.4f, kInk);
    c.Stroke({outer + glm::vec2(side * 1.5f, 3), outer + glm::vec2(side * -2.5f, 7.5f)}, 1.8f, kInk);
}

void DrawEye(Canvas& c, glm::vec2 at, Eye e, bool left) {
    float side = left ? -1 : 1; // which way is her nose: the outer corners point away from it
    switch (e) {
    case Eye::Open:
    case Eye::Angry:
    case Eye::Wide: {
        // Large, tall eyes: a white, a big iris darker at the top, the pupil, and two highlights.
        glm::vec2 r = e == Eye::Wide ? glm::vec2(11, 14) : glm::vec2(10, 12.5f);
        c.Disc(at, r, {0.99f, 0.99f, 0.99f});
        // A startled eye has a larger white but a smaller iris: 14 * 0.62 = 8.7 high against 12.5
        // * 0.86 = 10.75 in the open eye, so white shows all round it.
        float iris = e == Eye::Wide ? 0.62f : 0.86f;
        c.Disc(at + glm::vec2(0, -1), r * iris, kIris);
        c.Disc(at + glm::vec2(0, 2), r * glm::vec2(iris, iris * 0.55f), kIrisDeep);
        // The pupil goes over both iris discs, and the highlights further down go over the pupil;
        // drawn earlier they would be hidden.
        c.Disc(at + glm::vec2(0, -1), r * (iris * 0.45f), {0.05f, 0.03f, 0.03f});
        c.Disc(at + glm::vec2(0, -6), r * glm::vec2(iris * 0.6f, iris * 0.25f), {0.62f, 0.38f, 0.26f}, 0.7f);
        c.Disc(at + glm::vec2(side * -3, 4), {3.2f, 3.6f}, {1, 1, 1});
        c.Disc(at + glm::vec2(side * 3, -5), {1.5f, 1.5f}, {1, 1, 1});
        Lashes(c, at, r, side);
        c.Arc(at + glm::vec2(0, 1), r * glm::vec2(0.8f, 1.05f), 235, 305, 1.2f, {0.55f, 0.32f, 0.28f});
        if (e == Eye::Angry)
            c.Stroke({at + glm::vec2(side * 11, 20), at + glm::vec2(side * -9, 15)}, 3.2f, kInk);
        else
            Brow(c, at, side);
        break;
    }
    case Eye::Half:
        c.Disc(at + glm::vec2(0, -3), {9.5f, 6.5f}, kIris);
        c.Disc(at + glm::vec2(side * -2.5f, -2), {2.2f, 2.2f}, {1, 1, 1});
        c.Stroke({at + glm::vec2(-11, 0), at + glm::vec2(11, 0)}, 3.2f, kInk);
        c.Stroke({at + glm::vec2(side * -11, 0), at + glm::vec2(side * -14.5f, 2.5f)}, 2.2f, kInk);
        Brow(c, at, side);
        break;
    case Eye::Shut:
        // Sleeping: a soft downward curve with its lashes.
        c.Arc(at + glm::vec2(0, 3), {10, 6}, 200, 340, 3.2f, kInk);
        for (float t : {-6.0f, -1.0f, 4.0f})
            c.Stroke({at + glm::vec2(t, -2.5f), at + glm::vec2(t * 1.25f, -5.5f)}, 1.4f, kInk);
        Brow(c, at, side);
        break;
    case Eye::Happy:
        c.Arc(at + glm::vec2(0, -3), {10, 8}, 20, 160, 3.2f, kInk);
        c.Stroke({at + glm::vec2(side * -9.5f, 0), at + glm::vec2(side * -13, 2.5f)}, 2.2f, kInk);
        Brow(c, at + glm::vec2(0, 1), side);
        break;
    case Eye::Narrow:
        c.Disc(at + glm::vec2(0, -1), {9.5f, 5.5f}, kIris);
        c.Disc(at + glm::vec2(side * -2.5f, 0), {2, 2}, {1, 1, 1});
        c.Stroke({at + glm::vec2(-11, 4), at + glm::vec2(11, 4)}, 3.2f, kInk);
        c.Stroke({at + glm::vec2(side * 11, 16), at + glm::vec2(side * -10, 10)}, 3.4f, kInk);
        break;
    case Eye::Cross:
        c.Stroke({at + glm::vec2(-8, -8), at + glm::vec2(8, 8)}, 3, kInk);
        c.Stroke({at + glm::vec2(-8, 8), at + glm::vec2(8, -8)}, 3, kInk);
        break;
    }
}

void DrawMouth(Canvas& c, Mouth m) {
    glm::vec2 at{64, 30};
    switch (m) {
    case Mouth::Smile:
        // The centre is raised by the arc's own height, so the lowest point of the smile falls on
        // `at`.
        c.Arc(at + glm::vec2(0, 5), {6.5f, 5}, 212, 328, 2.4f, kLip);
        break;
    case Mouth::Small:
        c.Arc(at + glm::vec2(0, 3), {5, 3}, 210, 330, 2.4f, kLip);
        break;
    case Mouth::Frown:
        c.Arc(at + glm::vec2(0, -6), {8, 5}, 30, 150, 2.6f, kLip);
        break;
    case Mouth::Grit:
        c.Disc(at, {9, 4.5f}, {0.98f, 0.97f, 0.95f});
        c.Stroke({at + glm::vec2(-9, 0), at + glm::vec2(9, 0)}, 1.2f, {0.6f, 0.5f, 0.5f});
        c.Arc(at, {9.5f, 5}, 0, 360, 2, kMouth);
        break;
    case Mouth::O:
        c.Disc(at, {5, 6.5f}, kMouth);
        c.Disc(at + glm::vec2(0, -2.5f), {3, 2.5f}, {0.85f, 0.45f, 0.5f});
        break;
    case Mouth::Grin:
        c.Disc(at + glm::vec2(0, 1), {9, 6}, kMouth);
        // Skin colour laid over the top of the open mouth. The mouth reaches from 5 below to 7
        // above `at` and this disc starts at 2 above, which leaves a crescent with raised corners.
        c.Disc(at + glm::vec2(0, 6), {10, 4}, {0.97f, 0.80f, 0.70f});
        c.Disc(at + glm::vec2(0, -1.5f), {4.5f, 2.5f}, {0.9f, 0.45f, 0.5f});
        break;
    }
}

std::shared_ptr<Material> FaceFrame(const char* name, Eye left, Eye right, Mouth mouth, float blush) {
    Canvas c;
    // Blush under the eyes, always a little, stronger as she feels more.
    for (glm::vec2 at : {glm::vec2(28, 44), glm::vec2(100, 44)}) {
        // Two discs, the smaller inside the larger, fade the blush toward its rim. At blush 0.35
        // their alphas are 0.425 and 0.305, together about 0.6 in the middle. For blush from 0 to
        // 1 both stay below 1.
        c.Disc(at, {11, 5.5f}, kBlush, 0.25f + 0.5f * blush);
        c.Disc(at, {6, 3}, kBlush, 0.2f + 0.3f * blush);
    }
    DrawEye(c, kEyes[0], left, true);
    DrawEye(c, kEyes[1], right, false);
    c.Stroke({{64.5f, 46}, {63, 42.5f}}, 1.6f, {0.8f, 0.56f, 0.48f}); // a small nose
    DrawMouth(c, mouth);
    auto m = Material::Make({1, 1, 1, 1}, name);
    m->texture = c.Bake();
    m->specular = 0.12f;
    m->shininess = 20;
    return m;
}

} // namespace

std::vector<std::shared_ptr<Material>> WomanFaceMaterials() {
    // Painted on the first call only. The vector is returned by copy but its pointers are shared,
    // so changing a material changes it for everyone who holds it. A frame is known by its place
    // in the list or its material's name, so add new ones at the end.
    static const std::vector<std::shared_ptr<Material>> frames = {
        FaceFrame("FaceOpen", Eye::Open, Eye::Open, Mouth::Smile, 0.35f),
        FaceFrame("FaceHalf", Eye::Half, Eye::Half, Mouth::Small, 0.35f),
        FaceFrame("FaceShut", Eye::Shut, Eye::Shut, Mouth::Small, 0.45f),
        FaceFrame("FaceAngry", Eye::Angry, Eye::Angry, Mouth::Frown, 0.5f),
        FaceFrame("FaceBoxing", Eye::Narrow, Eye::Narrow, Mouth::Grit, 0.6f),
        FaceFrame("FaceFaint", Eye::Cross, Eye::Cross, Mouth::O, 0.2f),
        FaceFrame("FaceHappy", Eye::Happy, Eye::Happy, Mouth::Grin, 0.6f),
        FaceFrame("FaceWink", Eye::Open, Eye::Happy, Mouth::Grin, 0.6f),
        FaceFrame("FaceStartled", Eye::Wide, Eye::Wide, Mouth::O, 0.3f),
    };
    return frames;
}

} // namespace nb

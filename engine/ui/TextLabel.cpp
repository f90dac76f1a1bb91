/*
 * Lays text out as glyph quads and adds them to the batch. Draw picks a raster size, splits the
 * runs into lines of placed characters, aligns those lines in the rectangle, then emits the
 * outline copies followed by the text. Colours come from Runs, which subclasses override, so plain
 * and marked-up labels share the whole layout. Widths are measured in scaled screen pixels, not
 * canvas units.
 */
#include "engine/ui/TextLabel.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/GlyphAtlas.h"

namespace nb {
namespace {

// One laid-out character; glyph is never null, since characters the atlas cannot supply are
// dropped before this is built.
struct PlacedChar {
    char32_t codepoint;
    glm::vec4 color;
    const Glyph* glyph;
    float x = 0; // pen position within the line, pixels
};

// True for ranges of Chinese characters, their punctuation and full-width forms, where a line may
// break without a space.
bool BreaksAnywhere(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x3000 && c <= 0x303F);
}

// Rasterised sizes are rounded so scale animations don't fill the atlas with near-identical sizes.
int RasterSize(float pixels) {
    int p = std::max(1, int(std::lround(pixels)));
    // Above 16 the size goes to a nearby multiple of 4: 37 gives 36 and 38 gives 40.
    return p <= 16 ? p : (p + 2) / 4 * 4;
}

constexpr float kOutlineShare = 0.07f; // of the font size

} // namespace

void TextLabel::Draw(UiBatch& batch, const GraphicPlace& place) {
    GlyphAtlas& atlas = GlyphAtlas::Get();
    if (text.empty() || !atlas.available()) return;
    float exact = fontSize * std::abs(place.pixelScale.y);
    if (exact < 0.5f) return;
    int raster = RasterSize(exact);
    // Makes up for the rounded raster size: 37 pixels drawn from 36 pixel glyphs are scaled by
    // about 1.03.
    float s = exact / raster;
    FontMetrics metrics = atlas.Metrics(raster, bold);
    float lineHeight = metrics.lineSkip * s * lineSpacing;
    const ScreenRect& r = place.rect;

    // Lines of characters, broken at "\n" and, when wrapping, at the rectangle's width.
    std::vector<std::vector<PlacedChar>> lines(1);
    std::vector<float> widths(1, 0);
    for (const TextRun& run : Runs()) {
        for (char32_t c : DecodeUtf8(run.text)) {
            if (c == U'\n') {
                lines.emplace_back();
                widths.push_back(0);
                continue;
            }
            if (c == U'\r') continue;
            const Glyph* g = atlas.Find(c, raster, bold);
            if (!g) continue;
            float advance = g->advance * s;
            auto& line = lines.back();
            // An empty line accepts any glyph, so a rectangle narrower than one character still
            // makes progress. Spaces never start a new line; they hang past the edge.
            if (wrap && !line.empty() && widths.back() + advance > r.size.x && c != U' ') {
                // Move the last word down when there is a space to break at; Chinese breaks anywhere.
                size_t cut = line.size();
                // When "l" overflows after "hello wor", cut lands behind the space and "wor" moves
                // down. With no break point, cut stays at the end and only the new character
                // moves.
                if (!BreaksAnywhere(c))
                    for (size_t i = line.size(); i-- > 0;) {
                        if (line[i].codepoint == U' ') {
                            cut = i + 1;
                            break;
                        }
                        if (BreaksAnywhere(line[i].codepoint)) {
                            cut = i + 1;
                            break;
                        }
                    }
                if (cut == 0) cut = line.size();
                std::vector<PlacedChar> moved(line.begin() + cut, line.end());
                line.erase(line.begin() + cut, line.end());
                while (!line.empty() && line.back().codepoint == U' ') line.pop_back();
                // Measured again after trailing spaces are dropped, so that they do not shift
                // centred or right-aligned lines.
                widths.back() = line.empty() ? 0 : line.back().x + line.back().glyph->advance * s;
                lines.push_back({});
                float x = 0;
                for (PlacedChar& m : moved) {
                    m.x = x;
                    x += m.glyph->advance * s;
                    lines.back().push_back(m);
                }
                widths.push_back(x);
            }
            // The line's width so far is also the pen position of the next character. lines and
            // widths must grow together for this to hold.
            lines.back().push_back(PlacedChar{c, run.color, g, widths.back()});
            widths.back() += advance;
        }
    }

    // Relies on the enum's order, three columns to a row: MiddleRight is 5, so column 2, row 1.
    int column = int(alignment) % 3, row = int(alignment) / 3;
    float total = lineHeight * lines.size();
    float top = row == 0 ? r.max().y : row == 1 ? r.center().y + total * 0.5f : r.min.y + total;
    struct GlyphQuad {
        ScreenRect rect;
        glm::vec2 uvMin, uvMax;
        glm::vec4 color;
    };
    // Quads are collected first so that every outline copy can be drawn before any glyph;
    // otherwise one letter's outline would cover its neighbour.
    std::vector<GlyphQuad> quads;
    for (size_t li = 0; li < lines.size(); ++li) {
        float left = column == 0   ? r.min.x
                     : column == 1 ? r.center().x - widths[li] * 0.5f
                                   : r.max().x - widths[li];
        float lineTop = top - li * lineHeight;
        for (const PlacedChar& pc : lines[li]) {
            const Glyph& g = *pc.glyph;
            // Glyphs without pixels, such as spaces, have already advanced the pen and need no
            // quad.
            if (g.size.x == 0) continue;
            ScreenRect quad;
            quad.size = glm::vec2(g.size) * s;
            // Whole-pixel positions keep the glyph edges sharp.
            quad.min = {std::round(left + pc.x + g.offset.x * s),
                        std::round(lineTop - g.offset.y * s - quad.size.y)};
            // The v coordinates are swapped because the batch puts uvMin at the bottom left, while
            // the glyph's uvMin is its top.
            quads.push_back({quad, {g.uvMin.x, g.uvMax.y}, {g.uvMax.x, g.uvMin.y}, pc.color * tint});
        }
    }
    const UiTexture glyphs{nullptr, 0, true};
    if (outline.a > 0) {
        // Eight copies pushed out around each glyph, all behind the text.
        float width = std::max(1.0f, std::round(exact * kOutlineShare));
        // Takes only the tint's alpha, so the outline fades with the label but keeps its own
        // colour.
        glm::vec4 c = outline * glm::vec4(1, 1, 1, tint.a);
        for (const GlyphQuad& q : quads)
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    if (dx == 0 && dy == 0) continue;
                    ScreenRect moved = q.rect;
                    moved.min += glm::vec2(dx, dy) * width;
                    batch.Quad(glyphs, moved, q.uvMin, q.uvMax, c);
                }
    }
    for (const GlyphQuad& q : quads) batch.Quad(glyphs, q.rect, q.uvMin, q.uvMax, q.color);
}

void TextLabel::Describe(Fields& f) {
    Graphic::Describe(f);
    f("text", text);
    f("fontSize", fontSize);
    f("alignment", alignment);
    f("wrap", wrap);
    f("lineSpacing", lineSpacing);
    f("outline", outline);
    f("bold", bold);
}

} // namespace nb

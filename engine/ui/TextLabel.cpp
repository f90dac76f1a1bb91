/*
 * Lays out a label's text and turns it into textured quads in a UiBatch. Draw takes coloured runs
 * from Runs, the one step RichTextLabel replaces, finds each character's glyph at a rounded raster
 * size, breaks the characters into lines and places the lines by alignment. Glyph measures come in
 * raster pixels, and a single factor brings them to the exact size on screen.
 */
#include "engine/ui/TextLabel.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/LineBreak.h"

namespace nb {
namespace {

struct PlacedChar {
    char32_t codepoint;
    glm::vec4 color;
    const Glyph* glyph;
    float x = 0; // pen position within the line, pixels
};

// Rasterised sizes are rounded so scale animations don't fill the atlas with near-identical sizes.
int RasterSize(float pixels) {
    // Sizes up to 16 are kept as they are; larger ones go to the nearest multiple of 4: 17 gives
    // 19 / 4 * 4 = 16, 18 gives 20, 37 gives 36.
    int p = std::max(1, int(std::lround(pixels)));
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
    // Makes up for the rounded raster: an exact size of 37.5 rasterises at 40, so each measure is
    // scaled by 0.9375.
    float s = exact / raster;
    FontMetrics metrics = atlas.Metrics(raster, bold);
    float lineHeight = metrics.lineSkip * s * lineSpacing;
    const ScreenRect& r = place.rect;

    // The text's characters with their glyphs, then broken into lines at "\n" and, when wrapping,
    // where the rectangle's width runs out.
    std::vector<PlacedChar> chars;
    std::u32string codepoints;
    for (const TextRun& run : Runs())
        for (char32_t c : DecodeUtf8(run.text)) {
            if (c == U'\r') continue;
            const Glyph* g = c == U'\n' ? nullptr : atlas.Find(c, raster, bold);
            // A character without a glyph is left out of both lists, so index i means the same
            // character in `codepoints` and in `chars`; `advance` depends on that.
            if (!g && c != U'\n') continue;
            chars.push_back(PlacedChar{c, run.color, g});
            codepoints.push_back(c);
        }
    auto advance = [&](size_t i) { return chars[i].glyph ? chars[i].glyph->advance * s : 0.0f; };
    std::vector<std::vector<PlacedChar>> lines;
    std::vector<float> widths;
    for (LineRange range : WrapLines(codepoints, advance, wrap ? r.size.x : 0)) {
        auto& line = lines.emplace_back();
        float x = 0;
        for (size_t i = range.begin; i < range.end; ++i) {
            line.push_back(chars[i]);
            line.back().x = x;
            x += advance(i);
        }
        widths.push_back(x);
    }

    // Relies on TextAlign's order, three columns to a row: MiddleRight is 5, so column 2, row 1.
    int column = int(alignment) % 3, row = int(alignment) / 3;
    float total = lineHeight * lines.size();
    float top = row == 0 ? r.max().y : row == 1 ? r.center().y + total * 0.5f : r.min.y + total;
    struct GlyphQuad {
        ScreenRect rect;
        glm::vec2 uvMin, uvMax;
        glm::vec4 color;
    };
    std::vector<GlyphQuad> quads;
    for (size_t li = 0; li < lines.size(); ++li) {
        float left = column == 0   ? r.min.x
                     : column == 1 ? r.center().x - widths[li] * 0.5f
                                   : r.max().x - widths[li];
        float lineTop = top - li * lineHeight;
        for (const PlacedChar& pc : lines[li]) {
            const Glyph& g = *pc.glyph;
            if (g.size.x == 0) continue;
            ScreenRect quad;
            quad.size = glm::vec2(g.size) * s;
            quad.min = {std::round(left + pc.x + g.offset.x * s),
                        std::round(lineTop - g.offset.y * s - quad.size.y)};
            // The v coordinates are swapped because Quad puts its first uv at the bottom left,
            // while the glyph's uvMin.y belongs to its top edge.
            quads.push_back({quad, {g.uvMin.x, g.uvMax.y}, {g.uvMax.x, g.uvMin.y}, pc.color * tint});
        }
    }
    const UiTexture glyphs{nullptr, 0, true};
    if (outline.a > 0) {
        // Eight copies pushed out around each glyph, all behind the text.
        float width = std::max(1.0f, std::round(exact * kOutlineShare));
        // Only the tint's alpha is applied, so the outline fades with the label but keeps its own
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

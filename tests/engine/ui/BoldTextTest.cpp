/*
 * Checks that the glyph atlas keeps the bold and regular forms of a character in separate places,
 * and that the bold one is clearly heavier, by summing the atlas pixels each covers.
 */
#include <gtest/gtest.h>

#include "engine/ui/GlyphAtlas.h"

namespace nb {
namespace {

// Inked pixels of one glyph in the atlas.
int Ink(const Glyph& g) {
    const std::vector<uint8_t>& pixels = GlyphAtlas::Get().pixels();
    // uvMin is a fraction of the atlas side, so it is scaled back to pixels. The added half makes
    // the cast round to nearest; 36.9999 would otherwise become 36 and shift the sum by a pixel.
    int x0 = int(g.uvMin.x * GlyphAtlas::kSize + 0.5f), y0 = int(g.uvMin.y * GlyphAtlas::kSize + 0.5f);
    int ink = 0;
    for (int y = 0; y < g.size.y; ++y)
        for (int x = 0; x < g.size.x; ++x) ink += pixels[size_t(y0 + y) * GlyphAtlas::kSize + x0 + x];
    return ink;
}

// Titles and buttons take the bold face: the same characters, heavier strokes.
TEST(BoldText, TheBoldFaceInksMoreThanTheRegularOneAndIsKeptApart) {
    GlyphAtlas& atlas = GlyphAtlas::Get();
    ASSERT_TRUE(atlas.available()) << "the content's font is missing";
    ASSERT_FALSE(atlas.boldFontPath().empty()) << "the content's font has no bold face";
    for (char32_t c : {U'吸', U'血', U'任', U'务'}) {
        const Glyph* regular = atlas.Find(c, 48);
        const Glyph* bold = atlas.Find(c, 48, true);
        ASSERT_TRUE(regular && bold);
        EXPECT_NE(regular->uvMin, bold->uvMin) << "one glyph served both weights";
        EXPECT_GT(Ink(*bold), Ink(*regular) * 1.15) << "U+" << std::hex << uint32_t(c);
        EXPECT_EQ(atlas.Find(c, 48, true), bold) << "bold glyphs are cached too";
    }
}

} // namespace
} // namespace nb

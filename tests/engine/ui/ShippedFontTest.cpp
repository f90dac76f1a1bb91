/*
 * Collects the text of the game's content and source files, decodes it to code points and looks
 * each one up in the glyph atlas, regular and bold. The atlas is one shared object that records
 * what it could not find, so each check compares only the entries added during its own lookups.
 * Paths are relative to the source folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/ui/GlyphAtlas.h"

namespace nb {
namespace {

std::vector<char32_t> DecodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        unsigned char lead = text[i];
        // The lead byte gives the length and its mask: for E9 BE 98 the length is 3, the mask 0x0F
        // leaves 9, and two six-bit steps give 0x9F98.
        int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + k < text.size(); ++k) c = (c << 6) | (text[i + k] & 0x3F);
        out.push_back(c);
        i += length;
    }
    return out;
}

// The characters of `text` that the shipped font draws blank, in either face.
std::vector<char32_t> MissingFrom(const std::string& text) {
    GlyphAtlas& atlas = GlyphAtlas::Get();
    // Earlier lookups may have left entries, so only those past this size are returned.
    size_t before = atlas.missingGlyphs().size();
    for (char32_t c : DecodeUtf8(text)) {
        atlas.Find(c, 24);
        atlas.Find(c, 24, true);
    }
    return {atlas.missingGlyphs().begin() + before, atlas.missingGlyphs().end()};
}

std::string GameTexts() {
    std::string all;
    // Whole files are read, so comments count too. The tests folder is not listed, which keeps the
    // rare character below out of these texts.
    for (const char* root : {"content", "game", "app", "engine"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".json" && ext != ".cpp" && ext != ".h" && ext != ".txt"))
                continue;
            std::ifstream file(entry.path(), std::ios::binary);
            all.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
    return all;
}

// The font is cut down to the game's texts: every character they hold is drawn, and one they do
// not hold is noticed (a text whose glyph is missing would show as a gap).
TEST(ShippedFont, DrawsEveryCharacterOfTheGameTextsAndNoticesOneItLacks) {
    GlyphAtlas& atlas = GlyphAtlas::Get();
    ASSERT_TRUE(atlas.available()) << "the font is not in the content (the build makes fonts/)";
    EXPECT_NE(atlas.fontPath().find("fonts/NotoSansCJKsc-Regular.otf"), std::string::npos)
        << atlas.fontPath();
    EXPECT_NE(atlas.boldFontPath().find("fonts/NotoSansCJKsc-Bold.otf"), std::string::npos);
    std::string texts = GameTexts();
    // With next to no text the first case would pass without checking anything.
    ASSERT_GT(texts.size(), 100000u) << "run from the source folder";
    struct Case {
        const char* name;
        std::string text;
        std::vector<char32_t> missing;
    };
    // The rare character is looked up in both faces but expected once.
    for (const Case& c : std::vector<Case>{{"the game's texts", texts, {}},
                                           {"a text with a rare character", "吸血龘，ok", {U'龘'}}}) {
        std::vector<char32_t> missing = MissingFrom(c.text);
        std::string listed;
        for (char32_t m : missing) listed += " U+" + std::to_string(uint32_t(m));
        EXPECT_EQ(missing, c.missing) << c.name << ": missing" << listed;
    }
}

} // namespace
} // namespace nb

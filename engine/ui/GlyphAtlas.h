#pragma once
#include <cstdint>
#include <future>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

typedef struct _TTF_Font TTF_Font;

namespace nb {

struct Glyph {
    glm::ivec2 size{0};   // bitmap size in pixels (0 for blanks)
    glm::ivec2 offset{0}; // bitmap's top left from the pen at the top of the line, y down
    float advance = 0;
    glm::vec2 uvMin{0}, uvMax{0}; // in the atlas, v down
};

struct FontMetrics {
    float ascent = 0;
    float lineSkip = 0;
};

// Glyphs of the game's font (fonts/ in the content) rasterised by SDL_ttf into one alpha texture,
// on demand, per pixel size. CPU side only; the renderer uploads the rows that changed.
class GlyphAtlas {
public:
    static constexpr int kSize = 2048;
    static GlyphAtlas& Get();
    ~GlyphAtlas();
    // Finds and opens the font on another thread, so start-up goes on meanwhile; the first use of
    // the atlas waits for it. Main thread only, before any other use.
    void OpenInBackground();

    // False (and logged once) when no font can be found or opened.
    bool available();
    const std::string& fontPath() const { return fontPath_; }
    // `bold` takes the bold face where the content has one (else the regular one).
    const Glyph* Find(char32_t codepoint, int pixelSize, bool bold = false);
    FontMetrics Metrics(int pixelSize, bool bold = false);
    const std::string& boldFontPath() const { return boldPath_; }

    // Characters asked for that the font lacks, each once, in the order met.
    const std::vector<char32_t>& missingGlyphs() const { return missing_; }

    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // Rows changed since the last call, [first, last); false when none.
    bool TakeDirtyRows(int& first, int& last);
    // Rises when the atlas was full and started over (glyph positions moved).
    int generation() const { return generation_; }

private:
    GlyphAtlas() = default;
    std::string Open();
    TTF_Font* FontFor(int pixelSize, bool bold);
    void Clear();

    bool tried_ = false;
    std::future<std::string> opening_;
    std::string fontPath_;
    TTF_Font* font_ = nullptr;
    int fontSize_ = 0;
    std::string boldPath_;
    TTF_Font* boldFont_ = nullptr;
    int boldSize_ = 0;
    std::map<int, std::unordered_map<char32_t, Glyph>> glyphs_;
    std::vector<uint8_t> pixels_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    int dirtyFirst_ = kSize, dirtyLast_ = 0;
    int generation_ = 0;
    std::vector<char32_t> missing_;
};

} // namespace nb

/*
 * Turns characters into alpha bitmaps packed in one square buffer and remembers where each one
 * went. A lookup first settles the font through available(), then answers from the cache or has
 * SDL_ttf render the glyph, crops it to its ink and places it on the current shelf. Each placement
 * widens a span of dirty rows, which TakeDirtyRows hands over and resets. When a glyph no longer
 * fits below the last shelf, everything is wiped and the generation rises, so earlier positions
 * and glyph pointers are void.
 */
#include "engine/ui/GlyphAtlas.h"

#include <algorithm>
#include <cstdio>
#include <future>

#include <SDL_ttf.h>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace nb {
namespace {
// The game's own font, shipped in the content: the same text on every platform.
constexpr const char* kRegularFont = "fonts/NotoSansCJKsc-Regular.otf";
constexpr const char* kBoldFont = "fonts/NotoSansCJKsc-Bold.otf";
} // namespace

GlyphAtlas& GlyphAtlas::Get() {
    static GlyphAtlas atlas;
    return atlas;
}

GlyphAtlas::~GlyphAtlas() {
    // The background task writes to this object's members, so it must have finished before the
    // faces are closed and the members destroyed.
    if (opening_.valid()) opening_.wait();
    if (font_) TTF_CloseFont(font_);
    if (boldFont_) TTF_CloseFont(boldFont_);
    if (tried_ && TTF_WasInit()) TTF_Quit();
}

void GlyphAtlas::OpenInBackground() {
    if (tried_ || opening_.valid()) return;
#ifdef __EMSCRIPTEN__
    opening_ = std::async(std::launch::deferred, [this] { return Open(); }); // no threads in the browser
#else
    opening_ = std::async(std::launch::async, [this] { return Open(); });
#endif
}

// Finds and opens the font; what went wrong is returned (and logged by the main thread).
std::string GlyphAtlas::Open() {
    std::string failure;
    if (TTF_Init() != 0) {
        failure = std::string("text: SDL_ttf did not start: ") + TTF_GetError();
    } else if (auto found = Resources::Find(kRegularFont); !found) {
        failure = std::string("text: the font ") + kRegularFont + " is not in the content; labels stay empty";
    } else if (!(font_ = TTF_OpenFont(found->c_str(), 32))) {
        failure = "text: cannot open font " + *found + ": " + TTF_GetError();
    } else {
        fontPath_ = *found;
    }
    fontSize_ = 32;
    // Titles and buttons: the bold face (else the regular one).
    if (auto bold = Resources::Find(kBoldFont);
        font_ && bold && (boldFont_ = TTF_OpenFont(bold->c_str(), 32)))
        boldPath_ = *bold;
    boldSize_ = 32;
    pixels_.assign(size_t(kSize) * kSize, 0);
    return failure;
}

bool GlyphAtlas::available() {
    if (!tried_) {
        // Set whatever the outcome, so a failed opening is logged once and not tried again. get()
        // below waits for the background task and empties the future; until then the font fields
        // and pixels belong to that task.
        tried_ = true;
        std::string failure = opening_.valid() ? opening_.get() : Open();
        if (!failure.empty()) Log(failure);
    }
    return !fontPath_.empty();
}

// One opened face serves every size: opening the font file again for each size cost milliseconds.
TTF_Font* GlyphAtlas::FontFor(int pixelSize, bool bold) {
    // The size is recorded only after the resize succeeded. Since all sizes share the face, a
    // returned pointer is set to this size only until the next call.
    if (bold && boldFont_) {
        if (pixelSize != boldSize_ && TTF_SetFontSize(boldFont_, pixelSize) != 0) return nullptr;
        boldSize_ = pixelSize;
        return boldFont_;
    }
    if (!font_) return nullptr;
    if (pixelSize != fontSize_ && TTF_SetFontSize(font_, pixelSize) != 0) return nullptr;
    fontSize_ = pixelSize;
    return font_;
}

FontMetrics GlyphAtlas::Metrics(int pixelSize, bool bold) {
    if (!available()) return {};
    TTF_Font* font = FontFor(pixelSize, bold);
    if (!font) return {};
    return FontMetrics{float(TTF_FontAscent(font)), float(TTF_FontLineSkip(font))};
}

void GlyphAtlas::Clear() {
    glyphs_.clear();
    std::fill(pixels_.begin(), pixels_.end(), 0);
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    dirtyFirst_ = 0;
    // Every row was wiped, so the whole buffer counts as changed.
    dirtyLast_ = kSize;
    ++generation_;
}

const Glyph* GlyphAtlas::Find(char32_t codepoint, int pixelSize, bool bold) {
    if (!available()) return nullptr;
    // Without a bold face the request shares the regular entries instead of caching the same glyph
    // twice.
    bold = bold && boldFont_;
    const int key = bold ? -pixelSize : pixelSize; // bold glyphs are kept under the negated size
    auto& bySize = glyphs_[key];
    if (auto it = bySize.find(codepoint); it != bySize.end()) return &it->second;
    TTF_Font* font = FontFor(pixelSize, bold);
    if (!font) return nullptr;
    // Spaces and control characters are not reported. missing_ outlives Clear(), so a character is
    // logged once, whatever its size or weight.
    if (codepoint > U' ' && !TTF_GlyphIsProvided32(font, codepoint) &&
        std::find(missing_.begin(), missing_.end(), codepoint) == missing_.end()) {
        missing_.push_back(codepoint);
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", unsigned(codepoint));
        Log(std::string("text: the font has no glyph for ") + code + " (it is drawn blank)");
    }

    Glyph glyph;
    int minx, maxx, miny, maxy, advance = 0;
    if (TTF_GlyphMetrics32(font, codepoint, &minx, &maxx, &miny, &maxy, &advance) == 0)
        glyph.advance = advance;
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, codepoint, SDL_Color{255, 255, 255, 255});
    // RGBA32 fixes the bytes in memory as R, G, B, A on any platform, so byte 3 is the alpha read
    // below.
    SDL_Surface* surface = rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (rendered) SDL_FreeSurface(rendered);
    if (surface) {
        // Keep only the inked part of the line-high cell.
        auto alphaAt = [&](int x, int y) {
            return static_cast<const uint8_t*>(surface->pixels)[y * surface->pitch + x * 4 + 3];
        };
        // The box starts inside out, so x1 still at -1 afterwards means no ink: a space keeps size
        // 0 and only its advance.
        int x0 = surface->w, y0 = surface->h, x1 = -1, y1 = -1;
        for (int y = 0; y < surface->h; ++y)
            for (int x = 0; x < surface->w; ++x)
                if (alphaAt(x, y))
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        if (x1 >= 0) {
            int w = x1 - x0 + 1, h = y1 - y0 + 1;
            // One spare pixel separates neighbours in both directions. With shelfX_ at 2040 and w
            // at 10, 2051 exceeds 2048, so the glyph opens a new shelf below the tallest glyph of
            // this one.
            if (shelfX_ + w + 1 > kSize) shelfX_ = 0, shelfY_ += shelfHeight_ + 1, shelfHeight_ = 0;
            if (shelfY_ + h + 1 > kSize) {
                Clear(); // full: start over, this frame's earlier glyphs are redrawn next frame
                SDL_FreeSurface(surface);
                return Find(codepoint, pixelSize, bold);
            }
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    pixels_[size_t(shelfY_ + y) * kSize + shelfX_ + x] = alphaAt(x0 + x, y0 + y);
            glyph.size = {w, h};
            glyph.offset = {x0, y0};
            glyph.uvMin = glm::vec2(shelfX_, shelfY_) / float(kSize);
            glyph.uvMax = glm::vec2(shelfX_ + w, shelfY_ + h) / float(kSize);
            dirtyFirst_ = std::min(dirtyFirst_, shelfY_);
            dirtyLast_ = std::max(dirtyLast_, shelfY_ + h);
            shelfX_ += w + 1;
            shelfHeight_ = std::max(shelfHeight_, h);
        }
        SDL_FreeSurface(surface);
    }
    // Blanks and failed renders are stored too, so they are not rendered again at each lookup.
    return &(glyphs_[key][codepoint] = glyph);
}

bool GlyphAtlas::TakeDirtyRows(int& first, int& last) {
    if (dirtyFirst_ >= dirtyLast_) return false;
    first = dirtyFirst_;
    last = dirtyLast_;
    // An inside-out span stands for nothing changed, and the next min and max against it give
    // exactly the new glyph's rows.
    dirtyFirst_ = kSize;
    dirtyLast_ = 0;
    return true;
}

} // namespace nb

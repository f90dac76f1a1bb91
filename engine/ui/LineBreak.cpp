/*
 * Decides where text may break and cuts it into index ranges. WrapLines adds up advances until a
 * character would pass the width, then walks back to the nearest place LineBreakAllowed accepts
 * and measures the carried-over characters again.
 */
#include "engine/ui/LineBreak.h"

namespace nb {
namespace {

bool BreaksAnywhere(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x3000 && c <= 0x303F);
}

bool Among(char32_t c, std::u32string_view set) {
    return set.find(c) != std::u32string_view::npos;
}

// Closing and pausing marks: they stay with the character before them.
bool NoLineStart(char32_t c) {
    return Among(c, U"，。、；：？！」』）】》〉〕｝…—～·．,.;:?!)]}%");
}

// Opening marks: they stay with the character after them.
bool NoLineEnd(char32_t c) {
    return Among(c, U"「『（【《〈〔｛([{");
}

} // namespace

bool LineBreakAllowed(char32_t before, char32_t after) {
    // Refusals come first and override the permissions below, so a run of spaces can break only
    // after its last one.
    if (after == U' ' || NoLineStart(after) || NoLineEnd(before)) return false;
    return before == U' ' || BreaksAnywhere(before) || BreaksAnywhere(after);
}

std::vector<LineRange> WrapLines(std::u32string_view text, const std::function<float(size_t)>& advance,
                                 float width) {
    std::vector<LineRange> lines;
    size_t start = 0;
    float x = 0;
    auto end = [&](size_t cut) {
        size_t last = cut;
        while (last > start && text[last - 1] == U' ') --last;
        lines.push_back({start, last});
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'\n') {
            lines.push_back({start, i});
            start = i + 1;
            x = 0;
            continue;
        }
        float a = advance(i);
        // i > start keeps at least one character on a line however narrow it is, and a space never
        // starts a wrap.
        if (width > 0 && i > start && x + a > width && text[i] != U' ') {
            size_t cut = i;
            while (cut > start && !LineBreakAllowed(text[cut - 1], text[cut])) --cut;
            if (cut == start) {
                // Nowhere to break: a closing mark hangs past the edge, anything else breaks here.
                if (NoLineStart(text[i])) {
                    x += a;
                    continue;
                }
                cut = i;
            }
            // With width 4 and advances of 1, "ab cd" overflows at d: cut goes back to 3, the line
            // is [0, 2), and c is carried over, so x restarts at 1.
            end(cut);
            start = cut;
            x = 0;
            for (size_t k = start; k < i; ++k) x += advance(k);
        }
        x += a;
    }
    // Added even when empty, so empty text gives one line and a final newline adds an empty one.
    lines.push_back({start, text.size()});
    return lines;
}

} // namespace nb

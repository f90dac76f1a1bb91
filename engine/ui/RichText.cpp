/*
 * Turns marked-up text into coloured runs, and UTF-8 bytes into code points. ParseRichText keeps a
 * stack of colours whose bottom entry is the base colour: an opening tag pushes, a closing tag
 * pops, and text takes the colour on top. Neither function fails on bad input; unknown tags stay
 * as text and bad bytes become a replacement character.
 */
#include "engine/ui/RichText.h"

#include <optional>

namespace nb {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RRGGBB" or "#RRGGBBAA".
std::optional<glm::vec4> ParseHexColor(std::string_view s) {
    // The fixed lengths guarantee whole digit pairs, so reading s[i + 1] stays in range. With
    // seven characters alpha keeps its initial 1.
    if (s.size() != 7 && s.size() != 9) return std::nullopt;
    if (s[0] != '#') return std::nullopt;
    glm::vec4 c(1);
    for (size_t i = 1, channel = 0; i < s.size(); i += 2, ++channel) {
        int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        c[int(channel)] = (hi * 16 + lo) / 255.0f;
    }
    return c;
}

} // namespace

std::vector<TextRun> ParseRichText(std::string_view markup, glm::vec4 baseColor) {
    std::vector<TextRun> runs;
    std::vector<glm::vec4> stack{baseColor};
    auto append = [&](std::string_view text) {
        if (text.empty()) return;
        if (!runs.empty() && runs.back().color == stack.back())
            runs.back().text += text;
        else
            runs.push_back(TextRun{std::string(text), stack.back()});
    };

    size_t i = 0;
    while (i < markup.size()) {
        size_t open = markup.find('<', i);
        if (open == std::string_view::npos) {
            append(markup.substr(i));
            break;
        }
        append(markup.substr(i, open - i));
        size_t close = markup.find('>', open);
        // With no closing bracket the tag is empty, matches nothing below and falls through to
        // plain text.
        std::string_view tag =
            close == std::string_view::npos ? std::string_view() : markup.substr(open + 1, close - open - 1);
        std::optional<glm::vec4> color;
        if (tag.starts_with('#'))
            color = ParseHexColor(tag);
        else if (tag.starts_with("color="))
            color = ParseHexColor(tag.substr(6));
        if (color) {
            // Alpha multiplies the base alpha, not that of the enclosing tag, so nested tags do
            // not fade further.
            stack.push_back(glm::vec4(glm::vec3(*color), color->a * baseColor.a));
            i = close + 1;
        } else if (tag == "/color" && stack.size() > 1) {
            stack.pop_back();
            i = close + 1;
        } else {
            append("<"); // not a tag of ours: shown as typed
            // Only the bracket is consumed, so a real tag right after it still works: "<<#FF0000>"
            // shows one "<" and then turns red.
            i = open + 1;
        }
    }
    return runs;
}

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A sequence cut off by the end of the text counts as malformed. For plain ASCII the limit
        // is one higher, so the last byte passes.
        if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // Keeps the lead byte's payload bits, then adds six per following byte: E4 B8 AD goes 0x4,
        // 0x138, 0x4E2D.
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = s[i + k];
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(U'\uFFFD');
            // Skipping one byte, not the whole claimed length, keeps a valid character that
            // follows a broken lead byte.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

} // namespace nb

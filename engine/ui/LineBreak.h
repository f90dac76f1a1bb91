#pragma once
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace nb {

// Whether a line may break between `before` and `after`: between any two Chinese characters and
// after a space, but never before closing punctuation (，。、；：？！」』） and the like) nor after
// opening punctuation (「『（ and the like), so neither starts nor ends a line where it must not.
bool LineBreakAllowed(char32_t before, char32_t after);

struct LineRange {
    size_t begin = 0, end = 0; // [begin, end) in the text; the spaces a break fell on are left out
};

// Breaks `text` into lines: at "\n", and where the next character would pass `width` (advance(i) is
// character i's), at the last place allowed before it. A line with no such place breaks where it
// is full (a closing mark there hangs past the edge instead). width <= 0 wraps nothing.
std::vector<LineRange> WrapLines(std::u32string_view text, const std::function<float(size_t)>& advance,
                                 float width);

} // namespace nb

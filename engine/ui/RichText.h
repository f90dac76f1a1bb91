#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace nb {

struct TextRun {
    std::string text;
    glm::vec4 color{1};
    bool operator==(const TextRun&) const = default;
};

// Splits colour mark-up into runs of one colour each. Known tags: <#RRGGBB>, <#RRGGBBAA>,
// <color=#RRGGBB(AA)> and </color>, which nest; a tag's alpha multiplies the base alpha. Anything else
// in angle brackets, and a </color> with nothing open, is shown as text. An unclosed colour runs to
// the end. Neighbouring runs of one colour are merged and empty runs dropped.
std::vector<TextRun> ParseRichText(std::string_view markup, glm::vec4 baseColor);

// UTF-8 to code points; a malformed byte reads as U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

} // namespace nb

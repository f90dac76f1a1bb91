#pragma once
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

namespace nb {

enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
} // namespace nb
NB_ENUM_NAMES(nb::TextAlign, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
              "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight");
namespace nb {

// UTF-8 text in the CJK font. fontSize is in canvas units; "\n" breaks a line and `wrap` breaks lines
// that would leave the rectangle where LineBreakAllowed lets them (between Chinese characters, but
// no line starting with "，" or "。" nor ending with "「"; at spaces in other text).
// Labels do not take the pointer unless raycastTarget is set.
class TextLabel : public Graphic {
public:
    TextLabel() { raycastTarget = false; }
    std::string text;
    float fontSize = 36;
    TextAlign alignment = TextAlign::MiddleCenter;
    bool wrap = true;
    float lineSpacing = 1;
    // A ring of this colour around every glyph (none while its alpha is 0), so light text reads over
    // a busy or light background.
    glm::vec4 outline{0};
    bool bold = false; // the bold face (titles, buttons)

    virtual std::vector<TextRun> Runs() const { return {TextRun{text, color}}; }
    void Draw(UiBatch& batch, const GraphicPlace& place) override;
    void Describe(Fields& f) override;
};

// A label that reads colour tags in its text (see ParseRichText).
class RichTextLabel : public TextLabel {
public:
    std::vector<TextRun> Runs() const override { return ParseRichText(text, color); }
};

} // namespace nb

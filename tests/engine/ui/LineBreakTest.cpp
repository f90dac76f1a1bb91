#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/LineBreak.h"
#include "engine/ui/RichText.h"

using namespace nb;

namespace {

std::string Utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    }
    return out;
}

// Every character one unit wide: the lines `text` breaks into at `width`, joined by "|".
std::string Wrapped(const std::string& text, float width) {
    std::u32string chars = DecodeUtf8(text);
    std::string out;
    for (LineRange line : WrapLines(
             chars, [](size_t) { return 1.0f; }, width)) {
        if (!out.empty()) out += "|";
        for (size_t i = line.begin; i < line.end; ++i) out += Utf8(chars[i]);
    }
    return out;
}

TEST(LineBreak, ChinesePunctuationNeverStartsOrEndsALineWhereItMustNot) {
    struct Case {
        const char* text;
        float width;
        const char* lines;
    } cases[] = {
        {"你好世界", 2, "你好|世界"},                      // between any two characters
        {"你好，世界。", 2, "你|好，|世|界。"},            // "，" and "。" take the character before along
        {"看完广告、就能解锁", 4, "看完广|告、就能|解锁"}, // "、" too, even past the width by one
        {"她说：「别吵！」", 3, "她说：|「别|吵！」"},     // "「" goes down with what it opens
        {"她说「别吵！」", 3, "她说|「别|吵！」"},
        {"（提示）可以看", 3, "（提|示）可|以看"},
        {"好？！啊", 1, "好？！|啊"},      // a run of closing marks stays together
        {"hello world", 7, "hello|world"}, // other text at its spaces
        {"two  spaces here", 6, "two|spaces|here"},
        {"abcdefgh", 3, "abc|def|gh"}, // no place to break: where it is full
        {"得到 +5 血量。", 4, "得到|+5 血|量。"},
        {"第一行\n第二行", 10, "第一行|第二行"},
        {"不折行的文字", 0, "不折行的文字"},
    };
    for (const Case& c : cases) EXPECT_EQ(Wrapped(c.text, c.width), c.lines) << c.text << " at " << c.width;
}

TEST(LineBreak, BreakOpportunities) {
    EXPECT_TRUE(LineBreakAllowed(U'你', U'好'));
    EXPECT_TRUE(LineBreakAllowed(U'。', U'你'));
    EXPECT_TRUE(LineBreakAllowed(U' ', U'a'));
    EXPECT_FALSE(LineBreakAllowed(U'a', U'b'));
    for (char32_t closing : std::u32string(U"，。、；：？！」』）"))
        EXPECT_FALSE(LineBreakAllowed(U'你', closing)) << uint32_t(closing);
    for (char32_t opening : std::u32string(U"「『（")) EXPECT_FALSE(LineBreakAllowed(opening, U'你'));
}

} // namespace

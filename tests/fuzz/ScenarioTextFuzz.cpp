// libFuzzer target for the text of scenario scripts: every line goes through what the runner does
// with a line's text before it looks at a scene (comments, words, the rest of the line, "within",
// numbers, JSON, Type.field and field paths). Each either gives a value or a ScriptError; nothing
// else may escape, and the pieces must stay pieces of the line. Built by tools/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/ScriptText.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

template <class F> void Tolerate(F&& f) {
    try {
        f();
    } catch (const nb::ScriptError&) {
    }
}

void TryLine(const std::string& raw) {
    std::string line = nb::StripComment(raw);
    Require(raw.compare(0, line.size(), line) == 0); // a comment only cuts the end off
    std::vector<std::string> words = nb::Words(line);
    for (const std::string& word : words) {
        Require(!word.empty() && word.find_first_of(" \t\n") == std::string::npos);
        Tolerate([&] { (void)nb::ParseInt(word, "a word"); });
        Tolerate([&] { (void)nb::FramesIn(nb::ParseFloat(word, "a word"), "seconds"); });
        Tolerate([&] {
            nb::FieldRef ref = nb::SplitField(word);
            for (size_t end = ref.field.find_first_of(".["); end != std::string::npos;
                 end = ref.field.find_first_of(".[", end + 1))
                (void)nb::SplitFieldPath(ref.field, end);
            (void)nb::SplitFieldPath(ref.field, ref.field.size());
        });
    }
    for (size_t count = 0; count <= words.size() + 1; ++count) {
        std::string rest = nb::Rest(line, count);
        Require(rest.empty() || line.find(rest) != std::string::npos);
        Tolerate([&] { (void)nb::Tidy(nb::ParseJson(rest)); });
        Tolerate([&] {
            std::string cut = rest;
            (void)nb::TakeWithin(cut, 60);
            Require(rest.compare(0, cut.size(), cut) == 0);
        });
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    while (std::getline(script, line)) TryLine(line);
    return 0;
}

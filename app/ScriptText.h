#pragma once
// The text of scenario scripts: lines into words, words into numbers, JSON values and field names.
// Nothing here looks at a scene, so all of it can be tried on any text (tests/fuzz).
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Fields.h"

namespace nb {

// A mistake in the script; the runner reports it with its line and exits with 2.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Scripts run at a fixed frame time.
constexpr float kScriptFrameTime = 1.0f / 60.0f;

// Floats come out with the digits a float has, not a double's 17.
Json Tidy(const Json& j);
// One printed line of JSON; text that is not UTF-8 (a script's own bytes) comes out with U+FFFD.
std::string JsonLine(const nlohmann::ordered_json& j);
// `#` at the start of a line, or standing alone before a space, starts a comment; `#Tag` is a path.
std::string StripComment(const std::string& line);
std::vector<std::string> Words(const std::string& line);
// The rest of the line after `count` words (a JSON value may contain spaces).
std::string Rest(const std::string& line, size_t count);
// A trailing "within SECONDS" taken off `rest` (read by ParseSeconds); `otherwise` when it has none.
float TakeWithin(std::string& rest, float otherwise);

// A value as the data files are read: nesting beyond their limit and numbers past a double are refused.
Json ParseJson(const std::string& text);
int ParseInt(const std::string& text, const char* what);
float ParseFloat(const std::string& text, const char* what);
// The longest a script may run or wait at once: as many frames as `frames N` takes at most.
constexpr double kMostScriptSeconds = 2147483647.0 / 60.0; // 35791394 s
// Every number of seconds in a script ("seconds S", "within S"): from 0 to kMostScriptSeconds.
float ParseSeconds(const std::string& text, const char* what);
// Frames in `seconds`, which ParseSeconds has checked.
long FramesIn(float seconds, const char* what);

struct FieldRef {
    std::string type, field;
};
FieldRef SplitField(const std::string& text);

// A field may go on into its value: "taskings[0].count" reads element 0's "count".
struct FieldPath {
    std::string name;
    std::vector<std::variant<size_t, std::string>> steps;
};
// `end` is where the field's own name stops (names may hold dots: "layer0.state").
FieldPath SplitFieldPath(const std::string& field, size_t end);

} // namespace nb

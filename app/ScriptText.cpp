/*
 * Turns script text into words, numbers, JSON values and field paths, and formats JSON as single
 * lines. The functions hold no state, so no call depends on an earlier one. Some build on others:
 * TakeWithin splits with Words and reads its number through ParseSeconds, which adds a range to
 * ParseFloat. Text that a parser refuses surfaces as ScriptError.
 */
#include "app/ScriptText.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>

#include "engine/core/DataFile.h"

namespace nb {

Json Tidy(const Json& j) {
    if (j.is_number_float()) {
        char buf[32];
        // A float 0.1 widened to double is 0.10000000149...; seven significant digits give "0.1",
        // which reads back as the double nearest 0.1.
        std::snprintf(buf, sizeof buf, "%.7g", j.get<double>());
        return std::stod(buf);
    }
    if (j.is_array() || j.is_object()) {
        Json out = j;
        for (auto& item : out) item = Tidy(item);
        return out;
    }
    return j;
}

std::string StripComment(const std::string& line) {
    size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line[first] == '#') return "";
    bool quoted = false;
    // Starts at 1 because line[i - 1] is read. In `say "a # b" # note` the first # is quoted, so
    // the cut falls at the second.
    for (size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '"' && line[i - 1] != '\\') quoted = !quoted;
        if (quoted || line[i] != '#' || (line[i - 1] != ' ' && line[i - 1] != '\t')) continue;
        if (i + 1 == line.size() || line[i + 1] == ' ' || line[i + 1] == '\t') return line.substr(0, i);
    }
    return line;
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

std::string Rest(const std::string& line, size_t count) {
    size_t pos = 0;
    for (size_t i = 0; i < count; ++i) {
        pos = line.find_first_not_of(" \t", pos);
        pos = line.find_first_of(" \t", pos);
        if (pos == std::string::npos) return "";
    }
    size_t start = line.find_first_not_of(" \t", pos);
    return start == std::string::npos ? "" : line.substr(start);
}

Json ParseJson(const std::string& text) {
    try {
        return ParseJsonText(text, "JSON");
    } catch (const DataFileError&) {
        throw ScriptError("bad JSON: " + (text.size() > 60 ? text.substr(0, 60) + "..." : text));
    }
}

int ParseInt(const std::string& text, const char* what) {
    try {
        size_t used = 0;
        long long v = std::stoll(text, &used);
        // stoll stops at the first character it cannot use, so the count in `used` catches "12x".
        // 2147483648 fits a long long and is refused before the cast could change it. This throw
        // lands in the catch below, so it shares stoll's message.
        if (used != text.size() || v < INT32_MIN || v > INT32_MAX) throw std::invalid_argument(text);
        return static_cast<int>(v);
    } catch (const std::exception&) {
        throw ScriptError(std::string("expected a whole number for ") + what + ", got \"" + text + "\"");
    }
}

float ParseFloat(const std::string& text, const char* what) {
    try {
        size_t used = 0;
        float v = std::stof(text, &used);
        // stof also reads "nan" and "inf", which must not pass.
        if (used != text.size() || !std::isfinite(v)) throw std::invalid_argument(text);
        return v;
    } catch (const std::exception&) {
        throw ScriptError(std::string("expected a number for ") + what + ", got \"" + text + "\"");
    }
}

float ParseSeconds(const std::string& text, const char* what) {
    float seconds = ParseFloat(text, what);
    if (!(seconds >= 0) || seconds > kMostScriptSeconds)
        throw ScriptError(std::string(what) + " must be from 0 to " +
                          std::to_string(long(kMostScriptSeconds)) + " seconds, got " + text);
    return seconds;
}

std::string JsonLine(const nlohmann::ordered_json& j) {
    // The default handler would throw on bytes that are not UTF-8; indent -1 keeps the output on
    // one line.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

long FramesIn(float seconds, const char* what) {
    // Written as a negation so that NaN, which fails every ordered comparison, is refused too.
    if (!(seconds >= 0) || seconds > kMostScriptSeconds)
        throw ScriptError(std::string(what) + " must be from 0 to " +
                          std::to_string(long(kMostScriptSeconds)) + " seconds");
    // Rounds to the nearest frame: 0.01 s is 0.6 of a frame and gives 1, 0.005 s gives 0.
    return std::lround(seconds / kScriptFrameTime);
}

FieldRef SplitField(const std::string& text) {
    size_t dot = text.find('.');
    // Only the first dot splits, so the field may hold more of them.
    if (dot == std::string::npos || dot == 0 || dot + 1 == text.size())
        throw ScriptError("expected Type.field, got \"" + text + "\"");
    return {text.substr(0, dot), text.substr(dot + 1)};
}

// With `end` 8, "taskings[0].count" gives the name "taskings", the index 0 and the key "count". An
// `end` of npos takes the whole text as the name, with no steps.
FieldPath SplitFieldPath(const std::string& field, size_t end) {
    FieldPath path;
    path.name = field.substr(0, end);
    size_t i = end;
    while (i != std::string::npos && i < field.size()) {
        if (field[i] == '[') {
            size_t close = field.find(']', i);
            if (close == std::string::npos) throw ScriptError("missing ] in " + field);
            std::string index = field.substr(i + 1, close - i - 1);
            // Digits only, and few enough for a count of elements.
            if (index.empty() || index.size() > 9 ||
                index.find_first_not_of("0123456789") != std::string::npos)
                throw ScriptError("bad index [" + index + "] in " + field);
            // Nine digits fit even a 32-bit unsigned long, so stoul cannot overflow.
            path.steps.emplace_back(static_cast<size_t>(std::stoul(index)));
            i = close + 1;
        } else {
            size_t next = field.find_first_of(".[", i + 1);
            std::string key =
                field.substr(i + 1, next == std::string::npos ? std::string::npos : next - i - 1);
            if (key.empty()) throw ScriptError("empty name in " + field);
            path.steps.emplace_back(key);
            i = next;
        }
    }
    return path;
}

float TakeWithin(std::string& rest, float otherwise) {
    size_t at = rest.rfind(" within");
    // The word must match whole: " withinX" leaves `rest` alone.
    if (at == std::string::npos || Words(rest.substr(at))[0] != "within") return otherwise;
    auto bound = Words(rest.substr(at + 7));
    if (bound.size() != 1) throw ScriptError("within needs one number of seconds");
    float within = ParseSeconds(bound[0], "within");
    // Cut only once the number has been read, so a refused bound leaves `rest` as it was.
    rest = rest.substr(0, at);
    return within;
}

} // namespace nb

/*
 * Loads JSON files and turns whatever goes wrong into an error that says where. Text is first
 * scanned for nesting depth, then parsed by a parser that remembers the failing byte. A document
 * keeps its text beside its values, because parsed values carry no positions: when a field later
 * proves bad, ErrorIn finds the value in the tree by address, then walks the text along the same
 * path to count lines.
 */
#include "engine/core/DataFile.h"

#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>
#include <variant>
#include <vector>

#include "engine/core/Resources.h"

namespace nb {

namespace {

using PathStep = std::variant<std::string, size_t>;

// Turns a 0-based byte offset into a 1-based position; columns count bytes, not characters. A
// newline sets the column to 0 because the loop's own step then makes it 1: in "a", newline, "b",
// byte 2 gives 2:1.
std::string LineAndColumn(const std::string& text, size_t byte) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i, ++column)
        if (text[i] == '\n') {
            ++line;
            column = 0;
        }
    return std::to_string(line) + ":" + std::to_string(column);
}

} // namespace

// Tracks only strings and brackets, so it also works on text that is not valid JSON. With a
// maxDepth of 2, "[[[" gives byte 2, the third bracket.
std::optional<size_t> TooDeepAt(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // The escaped character is passed over, so \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth; // a stray closer cannot buy room for deeper nesting later
        }
    }
    return std::nullopt;
}

namespace {

// Builds the value as the library's own parser does, but keeps where an error happened: a number
// too large for a double is reported without a position otherwise.
struct PositionedParser : nlohmann::detail::json_sax_dom_parser<Json> {
    using json_sax_dom_parser::json_sax_dom_parser;
    size_t errorByte = 0;
    std::string error;
    template <class Exception> bool parse_error(size_t byte, const std::string&, const Exception& e) {
        errorByte = byte;
        error = e.what();
        // Drops the library's "[json.exception...] " tag and then its own "parse error at ...: "
        // position, since ParseJsonText writes the position itself. A number overflow has no such
        // second part and loses only the tag.
        size_t colon = error.find("] ");
        if (colon != std::string::npos) error = error.substr(colon + 2);
        if (error.rfind("parse error at ", 0) == 0 && error.find(": ") != std::string::npos)
            error = error.substr(error.find(": ") + 2);
        return false;
    }
};

// The keys and indexes from `root` down to `target`, found by identity.
bool PathTo(const Json& root, const Json* target, std::vector<PathStep>& path) {
    // Compares addresses, not contents, as equal values may occur in many places. On success the
    // steps stay in `path`, such as "levels", 0, "mainTask"; each failed branch takes its own step
    // back off.
    if (&root == target) return true;
    if (root.is_object()) {
        for (auto it = root.begin(); it != root.end(); ++it) {
            path.emplace_back(it.key());
            if (PathTo(*it, target, path)) return true;
            path.pop_back();
        }
    } else if (root.is_array()) {
        for (size_t i = 0; i < root.size(); ++i) {
            path.emplace_back(i);
            if (PathTo(root[i], target, path)) return true;
            path.pop_back();
        }
    }
    return false;
}

// Walks valid JSON text to the value at a path, counting lines on the way.
class LineFinder {
public:
    explicit LineFinder(const std::string& text) : s_(text) {}

    // The 1-based line where the value at `path` starts, or 0 when the text has no such value.
    size_t Find(const std::vector<PathStep>& path, size_t depth = 0) {
        // `depth` counts the steps already taken. The recursion goes on from the current position
        // and never rewinds, so one finder serves one search. Space comes first so that newlines
        // before the value are counted.
        Space();
        if (depth == path.size()) return line_;
        if (const auto* key = std::get_if<std::string>(&path[depth])) {
            if (!At('{')) return 0;
            for (++i_;;) {
                Space();
                // An empty object stops here, as its closing brace is not a quote.
                if (!At('"')) return 0;
                std::string name = String();
                Space();
                if (!At(':')) return 0;
                ++i_;
                if (name == *key) return Find(path, depth + 1);
                Skip();
                Space();
                if (!At(',')) return 0;
                ++i_;
            }
        }
        if (!At('[')) return 0;
        ++i_;
        for (size_t index = 0;; ++index) {
            Space();
            if (At(']')) return 0;
            if (index == std::get<size_t>(path[depth])) return Find(path, depth + 1);
            Skip();
            Space();
            if (!At(',')) return 0;
            ++i_;
        }
    }

private:
    bool At(char c) const { return i_ < s_.size() && s_[i_] == c; }
    void Space() {
        for (; i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_])); ++i_)
            if (s_[i_] == '\n') ++line_;
    }
    // At an opening quote: the decoded string, leaving the position after its closing quote.
    std::string String() {
        // The slice keeps its quotes and is parsed as a small JSON text of its own, so a key
        // written with escapes still matches the decoded key in the path. Valid strings hold no
        // raw newline, so `line_` needs no update.
        size_t from = i_;
        for (++i_; i_ < s_.size() && s_[i_] != '"'; ++i_)
            if (s_[i_] == '\\') ++i_;
        ++i_;
        return Json::parse(s_.substr(from, i_ - from)).get<std::string>();
    }
    // Passes over one whole value without building it, still counting the lines it spans.
    void Skip() {
        Space();
        if (At('"')) {
            String();
            return;
        }
        if (At('{') || At('[')) {
            int depth = 0;
            do {
                // Strings are taken whole so that brackets inside them do not count: in
                // [1,{"a":"]"}] the depth goes 1, 2, 1, 0 and the loop ends after the last
                // bracket.
                if (At('"')) {
                    String();
                    continue;
                }
                if (At('{') || At('[')) ++depth;
                if (At('}') || At(']')) --depth;
                if (At('\n')) ++line_;
                ++i_;
            } while (depth > 0 && i_ < s_.size());
            return;
        }
        // A number, true, false or null runs up to whitespace, a comma or a closing bracket.
        while (i_ < s_.size() && !std::isspace(static_cast<unsigned char>(s_[i_])) && !At(',') && !At('}') &&
               !At(']'))
            ++i_;
    }

    const std::string& s_;
    size_t i_ = 0;
    size_t line_ = 1;
};

} // namespace

Json ParseJsonText(const std::string& text, const std::string& name) {
    // Must come before the parse: PathTo and the freeing of a value recurse once per level, and
    // this bounds them.
    if (auto at = TooDeepAt(text))
        throw DataFileError(name + ":" + LineAndColumn(text, *at) + ": nested deeper than " +
                            std::to_string(kMaxJsonDepth) + " levels");
    Json value;
    PositionedParser parser(value, false);
    if (!Json::sax_parse(text, &parser) || !parser.error.empty()) {
        // The library counts bytes from 1 and LineAndColumn from 0, so error byte 5 becomes offset
        // 4; 0 stays 0 instead of wrapping round.
        size_t byte = parser.errorByte > 0 ? parser.errorByte - 1 : 0;
        throw DataFileError(name + ":" + LineAndColumn(text, byte) + ": not valid JSON: " + parser.error);
    }
    return value;
}

DataDocument ReadJsonDocument(const std::string& path, const std::string& name) {
    // Binary mode keeps the bytes as they are in the file, so no line-ending translation shifts
    // the offsets.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataFileError(name + ": cannot open the file");
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) throw DataFileError(name + ": cannot read the file");
    DataDocument document{name, text.str(), {}};
    document.json = ParseJsonText(document.text, name);
    return document;
}

DataDocument ReadDataDocument(const std::string& resource) {
    auto path = Resources::Find(resource);
    if (!path) throw DataFileError(resource + ": not found in the resource folders");
    return ReadJsonDocument(*path, resource);
}

Json ReadJsonFile(const std::string& path) {
    return ReadJsonDocument(path, path).json;
}

Json ReadDataFile(const std::string& resource) {
    return ReadDataDocument(resource).json;
}

DataFileError ErrorIn(const DataDocument& document, const FieldError& error) {
    std::vector<PathStep> path;
    // `error.at` must point into this very document's `json`, not a copy. With no pointer, or one
    // not found in the tree, the line is 0 and the message names the file alone.
    size_t line =
        error.at && PathTo(document.json, error.at, path) ? LineFinder(document.text).Find(path) : 0;
    std::string where = line ? document.name + ":" + std::to_string(line) : document.name;
    return DataFileError(where + ": " + error.what());
}

} // namespace nb

#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/Fields.h"

namespace nb {

// A data file that cannot be used; the message names the file, the line or field, and what was
// expected.
struct DataFileError : FieldError {
    using FieldError::FieldError;
};

// How deep arrays and objects may nest in a data file; deeper is an error.
constexpr int kMaxJsonDepth = 64;

// The byte where arrays and objects first nest deeper than `maxDepth`, if they do: checked before
// parsing, so that no value that deep is ever built (building, freeing or printing one recurses).
std::optional<size_t> TooDeepAt(std::string_view text, int maxDepth = kMaxJsonDepth);

// Parses JSON text; an error (a syntax error, nesting beyond kMaxJsonDepth, a number too large for
// a double) names `name`, the line and the column.
Json ParseJsonText(const std::string& text, const std::string& name);
// Reads a JSON file; a syntax error names the file, line and column.
Json ReadJsonFile(const std::string& path);
// Reads a JSON resource ("data/skins.json") through the resource folders.
Json ReadDataFile(const std::string& resource);

// A JSON file as read: its name for messages, its text to find a value's line in, and its values.
struct DataDocument {
    std::string name;
    std::string text;
    Json json;
};
DataDocument ReadJsonDocument(const std::string& path, const std::string& name);
DataDocument ReadDataDocument(const std::string& resource);
// The error for a value of `document` that could not be read, naming the file, the value's line
// and the field: "data/levels.json:12: levels: [0]: mainTask: expected a text".
DataFileError ErrorIn(const DataDocument& document, const FieldError& error);

// Reads a record with Describe from a JSON document or resource.
template <class T> T LoadDocument(const DataDocument& document) {
    T value{};
    try {
        LoadFields(
            document.json, [&](Fields& f) { value.Describe(f); }, "");
    } catch (const FieldError& e) {
        throw ErrorIn(document, e);
    }
    return value;
}
template <class T> T LoadDataFile(const std::string& resource) {
    return LoadDocument<T>(ReadDataDocument(resource));
}

} // namespace nb

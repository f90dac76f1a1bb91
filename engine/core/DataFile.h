#pragma once
#include <stdexcept>
#include <string>

#include "engine/core/Fields.h"

namespace nb {

// A data file that cannot be used; the message names the file, the line or field, and what was
// expected.
struct DataFileError : FieldError {
    using FieldError::FieldError;
};

// Reads a JSON file; a syntax error names the file, line and column.
Json ReadJsonFile(const std::string& path);
// Reads a JSON resource ("data/skins.json") through the resource folders.
Json ReadDataFile(const std::string& resource);

// Reads a record with Describe from a JSON resource.
template <class T> T LoadDataFile(const std::string& resource) {
    Json json = ReadDataFile(resource);
    T value{};
    try {
        LoadFields(
            json, [&](Fields& f) { value.Describe(f); }, "");
    } catch (const FieldError& e) {
        throw DataFileError(resource + ": " + e.what());
    }
    return value;
}

} // namespace nb

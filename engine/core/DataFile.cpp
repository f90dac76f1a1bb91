#include "engine/core/DataFile.h"

#include <fstream>
#include <sstream>

#include "engine/core/Resources.h"

namespace nb {

Json ReadJsonFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataFileError(path + ": cannot open the file");
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    try {
        return Json::parse(s);
    } catch (const Json::parse_error& e) {
        size_t line = 1, column = 1;
        for (size_t i = 0; i + 1 < e.byte && i < s.size(); ++i, ++column)
            if (s[i] == '\n') {
                ++line;
                column = 0;
            }
        std::string what = e.what();
        size_t colon = what.rfind(": ");
        throw DataFileError(
            path + ":" + std::to_string(line) + ":" + std::to_string(column) +
            ": not valid JSON: " + (colon == std::string::npos ? what : what.substr(colon + 2)));
    }
}

Json ReadDataFile(const std::string& resource) {
    auto path = Resources::Find(resource);
    if (!path) throw DataFileError(resource + ": not found in the resource folders");
    return ReadJsonFile(*path);
}

} // namespace nb

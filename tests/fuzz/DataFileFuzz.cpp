// libFuzzer target for the data-file reader: any bytes either read as a record or end in a
// DataFileError; nothing else may escape and nothing may crash. Built by tools/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/DataFile.h"

namespace {

struct Entry {
    int count = 1;
    float seconds = 1;
    std::string tip;
    std::vector<int> parts;
    void Describe(nb::Fields& f) {
        f("count", count, 1, 99);
        f("seconds", seconds, 0.5f, 60.0f);
        f("tip", tip);
        f("parts", parts);
    }
};
struct Record {
    std::vector<Entry> entries;
    nb::Json extra;
    void Describe(nb::Fields& f) {
        f("entries", entries);
        f("extra", extra);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        nb::DataDocument document{"fuzz.json", text, nb::ParseJsonText(text, "fuzz.json")};
        (void)nb::Excerpt(document.json);
        (void)nb::LoadDocument<Record>(document);
    } catch (const nb::DataFileError& e) {
        (void)e.what();
    }
    return 0;
}

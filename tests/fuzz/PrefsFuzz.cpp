// libFuzzer target for the preference store's reading of its file: the input describes the rows of
// a prefs table (keys and values of every SQLite type), damage to the file, or a whole file of
// its own. Opening must always work; every row the game could have written reads back as it was,
// no other row is kept, a copy of the file is set aside before rows are dropped, and what is saved
// reads back. Any break of these aborts. Built by tools/fuzz.sh.
#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "tests/fuzz/FuzzCheck.h"

namespace fs = std::filesystem;

namespace {

// In memory where it can be: the store syncs every save.
const fs::path& Folder() {
    static fs::path folder = nb::fuzz::ScratchFolder("prefs");
    return folder;
}

bool SetAsideCopyExists() {
    for (const auto& entry : fs::directory_iterator(Folder()))
        if (entry.path().filename().string().rfind("prefs.db.broken-", 0) == 0) return true;
    return false;
}

void BindFuzzed(FuzzedDataProvider& in, sqlite3_stmt* statement, int slot) {
    switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0:
        sqlite3_bind_int(statement, slot, in.ConsumeIntegral<int32_t>());
        break;
    case 1:
        sqlite3_bind_int64(statement, slot, in.ConsumeIntegral<int64_t>());
        break;
    case 2:
        sqlite3_bind_double(statement, slot, in.ConsumeFloatingPoint<double>());
        break;
    case 3: {
        std::string blob = in.ConsumeRandomLengthString(24);
        sqlite3_bind_blob(statement, slot, blob.data(), int(blob.size()), SQLITE_TRANSIENT);
        break;
    }
    case 4:
        sqlite3_bind_null(statement, slot);
        break;
    default: {
        std::string text = in.ConsumeRandomLengthString(24);
        sqlite3_bind_text(statement, slot, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

// The rows as the table holds them: text keys with 32-bit integer values are the readable ones.
void ReadRows(sqlite3* db, std::map<std::string, int>& good, std::set<std::string>& badTextKeys,
              bool& anyBad) {
    sqlite3_stmt* rows = nullptr;
    Require(sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &rows, nullptr) == SQLITE_OK);
    while (sqlite3_step(rows) == SQLITE_ROW) {
        bool textKey = sqlite3_column_type(rows, 0) == SQLITE_TEXT;
        bool integer = sqlite3_column_type(rows, 1) == SQLITE_INTEGER;
        std::string key;
        if (textKey)
            key.assign(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)),
                       size_t(sqlite3_column_bytes(rows, 0)));
        sqlite3_int64 value = integer ? sqlite3_column_int64(rows, 1) : 0;
        if (textKey && integer && value >= std::numeric_limits<int>::min() &&
            value <= std::numeric_limits<int>::max()) {
            good[key] = int(value);
            continue;
        }
        anyBad = true;
        if (textKey) badTextKeys.insert(key);
    }
    sqlite3_finalize(rows);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (nb::SetLogSink([](std::string_view) {}), true);
    (void)quiet;
    FuzzedDataProvider in(data, size);
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    fs::create_directories(Folder());
    const std::string path = (Folder() / "prefs.db").string();

    enum Mode { Rows, DamagedRows, WholeFile };
    Mode mode = Mode(in.ConsumeIntegralInRange(0, 2));
    std::map<std::string, int> good;
    std::set<std::string> badTextKeys;
    bool anyBad = false;
    if (mode == WholeFile) {
        std::string bytes = in.ConsumeRemainingBytesAsString();
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    } else {
        sqlite3* db = nullptr;
        Require(sqlite3_open(path.c_str(), &db) == SQLITE_OK);
        Require(sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)", nullptr,
                             nullptr, nullptr) == SQLITE_OK);
        sqlite3_stmt* insert = nullptr;
        Require(sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO prefs(key, value) VALUES(?1, ?2)", -1, &insert,
                                   nullptr) == SQLITE_OK);
        for (int rows = in.ConsumeIntegralInRange(0, 24); rows > 0 && in.remaining_bytes(); --rows) {
            BindFuzzed(in, insert, 1);
            BindFuzzed(in, insert, 2);
            sqlite3_step(insert); // a NULL value is refused by the table, as it should be
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        ReadRows(db, good, badTextKeys, anyBad);
        sqlite3_close(db);
        if (mode == DamagedRows) {
            // Bytes overwritten somewhere in the file, or the file cut short.
            std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
            size_t length = fs::file_size(path);
            size_t at = in.ConsumeIntegralInRange<size_t>(0, length);
            if (in.ConsumeBool()) {
                fs::resize_file(path, at);
            } else {
                std::string bytes = in.ConsumeRandomLengthString(64);
                file.seekp(std::streamoff(at));
                file.write(bytes.data(), std::streamsize(bytes.size()));
            }
        }
    }

    {
        nb::PreferenceStore store;
        Require(store.Open(path) && store.IsBackedByFile());
        if (mode == Rows) {
            for (const auto& [key, value] : good)
                Require(store.HasKey(key) && store.GetInt(key, ~value) == value);
            for (const std::string& key : badTextKeys) Require(!store.HasKey(key));
            Require(!anyBad || SetAsideCopyExists());
        }
        // Every readable row and one more, saved and read again.
        good["fuzz"] = 7;
        for (const auto& [key, value] : good) store.SetInt(key, value);
        Require(store.Save());
    }
    nb::PreferenceStore again;
    Require(again.Open(path));
    for (const auto& [key, value] : good) Require(again.GetInt(key, ~value) == value);
    return 0;
}

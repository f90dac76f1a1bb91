#include "engine/prefs/PreferenceStore.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

namespace nb {

namespace fs = std::filesystem;

namespace {

// How long opening or saving waits for another program's lock on the file before giving up.
constexpr int BusyTimeoutMs = 1000;

// Finalizes on every path out of a function.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool Ok() const { return rc == SQLITE_OK; }
    int Code() const { return rc; }
    sqlite3_stmt* operator*() const { return stmt; }

private:
    sqlite3_stmt* stmt = nullptr;
    int rc;
};

// Errors that say the file's content is bad, as opposed to the file being out of reach. Our own
// statements are sound, so a plain error while reading the file comes from what it holds (a header
// asking for a newer format, a schema that does not parse).
bool MeansUnreadable(int rc) {
    // Extended codes keep the primary one in their low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
    // 0xff is 11, SQLITE_CORRUPT.
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR ||
           primary == SQLITE_FORMAT;
}

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

std::string UnusedAsideName(const std::string& path) {
    std::string base = path + ".broken-" + Timestamp();
    std::string name = base;
    std::error_code ec;
    // Two files set aside in the same second are told apart by the endings -1, -2 and so on. The
    // journal name is tested too because SetAside moves a journal under the same base.
    for (int n = 1; fs::exists(name, ec) || fs::exists(name + "-journal", ec); ++n) {
        name = base + "-" + std::to_string(n);
    }
    return name;
}

} // namespace

PreferenceStore::~PreferenceStore() {
    Disconnect();
}

bool PreferenceStore::Open(const std::string& newPath) {
    Close();
    path = newPath;
    std::string failure;
    if (Connect(failure)) return true;
    if (recovery == Recovery::None) recovery = Recovery::OnDefaults;
    Log("PreferenceStore: could not open " + path + ": " + failure +
        "; running on defaults in memory until a save reaches the file, which keeps every value it holds");
    return false;
}

void PreferenceStore::Close() {
    Disconnect();
    path.clear();
    values.clear();
    dirty.clear();
    clearPending = false;
    fileRead = false;
    recovery = Recovery::None;
}

void PreferenceStore::Disconnect() {
    // OpenFile gets here while its Statements are still alive. sqlite3_close_v2 then puts off the
    // real close until the last one is finalized, where sqlite3_close would refuse; a null db is
    // accepted.
    sqlite3_close_v2(db);
    db = nullptr;
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = values.find(key);
    return it == values.end() ? defaultValue : it->second;
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    auto it = values.find(key);
    if (it == values.end()) {
        values.emplace(std::string(key), value);
    } else {
        it->second = value;
    }
    // Every key in dirty also has an entry in values, and DeleteAll and Close empty both together;
    // WriteChanges relies on it when it looks the value up.
    if (dirty.find(key) == dirty.end()) dirty.emplace(key);
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return values.find(key) != values.end();
}

void PreferenceStore::DeleteAll() {
    values.clear();
    // Unsaved writes to removed keys must not come back. Keys set after this call are entered
    // afresh and written after the delete.
    dirty.clear();
    clearPending = true;
}

bool PreferenceStore::Save() {
    std::string error;
    if (path.empty()) {
        dirty.clear();
        clearPending = false;
        return true;
    }
    bool written = db || Connect(error);
    if (written && (!dirty.empty() || clearPending)) written = WriteChanges(error);
    if (!written) {
        Log("PreferenceStore: could not save " + path + ": " + error + "; keeping " +
            std::to_string(dirty.size()) + " unsaved keys for the next save");
        return false;
    }
    dirty.clear();
    clearPending = false;
#ifdef __EMSCRIPTEN__
    // The browser's files live in memory: the page copies them to its IndexedDB store now.
    EM_ASM({
        if (Module.persistStore) Module.persistStore();
    });
#endif
    return true;
}

bool PreferenceStore::WriteChanges(std::string& error) {
    // IMMEDIATE takes the write lock now, so a lock held elsewhere fails here and not midway.
    bool ok = Exec(db, "BEGIN IMMEDIATE");
    // The delete must precede the inserts: after DeleteAll and then SetInt("a", 1), the other
    // order would remove a as well.
    if (ok && clearPending) ok = Exec(db, "DELETE FROM prefs");
    if (ok) {
        Statement upsert(db, "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                             "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        ok = upsert.Ok();
        for (auto it = dirty.begin(); ok && it != dirty.end(); ++it) {
            sqlite3_bind_text(*upsert, 1, it->data(), static_cast<int>(it->size()), SQLITE_STATIC);
            sqlite3_bind_int(*upsert, 2, values.at(*it));
            ok = sqlite3_step(*upsert) == SQLITE_DONE;
            sqlite3_reset(*upsert);
        }
    }
    if (ok) ok = Exec(db, "COMMIT");
    if (ok) return true;
    // The message is read before ROLLBACK, whose own result would replace it.
    error = sqlite3_errmsg(db);
    if (int systemError = sqlite3_system_errno(db))
        error += std::string(" (") + std::strerror(systemError) + ")";
    // Autocommit is off only while a transaction is open. After a failed BEGIN, or an error for
    // which SQLite rolled back by itself, there is nothing to undo.
    if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
    return false;
}

// Opens the file, setting it aside first when its content is bad. Values read from the file
// fill in every key that has no unsaved write.
bool PreferenceStore::Connect(std::string& failure) {
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
        fs::create_directories(parent, ec);
        if (ec) {
            failure = "cannot create folder " + parent.string() + ": " + ec.message();
            return false;
        }
    }
    if (!ClearJournalPath(failure)) return false;
    std::string why;
    OpenResult result = OpenFile(why);
    if (result == OpenResult::Unreadable) {
        if (!SetAside(why, failure)) return false;
        result = OpenFile(why);
    }
    if (result != OpenResult::Ok) {
        failure = why;
        return false;
    }
    return true;
}

PreferenceStore::OpenResult PreferenceStore::OpenFile(std::string& why) {
    Disconnect();
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code) {
        why = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        Disconnect();
        return MeansUnreadable(code) ? OpenResult::Unreadable : OpenResult::Failed;
    };
    auto unreadable = [&](std::string reason) {
        why = std::move(reason);
        Disconnect();
        return OpenResult::Unreadable;
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, BusyTimeoutMs);

    {
        Statement check(db, "PRAGMA integrity_check(1)");
        if (!check.Ok()) return fail(check.Code());
        rc = sqlite3_step(*check);
        if (rc != SQLITE_ROW) return fail(rc);
        std::string verdict = reinterpret_cast<const char*>(sqlite3_column_text(*check, 0));
        if (verdict != "ok") return unreadable("integrity check failed: " + verdict);
    }
    // A file we may write whose header allows only reading (damage, or a newer format) would make
    // every save fail for good.
    if (sqlite3_db_readonly(db, "main") == 1 && access(path.c_str(), W_OK) == 0)
        return unreadable("its header allows reading it only");
    if (!Exec(db, "PRAGMA journal_mode=DELETE") || !Exec(db, "PRAGMA synchronous=FULL")) {
        return fail(sqlite3_errcode(db));
    }

    {
        Statement columns(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs')");
        if (!columns.Ok()) return fail(columns.Code());
        std::string found;
        while ((rc = sqlite3_step(*columns)) == SQLITE_ROW) {
            for (int i = 0; i < 4; ++i) {
                const unsigned char* text = sqlite3_column_text(*columns, i);
                found += text ? reinterpret_cast<const char*>(text) : "";
                found += i < 3 ? " " : ";";
            }
        }
        if (rc != SQLITE_DONE) return fail(rc);
        if (found.empty()) {
            Statement tables(db, "SELECT count(*) FROM sqlite_master");
            if (!tables.Ok()) return fail(tables.Code());
            if ((rc = sqlite3_step(*tables)) != SQLITE_ROW) return fail(rc);
            if (sqlite3_column_int(*tables, 0) != 0)
                return unreadable("it holds other tables but no prefs table");
            // A link to a database that is not empty, even one without tables, is another program's.
            std::error_code ec;
            if (fs::is_symlink(fs::symlink_status(path, ec)) && fs::file_size(path, ec) > 0 && !ec)
                return unreadable("it is a link to another program's database, which holds no prefs table");
            if (!Exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)")) {
                return fail(sqlite3_errcode(db));
            }
        } else if (found != "key TEXT 0 1;value INTEGER 1 0;") {
            return unreadable(
                "the prefs table has other columns than key TEXT PRIMARY KEY, value INTEGER NOT NULL");
        }
    }

    // A row we could never have written (damage, or another program) is dropped, so its key falls
    // back to its default; the other rows stay. The file as it was is copied aside first.
    std::map<std::string, int, std::less<>> loaded;
    std::vector<long long> badRows;
    std::string badRowsSaid;
    {
        Statement rows(db, "SELECT rowid, key, value FROM prefs");
        if (!rows.Ok()) return fail(rows.Code());
        while ((rc = sqlite3_step(*rows)) == SQLITE_ROW) {
            // The types first: reading a value as text converts it.
            bool textKey = sqlite3_column_type(*rows, 1) == SQLITE_TEXT;
            bool isInteger = sqlite3_column_type(*rows, 2) == SQLITE_INTEGER;
            const unsigned char* keyText = sqlite3_column_text(*rows, 1);
            std::string key(keyText ? reinterpret_cast<const char*>(keyText) : "",
                            static_cast<size_t>(sqlite3_column_bytes(*rows, 1)));
            sqlite3_int64 value = isInteger ? sqlite3_column_int64(*rows, 2) : 0;
            if (textKey && isInteger && value >= std::numeric_limits<int>::min() &&
                value <= std::numeric_limits<int>::max()) {
                loaded.emplace(std::move(key), static_cast<int>(value));
                continue;
            }
            badRows.push_back(sqlite3_column_int64(*rows, 0));
            const unsigned char* valueText = sqlite3_column_text(*rows, 2);
            std::string shown = valueText ? reinterpret_cast<const char*>(valueText) : "NULL";
            if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
            if (key.size() > 40) key = key.substr(0, 40) + "...";
            if (badRows.size() <= 5)
                badRowsSaid += std::string(badRowsSaid.empty() ? "" : ", ") +
                               (textKey ? "key \"" + key + "\" holds " + shown + ", not a 32-bit integer"
                                        : "a row whose key is not text");
        }
        if (rc != SQLITE_DONE) return fail(rc);
    }
    // Rows that cannot be dropped now (a full disk) stay in the file, unread, until the next start.
    if (!badRows.empty()) DropRows(badRows, badRowsSaid);
    if (!clearPending) {
        for (auto& [key, value] : loaded) {
            auto unsaved = dirty.find(key);
            if (unsaved == dirty.end()) {
                values[key] = value;
            } else if (!fileRead) {
                // Written before the file could be read: on defaults, so the stored value wins.
                values[key] = value;
                dirty.erase(unsaved);
            }
        }
    }
    fileRead = true;
    if (recovery == Recovery::OnDefaults) recovery = Recovery::None; // not told yet, and no longer so
    return OpenResult::Ok;
}

// Copies the file aside as it is, then deletes the rows that cannot be read, saying which. When
// either step fails, no half copy and no copy of an unchanged file is left behind.
bool PreferenceStore::DropRows(const std::vector<long long>& rowids, const std::string& said) {
    std::string rows = std::to_string(rowids.size()) + " unreadable row" + (rowids.size() == 1 ? "" : "s") +
                       " (" + said + (rowids.size() > 5 ? ", ..." : "") + ")";
    if (recovery == Recovery::None) recovery = Recovery::RowsDropped;
    std::string aside = UnusedAsideName(path);
    std::error_code ec;
    fs::copy_file(path, aside, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(aside, ignored);
        Log("PreferenceStore: " + path + ": " + rows +
            " left in the file for now, since no copy of it could be kept (" + ec.message() +
            "); their keys read as their defaults, the other rows are kept");
        return false;
    }
    bool ok = Exec(db, "BEGIN IMMEDIATE");
    if (ok) {
        Statement drop(db, "DELETE FROM prefs WHERE rowid = ?1");
        ok = drop.Ok();
        for (size_t i = 0; ok && i < rowids.size(); ++i) {
            sqlite3_bind_int64(*drop, 1, rowids[i]);
            ok = sqlite3_step(*drop) == SQLITE_DONE;
            sqlite3_reset(*drop);
        }
    }
    if (ok) ok = Exec(db, "COMMIT");
    if (!ok) {
        std::string error = sqlite3_errmsg(db);
        if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
        fs::remove(aside, ec);
        Log("PreferenceStore: " + path + ": " + rows + " could not be dropped (" + error +
            "); they stay in the file for now, their keys read as their defaults, the other rows are kept");
        return false;
    }
    Log("PreferenceStore: " + path + ": dropped " + rows +
        "; their keys fall back to their defaults, the other rows are kept; the file as it was is kept as " +
        aside);
    return true;
}

// SQLite keeps its journal at path + "-journal". A folder or a link there would make every open fail
// (or write through the link), so it is moved aside as a broken file would be.
bool PreferenceStore::ClearJournalPath(std::string& failure) {
    std::string journal = path + "-journal";
    std::error_code ec;
    fs::file_status status = fs::symlink_status(journal, ec);
    if (ec || !fs::exists(status) || fs::is_regular_file(status)) return true;
    std::string kind = fs::is_directory(status) ? "a folder"
                       : fs::is_symlink(status) ? "a link"
                                                : "not a file";
    std::string aside = UnusedAsideName(journal);
    fs::rename(journal, aside, ec);
    if (ec) {
        failure = journal + " is " + kind + " where the store keeps its journal, and could not be moved to " +
                  aside + ": " + ec.message();
        return false;
    }
    Log("PreferenceStore: " + journal + " is " + kind + " where the store keeps its journal; moved it to " +
        aside);
    return true;
}

// Moves the bad file (and a journal that belongs to it) out of the way so a fresh store can
// take its place; nothing is deleted.
bool PreferenceStore::SetAside(const std::string& why, std::string& failure) {
    std::string aside = UnusedAsideName(path);
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        failure =
            path + " cannot be read (" + why + ") and could not be moved to " + aside + ": " + ec.message();
        return false;
    }
    recovery = Recovery::FileSetAside;
    // A journal left behind could be applied by SQLite to the fresh file of the same name. Each
    // keeps its suffix, so it still belongs to the moved file.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        if (fs::exists(path + suffix, ec)) fs::rename(path + suffix, aside + suffix, ec);
    }
    Log("PreferenceStore: " + path + " cannot be read (" + why + "); moved it to " + aside +
        " and started from defaults with a fresh store");
    return true;
}

PreferenceStore& PreferenceStore::Global() {
    static PreferenceStore store;
    return store;
}

bool PreferenceStore::OpenGlobal(const std::string& path) {
    // An app in the background may be ended without warning: what the player changed is saved first.
    static Connection saveOnFocusLost = Application::focusLost().Connect([] { Global().Save(); });
    if (path.empty()) {
        Global().Close();
        Log("PreferenceStore: no home folder to keep progress in; it lasts only while the game runs");
        return false;
    }
    return Global().Open(path);
}

std::string PreferenceStore::DefaultPath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/') return std::string(dataHome) + "/nightbite/prefs.db";
    const char* home = std::getenv("HOME");
    std::string base = home && home[0] == '/' ? home : "";
    if (base.empty()) {
        const passwd* user = getpwuid(getuid());
        if (!user || !user->pw_dir || user->pw_dir[0] != '/') return {}; // no home: memory only
        base = user->pw_dir;
    }
    return base + "/.local/share/nightbite/prefs.db";
}

} // namespace nb

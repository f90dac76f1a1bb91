#pragma once
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;

namespace nb {

// The game's persistent map from text keys to 32-bit integers, kept in one SQLite file.
// Writes are visible at once; Save makes every write so far durable in one transaction.
// A store that was never opened lives in memory only and its saves succeed without a file.
// Only the main thread uses it.
class PreferenceStore {
public:
    PreferenceStore() = default;
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // Backs the store with the file at `path` (folders are created as needed) and loads it,
    // dropping what this store held before. A file that cannot be read is moved aside and the
    // store starts from defaults; rows that cannot be read are dropped (their keys read as their
    // defaults, logged) after a copy of the file is kept aside. Returns false when the file cannot be used
    // right now (logged; a lock held by another program is waited for a moment first); the store then
    // works in memory on defaults and every Save tries the file again. What was written meanwhile never
    // replaces a value the file holds: those writes were made on defaults, not on the player's values.
    bool Open(const std::string& path);
    // Forgets the file and every value; unsaved writes are lost.
    void Close();

    int GetInt(std::string_view key, int defaultValue) const;
    void SetInt(std::string_view key, int value);
    bool HasKey(std::string_view key) const;
    // Removes every key; the file is emptied at the next save.
    void DeleteAll();

    // True when every write so far is durable. A failed save is logged, keeps all values
    // and is tried again, with everything still unsaved, at the next save.
    bool Save();

    // What opening the file had to give up, worst first: nothing, the file for now (the game runs on
    // defaults until it can be read), unreadable rows, or the whole file (set aside for a fresh one).
    // Taking it forgets it, so the player is told once.
    enum class Recovery { None, OnDefaults, RowsDropped, FileSetAside };
    Recovery TakeRecovery() { return std::exchange(recovery, Recovery::None); }

    const std::string& Path() const { return path; }
    // True while the store is connected to its file.
    bool IsBackedByFile() const { return db != nullptr; }

    static PreferenceStore& Global();
    static bool OpenGlobal(const std::string& path);
    // $XDG_DATA_HOME/nightbite/prefs.db, else ~/.local/share/nightbite/prefs.db, the home folder
    // taken from the password database when HOME is not set; empty when there is no home at all.
    static std::string DefaultPath();

private:
    enum class OpenResult { Ok, Unreadable, Failed };

    bool Connect(std::string& failure);
    bool ClearJournalPath(std::string& failure);
    OpenResult OpenFile(std::string& why);
    bool SetAside(const std::string& why, std::string& failure);
    bool DropRows(const std::vector<long long>& rowids, const std::string& said);
    bool WriteChanges(std::string& error);
    void Disconnect();

    std::string path;
    sqlite3* db = nullptr;
    std::map<std::string, int, std::less<>> values;
    std::set<std::string, std::less<>> dirty;
    bool clearPending = false; // DeleteAll not yet saved
    bool fileRead = false;     // the file's values have been loaded since Open
    Recovery recovery = Recovery::None;
};

} // namespace nb

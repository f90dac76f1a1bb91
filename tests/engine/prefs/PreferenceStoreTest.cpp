/*
 * Drives PreferenceStore through real files in a test directory and checks what it returns, what
 * it leaves on disk and what it logs. The usual path is to put a file or an obstacle in place,
 * open a store there, read, write and save, then open a second store on the same path to see what
 * reached the disk. Log lines gather in logLines over a whole test, so set-up whose lines must not
 * count is followed by a clear. Files set aside are found by the ".broken-" in their names and
 * compared with bytes read before the store opened. Two parameterized suites run one body over a
 * table: files that cannot be read, and obstacles that make saves fail.
 */
#include "engine/prefs/PreferenceStore.h"

#include "tests/engine/prefs/PrefsTestDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <functional>
#include <random>

namespace nb {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::SizeIs;

// Binary mode keeps the bytes as they are, which the byte-for-byte comparisons need. A file that
// cannot be opened reads as an empty string, so a caller cannot tell it from an empty file.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces whatever the file held. The stream is a temporary that closes at the end of the
// statement, so the bytes are written out before the caller opens a store on the path. Folders are
// not created and a failed write is not reported.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Creates the database when the path does not exist yet. The ASSERTs leave only this helper: the
// test records the failure but the caller runs on.
void RunSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // The text is copied before SQLite's buffer is freed, and the result is checked after the
    // close, so a failing statement does not leave a connection holding the file.
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Looks at the folder's direct entries, whether file, folder or link, and counts a journal that
// was set aside as an entry of its own. The order is whatever the system gives, so sort before
// relying on it.
std::vector<fs::path> BrokenFilesIn(const fs::path& dir) {
    std::vector<fs::path> found;
    for (auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().find(".broken-") != std::string::npos)
            found.push_back(entry.path());
    }
    return found;
}

using PreferenceStoreTest = test::PrefsTestDir;

TEST_F(PreferenceStoreTest, WritesAreVisibleAtOnceAndAStoreNeverOpenedSavesInMemory) {
    PreferenceStore store;
    // Asking for a missing key returns the caller's default without storing it, which the HasKey
    // check after it proves.
    EXPECT_EQ(store.GetInt("Sound", 1), 1);
    EXPECT_FALSE(store.HasKey("Sound"));
    store.SetInt("Sound", 0);
    store.SetInt("UpBodySkinSet", -1);
    EXPECT_EQ(store.GetInt("Sound", 1), 0);
    // The default 8 differs from the stored -1, so the answer can only come from the earlier
    // write. Negative values must not be taken for "not set".
    EXPECT_EQ(store.GetInt("UpBodySkinSet", 8), -1);
    EXPECT_TRUE(store.HasKey("Sound"));
    // With no file behind the store there is nothing that can fail, so saving counts as a success
    // and logs nothing.
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(store.IsBackedByFile());
    store.DeleteAll();
    EXPECT_EQ(store.GetInt("Sound", 1), 1);
    EXPECT_TRUE(logLines.empty());
}

TEST_F(PreferenceStoreTest, SaveMakesEveryWriteSoFarDurable) {
    // Neither folder exists yet; Open has to make both.
    const std::string path = PathIn("new/nested/prefs.db");
    // Holds both kinds of quote and a whole statement. It survives the round trip only if keys
    // reach SQL as data and are not pasted into its text.
    const std::string trickyKey = "it's\"; DROP TABLE prefs; --";
    {
        PreferenceStore store;
        ASSERT_TRUE(store.Open(path));
        store.SetInt("UnlockLevel0", 1);
        store.SetInt("Music", 0); // written before an earlier save, still carried by the next one
        ASSERT_TRUE(store.Save());
        store.SetInt("Music", 1);
        store.SetInt("Min", INT_MIN);
        store.SetInt("Max", INT_MAX);
        store.SetInt(trickyKey, 7);
        store.SetInt("关卡", 3);
        ASSERT_TRUE(store.Save());
        // The store goes out of scope without another save, so closing must not write pending
        // values: the reopened store must not know this key.
        store.SetInt("NeverSaved", 5);
    }
    PreferenceStore reopened;
    ASSERT_TRUE(reopened.Open(path));
    EXPECT_EQ(reopened.GetInt("UnlockLevel0", 0), 1);
    // -9 was never written, so a failure shows its cause: 0 means the first save won, -9 means the
    // row is missing.
    EXPECT_EQ(reopened.GetInt("Music", -9), 1);
    EXPECT_EQ(reopened.GetInt("Min", 0), INT_MIN);
    EXPECT_EQ(reopened.GetInt("Max", 0), INT_MAX);
    EXPECT_EQ(reopened.GetInt(trickyKey, 0), 7);
    EXPECT_EQ(reopened.GetInt("关卡", 0), 3);
    EXPECT_FALSE(reopened.HasKey("NeverSaved"));

    // Clearing has to reach the file too. If the save wrote only the new key, UnlockLevel0 would
    // still be in its row and come back in the next store.
    reopened.DeleteAll();
    reopened.SetInt("AfterClear", 2);
    ASSERT_TRUE(reopened.Save());
    PreferenceStore cleared;
    ASSERT_TRUE(cleared.Open(path));
    EXPECT_FALSE(cleared.HasKey("UnlockLevel0"));
    EXPECT_EQ(cleared.GetInt("AfterClear", 0), 2);
    EXPECT_TRUE(logLines.empty());
}

TEST_F(PreferenceStoreTest, GlobalStoreAndDefaultPath) {
    const std::string path = PathIn("global.db");
    ASSERT_TRUE(PreferenceStore::OpenGlobal(path));
    PreferenceStore::Global().SetInt("SelectLevel", 4);
    ASSERT_TRUE(PreferenceStore::Global().Save());
    // The global store outlives this test, so its use of this test's file is ended here, before
    // another store opens the same path.
    PreferenceStore::Global().Close();
    PreferenceStore reopened;
    ASSERT_TRUE(reopened.Open(path));
    EXPECT_EQ(reopened.GetInt("SelectLevel", 0), 4);

    const char* oldData = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // setenv and unsetenv may invalidate what getenv returned, so the texts are copied first.
    // Afterwards the old pointers serve only to tell "was set" from "was not set".
    std::string savedData = oldData ? oldData : "", savedHome = oldHome ? oldHome : "";
    setenv("XDG_DATA_HOME", "/data/here", 1);
    EXPECT_EQ(PreferenceStore::DefaultPath(), "/data/here/nightbite/prefs.db");
    // Without XDG_DATA_HOME the path falls back to .local/share under HOME.
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(PreferenceStore::DefaultPath(), "/home/player/.local/share/nightbite/prefs.db");
    // A variable that was unset is unset again instead of being left empty, so later tests in this
    // process find the environment as it was.
    oldData ? setenv("XDG_DATA_HOME", savedData.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    oldHome ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
}

struct UnreadableCase {
    const char* name;
    const char* reason; // part of the log line
    // Leaves the unreadable file at `path`. `scratch` is a second path where a sound store can be
    // built first, for the cases that copy only part of one.
    std::function<void(const std::string& path, const std::string& scratch)> make;
};

// Writes enough long-named rows to spread over several pages. The store is closed on return, so
// callers can cut or overwrite the file's bytes directly.
void MakeRealStore(const std::string& path) {
    PreferenceStore store;
    ASSERT_TRUE(store.Open(path));
    for (int i = 0; i < 400; ++i) store.SetInt("UnlockSomethingWithALongName" + std::to_string(i), i);
    ASSERT_TRUE(store.Save());
}

// GoogleTest finds this by its name and argument type and prints the case's name; otherwise a
// failure would show the struct as raw bytes.
void PrintTo(const UnreadableCase& c, std::ostream* os) {
    *os << c.name;
}

// The cases range from bytes that are no database at all to sound databases with the wrong
// contents, and one test body expects the same outcome from all of them. An ASSERT inside `make`
// leaves only that lambda.
const UnreadableCase unreadableCases[] = {
    {"TruncatedCopy", "",
     [](const std::string& path, const std::string& scratch) {
         MakeRealStore(scratch);
         std::string bytes = ReadBytes(scratch);
         // Half of more than 8192 bytes is more than 4096, so the cut keeps the whole first page
         // with its header and loses later ones. A smaller file could be cut inside its first
         // page, which is closer to the next case.
         ASSERT_GT(bytes.size(), 8192u);
         WriteBytes(path, bytes.substr(0, bytes.size() / 2));
     }},
    {"HeaderOnly", "",
     [](const std::string& path, const std::string& scratch) {
         MakeRealStore(scratch);
         // SQLite's header is 100 bytes long, so the cut falls inside it.
         WriteBytes(path, ReadBytes(scratch).substr(0, 60));
     }},
    {"DamagedKeyIndex", "integrity check failed",
     [](const std::string& path, const std::string&) {
         MakeRealStore(path);
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
         sqlite3_stmt* stmt = nullptr;
         // SQLite names the index it makes for the table's primary key this way. Its root page is
         // looked up because the page number depends on how the file was laid out.
         sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_prefs_1'",
                            -1, &stmt, nullptr);
         ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
         long rootPage = sqlite3_column_int(stmt, 0);
         sqlite3_finalize(stmt);
         sqlite3_close(db);
         // Reading every row still works; only a full check sees the damage.
         std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
         // Pages count from 1, so root page 3 would start at (3 - 1) * 4096 = 8192 and the damage
         // at 8200, leaving the page's first eight bytes alone. This relies on the store's pages
         // being 4096 bytes.
         file.seekp((rootPage - 1) * 4096 + 8);
         file << std::string(64, '\x5a');
     }},
    {"RandomGarbage", "",
     [](const std::string& path, const std::string&) {
         // A fixed seed gives the same bytes on every run, so a failure can be repeated.
         std::mt19937 random(1234);
         std::string bytes(8192, '\0');
         for (char& c : bytes) c = static_cast<char>(random());
         WriteBytes(path, bytes);
     }},
    {"TextFile", "",
     [](const std::string& path, const std::string&) {
         WriteBytes(path, "Sound=1\nMusic=0\nthis is not a database\n");
     }},
    {"OtherTables", "no prefs table",
     [](const std::string& path, const std::string&) {
         // A healthy database: the file format gives no reason to refuse it, only the tables do.
         RunSql(path, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);");
     }},
    // Found by tools/fuzz.sh: a header byte of the file format's versions above 2 opened the file
    // read-only or not at all, and every save failed from then on.
    {"HeaderForbidsWriting", "allows reading it only",
     [](const std::string& path, const std::string&) {
         MakeRealStore(path);
         // Opening for reading as well as writing keeps the existing contents; writing alone would
         // empty the file first.
         std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
         file.seekp(18); // the file format's write version
         // 0x25 is 37, above the known 2. The read version in the next byte stays as it was, so
         // SQLite can still read the file but will not write to it.
         file.put('\x25');
     }},
    {"HeaderAsksForANewerFormat", "unsupported file format",
     [](const std::string& path, const std::string&) {
         MakeRealStore(path);
         std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
         file.seekp(47); // the schema format number's low byte (1 to 4 are known)
         // The number is stored high byte first in bytes 44 to 47, so a small one becomes 37 when
         // its last byte changes.
         file.put('\x25');
     }},
    {"OtherColumns", "other columns",
     [](const std::string& path, const std::string&) {
         // The table's name and key column are right; the value column's type is what gives it
         // away.
         RunSql(path, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT); INSERT INTO prefs "
                      "VALUES('Sound', 'on');");
     }},
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in that base a second time.
class UnreadableStoreTest : public test::PrefsTestDir,
                            public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableStoreTest, IsSetAsideAndTheGameStartsFromDefaults) {
    const std::string path = PathIn("prefs.db");
    GetParam().make(path, PathIn("scratch.db"));
    // Read after the damage and before Open, so it shows exactly what the store found.
    const std::string original = ReadBytes(path);
    // Building the case may open a store of its own; the counts below are for the store under test
    // alone.
    logLines.clear();

    PreferenceStore store;
    ASSERT_TRUE(store.Open(path));
    std::vector<fs::path> broken = BrokenFilesIn(dir);
    ASSERT_THAT(broken, SizeIs(1));
    EXPECT_THAT(broken[0].filename().string(),
                ::testing::MatchesRegex("prefs\\.db\\.broken-[0-9]{8}-[0-9]{6}"));
    // Setting aside must move the file as it was, with no repair and no byte rewritten.
    EXPECT_EQ(ReadBytes(broken[0].string()), original);
    ASSERT_THAT(logLines, SizeIs(1));
    EXPECT_THAT(logLines[0], AllOf(HasSubstr(path), HasSubstr(broken[0].string()),
                                   HasSubstr("cannot be read"), HasSubstr(GetParam().reason)));
    EXPECT_EQ(store.TakeRecovery(), PreferenceStore::Recovery::FileSetAside);
    // Taking the recovery also clears it, so the player is not told twice.
    EXPECT_EQ(store.TakeRecovery(), PreferenceStore::Recovery::None);

    EXPECT_EQ(store.GetInt("Sound", 1), 1);
    EXPECT_FALSE(store.HasKey("UnlockSomethingWithALongName3"));
    store.SetInt("Sound", 0);
    ASSERT_TRUE(store.Save());
    PreferenceStore reopened;
    ASSERT_TRUE(reopened.Open(path));
    // The default is 1 and the saved value 0, so 0 can only come from the fresh file. The log
    // count after it shows that this file opens without complaint.
    EXPECT_EQ(reopened.GetInt("Sound", 1), 0);
    EXPECT_THAT(logLines, SizeIs(1));
}

// The last argument names each test after its case instead of its index. GoogleTest needs these
// names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableStoreTest, ::testing::ValuesIn(unreadableCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows we could never have written: each is dropped (its key reads as its default), every other row
// is kept, the player is told in one log line, and the file as it was is kept aside.
TEST_F(PreferenceStoreTest, UnreadableRowsAreDroppedAndTheRestKept) {
    // `rows` is pasted into an INSERT. SQLite lets these values into an INTEGER column: text that
    // is no number stays text and 0.5 stays a real. 4294967296 is 2^32, whose low 32 bits are 0,
    // so plain narrowing would pass it off as a valid 0. Each bad row stands before Level, so
    // reading must go on past it.
    struct Case {
        const char* rows;
        std::vector<const char*> dropped;
        const char* said;
    } cases[] = {
        {"('Sound', 0), ('Music', 'loud'), ('Level', 3)", {"Music"}, "key \"Music\" holds loud"},
        {"('Sound', 0), ('Big', 4294967296), ('Level', 3)",
         {"Big"},
         "holds 4294967296, not a 32-bit integer"},
        {"('Sound', 0), ('Half', 0.5), ('Word', 'abc'), ('Level', 3)", {"Half", "Word"}, "2 unreadable rows"},
        {"('Sound', 0), (X'4142', 1), ('Level', 3)", {}, "a row whose key is not text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        const std::string path = PathIn("prefs.db");
        // The cases share one path. The last round's store and its aside copy must go, or the
        // INSERT would meet an existing table and the count of one aside file would be wrong.
        fs::remove(path);
        for (const fs::path& aside : BrokenFilesIn(dir)) fs::remove(aside);
        RunSql(path, std::string("CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                                 "INSERT INTO prefs VALUES ") +
                         c.rows + ";");
        const std::string original = ReadBytes(path);
        logLines.clear();

        PreferenceStore store;
        ASSERT_TRUE(store.Open(path));
        EXPECT_EQ(store.GetInt("Sound", 1), 0);
        EXPECT_EQ(store.GetInt("Level", 0), 3);
        // The blob key has no entry in `dropped`, because no text key exists to ask for; only its
        // log line shows that it went.
        for (const char* key : c.dropped) EXPECT_FALSE(store.HasKey(key)) << key;
        std::vector<fs::path> aside = BrokenFilesIn(dir);
        ASSERT_THAT(aside, SizeIs(1));
        // The copy has to be taken before the bad rows are deleted, as it is the one place that
        // still holds them.
        EXPECT_EQ(ReadBytes(aside[0].string()), original);
        ASSERT_THAT(logLines, SizeIs(1));
        EXPECT_THAT(logLines[0], AllOf(HasSubstr(path), HasSubstr(aside[0].string()), HasSubstr(c.said),
                                       HasSubstr("the other rows are kept")));
        // The player is told once.
        EXPECT_EQ(store.TakeRecovery(), PreferenceStore::Recovery::RowsDropped);
        EXPECT_EQ(store.TakeRecovery(), PreferenceStore::Recovery::None);

        // The rows are gone from the file: the next start reads it without a word.
        PreferenceStore reopened;
        ASSERT_TRUE(reopened.Open(path));
        EXPECT_EQ(reopened.TakeRecovery(), PreferenceStore::Recovery::None);
        EXPECT_EQ(reopened.GetInt("Level", 0), 3);
        EXPECT_THAT(logLines, SizeIs(1));
        EXPECT_THAT(BrokenFilesIn(dir), SizeIs(1));
    }
}

TEST_F(PreferenceStoreTest, AJournalBesideABrokenFileGoesAsideWithIt) {
    // A journal that SQLite does not roll back by itself (zeroed header) belongs to the
    // evidence of the broken file, not to the fresh store.
    const std::string path = PathIn("prefs.db");
    WriteBytes(path, std::string(4096, 'x'));
    const std::string journal = std::string(512, '\0') + std::string(512, 'j');
    WriteBytes(path + "-journal", journal);
    PreferenceStore store;
    ASSERT_TRUE(store.Open(path));
    std::vector<fs::path> broken = BrokenFilesIn(dir);
    ASSERT_THAT(broken, SizeIs(2));
    // Directory order is not fixed. Sorting puts the shorter name first, since it is the beginning
    // of the journal's name.
    std::sort(broken.begin(), broken.end());
    EXPECT_EQ(broken[1].string(), broken[0].string() + "-journal");
    EXPECT_EQ(ReadBytes(broken[1].string()), journal);
    // The fresh store needs the journal's path for its own saves, so saving must work once the old
    // one is gone.
    store.SetInt("Sound", 0);
    EXPECT_TRUE(store.Save());
}

TEST_F(PreferenceStoreTest, EachBrokenFileGetsItsOwnAsideName) {
    const std::string path = PathIn("prefs.db");
    // Aside names carry the time in whole seconds, and three rounds usually fit within one second,
    // so the time alone cannot keep the names apart. A clash would lose an earlier file and leave
    // fewer than three.
    for (int i = 0; i < 3; ++i) {
        WriteBytes(path, "garbage " + std::to_string(i) + std::string(200, 'x'));
        PreferenceStore store;
        ASSERT_TRUE(store.Open(path));
    }
    EXPECT_THAT(BrokenFilesIn(dir), SizeIs(3));
    EXPECT_THAT(logLines, SizeIs(3));
}

// What stands where the store or its journal should be and is not ours is moved aside or left alone,
// never written into: the player's values are read, or a fresh store starts beside it.
TEST_F(PreferenceStoreTest, WhatIsNotTheStoresOwnIsNeverWrittenInto) {
    struct Case {
        const char* name;
        // Runs once a real store with UnlockLevel3 saved has been closed at `path`, so it finds
        // the player's file there and may move it.
        std::function<void(const std::string& path)> place;
        bool keepsValues; // the player's values are still read
        const char* said;
    } cases[] = {
        {"a folder at the journal's path",
         [](const std::string& path) {
             fs::create_directory(path + "-journal");
             // Something inside the folder lets the test check that it was moved with its
             // contents, not deleted and recreated.
             WriteBytes(path + "-journal/inside", "kept");
         },
         true, "-journal is a folder where the store keeps its journal; moved it to"},
        {"a link to another program's database without tables",
         [this](const std::string& path) {
             fs::rename(path, PathIn("mine.db"));
             // Setting the version number makes SQLite write its first page, so this is a real
             // database that has no tables rather than an empty file.
             RunSql(PathIn("other.db"), "PRAGMA user_version = 5");
             fs::create_symlink(PathIn("other.db"), path);
         },
         false, "it is a link to another program's database, which holds no prefs table"},
        {"a link to another program's database with tables",
         [this](const std::string& path) {
             fs::rename(path, PathIn("mine.db"));
             RunSql(PathIn("other.db"), "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES ('hi')");
             fs::create_symlink(PathIn("other.db"), path);
         },
         false, "it holds other tables but no prefs table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases leave links, moved stores and aside entries behind, which would get in the
        // way of the renames and the counts.
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string path = PathIn("prefs.db");
        {
            PreferenceStore mine;
            ASSERT_TRUE(mine.Open(path));
            mine.SetInt("UnlockLevel3", 1);
            ASSERT_TRUE(mine.Save());
        }
        c.place(path);
        // Stays empty in the case that has no other program's file, and the comparison below is
        // then skipped.
        const std::string other = fs::exists(PathIn("other.db")) ? ReadBytes(PathIn("other.db")) : "";
        logLines.clear();

        PreferenceStore store;
        ASSERT_TRUE(store.Open(path));
        // In the link cases the player's file was renamed to mine.db, so the store starts fresh
        // and the default 0 comes back.
        EXPECT_EQ(store.GetInt("UnlockLevel3", 0), c.keepsValues ? 1 : 0);
        store.SetInt("Sound", 0);
        EXPECT_TRUE(store.Save());
        ASSERT_THAT(logLines, SizeIs(1));
        EXPECT_THAT(logLines[0], HasSubstr(c.said));
        if (!other.empty()) {
            // Compared after a successful save, so a write that followed the link would show up
            // here.
            EXPECT_EQ(ReadBytes(PathIn("other.db")), other);
        }
        // The link itself must be gone from the path, replaced by a store of our own.
        EXPECT_FALSE(fs::is_symlink(path));
        std::vector<fs::path> aside = BrokenFilesIn(dir);
        ASSERT_THAT(aside, SizeIs(1));
        if (c.keepsValues) {
            EXPECT_EQ(ReadBytes(aside[0].string() + "/inside"), "kept");
        }
    }
}

// Each obstacle makes saves fail until `remove` takes it away; both run as root too.
struct SaveObstacle {
    const char* name;
    const char* message; // SQLite's or the system's words in the log line
    // True when the obstacle has to stand before Open and makes it fail; false when it is placed
    // after a first good save.
    bool blocksOpen;
    std::function<void(const std::string& path)> place;
    std::function<void(const std::string& path)> remove;
};

void PrintTo(const SaveObstacle& o, std::ostream* os) {
    *os << o.name;
}

// Shared by the two lambdas of the locked case: `place` opens it, and `remove` must run to release
// the lock and close it.
sqlite3* lockHolder = nullptr;

const SaveObstacle saveObstacles[] = {
    // The rollback journal cannot be created where a folder sits in its place.
    {"JournalPathTaken", "Is a directory", false,
     [](const std::string& path) { fs::create_directory(path + "-journal"); },
     [](const std::string& path) { fs::remove(path + "-journal"); }},
    {"LockedByAnotherConnection", "locked", false,
     [](const std::string& path) {
         ASSERT_EQ(sqlite3_open(path.c_str(), &lockHolder), SQLITE_OK);
         // An exclusive transaction takes its lock at once, without waiting for a first write, so
         // the store's next save meets it.
         ASSERT_EQ(sqlite3_exec(lockHolder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
     },
     [](const std::string&) {
         sqlite3_exec(lockHolder, "ROLLBACK", nullptr, nullptr, nullptr);
         sqlite3_close(lockHolder);
         lockHolder = nullptr;
     }},
    // A file where the store's folder should be: the folder cannot be made until it goes.
    {"FolderIsAFile", "cannot create folder", true,
     [](const std::string& path) { WriteBytes(fs::path(path).parent_path().string(), "in the way"); },
     [](const std::string& path) { fs::remove(fs::path(path).parent_path()); }},
};

class FailedSaveTest : public test::PrefsTestDir, public ::testing::WithParamInterface<SaveObstacle> {};

TEST_P(FailedSaveTest, KeepsValuesAndSucceedsOnRetry) {
    const SaveObstacle& obstacle = GetParam();
    // The extra folder gives FolderIsAFile something to replace with a file while the test
    // directory itself stays usable.
    const std::string path = PathIn("folder/prefs.db");
    PreferenceStore store;
    if (obstacle.blocksOpen) {
        obstacle.place(path);
        // A failed Open still leaves a usable store that remembers its path: the later saves name
        // that path and the last one creates the file.
        EXPECT_FALSE(store.Open(path));
        ASSERT_THAT(logLines, SizeIs(1));
        EXPECT_THAT(logLines[0], AllOf(HasSubstr(path), HasSubstr(obstacle.message)));
        EXPECT_EQ(store.TakeRecovery(), PreferenceStore::Recovery::OnDefaults); // the menu says so
    } else {
        ASSERT_TRUE(store.Open(path));
        store.SetInt("UnlockLevel0", 1);
        ASSERT_TRUE(store.Save());
        obstacle.place(path);
    }
    logLines.clear();

    store.SetInt("UnlockLevel1", 1);
    EXPECT_FALSE(store.Save());
    // A value set between two failures must be carried by the retry along with the older one.
    store.SetInt("PlayerSkinSet", 2);
    EXPECT_FALSE(store.Save());
    // One line for each failed save: a repeated failure is not kept quiet.
    ASSERT_THAT(logLines, SizeIs(2));
    for (const std::string& line : logLines) {
        EXPECT_THAT(line, AllOf(HasSubstr("could not save"), HasSubstr(path), HasSubstr(obstacle.message)));
    }
    EXPECT_EQ(store.GetInt("UnlockLevel1", 0), 1);
    EXPECT_EQ(store.GetInt("PlayerSkinSet", 0), 2);

    obstacle.remove(path);
    // Nothing is set before this retry, so the store must still count the values from the failed
    // saves as unsaved.
    EXPECT_TRUE(store.Save());
    EXPECT_THAT(logLines, SizeIs(2));
    PreferenceStore reopened;
    ASSERT_TRUE(reopened.Open(path));
    // UnlockLevel0 was written only where Open succeeded, before the obstacle came.
    EXPECT_EQ(reopened.GetInt("UnlockLevel0", 0), obstacle.blocksOpen ? 0 : 1);
    EXPECT_EQ(reopened.GetInt("UnlockLevel1", 0), 1);
    EXPECT_EQ(reopened.GetInt("PlayerSkinSet", 0), 2);
    // An obstacle is no sign of a broken file, so nothing may be set aside because of it.
    EXPECT_TRUE(BrokenFilesIn(fs::path(path).parent_path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Obstacles, FailedSaveTest, ::testing::ValuesIn(saveObstacles),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace nb

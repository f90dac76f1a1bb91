/*
 * Checks how JSON data files are read into described structs and, above all, what the error
 * messages say. The fixture writes a text to list.json in a folder of its own, loads it as a List
 * and hands back the text of the DataFileError, if there is one. Messages are compared by
 * substring, so position, field path and cause can be tested apart. Further checks cover the
 * nesting limit and the length of messages about oversized values.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/DataFile.h"
#include "engine/core/Fields.h"
#include "engine/core/Resources.h"

using namespace nb;

namespace {

enum class Part { Arm, Leg };
} // namespace
// The names go by position, in the order of the enumerators. They are what a file must contain,
// and they are also listed in the error for an unknown name.
NB_ENUM_NAMES(Part, "Arm", "Leg");

namespace {

// The initial values stand for fields a file leaves out; an empty object is a valid entry.
// Describe binds each JSON name to a member, with the allowed range where there is one, and a name
// it does not list is an error.
struct Entry {
    Part part = Part::Arm;
    int count = 1;
    float seconds = 1;
    std::string tip;
    void Describe(Fields& f) {
        f("part", part);
        f("count", count, 1, 99);
        f("seconds", seconds, 0.5f, 60.0f);
        f("tip", tip);
    }
};
struct List {
    std::vector<Entry> entries;
    void Describe(Fields& f) { f("entries", entries); }
};

class DataFileTest : public ::testing::Test {
protected:
    // ctest runs tests side by side: a folder of each test's own.
    std::string dir =
        ::testing::TempDir() + "/datafile-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Taken while the fixture is constructed, before SetUp replaces the folders, so TearDown can
    // restore them.
    std::vector<std::string> savedFolders = Resources::Folders();
    void SetUp() override {
        std::filesystem::create_directories(dir);
        Resources::SetFolders({dir});
    }
    void TearDown() override { Resources::SetFolders(savedFolders); }
    void Write(const std::string& text) { std::ofstream(dir + "/list.json") << text; }
    // Overwrites list.json, so calls do not affect each other. Exceptions of another type are not
    // caught and fail the test, and a text that loads gives "no error", which matches none of the
    // expected messages.
    std::string ErrorOf(const std::string& text) {
        Write(text);
        try {
            LoadDataFile<List>("list.json");
        } catch (const DataFileError& e) {
            return e.what();
        }
        return "no error";
    }
};

TEST_F(DataFileTest, ReadsNestedRecords) {
    Write(R"({"entries": [{"part": "Leg", "count": 3, "tip": "腿"}]})");
    List list = LoadDataFile<List>("list.json");
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].part, Part::Leg);
    EXPECT_EQ(list.entries[0].count, 3);
    EXPECT_EQ(list.entries[0].tip, "腿");
}

// Found by fuzzing: a long text cut inside a character (or holding bytes that are no UTF-8 at all)
// threw while the error message was being written.
TEST_F(DataFileTest, AnExcerptOfAnyTextIsWrittenWithoutThrowing) {
    // The 59 letters put the first three-byte character at bytes 60 to 62, so a cut after 60 or 61
    // bytes splits it. The bytes ff and fe in the next text occur nowhere in valid UTF-8.
    const std::string cutInside = std::string(59, 'A') + "\xe8\x85\xbf\xe4\xb8\x8a";
    for (const std::string& text : {cutInside, std::string("\xff\xfe"), std::string(200, 'B')}) {
        std::string excerpt;
        EXPECT_NO_THROW(excerpt = nb::Excerpt(nb::Json{{"bloodType", text}})) << text;
        EXPECT_LE(excerpt.size(), 80u) << text;
    }
}

// The large numbers fail at different stages: 1e400 is too big for a double and stops the parser,
// 1e300 fits a double but not the float field, and 3e38 fits a float but breaks the field's own
// range. The two whole numbers are 2^63 and 2^64, one past the signed and the unsigned 64-bit
// range.
TEST_F(DataFileTest, ErrorsNameTheFileTheFieldAndWhatWasExpected) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"{\"entries\": [\n  {\"count\": 1,,}\n]}", "list.json:2:"},
        {R"({"entries": [{"count": "many"}]})", "list.json:1: entries: [0]: count: expected a number"},
        // The line of the value itself, wherever it stands.
        {"{\n  \"entries\": [\n    {\"count\": 1, \"tip\": \"a,b]}\"},\n    {\"tip\": \"x\",\n     "
         "\"count\": \"many\"}\n  ]\n}",
         "list.json:5: entries: [1]: count: expected a number"},
        {"{\"entries\": [\n  {},\n  {\"part\": \"Leg\", \"cuont\": 1}]}",
         "list.json:3: entries: [1]: unknown field"},
        {R"({"entries": [{"part": "Wing"}]})", "expected one of Arm, Leg"},
        {R"({"entries": [{"cuont": 1}]})", "unknown field \"cuont\""},
        {R"({"entries": {}})", "entries: expected an array"},
        {R"([1, 2])", "expected an object"},
        {"{\"entries\": [{\"count\": 1e400}]}", "list.json:1:"},
        {"{\"entries\": [{\"count\": 1e400}]}", "number overflow"},
        {R"({"entries": [{"count": 9223372036854775808}]})", "count: number out of range"},
        {R"({"entries": [{"count": 18446744073709551616}]})", "count: number out of range"},
        {R"({"entries": [{"count": -3}]})", "entries: [0]: count: expected 1 to 99, got -3"},
        {R"({"entries": [{"count": 100}]})", "expected 1 to 99, got 100"},
        {R"({"entries": [{"seconds": 3e38}]})", "seconds: expected 0.5 to 60, got 3e+38"},
        {R"({"entries": [{"seconds": 1e300}]})", "seconds: number out of range"},
    };
    for (const Case& c : cases)
        EXPECT_NE(ErrorOf(c.text).find(c.message), std::string::npos) << ErrorOf(c.text);
    // Nesting beyond the limit is refused before a value is built, at the bracket that goes too deep.
    std::string deep(100000, '[');
    // Column 65 is the first bracket past the limit. The text never closes its brackets, so this
    // message also shows that depth is checked before the missing ends are noticed.
    EXPECT_NE(ErrorOf(deep).find("list.json:1:65: nested deeper than 64 levels"), std::string::npos)
        << ErrorOf(deep);
    // Exactly at the limit, which must still be accepted; the outermost array holds one element.
    std::string allowed = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
    EXPECT_EQ(ParseJsonText(allowed, "x").size(), 1u);
    // The second text begins with an escaped quote, so a scan that took it for the end of the
    // string would count the braces after it.
    EXPECT_EQ(ParseJsonText(R"(["[[[[", "\"{{{{"])", "x").size(), 2u) << "brackets in texts do not count";
    // A long offending value is quoted only in part.
    std::string longText(100000, 'x');
    std::string error = ErrorOf(R"({"entries": [{"count": ")" + longText + "\"}]}");
    EXPECT_LT(error.size(), 200u) << error;
    // The object, the entries array and 60 more brackets make 62 levels. That stays under the
    // limit, so the error comes from reading the entry and has to shorten a nested value.
    error = ErrorOf(R"({"entries": [)" + std::string(60, '[') + std::string(60, ']') + "]}");
    EXPECT_LT(error.size(), 200u) << error;
    // An empty file is an error too, and its message must still say which file.
    EXPECT_NE(ErrorOf("").find("list.json"), std::string::npos);
    try {
        LoadDataFile<List>("missing.json");
        // Reached only if the load did not throw.
        FAIL();
    } catch (const DataFileError& e) {
        EXPECT_NE(std::string(e.what()).find("missing.json: not found"), std::string::npos);
    }
}

} // namespace

/*
 * Checks wardrobe data from two sides: the game's own catalogue resolves its garment names, and a
 * faulty file is refused with a message that leads to the fault. The first test reads the
 * catalogue through Get, while the second writes small files into a temporary folder, points
 * Resources at it and parses them through Load. The folder list is shared state, so the second
 * test saves it first and puts it back at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/DataFile.h"
#include "engine/core/Resources.h"
#include "game/shared/WardrobeCatalogue.h"

using namespace nb;

namespace {

TEST(WardrobeCatalogue, TheGamesCatalogueNamesItsGarmentsAndWhatSheWearsFirst) {
    const WardrobeCatalogue& c = WardrobeCatalogue::Get();
    EXPECT_GE(c.TopIndex("BathTowel"), 0);
    EXPECT_EQ(c.tops[size_t(c.TopIndex("BathTowel"))].picture, "towel");
    EXPECT_EQ(c.TopIndex("none"), WardrobeCatalogue::kNone);
    EXPECT_EQ(c.BottomIndex("none"), WardrobeCatalogue::kNone);
    // An unknown name gives a value below kNone, so a misspelling stays distinct from a deliberate
    // "none".
    EXPECT_LT(c.TopIndex("bathtowel"), WardrobeCatalogue::kNone); // names are exact
    EXPECT_LT(c.BottomIndex("BathTowel"), WardrobeCatalogue::kNone);
    EXPECT_GE(c.firstTop(), 0);
    EXPECT_GE(c.firstBottom(), 0);
}

TEST(WardrobeCatalogue, AFaultyCatalogueNamesTheFileAndTheField) {
    // The process id keeps test runs going on at the same time out of one another's folder.
    std::string dir =
        (std::filesystem::temp_directory_path() / ("nb_wardrobe_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir + "/data");
    std::vector<std::string> saved = Resources::Folders();
    Resources::SetFolders({dir});
    auto top = [](const char* name, const char* picture) {
        return std::string(R"({"name": ")") + name + R"(", "picture": ")" + picture + R"(", "cut": {}})";
    };
    struct Case {
        std::string tops, first, message;
    } cases[] = {
        {top("Tee", "tank"), "Tee", ""},
        {top("Tee", "cape"), "Tee", "tops[0].picture: \"cape\" is no picture"},
        {top("Tee", "tank") + "," + top("Tee", "tank"), "Tee", "tops[1].name: \"Tee\" is listed twice"},
        {top("none", "tank"), "none", "tops[0].name: expected a node name other than \"none\""},
        {top("Tee", "tank"), "Shirt", "first.top: \"Shirt\" is no top"},
        {"", "Tee", "tops: needs at least one garment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before Load opens it.
        std::ofstream(dir + "/data/wardrobe.json")
            << R"({"tops": [)" << c.tops
            << R"(], "bottoms": [{"name": "Skirt", "picture": "skirt", "cut": {}}],)"
            << R"( "first": {"top": ")" << c.first << R"(", "bottom": "Skirt"}})";
        try {
            WardrobeCatalogue::Load();
            EXPECT_EQ(c.message, "") << "accepted";
        } catch (const DataFileError& e) {
            EXPECT_NE(c.message, "");
            EXPECT_NE(std::string(e.what()).find("data/wardrobe.json: " + c.message), std::string::npos)
                << e.what();
        }
    }
    Resources::SetFolders(saved);
    std::filesystem::remove_all(dir);
}

} // namespace

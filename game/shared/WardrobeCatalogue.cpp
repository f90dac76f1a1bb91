/*
 * Loads the garment lists from a data file, checks them, and turns garment names into list
 * positions. Load throws at the first broken rule, so a catalogue it returns has garments in both
 * lists, names that are unique across them, and first garments that can be found. Get shares one
 * loaded copy.
 */
#include "game/shared/WardrobeCatalogue.h"

#include <set>

#include "engine/core/DataFile.h"

namespace nb {

namespace {

// Kept apart from kNone (-1) so callers can tell a wrong name from "none"; both are negative, so a
// `< 0` test catches either.
constexpr int kUnknown = -2;

int IndexIn(const std::vector<Garment>& list, std::string_view name) {
    if (name == WardrobeCatalogue::kNoneName) return WardrobeCatalogue::kNone;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name) return static_cast<int>(i);
    return kUnknown;
}

// `names` is shared by the calls for tops and bottoms, so a bottom may not reuse a top's name.
void Check(const std::vector<Garment>& list, const std::set<std::string_view>& pictures,
           const std::string& where, std::set<std::string>& names) {
    if (list.empty()) throw DataFileError(where + ": needs at least one garment");
    for (size_t i = 0; i < list.size(); ++i) {
        std::string at = where + "[" + std::to_string(i) + "]";
        const Garment& g = list[i];
        if (g.name.empty() || g.name == WardrobeCatalogue::kNoneName)
            throw DataFileError(at + ".name: expected a node name other than \"none\"");
        if (!names.insert(g.name).second)
            throw DataFileError(at + ".name: \"" + g.name + "\" is listed twice");
        if (!pictures.count(g.picture))
            throw DataFileError(at + ".picture: \"" + g.picture + "\" is no picture");
    }
}

} // namespace

int WardrobeCatalogue::TopIndex(std::string_view name) const {
    return IndexIn(tops, name);
}

int WardrobeCatalogue::BottomIndex(std::string_view name) const {
    return IndexIn(bottoms, name);
}

WardrobeCatalogue WardrobeCatalogue::Load(const std::string& resource) {
    WardrobeCatalogue c = LoadDataFile<WardrobeCatalogue>(resource);
    std::set<std::string> names;
    Check(c.tops, {"tank", "shortSleeve", "longSleeve", "towel"}, resource + ": tops", names);
    Check(c.bottoms, {"shorts", "skirt", "trousers"}, resource + ": bottoms", names);
    // Rejects "none" as well as an unlisted name, so she always has a real garment to start with.
    if (c.firstTop() < 0) throw DataFileError(resource + ": first.top: \"" + c.first.top + "\" is no top");
    if (c.firstBottom() < 0)
        throw DataFileError(resource + ": first.bottom: \"" + c.first.bottom + "\" is no bottom");
    return c;
}

const WardrobeCatalogue& WardrobeCatalogue::Get() {
    // Loaded on the first call; if Load throws, nothing is kept and the next call tries again.
    static const WardrobeCatalogue catalogue = Load();
    return catalogue;
}

} // namespace nb

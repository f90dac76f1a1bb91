#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Fields.h"

namespace nb {

// One garment of hers: its node in her model, the picture its wardrobe button shows, and how
// assets/woman.py cuts it (read there; the game keeps it as it is).
struct Garment {
    std::string name; // the garment's node name in models/woman.glb
    std::string
        picture; // tops: "tank", "shortSleeve", "longSleeve", "towel"; bottoms: "shorts", "skirt", "trousers"
    Json cut;
    void Describe(Fields& f) {
        f("name", name);
        f("picture", picture);
        f("cut", cut);
    }
};

// What she wears first, before the player chose anything in the wardrobe.
struct FirstGarments {
    std::string top, bottom;
    void Describe(Fields& f) {
        f("top", top);
        f("bottom", bottom);
    }
};

// Her wardrobe (content/data/wardrobe.json), the one list of her garments: her model, the
// wardrobe's buttons, the levels and the store all go by it. The store keeps a garment as its
// place in its list, so new garments go at the end.
struct WardrobeCatalogue {
    std::vector<Garment> tops;
    std::vector<Garment> bottoms;
    FirstGarments first;
    void Describe(Fields& f) {
        f("tops", tops);
        f("bottoms", bottoms);
        f("first", first);
    }

    static constexpr int kNone = -1; // no garment: the store's and her own number for it
    static constexpr std::string_view kNoneName = "none";

    // Reads and checks the catalogue; throws DataFileError naming the file and the field.
    static const WardrobeCatalogue& Get();
    static WardrobeCatalogue Load(const std::string& resource = "data/wardrobe.json");

    int topCount() const { return static_cast<int>(tops.size()); }
    int bottomCount() const { return static_cast<int>(bottoms.size()); }
    // A garment's place in its list by name, kNone for "none"; -2 for a name the list lacks.
    int TopIndex(std::string_view name) const;
    int BottomIndex(std::string_view name) const;
    int firstTop() const { return TopIndex(first.top); }
    int firstBottom() const { return BottomIndex(first.bottom); }
};

} // namespace nb

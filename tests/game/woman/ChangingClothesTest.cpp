/*
 * Checks that an index shows at most one top and one bottom, that the feet appear exactly when no
 * trousers do, and that the covers switch together. Load builds a character with 14 tops, 4
 * bottoms, feet and 2 covers, then runs one frame so that start-up has applied the initial
 * indices. The scene builder fills the two shared references, so tests must call Load before using
 * them.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/woman/ChangingClothes.h"
#include "game/woman/Mosaic.h"

using namespace nb;

namespace {

Ref<ChangingClothes> clothes;
Ref<Mosaic> mosaic;

class ChangingClothesTest : public ::testing::Test {
protected:
    void Load(int upper, int lower) {
        Time::Reset();
        SceneManager::Shutdown();
        // The indices are captured by value and set on the component before the first frame, so
        // start-up already sees them.
        SceneManager::Register("Clothes", [upper, lower](Scene& scene) {
            SceneObject& woman = scene.CreateObject("Woman");
            auto& c = woman.AddComponent<ChangingClothes>();
            for (int i = 0; i < 14; ++i) c.clothes.push_back(scene.CreateObject("Top", &woman.transform()));
            for (int i = 0; i < 4; ++i)
                c.trousers.push_back(scene.CreateObject("Bottom", &woman.transform()));
            c.foot = scene.CreateObject("Feet", &woman.transform());
            c.clothesIndex = upper;
            c.trousersIndex = lower;
            auto& m = woman.AddComponent<Mosaic>();
            for (int i = 0; i < 2; ++i) m.mosaic.push_back(scene.CreateObject("Cover", &woman.transform()));
            clothes = c;
            mosaic = m;
        });
        SceneManager::LoadSceneNow("Clothes");
        SceneManager::RunFrame(1.0f / 60, false);
    }
    void TearDown() override { SceneManager::Shutdown(); }
    // Gives the index of the one active part, -1 for none and -2 for several, so a garment left on
    // after a change cannot pass as the right one.
    static int Shown(const std::vector<Ref<SceneObject>>& parts) {
        int shown = -1, count = 0;
        for (size_t i = 0; i < parts.size(); ++i)
            if (parts[i]->activeSelf()) shown = static_cast<int>(i), ++count;
        return count > 1 ? -2 : shown;
    }
};

TEST_F(ChangingClothesTest, StartShowsTheSelectedGarmentsAndFeetOnlyWithoutTrousers) {
    Load(8, 3);
    EXPECT_EQ(Shown(clothes->clothes), 8);
    EXPECT_EQ(Shown(clothes->trousers), 3);
    EXPECT_FALSE(clothes->foot->activeSelf());
    struct Case {
        int index, shown;
        bool feet;
    };
    // One index goes to both lists, which differ in length: 4 is a valid top among 14 but past the
    // last of 4 bottoms, so it shows a top with bare feet, while 20 shows neither garment.
    for (Case c :
         {Case{-1, -1, true}, Case{0, 0, false}, Case{3, 3, false}, Case{4, -1, true}, Case{20, -1, true}}) {
        clothes->SetClothes(c.index);
        clothes->SetTrousers(c.index);
        EXPECT_EQ(clothes->clothesIndex, c.index); // kept even out of range
        EXPECT_EQ(clothes->trousersIndex, c.index);
        EXPECT_EQ(Shown(clothes->clothes), c.index >= 0 && c.index < 14 ? c.index : -1) << c.index;
        EXPECT_EQ(Shown(clothes->trousers), c.shown) << c.index;
        EXPECT_EQ(clothes->foot->activeSelf(), c.feet) << c.index;
    }
}

TEST_F(ChangingClothesTest, NothingSelectedShowsBareFeetAndTheCoversComeOnRequest) {
    Load(-1, -1);
    EXPECT_EQ(Shown(clothes->clothes), -1);
    EXPECT_TRUE(clothes->foot->activeSelf());
    mosaic->OpenMosaic();
    for (auto& cover : mosaic->mosaic) EXPECT_TRUE(cover->activeSelf());
    mosaic->OffMosaic();
    for (auto& cover : mosaic->mosaic) EXPECT_FALSE(cover->activeSelf());
}

} // namespace

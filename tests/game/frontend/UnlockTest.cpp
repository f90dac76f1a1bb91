/*
 * Follows advert rewards from the request to the unlocked item, for levels, player skins and the
 * woman's garments. Pressing an unlock control records a request on the bridge and leaves the
 * store alone; the unlock key is written when Reward delivers the matching name. A reward carries
 * no index, so the skin and garment screens apply it to whatever is selected when it arrives. The
 * shop and wardrobe fixtures replace MenuTest's Open with one that also brings up their own
 * screen.
 */
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLabel.h"
#include "game/frontend/AdsManager.h"
#include "game/frontend/PlayerShopUI.h"
#include "game/frontend/SelectLevelUI.h"
#include "game/frontend/WomanShopUI.h"
#include "game/woman/ChangingClothes.h"
#include "tests/game/frontend/MenuFixture.h"

namespace nb::test {
namespace {

// ---- level select ---------------------------------------------------------------------------

const char* const kLevel2 = "MenuUI/SelectLevelUI/Card/Level2";

// The same card answers a click in two ways. While locked it opens the dialog; once UnlockLevel2
// is 1 it stores 2 as SelectLevel and loads TaskMode.
TEST_F(MenuTest, LockedLevelRewardUnlocksItAndClosesTheDialog) {
    Open();
    Menu().SelectLevel();
    Seconds(1);
    EXPECT_TRUE(Shown(std::string(kLevel2) + "/Lock"));
    Click(kLevel2);
    Frame(); // the dialog starts
    EXPECT_TRUE(Shown("MenuUI/UnlockLevelUI"));
    Click("MenuUI/UnlockLevelUI/Card/UnlockButton");
    EXPECT_EQ(RewardRequests("UnlockLevel"), 1);
    EXPECT_EQ(Pref("UnlockLevel2", 0), 0); // nothing until the reward comes back
    Reward("UnlockLevel");
    EXPECT_FALSE(Shown("MenuUI/UnlockLevelUI"));
    EXPECT_EQ(Pref("UnlockLevel2", 0), 1);
    // The lock must go from the card behind the dialog right away, without select level being
    // reopened.
    EXPECT_FALSE(Shown(std::string(kLevel2) + "/Lock"));
    Seconds(1);
    EXPECT_EQ(SceneManager::Active().name(), "MainMenu"); // it does not start by itself
    Click(kLevel2);
    EXPECT_EQ(Pref("SelectLevel"), 2);
    Seconds(1);
    EXPECT_EQ(SceneManager::Active().name(), "TaskMode");
}

TEST_F(MenuTest, DialogClosedBeforeTheRewardStaysClosed) {
    Open();
    Menu().SelectLevel();
    Seconds(1);
    Click(kLevel2);
    Frame();
    Click("MenuUI/UnlockLevelUI/Card/UnlockButton");
    Click("MenuUI/UnlockLevelUI/Card/BackButton");
    EXPECT_FALSE(Shown("MenuUI/UnlockLevelUI"));
    Reward("UnlockLevel");
    EXPECT_FALSE(Shown("MenuUI/UnlockLevelUI"));
    // The advert was already asked for, so its reward still counts: the key is written although
    // the dialog is gone.
    EXPECT_EQ(Pref("UnlockLevel2", 0), 1);
}

// ---- skin shop ------------------------------------------------------------------------------

struct DrawTimeCase {
    float time, fill;
};

TEST(DrawTimeBar, FullUpToTwiceTheScaleThenFalling) {
    // Past 4 the expected values fit 2 / (time - 2): 6 gives 2 / 4 = 0.5 and 10 gives 2 / 8 =
    // 0.25. At 2 that quotient would divide by zero and below 2 it turns negative, so the early
    // cases pin the bar at full there.
    const DrawTimeCase cases[] = {{0.5f, 1}, {2, 1}, {3, 1}, {4, 1}, {6, 0.5f}, {10, 0.25f}, {1e6f, 0}};
    // Starting from 1 also caps the first case. The rows must stay in rising order of time for the
    // comparison with the previous fill to mean anything.
    float previous = 1;
    for (const DrawTimeCase& c : cases) {
        float fill = PlayerShopUI::DrawTimeFill(c.time, 2);
        EXPECT_NEAR(fill, c.fill, 1e-3f) << c.time;
        EXPECT_LE(fill, previous) << c.time;
        previous = fill;
    }
}

class ShopTest : public MenuTest {
protected:
    PlayerShopUI& Shop() { return Get<PlayerShopUI>("MenuUI/PlayerShopUI"); }
    // Reads the state from the picture on the select button, compared with the shop's own three
    // sprites. An unexpected picture gives a question mark, which matches none of the states the
    // tests expect.
    std::string State() {
        SpriteRef shown = Get<Image>("MenuUI/PlayerShopUI/Card/SelectButton").sprite;
        if (shown == Shop().useImg) return "in use";
        if (shown == Shop().selectImg) return "unlocked";
        if (shown == Shop().unlockImg) return "locked";
        return "?";
    }
    bool ModelShown(int skin) { return Shop().playerFBX[size_t(skin)]->activeSelf(); }
    void Open() {
        // The qualifier is needed: this Open hides the base one, and a plain call would recurse
        // without end.
        MenuTest::Open();
        Menu().ShowPlayerShop();
        Seconds(1);
    }
};

TEST_F(ShopTest, PagesBothWaysWithWrap) {
    Open();
    // Guards the index 3 used below. With four skins, paging back from 0 wraps to 3 and paging
    // forward from 3 wraps to 0.
    ASSERT_EQ(Shop().playerFBX.size(), 4u);
    EXPECT_EQ(Shop().index, 0);
    EXPECT_EQ(State(), "in use");
    Click("MenuUI/PlayerShopUI/BefromButton");
    EXPECT_EQ(Shop().index, 3);
    EXPECT_TRUE(ModelShown(3));
    EXPECT_FALSE(ModelShown(0));
    EXPECT_EQ(State(), "locked");
    Click("MenuUI/PlayerShopUI/NextButton");
    EXPECT_EQ(Shop().index, 0);
    Click("MenuUI/PlayerShopUI/NextButton");
    EXPECT_EQ(Shop().index, 1);
    EXPECT_EQ(Shop().userName->text, Shop().playerAttr[1].name);
}

TEST_F(ShopTest, RewardUnlocksAndUsesTheSkinOnShowWhenItArrives) {
    Open();
    Click("MenuUI/PlayerShopUI/NextButton");
    Click("MenuUI/PlayerShopUI/Card/SelectButton"); // skin 1 is locked: asks for an advert
    EXPECT_EQ(RewardRequests("UnlockPlayerSkin"), 1);
    Click("MenuUI/PlayerShopUI/NextButton"); // paged on before the reward
    Reward("UnlockPlayerSkin");
    // The request was made on skin 1, but the shop stood at index 2 when the reward came, so skin
    // 2 gets it and skin 1 stays locked.
    EXPECT_EQ(Pref("UnlockPlayerSkin1", 0), 0);
    EXPECT_EQ(Pref("UnlockPlayerSkin2", 0), 1);
    EXPECT_EQ(Pref("PlayerSkinSet"), 2);
    EXPECT_EQ(State(), "in use");
    // Back to skin 0: unlocked and no longer in use; one press uses it, no advert.
    Click("MenuUI/PlayerShopUI/BefromButton");
    Click("MenuUI/PlayerShopUI/BefromButton");
    EXPECT_EQ(State(), "unlocked");
    Click("MenuUI/PlayerShopUI/Card/SelectButton");
    EXPECT_EQ(Pref("PlayerSkinSet"), 0);
    EXPECT_EQ(State(), "in use");
    // Still the single request from the start: choosing an unlocked skin must not ask for another
    // advert.
    EXPECT_EQ(RewardRequests("UnlockPlayerSkin"), 1);
}

// ---- wardrobe -------------------------------------------------------------------------------

class WardrobeTest : public MenuTest {
protected:
    WomanShopUI& Wardrobe() { return Get<WomanShopUI>("MenuUI/WomanShopUI"); }
    ChangingClothes& Clothes() { return Get<ChangingClothes>("WomanMain"); }
    // Garments are found by their place in the row, and their parts by place as well: child 1 is
    // the mark of the chosen one, child 2 the lock. Reordering the scene's children breaks these
    // helpers.
    SceneObject& Garment(const char* row, int i) {
        return Find("MenuUI/WomanShopUI/Card/" + std::string(row)).Child(i);
    }
    void Press(const char* row, int i) { ASSERT_EQ(script::Click(Garment(row, i)), ""); }
    bool Marked(const char* row, int i) { return Garment(row, i).Child(1).activeSelf(); }
    bool Locked(const char* row, int i) { return Garment(row, i).Child(2).activeSelf(); }
    void Open() {
        MenuTest::Open();
        Menu().ShowWomanShop();
        Seconds(1);
    }
};

TEST_F(WardrobeTest, FreshStoreChoosesTheStartingGarments) {
    Open();
    // The fallback of Pref is -99, so these two values show that the starting choice was written
    // to the store and not just worn.
    EXPECT_EQ(Pref("UpBodySkinSet"), 8);
    EXPECT_EQ(Pref("DownBodySkinSet"), 3);
    EXPECT_TRUE(Marked("UpperBody", 8));
    EXPECT_TRUE(Marked("LowerBody", 3));
    EXPECT_FALSE(Locked("UpperBody", 8));
    EXPECT_TRUE(Locked("UpperBody", 0));
    EXPECT_FALSE(Locked("LowerBody", 3));
    EXPECT_TRUE(Locked("LowerBody", 4));
}

TEST_F(WardrobeTest, LockedPreviewGoesBackOnClose) {
    Open();
    Press("UpperBody", 2);
    Press("LowerBody", 1);
    // A locked garment is put on as a preview. What she wears and what is stored differ from here
    // until the close, which dresses her from the stored 8 and 3 again.
    EXPECT_EQ(Clothes().clothesIndex, 2);
    EXPECT_EQ(Clothes().trousersIndex, 1);
    EXPECT_TRUE(Shown("MenuUI/WomanShopUI/UnlockUpperButton"));
    EXPECT_TRUE(Shown("MenuUI/WomanShopUI/UnlockLowerButton"));
    EXPECT_EQ(Pref("UpBodySkinSet"), 8); // the stored choice stays
    Click("MenuUI/WomanShopUI/BackButton");
    EXPECT_EQ(Clothes().clothesIndex, 8);
    EXPECT_EQ(Clothes().trousersIndex, 3);
    EXPECT_TRUE(Marked("UpperBody", 8));
    EXPECT_FALSE(Marked("UpperBody", 2));
    EXPECT_FALSE(Shown("MenuUI/WomanShopUI/UnlockUpperButton"));
    EXPECT_FALSE(Menu().womanShopOpen());
}

TEST_F(WardrobeTest, RewardUnlocksTheGarmentOnHer) {
    Open();
    Press("UpperBody", 5);
    Click("MenuUI/WomanShopUI/UnlockUpperButton");
    EXPECT_EQ(RewardRequests("UnlockUpBodySkin"), 1);
    Reward("UnlockUpBodySkin");
    EXPECT_EQ(Pref("UnlockUpBodySkin5", 0), 1);
    // The reward does two things for the garment she has on: it unlocks number 5 and turns the
    // preview into the stored choice.
    EXPECT_EQ(Pref("UpBodySkinSet"), 5);
    EXPECT_FALSE(Locked("UpperBody", 5));
    EXPECT_FALSE(Shown("MenuUI/WomanShopUI/UnlockUpperButton"));
}

TEST_F(WardrobeTest, TakingTheLowerGarmentOffLastsAcrossVisits) {
    Open();
    Press("LowerBody", 3);
    // Pressing the garment she already wears takes it off; -1 stands for none, both on her and in
    // the store.
    EXPECT_EQ(Clothes().trousersIndex, -1);
    EXPECT_EQ(Pref("DownBodySkinSet"), -1);
    EXPECT_FALSE(Marked("LowerBody", 3));
    // A reward for a lower garment with none on her unlocks nothing.
    Reward("UnlockDownBodySkin");
    // Joining the index -1 to the key would give this name, so its absence shows that the reward
    // was dropped.
    EXPECT_FALSE(Prefs().HasKey("UnlockDownBodySkin-1"));
    Open(); // the next menu
    // A stored -1 has to be told from a missing key, or the starting garment 3 would come back on
    // the next visit.
    EXPECT_EQ(Pref("DownBodySkinSet"), -1);
    EXPECT_EQ(Wardrobe().currentDownBodySelect, -1);
    EXPECT_EQ(Clothes().trousersIndex, -1);
    // Putting one on while none is on touches no other mark.
    Press("LowerBody", 0);
    // With -1 as the previous choice there is no old mark to clear, and the index must not be used
    // to look one up.
    EXPECT_TRUE(Marked("LowerBody", 0));
    EXPECT_EQ(Clothes().trousersIndex, 0);
}

// ---- the ad caller --------------------------------------------------------------------------

TEST_F(MenuTest, RewardNamesMatchExactlyAndUnknownOnesChangeNothing) {
    Open();
    Prefs().Save();
    // Near misses: wrong case, a trailing space, the front part of a real name, and an empty name.
    for (const char* name : {"unlockLevel", "UnlockLevel ", "UnlockBattle", "", "UnlockMainTaskTip"})
        Reward(name);
    EXPECT_EQ(Pref("UnlockBattleMode", 0), 0);
    EXPECT_EQ(Pref("UnlockLevel0", 0), 1);
    EXPECT_FALSE(Prefs().HasKey("UnlockLevel1"));
    EXPECT_FALSE(Prefs().HasKey("UnlockPlayerSkin1"));
    // The exact name works through the same path, so the silence above came from the names and not
    // from a lost delivery.
    Reward("UnlockBattleMode");
    EXPECT_EQ(Pref("UnlockBattleMode", 0), 1);
}

TEST_F(MenuTest, ActivationAdvertsComeBackWithEachActivation) {
    Open();
    auto banners = [&] {
        int n = 0;
        // The comparison adds 1 for a banner call and 0 for other calls.
        for (const auto& call : ads->calls()) n += call.method == kShowBannerAd;
        return n;
    };
    Frame(5);
    EXPECT_EQ(banners(), 1); // the menu panel is active from the start: once
    // Switched off for a whole frame, so that switching on again counts as a new activation.
    Find("MenuUI/MainMenuUI").SetActive(false);
    Frame();
    Find("MenuUI/MainMenuUI").SetActive(true);
    Frame(3);
    EXPECT_EQ(banners(), 2);
}

TEST_F(MenuTest, MoreInfoAsksTheBridge) {
    Open();
    Click("MenuUI/MainMenuUI/MoreInfoButton");
    ASSERT_FALSE(ads->calls().empty());
    // Opening the menu may record calls of its own, so the test looks at the latest one instead of
    // the total.
    EXPECT_EQ(ads->calls().back().method, kWatchMoreInfo);
    EXPECT_EQ(ads->calls().back().argument, "");
}

} // namespace
} // namespace nb::test

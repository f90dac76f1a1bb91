/*
 * Checks the advert bridge and its reward queue in plain C++, with no Java involved. A call goes
 * through CurrentAdBridge() to a RecordingAdBridge, which notes method, argument and frame and, in
 * Grant mode, leads to a reward; PostAdReward queues a name from whichever thread calls it, and
 * DeliverAdRewards hands the queued names to the receiver. Bridge, queue, receiver and log sink
 * are process-wide state, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/ads/AdBridge.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

using namespace nb;

namespace {

class AdBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearAdRewards();
        InstallAdBridge(nullptr);
        // The receiver and the sink below capture this, so TearDown has to detach both before the
        // fixture is destroyed.
        SetAdRewardReceiver([this](const std::string& name) { received.push_back(name); });
        previousSink = SetLogSink([this](std::string_view line) { logged.emplace_back(line); });
        Time::Reset();
    }
    void TearDown() override {
        SetAdRewardReceiver({});
        SetLogSink(previousSink);
        ClearAdRewards();
        InstallAdBridge(nullptr);
    }
    std::vector<std::string> received, logged;
    LogSink previousSink;
};

TEST_F(AdBridgeTest, RecordsEveryCallWithItsFrameAndGrantsByMode) {
    struct Case {
        AdRewardMode mode;
        std::vector<std::string> rewards;
    };
    for (const Case& c : {Case{AdRewardMode::Grant, {"UnlockLevel"}}, Case{AdRewardMode::Deny, {}},
                          Case{AdRewardMode::Manual, {}}}) {
        SCOPED_TRACE(std::string(AdRewardModeName(c.mode)));
        received.clear();
        auto owned = std::make_unique<RecordingAdBridge>(c.mode);
        // The reference outlives the move, since moving a unique_ptr leaves the object in place;
        // it ends when the next pass installs another bridge.
        RecordingAdBridge& bridge = *owned;
        InstallAdBridge(std::move(owned));
        ASSERT_EQ(&CurrentAdBridge(), &bridge);

        // The two calls get different frame numbers, so a bridge that read the counter once, or
        // too late, would fail.
        Time::frameCount = 7;
        CurrentAdBridge().Call(kShowBannerAd, "");
        Time::frameCount = 9;
        CurrentAdBridge().Call(kShowRewardAd, "UnlockLevel");
        ASSERT_EQ(bridge.calls().size(), 2u);
        EXPECT_EQ(bridge.calls()[0].method, "showBannerAd");
        EXPECT_EQ(bridge.calls()[0].frame, 7);
        EXPECT_EQ(bridge.calls()[1].argument, "UnlockLevel");
        EXPECT_EQ(bridge.calls()[1].frame, 9);

        EXPECT_TRUE(received.empty()) << "a reward must wait for the frame boundary";
        DeliverAdRewards();
        EXPECT_EQ(received, c.rewards);
    }
}

TEST_F(AdBridgeTest, InstallReturnsThePreviousBridgeAndNullRestoresTheDefault) {
    AdBridge* first = &CurrentAdBridge();
    // Holding the replaced bridge keeps it alive, so its address can still be compared with
    // `first`.
    auto previous = InstallAdBridge(std::make_unique<RecordingAdBridge>(AdRewardMode::Grant));
    EXPECT_EQ(previous.get(), first);
    InstallAdBridge(nullptr);
    auto* fallback = dynamic_cast<RecordingAdBridge*>(&CurrentAdBridge());
    ASSERT_NE(fallback, nullptr);
    // Manual tells the default bridge from the Grant one that was just removed.
    EXPECT_EQ(fallback->mode(), AdRewardMode::Manual);
}

TEST_F(AdBridgeTest, RewardsFromOtherThreadsArriveInOrderOnlyAtDelivery) {
    std::thread poster([] {
        // append(): `"r" + std::to_string(i)` is a false -Wrestrict in GCC 12 at -O3
        for (int i = 0; i < 100; ++i) PostAdReward(std::string("r").append(std::to_string(i)));
    });
    // After the join all 100 posts are queued, so one delivery must return exactly 100 and keep
    // their order.
    poster.join();
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(DeliverAdRewards(), 100);
    ASSERT_EQ(received.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(received[i], std::string("r").append(std::to_string(i)));
    EXPECT_EQ(DeliverAdRewards(), 0);
}

TEST_F(AdBridgeTest, ConcurrentPostsDuringDeliveryAreNeitherLostNorDoubled) {
    std::atomic<bool> done = false;
    std::thread poster([&] {
        for (int i = 0; i < 2000; ++i) PostAdReward("x");
        done = true;
    });
    size_t total = 0;
    while (!done) total += DeliverAdRewards();
    poster.join();
    // `done` can turn true after the loop's last delivery took its batch; names posted in between
    // are left for this call.
    total += DeliverAdRewards();
    EXPECT_EQ(total, 2000u);
    EXPECT_EQ(received.size(), 2000u);
}

TEST_F(AdBridgeTest, ARewardPostedWhileDeliveringWaitsForTheNextBoundary) {
    SetAdRewardReceiver([this](const std::string& name) {
        received.push_back(name);
        // Posting from inside the receiver means delivery must not hold a non-recursive lock while
        // it calls out, nor keep draining until the queue is empty.
        if (name == "first") PostAdReward("second");
    });
    PostAdReward("first");
    DeliverAdRewards();
    EXPECT_EQ(received, std::vector<std::string>{"first"});
    DeliverAdRewards();
    EXPECT_EQ(received, (std::vector<std::string>{"first", "second"}));
}

TEST_F(AdBridgeTest, WithoutAReceiverARewardIsDroppedAndLogged) {
    SetAdRewardReceiver({});
    PostAdReward("UnlockPlayerSkin");
    // The count covers names taken off the queue, even when nobody received them.
    EXPECT_EQ(DeliverAdRewards(), 1);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("UnlockPlayerSkin"), std::string::npos);
    // A receiver set later does not get the dropped reward.
    SetAdRewardReceiver([this](const std::string& name) { received.push_back(name); });
    DeliverAdRewards();
    EXPECT_TRUE(received.empty());
}

TEST(AdRewardModeTest, ParsesTheThreeNamesOnly) {
    AdRewardMode mode = AdRewardMode::Grant;
    // The mode starts as Grant, so each successful parse has to change it: Grant, Deny, Manual,
    // then Grant again.
    EXPECT_TRUE(ParseAdRewardMode("deny", &mode));
    EXPECT_EQ(mode, AdRewardMode::Deny);
    EXPECT_TRUE(ParseAdRewardMode("manual", &mode));
    EXPECT_EQ(mode, AdRewardMode::Manual);
    EXPECT_TRUE(ParseAdRewardMode("grant", &mode));
    EXPECT_EQ(mode, AdRewardMode::Grant);
    for (const char* bad : {"", "Grant", "yes", "grant "}) EXPECT_FALSE(ParseAdRewardMode(bad, &mode)) << bad;
}

} // namespace

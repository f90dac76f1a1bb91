/*
 * Connects, emits and disconnects handlers, above all while an emit is still walking through them.
 * Connect returns a Connection that holds the link: once it is dropped, overwritten or
 * disconnected the calls end, so a test must keep it in a variable for as long as it expects to
 * hear something. The last tests tie handlers and signals to components and end either side first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Signal.h"

using namespace nb;

namespace {

TEST(SignalTest, HandlersRunInConnectOrderWithTheArguments) {
    Signal<int, const std::string&> changed;
    std::vector<std::string> heard;
    Connection a =
        changed.Connect([&](int n, const std::string& s) { heard.push_back("a" + s + std::to_string(n)); });
    Connection b =
        changed.Connect([&](int n, const std::string& s) { heard.push_back("b" + s + std::to_string(n)); });
    changed.Emit(7, "x");
    EXPECT_EQ(heard, (std::vector<std::string>{"ax7", "bx7"}));
    EXPECT_TRUE(a.connected());
}

TEST(SignalTest, AConnectionEndsWhenDroppedMovedOverOrDisconnected) {
    Signal<> ping;
    int calls = 0;
    {
        Connection scoped = ping.Connect([&] { ++calls; });
        ping.Emit();
    }
    ping.Emit();
    EXPECT_EQ(calls, 1);

    Connection kept = ping.Connect([&] { calls += 10; });
    kept = ping.Connect([&] { calls += 100; }); // the first one is dropped by the assignment
    ping.Emit();
    // 1 from the scoped handler plus 100 from the second. Were the overwritten connection still
    // alive, this would be 111.
    EXPECT_EQ(calls, 101);

    Connection moved = std::move(kept);
    // Moving hands the link over: the source reads as not connected, while the handler stays
    // connected through the new handle and adds another 100.
    EXPECT_FALSE(kept.connected());
    ping.Emit();
    EXPECT_EQ(calls, 201);
    moved.Disconnect();
    moved.Disconnect(); // twice is harmless
    ping.Emit();
    EXPECT_EQ(calls, 201);
    EXPECT_EQ(ping.HandlerCount(), 0u);
}

TEST(SignalTest, ConnectionsOutliveTheirSignalHarmlessly) {
    Connection c;
    {
        Signal<int> gone;
        c = gone.Connect([](int) {});
        EXPECT_TRUE(c.connected());
    }
    // The handle has to learn that its signal is gone without reaching into it, as the signal's
    // storage no longer exists.
    EXPECT_FALSE(c.connected());
    c.Disconnect();
}

// Disconnecting during an emit: the one running, one already run, one still to come.
TEST(SignalTest, HandlersMayDisconnectThemselvesAndOthersWhileEmitting) {
    Signal<> ping;
    std::vector<std::string> heard;
    // Declared before any Connect, because the second handler captures all three by reference and
    // uses one that is assigned only after that handler is connected.
    Connection first, self, later;
    first = ping.Connect([&] { heard.push_back("first"); });
    self = ping.Connect([&] {
        // The lambda's captures must stay valid after its own connection ends.
        std::string name = "self";
        self.Disconnect();
        first.Disconnect();
        later.Disconnect();
        heard.push_back(name);
    });
    later = ping.Connect([&] { heard.push_back("later"); });
    Connection last = ping.Connect([&] { heard.push_back("last"); });
    ping.Emit();
    // "first" had run before it was disconnected, "later" is skipped although it was connected
    // when the emit began, and "last" is still reached past the removed ones.
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "self", "last"}));
    heard.clear();
    ping.Emit();
    EXPECT_EQ(heard, (std::vector<std::string>{"last"}));
    EXPECT_EQ(ping.HandlerCount(), 1u);
}

TEST(SignalTest, HandlersConnectedWhileEmittingHearTheNextEmit) {
    Signal<int> tick;
    std::vector<int> heard;
    std::vector<Connection> added;
    Connection grower = tick.Connect([&](int n) {
        heard.push_back(n);
        // Enough connects to move a vector's storage while the caller iterates it.
        for (int i = 0; i < 16; ++i)
            added.push_back(tick.Connect([&, i](int m) { heard.push_back(m * 100 + i); }));
        // Removes itself after growing the list, so the second emit reaches the 16 new handlers
        // and nothing else: 2 * 100 + 0 up to 2 * 100 + 15.
        grower.Disconnect();
    });
    tick.Emit(1);
    EXPECT_EQ(heard, (std::vector<int>{1}));
    heard.clear();
    tick.Emit(2);
    ASSERT_EQ(heard.size(), 16u);
    EXPECT_EQ(heard.front(), 200);
    EXPECT_EQ(heard.back(), 215);
}

TEST(SignalTest, NestedEmitsReachEveryHandler) {
    Signal<int> depth;
    std::vector<int> heard;
    Connection a = depth.Connect([&](int d) {
        heard.push_back(d);
        // Emits again from inside the handler, before the other handler has heard the current
        // value. So the first hears 0, 1, 2 on the way in, and the second hears -2, -1, 0 as the
        // calls unwind.
        if (d < 2) depth.Emit(d + 1);
    });
    Connection b = depth.Connect([&](int d) { heard.push_back(-d); });
    depth.Emit(0);
    EXPECT_EQ(heard, (std::vector<int>{0, 1, 2, -2, -1, 0}));
}

struct Listener : Component {
    int heard = 0;
};
struct Speaker : Component {
    Signal<> said;
};

class SignalSceneTest : public ::testing::Test {
protected:
    Scene scene{"SignalTest"};
    // The scene is activated directly, without SceneManager or frames, so the tests decide when
    // queued destroys are carried out by calling RunDestroys.
    void SetUp() override { scene.Activate(); }
};

TEST_F(SignalSceneTest, AHandlerTiedToAListenerStopsWhenTheListenerIsDestroyed) {
    Signal<> ping;
    auto& listener = scene.CreateObject("Listener").AddComponent<Listener>();
    // The plain reference is useless after the destroy. This handle is what can still be asked
    // whether the listener is gone.
    Ref<Listener> ref = listener;
    // The handle outlives the listener on purpose: the tie alone must stop the calls.
    Connection c = ping.Connect(listener, [&listener] { ++listener.heard; });
    ping.Emit();
    EXPECT_EQ(ref->heard, 1);
    scene.Destroy(listener.object());
    scene.RunDestroys();
    ASSERT_FALSE(ref);
    EXPECT_FALSE(c.connected());
    ping.Emit(); // would touch the freed listener if still connected
    EXPECT_EQ(ping.HandlerCount(), 0u);
}

TEST_F(SignalSceneTest, ASignalOwnedByAComponentDiesWithIt) {
    auto& speaker = scene.CreateObject("Speaker").AddComponent<Speaker>();
    int heard = 0;
    Connection c = speaker.said.Connect([&] { ++heard; });
    speaker.said.Emit();
    // Destroys just the component, not its object. Its signal is a member and ends with it.
    scene.Destroy(speaker);
    scene.RunDestroys();
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(c.connected());
}

TEST_F(SignalSceneTest, AHandlerMayDestroyTheSignalsOwnerMidEmit) {
    auto speaker = std::make_unique<Speaker>(); // owned here so the test can end it at once
    std::vector<std::string> heard;
    Connection first = speaker->said.Connect([&] {
        heard.push_back("first");
        // Frees the signal while its own Emit is still on the call stack. Emit must therefore not
        // touch the signal once this handler returns, and the second handler is not called.
        speaker.reset();
    });
    Connection second = speaker->said.Connect([&] { heard.push_back("second"); });
    speaker->said.Emit();
    EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
    EXPECT_FALSE(second.connected());
}

} // namespace

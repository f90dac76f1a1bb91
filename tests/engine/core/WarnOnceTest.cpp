/*
 * Swaps in a log sink that collects lines and checks that a warning is written once per component
 * and message, headed by the component's type and its object's path.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

using namespace nb;

namespace {

struct Lamp : Component {};

TEST(WarnOnceTest, OncePerComponentAndMessage) {
    std::vector<std::string> lines;
    // The sink holds the local vector by reference, so the old one has to be put back before the
    // vector goes out of scope.
    LogSink previous = SetLogSink([&](std::string_view line) { lines.emplace_back(line); });
    {
        Scene scene("Warn");
        SceneObject& room = scene.CreateObject("Room");
        Lamp& a = scene.CreateObject("A", &room.transform()).AddComponent<Lamp>();
        Lamp& b = scene.CreateObject("B").AddComponent<Lamp>();
        a.WarnOnce("bulb is not set");
        a.WarnOnce("bulb is not set");
        a.WarnOnce("switch is not set");
        b.WarnOnce("bulb is not set");
        scene.Destroy(a.object());
        scene.RunDestroys();
        // A new component, possibly in the freed handle slot, has warned about nothing yet.
        scene.CreateObject("A").AddComponent<Lamp>().WarnOnce("bulb is not set");
    }
    SetLogSink(previous);
    // Five calls give four lines: only the exact repeat is dropped. The last path has no "Room/"
    // because the new object is made without a parent.
    EXPECT_EQ(lines, (std::vector<std::string>{"Lamp on Room/A: bulb is not set",
                                               "Lamp on Room/A: switch is not set",
                                               "Lamp on B: bulb is not set", "Lamp on A: bulb is not set"}));
}

} // namespace

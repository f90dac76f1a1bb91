#include <gtest/gtest.h>

#include <sstream>

#include "game/shared/GameEvent.h"

using namespace nb;

namespace {

// Runs a little program over the queue: "+A" pushes A, "-" pops (recording what came out or "none"),
// "r" returns, "c" clears. Gives the pops, then the queue and count at the end.
std::string RunQueueProgram(const std::string& program) {
    GameEvent::Clear();
    GameEvent::count = 0;
    std::istringstream in(program);
    std::string op, popped;
    while (in >> op) {
        if (op[0] == '+') {
            GameEvent::PushEvent("tips", op.substr(1));
        } else if (op == "-") {
            auto e = GameEvent::PopEvent();
            popped += std::string(popped.empty() ? "" : " ") + (e ? e->context : "none");
        } else if (op == "r") {
            GameEvent::ReturnEvent();
        } else if (op == "c") {
            GameEvent::Clear();
        }
    }
    std::string queue;
    for (auto& e : GameEvent::Queued()) queue += e->context;
    return popped + "|" + queue + "|" + std::to_string(GameEvent::count);
}

TEST(GameEventTest, QueueCases) {
    struct Case {
        const char* program;
        const char* result;
    } cases[] = {
        {"-", "none||0"},           // a never-used queue pops nothing and keeps count
        {"+A - -", "A none||0"},    // empty again: count unchanged by the failed pop
        {"+A +B - -", "A B||0"},    // push order
        {"+A c -", "none||1"},      // clear drops events but not the tally
        {"+A +B - r", "A|AB|2"},    // return restores the queue before the pop
        {"+A - +B r", "A|A|2"},     // events pushed since the pop are dropped
        {"+A +B - r r", "A|AB|3"},  // the snapshot stays for a second return
        {"r", "||0"},               // nothing to return
        {"+A - c r", "A||0"},       // clear drops the snapshot too
        {"+A +B - - r", "A B|B|1"}, // snapshot of the latest pop only
    };
    for (const Case& c : cases) EXPECT_EQ(RunQueueProgram(c.program), c.result) << c.program;
}

TEST(GameEventTest, PoppedEventsKeepTheirTagAndText) {
    GameEvent::Clear();
    GameEvent::PushEvent("tips", "完成抽手臂的血(3/3)");
    auto e = GameEvent::PopEvent();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->eventTag, "tips");
    EXPECT_EQ(e->context, "完成抽手臂的血(3/3)");
}

} // namespace

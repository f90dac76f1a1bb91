#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Random.h"

using namespace nb;

namespace {

// A seed gives these numbers whichever standard library the game is built with: the Mersenne
// Twister's output is fixed by the C++ standard, and the mapping to ranges is ours (the values were
// worked out from the generator's definition, apart from the game).
TEST(Random, ASeedGivesTheSameFirstDrawsEverywhere) {
    Random::InitState(7);
    std::vector<int> digits;
    for (int i = 0; i < 6; ++i) digits.push_back(Random::Range(0, 10));
    EXPECT_EQ(digits, (std::vector<int>{5, 2, 1, 6, 3, 7}));
    EXPECT_EQ(Random::Range(-100, 101), -14);
    EXPECT_EQ(Random::Range(-100, 101), 43);
    EXPECT_EQ(Random::Range(-100, 101), 12);
    std::mt19937 engine(7);
    for (int i = 0; i < 9; ++i) engine();
    EXPECT_EQ(UniformInt(engine, -2147483647 - 1, 2147483647), -824578887) << "the whole int range";
    EXPECT_FLOAT_EQ(Random::Range(0.0f, 1.0f), 1322904761.0f / 4294967295.0f);
    EXPECT_FLOAT_EQ(Random::Range(-2.0f, 2.0f), -2 + 4 * (2312822158.0f / 4294967295.0f));

    // Ranges hold their bounds, an empty one gives its start.
    for (int i = 0; i < 1000; ++i) {
        int v = Random::Range(3, 6);
        ASSERT_TRUE(v >= 3 && v < 6) << v;
        float f = Random::Range(-1.0f, 1.0f);
        ASSERT_TRUE(f >= -1 && f <= 1) << f;
    }
    EXPECT_EQ(Random::Range(4, 4), 4);
    EXPECT_EQ(Random::Range(5, 2), 5);
}

} // namespace

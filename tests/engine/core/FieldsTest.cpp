/*
 * Checks how single JSON values turn into C++ numbers through FieldCodec, and method arguments
 * through MethodArgument. A value that does not fit its type must be refused with a FieldError,
 * never wrapped, rounded or converted from text. ReadError turns the outcome into a string, so a
 * test compares messages and treats an empty one as success.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "engine/core/Fields.h"

using namespace nb;

namespace {

// The error a value gives when read into a T, or "" when it is taken.
template <class T> std::string ReadError(const char* json, T* out = nullptr) {
    // Read into a local first; out is written only on success, so a caller's variable keeps its
    // old value after an error.
    T value{};
    try {
        FieldCodec<T>::FromJson(Json::parse(json), value);
    } catch (const FieldError& e) {
        return e.what();
    }
    if (out) *out = value;
    return "";
}

TEST(FieldCodecTest, WholeNumbersAreCheckedForTypeFractionAndRange) {
    // One step past each end of the int range is tried as well as the ends themselves. 2.0 is
    // refused although its value is whole: a number written with a fraction counts as fractional.
    struct Case {
        const char* json;
        const char* error; // "" when taken
        int value;
    } cases[] = {
        {"7", "", 7},
        {"-2147483648", "", INT_MIN},
        {"2147483647", "", INT_MAX},
        {"2147483648", "number out of range: 2147483648 (this field holds -2147483648 to 2147483647)", 0},
        {"-2147483649", "number out of range: -2147483649", 0},
        {"4294967295", "number out of range: 4294967295", 0},
        // above the signed 64-bit range: read as unsigned, never wrapped round to -1
        {"18446744073709551615", "number out of range: 18446744073709551615", 0},
        {"1.5", "expected a whole number, got 1.5", 0},
        {"2.0", "expected a whole number, got 2.0", 0},
        {"\"7\"", "expected a number, got string", 0},
        {"true", "expected a number, got boolean", 0},
        {"null", "expected a number, got null", 0},
        {"[1]", "expected a number, got array", 0},
    };
    for (const Case& c : cases) {
        int value = 0;
        std::string error = ReadError<int>(c.json, &value);
        if (*c.error == 0) {
            EXPECT_EQ(error, "") << c.json;
            EXPECT_EQ(value, c.value) << c.json;
        } else {
            // rfind from position 0 tests for a prefix, so one case can spell out the whole
            // message with its range while the others give just the beginning.
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.json << ": " << error;
        }
    }
}

TEST(FieldCodecTest, UnsignedAndSmallTypesHoldTheirOwnRange) {
    // A plain conversion would turn -1 into 4294967295, the very value the next line accepts.
    EXPECT_EQ(ReadError<unsigned>("-1"), "number out of range: -1 (this field holds 0 to 4294967295)");
    EXPECT_EQ(ReadError<unsigned>("4294967295"), "");
    size_t big = 0;
    EXPECT_EQ(ReadError<size_t>("18446744073709551615", &big), "");
    EXPECT_EQ(big, SIZE_MAX);
    // The limits must print as numbers, although int8_t is a character type to C++ streams.
    EXPECT_EQ(ReadError<int8_t>("128"), "number out of range: 128 (this field holds -128 to 127)");
    EXPECT_EQ(ReadError<long long>("9223372036854775808"),
              "number out of range: 9223372036854775808 (this field "
              "holds -9223372036854775808 to 9223372036854775807)");
}

TEST(FieldCodecTest, FloatsMustBeFiniteNumbers) {
    float value = 0;
    EXPECT_EQ(ReadError<float>("3", &value), "");
    EXPECT_EQ(value, 3.0f);
    // A float ends near 3.4e38, so 1e40 would become infinity. The double below takes 1e300
    // without trouble.
    EXPECT_EQ(ReadError<float>("1e40"), "number out of range: 1e+40 (more than a float holds)");
    EXPECT_EQ(ReadError<float>("\"fast\""), "expected a number, got string");
    EXPECT_EQ(ReadError<double>("1e300"), "");
}

TEST(FieldCodecTest, MethodArgumentsAreCheckedAsFields) {
    EXPECT_EQ(MethodArgument(Json::parse("[5]"), 0, 1), 5);
    EXPECT_EQ(MethodArgument(Json::parse("5"), 0, 1), 5); // one bare value
    // With no argument at that index the third parameter is returned. Its type also decides what
    // the argument is read as, here int.
    EXPECT_EQ(MethodArgument(Json::parse("[]"), 0, 1), 1);
    EXPECT_EQ(MethodArgument(Json::parse("[5]"), 1, 9), 9);
    // Indexes count from 0 but messages count from 1, so index 1 is reported as "argument 2".
    auto error = [](const char* args, size_t index) {
        try {
            MethodArgument(Json::parse(args), index, 0);
        } catch (const FieldError& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(error("[\"x\"]", 0), "argument 1: expected a number, got string");
    EXPECT_EQ(error("[1, 2.5]", 1), "argument 2: expected a whole number, got 2.5");
    EXPECT_EQ(error("[-2147483649]", 0).rfind("argument 1: number out of range", 0), 0u);
}

} // namespace

#pragma once
#include <algorithm>
#include <climits>

namespace nb {

// Whole-number sums that stop at the ends of int's range instead of wrapping round.
constexpr int SaturatingAdd(int a, int b) {
    return static_cast<int>(std::clamp(static_cast<long long>(a) + b, static_cast<long long>(INT_MIN),
                                       static_cast<long long>(INT_MAX)));
}
constexpr int SaturatingSub(int a, int b) {
    return static_cast<int>(std::clamp(static_cast<long long>(a) - b, static_cast<long long>(INT_MIN),
                                       static_cast<long long>(INT_MAX)));
}

} // namespace nb

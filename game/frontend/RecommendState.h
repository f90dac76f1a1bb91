#pragma once

namespace nb {

// Carries one request from a level scene to the next menu scene: open the skin shop.
struct RecommendState {
    static inline bool goPlayerShop = false;
};

} // namespace nb

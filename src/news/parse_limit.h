#pragma once

#include <cstddef>
#include <optional>

namespace tevlo::news {

// A positive limit stops parsing once that many records are collected; absent
// or non-positive means no limit.
using ParseLimit = std::optional<int>;

inline bool limit_reached(std::size_t count, ParseLimit limit) {
    return limit && *limit > 0 && count >= static_cast<std::size_t>(*limit);
}

}  // namespace tevlo::news

#pragma once

// Arithmetic on numbers that came from outside: any int64 may arrive, so sums, differences
// and products say when they do not fit instead of wrapping (which is undefined).

#include <cstdint>
#include <limits>
#include <optional>

namespace vorn {

inline std::optional<int64_t> checked_add(int64_t a, int64_t b) {
  int64_t out = 0;
  if (__builtin_add_overflow(a, b, &out)) return std::nullopt;
  return out;
}

inline std::optional<int64_t> checked_sub(int64_t a, int64_t b) {
  int64_t out = 0;
  if (__builtin_sub_overflow(a, b, &out)) return std::nullopt;
  return out;
}

inline std::optional<int64_t> checked_mul(int64_t a, int64_t b) {
  int64_t out = 0;
  if (__builtin_mul_overflow(a, b, &out)) return std::nullopt;
  return out;
}

// The sum held at the int64 limits, for values that only need to stay in order.
inline int64_t saturating_add(int64_t a, int64_t b) {
  if (const std::optional<int64_t> sum = checked_add(a, b)) return *sum;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

}  // namespace vorn

// Numbers from outside: the whole-number reader refuses what has no int64 value, and the
// checked arithmetic says when a result does not fit.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "wire/checked_math.h"
#include "wire/value.h"

namespace vorn {
namespace {

// Runs a table of values through whole() and as_whole(), then probes the arithmetic helpers at the
// two ends of int64_t. The checked helpers answer an overflow with an empty optional, while
// saturating_add stops at the nearer end. Both tests share MAX and MIN.
constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
constexpr int64_t MIN = std::numeric_limits<int64_t>::min();

TEST(ValueNumber, WholeReadsIntegersAndFiniteRealsInRange) {
  struct Case {
    Value value;
    std::optional<int64_t> whole;
  };
  // Reals are cut towards zero, so -2.9 gives -2. The double -2^63 is exact and fits; the next
  // double below it is 2048 lower and does not.
  const Case cases[] = {
      {Value(7), 7},
      {Value(MAX), MAX},
      {Value(MIN), MIN},
      {Value(2.9), 2},
      {Value(-2.9), -2},
      {Value(-9223372036854775808.0), MIN},
      {Value(9223372036854775807.0), std::nullopt},  // rounds to 2^63
      {Value(-9223372036854777856.0), std::nullopt},
      {Value(1e300), std::nullopt},
      {Value(std::nan("")), std::nullopt},
      {Value(std::numeric_limits<double>::infinity()), std::nullopt},
      {Value(-std::numeric_limits<double>::infinity()), std::nullopt},
      {Value("5"), std::nullopt},
      {Value(true), std::nullopt},
      {Value(), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.whole(), c.whole) << c.value.debug();
    // No row expects -1 as its whole value, so -1 here can only be the fallback.
    EXPECT_EQ(c.value.as_whole(-1), c.whole.value_or(-1)) << c.value.debug();
  }
}

TEST(ValueNumber, CheckedArithmeticRefusesWhatDoesNotFit) {
  EXPECT_EQ(checked_add(MAX - 1, 1), MAX);
  EXPECT_EQ(checked_add(MAX, 1), std::nullopt);
  EXPECT_EQ(checked_add(MIN, -1), std::nullopt);
  EXPECT_EQ(checked_sub(0, MIN), std::nullopt);
  EXPECT_EQ(checked_sub(MAX, MIN), std::nullopt);
  EXPECT_EQ(checked_sub(5, 7), -2);
  EXPECT_EQ(checked_mul(MAX / 2, 2), MAX - 1);
  EXPECT_EQ(checked_mul(MAX, 2), std::nullopt);
  EXPECT_EQ(checked_mul(MIN, -1), std::nullopt);
  EXPECT_EQ(saturating_add(MAX, 1), MAX);
  EXPECT_EQ(saturating_add(MIN, -5), MIN);
  EXPECT_EQ(saturating_add(3, 4), 7);
}

}  // namespace
}  // namespace vorn

#include "platform/heap_trim.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

namespace vorn::test {
namespace {

// A burst of calls trims once, after the quiet that follows it, and nothing runs before.
TEST(HeapTrim, ABurstTrimsOnceWhenItIsOver) {
  const int before = HeapTrim::trims();
  QElapsedTimer burst;
  burst.start();
  for (int i = 0; i < 50; ++i) HeapTrim::soon();
  QCoreApplication::processEvents();
  if (burst.elapsed() < HeapTrim::QUIET_MS) EXPECT_EQ(HeapTrim::trims(), before);
  ASSERT_TRUE(QTest::qWaitFor([&] { return HeapTrim::trims() > before; }, 5000));
  EXPECT_EQ(HeapTrim::trims(), before + 1);
  // Quiet stays quiet: no other trim without another call. Waiting for a later event shows
  // it: a second burst's trim is the next one counted.
  HeapTrim::soon();
  ASSERT_TRUE(QTest::qWaitFor([&] { return HeapTrim::trims() > before + 1; }, 5000));
  EXPECT_EQ(HeapTrim::trims(), before + 2);
}

}  // namespace
}  // namespace vorn::test

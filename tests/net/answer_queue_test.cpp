// Requests waiting for answers that carry no request id: the oldest waiting one takes the
// answer, and nothing sent on an earlier connection attempt is ever settled.
#include "wire/answer_queue.h"

#include <gtest/gtest.h>

#include "connection_fixture.h"

namespace vorn::test {
namespace {

using AnswerQueueTest = ConnectionTest;

TEST_F(AnswerQueueTest, AnswersSettleTheOldestRequestOfTheirOwnConnection) {
  AnswerQueue<int> queue;
  const auto waits = [&](int request) {
    return queue.waits(conn, [request](int r) { return r == request; });
  };
  conn.open();
  EXPECT_EQ(queue.answered(conn), std::nullopt) << "an answer nobody asked for settles nothing";
  queue.sent(conn, 1);
  queue.sent(conn, 2);
  EXPECT_TRUE(waits(1));
  EXPECT_EQ(queue.answered(conn), 1);
  EXPECT_FALSE(waits(1));
  EXPECT_TRUE(waits(2));
  queue.sent(conn, 3);

  // A new attempt: requests 2 and 3 are gone with the old connection.
  conn.open();
  EXPECT_FALSE(waits(2));
  EXPECT_FALSE(waits(3));
  EXPECT_EQ(queue.answered(conn), std::nullopt);
  queue.sent(conn, 4);
  conn.open();
  queue.sent(conn, 5);
  EXPECT_FALSE(waits(4));
  EXPECT_EQ(queue.answered(conn), 5);
  EXPECT_EQ(queue.answered(conn), std::nullopt);
}

}  // namespace
}  // namespace vorn::test

// The per-frame delivery budget of the transport, driven by a fake clock.
#include <gtest/gtest.h>

#include "wire/websockets_client.h"

namespace vorn {
namespace {

std::deque<QByteArray> three_messages() {
  return {"a", "b", "c"};
}

TEST(DeliveryPolicy, DrainStopsAtTheBudgetButDeliversAtLeastOne) {
  struct Case {
    qint64 budget_usec;
    int expected;
  };
  for (Case c : {Case{4000, 3}, Case{1, 1}, Case{2000, 2}, Case{0, 1}}) {
    qint64 fake_usec = 0;
    auto clock = [&] { return fake_usec += 1000; };  // 1 ms per reading
    std::deque<QByteArray> waiting = three_messages();
    QByteArray seen;
    int n = drain(waiting, c.budget_usec, clock, [&](const QByteArray& m) {
      seen += m;
      return true;
    });
    EXPECT_EQ(n, c.expected) << c.budget_usec;
    EXPECT_EQ(seen, QByteArray("abc").left(c.expected));
    EXPECT_EQ(waiting.size(), static_cast<size_t>(3 - c.expected));
  }
}

TEST(DeliveryPolicy, DrainStopsAtOnceWhenTheSinkSaysSo) {
  std::deque<QByteArray> waiting = three_messages();
  auto clock = [] { return qint64{0}; };
  int n = drain(waiting, 1000000, clock, [](const QByteArray& m) { return m != "a"; });
  EXPECT_EQ(n, 1);
  EXPECT_EQ(waiting.size(), 2u);
}

TEST(DeliveryPolicy, CatchUpBudgetOnlyAfterMessagesWaitedLongEnough) {
  EXPECT_EQ(receive_budget(-1, 5'000'000), WebsocketsClient::RECEIVE_BUDGET_USEC);
  EXPECT_EQ(receive_budget(1'000'000, 1'099'999), WebsocketsClient::RECEIVE_BUDGET_USEC);
  EXPECT_EQ(receive_budget(1'000'000, 1'100'000), WebsocketsClient::CATCH_UP_BUDGET_USEC);

  // Frames 16 ms apart that each leave messages behind, then one that empties the queue.
  std::deque<QByteArray> left = {"x"};
  std::deque<QByteArray> none;
  qint64 behind = -1;
  std::vector<qint64> budgets;
  for (qint64 frame = 0; frame < 9; ++frame) {
    qint64 now = 1'000'000 + frame * 16'000;
    budgets.push_back(receive_budget(behind, now));
    behind = behind_since(left, behind, now);
  }
  EXPECT_EQ(behind, 1'000'000);  // the first frame that left something behind
  // 100 ms after that frame the budget rises: frames 0..6 normal, 7 and 8 (112, 128 ms) larger.
  for (size_t i = 0; i < budgets.size(); ++i)
    EXPECT_EQ(budgets[i], i >= 7 ? WebsocketsClient::CATCH_UP_BUDGET_USEC
                                 : WebsocketsClient::RECEIVE_BUDGET_USEC)
        << i;
  behind = behind_since(none, behind, 1'200'000);
  EXPECT_EQ(behind, -1);
  EXPECT_EQ(receive_budget(behind, 1'216'000), WebsocketsClient::RECEIVE_BUDGET_USEC);
}

}  // namespace
}  // namespace vorn

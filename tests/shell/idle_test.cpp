// What runs while the entered app rests on the online page: no per-frame work at all, only
// timers on the loop's clock, and those fire on time even when one frame covers the wait.
#include "app_fixture.h"

namespace vorn::test {
namespace {

class IdleTest : public AppTest {};

TEST_F(IdleTest, AtRestNothingRunsPerFrameAndTheRefreshAndPingComeOnTime) {
  start_server();
  start_app();
  enter();
  ASSERT_TRUE(round_trip());
  ASSERT_TRUE(wait([&] { return !app->_spinner->showing(); }));
  // The entry's answers are drawn; what is left are timers.
  ASSERT_TRUE(wait_still([&] { return loop->frame_callbacks() == 0; }));
  EXPECT_GE(loop->timers(), 3) << "the refresh, the ping and the silence check";
  EXPECT_LE(loop->next_due() - loop->now(), App::ONLINE_REFRESH_SEC);

  // The online list's refresh: not a moment early, then within one frame of its time.
  const double refresh_in = app->_online_timer->time_left();
  ASSERT_GT(refresh_in, 0.1);
  server.clear_log();
  loop->step(refresh_in - 0.05);
  ASSERT_TRUE(round_trip());
  EXPECT_EQ(server.received_count("OnlineList"), 0);
  loop->step(0.1);
  EXPECT_TRUE(server.wait_received("OnlineList"));

  // The keep-alive ping, in one frame as long as its whole wait.
  const int pings = server.received_count(std::string(Connection::PING));
  loop->step(app->conn->ping_countdown() + 0.01);
  EXPECT_TRUE(server.wait_received(std::string(Connection::PING), pings + 1));
  EXPECT_TRUE(app->conn->is_open());
  EXPECT_EQ(loop->frame_callbacks(), 0);
}

}  // namespace
}  // namespace vorn::test

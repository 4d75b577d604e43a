// The connection on the real, event-driven frame loop: nothing ticks while the line is quiet,
// and the socket itself wakes the loop for what arrives, big packets (decoded on the worker)
// in order with the small ones.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include "connection_fixture.h"
#include "platform/frame_loop.h"
#include "support/real_loop.h"
#include "support/scripted_peer.h"
#include "support/temp_data_dir.h"
#include "wire/connection.h"

namespace vorn {
namespace {

TEST(ConnectionRealLoop, TheSocketWakesTheSleepingLoopAndPacketsComeInOrder) {
  test::TempDataDir dir;
  test::ScriptedPeer peer;
  peer.use_for_connection();
  FrameLoop loop(FrameLoop::Mode::Real);
  Connection conn(&loop);
  std::vector<int64_t> got;
  int opens = 0;
  QObject::connect(&conn, &Connection::opened, [&] { ++opens; });
  QObject::connect(&conn, &Connection::packet_received,
                   [&](const std::string&, const Value::Array& payloads) {
                     got.push_back(payloads.empty() ? -1 : payloads[0].as_int(-1));
                   });
  int frames = 0;
  QObject::connect(&loop, &FrameLoop::frame_finished, [&] { ++frames; });
  loop.start();
  conn.open();
  ASSERT_TRUE(test::run_real_until(loop, [&] { return opens == 1 && peer.has_client(); }));
  // Open and quiet (no keep-alive yet): nothing registered, nothing due, no wake-up armed.
  EXPECT_EQ(loop.frame_callbacks(), 0);
  EXPECT_LT(loop.next_wake_in(), 0.0);

  frames = 0;
  peer.send_packets({test::numbered(1), test::numbered(2, 300 * 1024), test::numbered(3)});
  peer.send_packets({test::numbered(4)});
  ASSERT_TRUE(test::run_real_until(loop, [&] { return got.size() == 4; }));
  EXPECT_EQ(got, (std::vector<int64_t>{1, 2, 3, 4}));
  EXPECT_GE(frames, 1);
  EXPECT_EQ(loop.frame_callbacks(), 0) << "the worker's decode is collected, then no more frames";
  EXPECT_LT(loop.next_wake_in(), 0.0);

  // With the keep-alive on, the only wake-up armed is the ping.
  conn.set_keepalive(true);
  EXPECT_NEAR(loop.next_wake_in(), Connection::PING_SEC, 0.1);
  conn.close(true);
}

}  // namespace
}  // namespace vorn

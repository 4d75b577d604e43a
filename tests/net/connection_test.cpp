// The server connection against a scripted loopback peer.
#include "wire/connection.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTest>

#include "connection_fixture.h"
#include "platform/config_file.h"
#include "platform/logging.h"

namespace vorn {
namespace {

using test::ConnectionTest;
using test::numbered;

// Both texts are compared exactly with what closed carries. LOST ends an attempt that got under
// way, even one that never opened, such as a refused port; CANNOT_CONNECT ends one that could not
// start.
const QString LOST = QString::fromUtf8("Соединение с сервером потеряно");
const QString CANNOT_CONNECT = QString::fromUtf8("Не удалось подключиться к серверу");
constexpr size_t KIB_100 = 100 * 1024;

TEST_F(ConnectionTest, LanguageIsTheFirstPacketOfEveryConnection) {
  // A null stored value leaves the setting unset; announced is what the peer must see. A language
  // that is not accepted, like "de", falls back to "ru".
  struct Case {
    const char* stored;
    const char* announced;
  };
  // The unset case has to come first: config_set writes to the data dir shared by the three
  // rounds, and nothing here removes the key again.
  for (Case c : {Case{nullptr, "ru"}, Case{"en", "en"}, Case{"de", "ru"}}) {
    if (c.stored) config_set("ui", "language", c.stored);
    // open_and_wait waits for opens to be exactly 1, so the counter must go back to zero before
    // the same connection is opened again.
    opens = 0;
    peer.clear_received();
    open_and_wait();
    auto packets = peer.packets();
    ASSERT_FALSE(packets.empty());
    EXPECT_EQ(packets[0].action, "SetLanguage");
    EXPECT_EQ(packets[0].payloads, Value::Array{c.announced}) << (c.stored ? c.stored : "-");
    conn.close();
  }
}

TEST_F(ConnectionTest, PacketsKeepArrivalOrderAcrossMessagesWhileBigOnesDecodeOnTheWorker) {
  open_and_wait();
  // Two messages in one frame: a 100 KiB packet, then a small one; then big/small/big mixed.
  peer.send_packets({numbered(1, KIB_100)});
  peer.send_packets({numbered(2)});
  peer.send_packets({numbered(3, KIB_100), numbered(4), numbered(5, KIB_100), numbered(6)});
  peer.send_packets({numbered(7)});
  ASSERT_TRUE(wait_for([&] { return got.size() == 7; }));
  EXPECT_EQ(numbers(), (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7}));
  // The filler is the second payload element; its full size shows that the bytes came through the
  // worker uncut.
  EXPECT_EQ(got[0].payloads[1].as_bytes().size(), KIB_100);
  EXPECT_FALSE(conn.decoding());
}

TEST_F(ConnectionTest, SmallThenLargeThenSmallInOneMessage) {
  open_and_wait();
  // Overwritten by each message the transport hands over. A single message is sent below, so it
  // keeps the frame in which that one came in.
  quint64 arrival_frame = 0;
  QObject::connect(conn.transport(), &WebsocketsClient::data,
                   [&] { arrival_frame = loop.frame_number(); });
  std::vector<bool> decoding_at_delivery;
  QObject::connect(&conn, &Connection::packet_received,
                   [&] { decoding_at_delivery.push_back(conn.decoding()); });
  peer.send_packets({numbered(1), numbered(2, KIB_100), numbered(3)});
  ASSERT_TRUE(wait_for([&] { return got.size() == 3; }));
  EXPECT_EQ(numbers(), (std::vector<int64_t>{1, 2, 3}));
  // The first at once, in the frame the message arrived, before the big one went to the
  // worker; the other two together once the worker's result was collected.
  EXPECT_EQ(got[0].frame, arrival_frame);
  EXPECT_EQ(decoding_at_delivery, (std::vector<bool>{false, false, false}));
  // Not strictly later, so the check does not depend on how long the worker takes. Packet 3 is
  // small but queues behind packet 2, hence the equal frames below.
  EXPECT_GE(got[1].frame, arrival_frame);
  EXPECT_EQ(got[2].frame, got[1].frame);
}

TEST_F(ConnectionTest, CloseDuringDecodeWaitsAndDeliversNothingMore) {
  open_and_wait();
  // Slow to decode: a long array of small numbers.
  Value::Array many(400000, Value(7));
  // The value 7 takes one byte in MessagePack, so the cost lies in building 400000 separate
  // values, unlike the 100 KiB filler, which is a single byte string.
  peer.send_packets({Packet("OnlineList", many), numbered(2)});
  peer.send_packets({numbered(3)});
  ASSERT_TRUE(wait_for([&] { return conn.decoding(); }));
  // No frame runs between this call and the checks below, so the decode has to be over by the time
  // close() returns.
  conn.close();
  EXPECT_FALSE(conn.decoding());
  EXPECT_FALSE(conn.is_open());
  // Lets real time and then frame time pass, so that a late worker result or the queued packets 2
  // and 3 would show up in got.
  QTest::qWait(50);
  loop.advance(1.0);
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(closes.isEmpty());
}

TEST_F(ConnectionTest, ListenerThatClosesStopsDeliveryOfThatMessageAndFrame) {
  open_and_wait();
  std::vector<std::string> later_listener;
  QObject::connect(&conn, &Connection::packet_received,
                   [&](const std::string& action, auto&) { later_listener.push_back(action); });
  // Subscribed after the fixture's recorder, before the later listener: runs in between.
  QObject::disconnect(&conn, &Connection::packet_received, nullptr, nullptr);
  // Takes over recording, since the disconnect above removed the fixture's recorder too. Qt calls
  // slots in the order they were connected, so this one closes before the later listener sees
  // packet 2, and that listener must still get it.
  QObject::connect(&conn, &Connection::packet_received,
                   [&](const std::string& action, const Value::Array& payloads) {
                     got.push_back({action, payloads, loop.frame_number()});
                     if (payloads[0].as_int() == 2) conn.close();
                   });
  QObject::connect(&conn, &Connection::packet_received,
                   [&](const std::string& action, auto&) { later_listener.push_back(action); });
  peer.send_packets({numbered(1), numbered(2), numbered(3)});
  peer.send_packets({numbered(4)});
  QTest::qWait(50);
  // With >= instead of ==, a packet delivered after the close fails the comparison below and shows
  // its number, rather than ending in a timeout.
  ASSERT_TRUE(wait_for([&] { return got.size() >= 2; }));
  loop.advance(0.5);
  EXPECT_EQ(numbers(), (std::vector<int64_t>{1, 2}));
  // The same packet still reaches every listener; nothing after it does.
  EXPECT_EQ(later_listener, (std::vector<std::string>{"Chat", "Chat"}));
  EXPECT_TRUE(closes.isEmpty());
}

TEST_F(ConnectionTest, PingsEveryTwentySecondsAndLostAfterFortyFiveOfSilence) {
  open_and_wait();
  peer.clear_received();
  // 60 seconds is longer than both the 20 second ping interval and the 45 second limit, so either
  // would show if it ran with keepalive off.
  loop.advance(60.0, 0.25);  // keepalive off: nothing happens
  EXPECT_EQ(conn.ping_countdown(), Connection::PING_SEC);
  EXPECT_TRUE(closes.isEmpty());

  conn.set_keepalive(true);
  struct Step {
    double seconds;
    double countdown_after;
    size_t pings;
  };
  // The peer leaves pings unanswered. Pings fall at 20 and 40 seconds, and the steps add up to
  // 44.75 of silence; the 60 seconds before keepalive do not count. Quarter seconds are exact in
  // binary, so the sums stay exact.
  for (Step step : {Step{19.75, 0.25, 0}, Step{0.25, 20.0, 1}, Step{19.75, 0.25, 1},
                    Step{0.25, 20.0, 2}, Step{4.75, 15.25, 2}}) {
    loop.advance(step.seconds, 0.25);
    EXPECT_DOUBLE_EQ(conn.ping_countdown(), step.countdown_after);
    EXPECT_TRUE(wait_for([&] { return peer.count("CompanionPing") == step.pings; }));
  }
  EXPECT_TRUE(closes.isEmpty());
  EXPECT_DOUBLE_EQ(conn.quiet_time(), 44.75);
  // Brings the silence from 44.75 to exactly 45, which ends the connection and also switches
  // keepalive off.
  loop.step(0.25);
  EXPECT_EQ(closes, QStringList{LOST});
  EXPECT_FALSE(conn.keepalive());
  EXPECT_FALSE(conn.is_open());
}

TEST_F(ConnectionTest, AnythingReceivedResetsTheSilence) {
  peer.answer_pings = true;
  open_and_wait();
  conn.set_keepalive(true);
  // Four rounds make 80 seconds, well past the 45 second limit, so the connection survives only
  // because answers reset the silence. Each round ends on a ping, and wait_for adds no frame time,
  // so quiet_time can be exactly 0.
  for (int i = 0; i < 4; ++i) {
    loop.advance(20.0, 0.25);
    ASSERT_TRUE(wait_for([&] { return conn.quiet_time() == 0.0; }));
  }
  EXPECT_TRUE(closes.isEmpty());
  EXPECT_EQ(got.size(), 4u);
}

TEST_F(ConnectionTest, CheckNowGivesTheConnectionEightSecondsAtMost) {
  struct Case {
    double quiet;
    double lost_after;
  };
  // The nearer deadline wins. After 2 quiet seconds it is 8 more, as 45 - 2 = 43 is further off;
  // after 40 it is 45 - 40 = 5.
  for (Case c : {Case{2.0, 8.0}, Case{40.0, 5.0}}) {
    closes.clear();
    opens = 0;
    open_and_wait();
    peer.clear_received();
    // Needed in both rounds, because losing the connection switches keepalive off.
    conn.set_keepalive(true);
    loop.advance(c.quiet, 0.25);
    conn.check_now();
    EXPECT_EQ(conn.ping_countdown(), Connection::PING_SEC);
    // The regular pings of the quiet time, then the one check_now sent.
    const size_t pings = static_cast<size_t>(c.quiet / Connection::PING_SEC) + 1;
    ASSERT_TRUE(wait_for([&] { return peer.count("CompanionPing") == pings; }));
    loop.advance(c.lost_after - 0.25, 0.25);
    EXPECT_TRUE(closes.isEmpty()) << c.quiet;
    loop.step(0.25);
    EXPECT_EQ(closes, QStringList{LOST}) << c.quiet;
  }
  // Neither off nor closed does it do anything.
  conn.check_now();
  EXPECT_FALSE(conn.is_open());
}

TEST_F(ConnectionTest, FailuresAndTheirReasons) {
  // The server's own words are shown as they are; a close without words is a lost connection.
  struct Case {
    const char* name;
    std::function<void(test::ScriptedPeer&)> end;
    QString reason;
  };
  const QString maintenance = QString::fromUtf8("Сервер закрыт на техническое обслуживание");
  // The last case sends one byte more than 4 MiB, which ends the connection with the plain lost
  // text.
  const std::vector<Case> cases = {
      {"reason",
       [&](auto& p) { p.close_client(QWebSocketProtocol::CloseCodeGoingAway, maintenance); },
       maintenance},
      {"no reason", [](auto& p) { p.close_client(); }, LOST},
      {"dropped", [](auto& p) { p.abort_client(); }, LOST},
      {"too big", [](auto& p) { p.send_message(QByteArray(4 * 1024 * 1024 + 1, 0)); }, LOST},
  };
  for (const Case& c : cases) {
    closes.clear();
    opens = 0;
    open_and_wait();
    c.end(peer);
    ASSERT_TRUE(wait_for([&] { return !closes.isEmpty(); })) << c.name;
    EXPECT_EQ(closes, QStringList{c.reason}) << c.name;
    EXPECT_FALSE(conn.is_open());
    // Further frames must not raise closed a second time for the same ending.
    loop.advance(1.0);
    EXPECT_EQ(closes.size(), 1) << c.name;
  }
}

TEST_F(ConnectionTest, ConnectTimeoutRefusedPortAndAnAttemptThatCannotStart) {
  {
    test::RawPeer silent;
    silent.use_for_connection();
    conn.open();
    ASSERT_TRUE(wait_for([&] { return silent.accepted(); }));
    // TCP is accepted but the connection never opens. Waiting for the accept used no frame time,
    // so the 10 second limit falls exactly on the step after these 9.75 seconds.
    loop.advance(9.75, 0.25);
    EXPECT_TRUE(closes.isEmpty());
    loop.step(0.25);
    EXPECT_EQ(closes, QStringList{LOST});
  }
  closes.clear();
  {
    quint16 port;
    {
      // Listening on port 0 makes the system pick a free port. The probe closes at the end of this
      // block, leaving a port where nobody listens.
      QTcpServer probe;
      probe.listen(QHostAddress::LocalHost, 0);
      port = probe.serverPort();
    }
    config_set("network", "port", port);
    conn.open();
    ASSERT_TRUE(wait_for([&] { return !closes.isEmpty(); }));
    EXPECT_EQ(closes, QStringList{LOST});
  }
  closes.clear();
  config_set("network", "port", 0);
  conn.open();
  loop.step(0.016);
  EXPECT_EQ(closes, QStringList{CANNOT_CONNECT});
  // opens is not reset in this test, so this covers all three attempts.
  EXPECT_EQ(opens, 0);
}

TEST_F(ConnectionTest, SendOnlyWhileOpenAndCloseRaisesNothing) {
  conn.send("CompanionPing");  // not open: silently skipped
  open_and_wait();
  conn.send("CompanionPing");
  ASSERT_TRUE(wait_for([&] { return peer.count("CompanionPing") == 1; }));
  conn.close(true);
  // The peer must have seen the client leave before the next send, which then may not raise the
  // count above 1.
  ASSERT_TRUE(wait_for([&] { return !peer.has_client(); }));
  conn.send("CompanionPing");
  loop.advance(1.0);
  EXPECT_TRUE(closes.isEmpty());
  EXPECT_EQ(peer.count("CompanionPing"), 1u);
}

TEST_F(ConnectionTest, CloseNowSendsANormalCloseAndPlainCloseMakesNoHandshake) {
  open_and_wait();
  conn.close(true);
  // -1 means the peer has seen no close yet, 1000 is the normal WebSocket close code, and 0 stands
  // for a connection that ended without a close handshake.
  ASSERT_TRUE(wait_for([&] { return peer.client_close_code() != -1; }));
  EXPECT_EQ(peer.client_close_code(), 1000);
  opens = 0;
  open_and_wait();
  conn.close();
  loop.step(0.016);  // released at the end of the frame
  ASSERT_TRUE(wait_for([&] { return peer.client_close_code() != -1; }));
  EXPECT_EQ(peer.client_close_code(), 0);
  EXPECT_TRUE(closes.isEmpty());
}

TEST_F(ConnectionTest, SetLanguageRules) {
  // A language that is not accepted is not stored at all, so the key stays absent.
  conn.set_language("de");
  EXPECT_FALSE(ConfigFile::read().has("ui", "language"));
  // Not connected: stored, and announced by the next connection.
  conn.set_language("en");
  EXPECT_EQ(Connection::language(), "en");
  open_and_wait();
  EXPECT_EQ(peer.packets()[0].payloads, Value::Array{"en"});
  conn.set_language("en");  // unchanged: nothing sent
  conn.set_language("ru");
  // One announcement of "en" on opening plus this "ru" makes 2; resending the unchanged "en" would
  // add a third.
  ASSERT_TRUE(wait_for([&] { return peer.count("SetLanguage") == 2; }));
  EXPECT_EQ(peer.packets().back().payloads, Value::Array{"ru"});
  EXPECT_EQ(Connection::language(), "ru");
  // The number replaces the stored "ru", so the "ru" read next is the fallback for a value that is
  // not text.
  config_set("ui", "language", 5);
  EXPECT_EQ(Connection::language(), "ru");
}

TEST(ConnectionConfig, ServerConfigTakesFileKeysOneByOne) {
  test::TempDataDir dir;
  Connection::ServerConfig built = Connection::server_config();
  EXPECT_EQ(built.host, VORN_SERVER_HOST);
  EXPECT_EQ(built.port, VORN_SERVER_PORT);
  EXPECT_EQ(built.tls, VORN_SERVER_TLS);
  config_set("network", "port", 9999);
  Connection::ServerConfig only_port = Connection::server_config();
  EXPECT_EQ(only_port.host, VORN_SERVER_HOST);
  EXPECT_EQ(only_port.port, 9999);
  EXPECT_EQ(only_port.tls, VORN_SERVER_TLS);
  // 2^32 + 8081 would become the plausible port 8081 if cut to 32 bits; it must be reported as -1
  // instead.
  config_set("network", "port", int64_t{4294967296} + 8081);
  EXPECT_EQ(Connection::server_config().port, -1);
  config_set("network", "host", "game.example");
  config_set("network", "tls", true);
  // The port in the file is still out of range here, yet host and tls are taken from it all the
  // same.
  Connection::ServerConfig all = Connection::server_config();
  EXPECT_EQ(all.host, "game.example");
  EXPECT_TRUE(all.tls);
}

}  // namespace
}  // namespace vorn

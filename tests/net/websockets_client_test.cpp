// The transport against real loopback peers, with the manual frame loop driving time.
#include "wire/websockets_client.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocketServer>

#include "platform/logging.h"
#include "support/scripted_peer.h"
#include "support/temp_data_dir.h"
#include "wire/client_log.h"

namespace vorn {
namespace {

// The client hangs on a manual loop, so its time moves only by the step lengths a test passes,
// while the sockets themselves run in real time. Declaring the loop before the client keeps it
// alive until the client is destroyed. Each signal leaves one string in the events list, so tests
// can compare the whole order of signals and not just the last state.
struct TransportTest : ::testing::Test {
  test::TempDataDir dir;
  FrameLoop loop{FrameLoop::Mode::Manual};
  WebsocketsClient client{&loop};
  std::vector<std::string> events;
  QList<QByteArray> data;

  void SetUp() override {
    QObject::connect(&client, &WebsocketsClient::error, [this] { events.push_back("error"); });
    QObject::connect(&client, &WebsocketsClient::connected,
                     [this] { events.push_back("connected"); });
    QObject::connect(&client, &WebsocketsClient::data, [this](const QByteArray& m) {
      events.push_back("data");
      data.append(m);
    });
    QObject::connect(&client, &WebsocketsClient::disconnected, [this](bool clean) {
      events.push_back(clean ? "disconnected clean" : "disconnected");
    });
  }

  // Frames here have zero length, so waiting on real sockets uses up none of the client's own
  // connect limit. The timeout test relies on the same arguments when it counts its ten seconds.
  bool wait_for(const std::function<bool()>& pred) { return loop.run_until(pred, 10.0, 0.0); }
  // The prefix matches both the clean and the unclean ending. Only the last event is looked at, so
  // a signal raised after the end would make this false again.
  bool ended() const { return !events.empty() && events.back().starts_with("disconnected"); }
};

TEST_F(TransportTest, OpensDeliversSendsAndReportsThePeersClose) {
  test::ScriptedPeer peer;
  AppLogCapture log;
  client.connected_to_server("127.0.0.1", peer.port());
  ASSERT_TRUE(wait_for([&] { return client.is_open() && peer.has_client(); }));
  EXPECT_TRUE(log.contains("Connected with protocol: "));
  EXPECT_EQ(client.send_packet(Packet("CompanionPing")), WebsocketsClient::SendResult::Ok);
  // An unknown action is refused before sending, so the peer must hold exactly one message below,
  // the ping.
  EXPECT_EQ(client.send_packet(Packet("NoSuchAction")), WebsocketsClient::SendResult::InvalidData);
  ASSERT_TRUE(wait_for([&] { return peer.messages().size() == 1; }));
  EXPECT_EQ(peer.messages()[0], QByteArray::fromHex("01a7000100"
                                                    "90"));

  peer.send_message("one");
  peer.send_message("two");
  // No client frame runs between the two messages and this close, so the client may find all three
  // waiting together. The Cyrillic reason has to survive the trip as UTF-8, and going away is code
  // 1001 on the wire.
  peer.close_client(QWebSocketProtocol::CloseCodeGoingAway, QString::fromUtf8("Техработы"));
  ASSERT_TRUE(wait_for([&] { return ended(); }));
  // Messages that arrived before the close are still delivered, before the close.
  EXPECT_EQ(events, (std::vector<std::string>{"connected", "data", "data", "disconnected clean"}));
  EXPECT_EQ(data, (QList<QByteArray>{"one", "two"}));
  EXPECT_EQ(client.close_code(), 1001);
  EXPECT_EQ(client.close_reason(), QString::fromUtf8("Техработы"));
  EXPECT_TRUE(log.contains("Closed code: 1001 reason: Техработы"));

  LogCapture core;
  // Once the connection has ended, a valid packet is dropped with a log line and a result of its
  // own, distinct from the one for bad data.
  EXPECT_EQ(client.send_packet(Packet("CompanionPing")), WebsocketsClient::SendResult::Unavailable);
  EXPECT_TRUE(core.contains("WebSocket: not open, packet dropped"));
}

TEST_F(TransportTest, DroppedConnectionIsNotClean) {
  test::ScriptedPeer peer;
  client.connected_to_server("127.0.0.1", peer.port());
  ASSERT_TRUE(wait_for([&] { return client.is_open() && peer.has_client(); }));
  peer.abort_client();
  ASSERT_TRUE(wait_for([&] { return ended(); }));
  EXPECT_EQ(events.back(), "disconnected");
  // Without a close from the peer there is nothing to report, which shows as -1 and an empty
  // reason.
  EXPECT_EQ(client.close_code(), -1);
  EXPECT_TRUE(client.close_reason().isEmpty());
}

TEST_F(TransportTest, CloseSeenBeforeOpenIsNotClean) {
  // Handshake and close frame arrive together: the first poll already finds the socket closed.
  test::RawPeer raw(true);
  client.connected_to_server("127.0.0.1", raw.port());
  // The client has to step until its TCP connection is accepted. After that only Qt events are
  // pumped, so the handshake completes without the client polling its socket.
  ASSERT_TRUE(loop.run_until([&] { return raw.accepted(); }, 10.0, 0.0));
  // Let the handshake and the close land without running a frame in between.
  while (!raw.handshake_done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  // Opcode 8 is a close frame. Its payload starts with the code in big-endian order, 0x03e8 =
  // 1000, followed by the reason text.
  raw.write_raw(test::RawPeer::frame(QByteArray::fromHex("03e8") + "bye", 8));
  QTest::qWait(100);
  ASSERT_TRUE(wait_for([&] { return ended(); }));
  // Even the normal code 1000 does not count as clean here, because the client never got to report
  // the connection as open.
  EXPECT_EQ(events, (std::vector<std::string>{"disconnected"}));
}

TEST_F(TransportTest, ConnectTimesOutAfterTenSecondsWithoutError) {
  test::RawPeer silent;  // accepts TCP, never answers the handshake
  AppLogCapture log;
  client.connected_to_server("127.0.0.1", silent.port());
  ASSERT_TRUE(loop.run_until([&] { return silent.accepted(); }, 10.0, 0.0));
  // 39 steps of 0.25 s reach 9.75 s, and the single step below lands on 10.0 s. Quarters are exact
  // in binary, so no rounding can move the limit to a neighbouring frame.
  loop.advance(9.75, 0.25);
  EXPECT_TRUE(events.empty());
  loop.step(0.25);
  EXPECT_EQ(events, (std::vector<std::string>{"disconnected"}));
  EXPECT_TRUE(log.contains("Connection timeout"));
  EXPECT_TRUE(client.close_reason().isEmpty());
  // A further second shows that the timeout is reported once and not again on later frames.
  loop.advance(1.0);
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(TransportTest, RefusedPortEndsAsSoonAsTheSocketCloses) {
  quint16 port;
  {
    // Listening on port 0 lets the system pick a free port. The probe closes at the end of the
    // block, so nothing listens there when the client connects.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    port = probe.serverPort();
  }
  client.connected_to_server("127.0.0.1", port);
  ASSERT_TRUE(wait_for([&] { return ended(); }));
  EXPECT_EQ(events, (std::vector<std::string>{"disconnected"}));
  // Measured in loop time, this tells a refusal noticed at once from one that merely ran into the
  // ten-second timeout.
  EXPECT_LT(loop.elapsed(), 1.0);
}

// The cases are an empty host, ports below and above the range 1 to 65535, a host that carries a
// path and query, and a host with a space. Each gets a fresh client, and the second step shows the
// error is raised once only.
TEST_F(TransportTest, AttemptThatCannotStartRaisesErrorAtTheEndOfTheFrame) {
  for (auto [host, port] : {std::pair<QString, int>{"", 8081},
                            {"127.0.0.1", 0},
                            {"127.0.0.1", 70000},
                            {"host/path?q=1", 8081},
                            {"a b", 8081}}) {
    WebsocketsClient bad(&loop);
    int errors = 0;
    QObject::connect(&bad, &WebsocketsClient::error, [&] { ++errors; });
    AppLogCapture log;
    bad.connected_to_server(host, port);
    EXPECT_EQ(errors, 0);  // not from inside the call
    loop.step(0.016);
    EXPECT_EQ(errors, 1) << host.toStdString() << ":" << port;
    EXPECT_TRUE(log.contains("Unable to connect"));
    loop.step(0.016);
    EXPECT_EQ(errors, 1);
  }
}

TEST_F(TransportTest, MessageOverTheInboundLimitEndsTheConnection) {
  test::ScriptedPeer peer;
  client.connected_to_server("127.0.0.1", peer.port());
  ASSERT_TRUE(wait_for([&] { return client.is_open() && peer.has_client(); }));
  AppLogCapture log;
  // A message of exactly the limit is still delivered. One byte more ends the connection, and the
  // data count stays at 1.
  peer.send_message(QByteArray(WebsocketsClient::INBOUND_BUFFER_SIZE, 'x'));
  ASSERT_TRUE(wait_for([&] { return data.size() == 1; }));
  EXPECT_EQ(data[0].size(), WebsocketsClient::INBOUND_BUFFER_SIZE);
  peer.send_message(QByteArray(WebsocketsClient::INBOUND_BUFFER_SIZE + 1, 'x'));
  ASSERT_TRUE(wait_for([&] { return ended(); }));
  EXPECT_EQ(events.back(), "disconnected");
  EXPECT_EQ(data.size(), 1);
  // Qt's own English text is not passed on as if the server had said it.
  EXPECT_TRUE(client.close_reason().isEmpty());
  EXPECT_TRUE(log.contains("WebSocket: message over 4194304 bytes, connection closed"));
}

TEST_F(TransportTest, StopSilencesEverythingAtOnce) {
  test::ScriptedPeer peer;
  client.connected_to_server("127.0.0.1", peer.port());
  ASSERT_TRUE(wait_for([&] { return client.is_open() && peer.has_client(); }));
  // Qt calls slots in the order they were connected, so the fixture records the first message
  // before this one stops the client. That is why one "data" is expected.
  QObject::connect(&client, &WebsocketsClient::data, [&] { client.stop(); });
  peer.send_message("a");
  peer.send_message("b");
  peer.close_client();
  // Lets both messages and the close arrive before a frame runs, so stopping during "a" has to
  // hold back events that are already there.
  QTest::qWait(100);
  loop.advance(0.5);
  EXPECT_EQ(events, (std::vector<std::string>{"connected", "data"}));
}

TEST_F(TransportTest, PerFrameBudgetRisesOnlyAfterMessagesWaitedAndFallsBackOnceCaughtUp) {
  test::ScriptedPeer peer;
  client.connected_to_server("127.0.0.1", peer.port());
  ASSERT_TRUE(wait_for([&] { return client.is_open() && peer.has_client(); }));
  for (int i = 0; i < 8; ++i) peer.send_message(QByteArray::number(i));
  // Let all eight arrive without running a frame.
  QDeadlineTimer deadline(10000);
  while (client.waiting_messages() < 8 && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  ASSERT_EQ(client.waiting_messages(), 8u);

  qint64 fake_usec = 0;
  // Replaced only after all eight messages have arrived, so the readings start from zero at the
  // first measured frame. Frames begin 90 ms apart because one that delivers a single message
  // reads the clock three times: 30, 60, 90, then 120 ms.
  client.set_clock([&] { return fake_usec += 30000; });  // 30 ms per reading
  struct Frame {
    size_t delivered_total;
    qint64 behind_since;
  };
  // Frame 1 (now 30 ms) and 2 (now 120 ms) get the normal 4 ms; frame 3 (now 210 ms) has had
  // messages waiting for 180 ms and drains the rest within the catch-up allowance.
  for (Frame f : {Frame{1, 30000}, Frame{2, 30000}, Frame{8, -1}}) {
    loop.step(0.016);
    EXPECT_EQ(static_cast<size_t>(data.size()), f.delivered_total);
    EXPECT_EQ(client.behind_since_usec(), f.behind_since);
  }
  EXPECT_EQ(data.first(), "0");
  EXPECT_EQ(data.last(), "7");
}

// A throwaway self-signed certificate for 127.0.0.1, made with the openssl tool.
struct SelfSigned {
  QTemporaryDir dir;
  QSslCertificate certificate;
  QSslKey key;
  // Returns false when the tool is missing, fails, takes over 30 seconds or leaves unreadable
  // output, and the caller then skips the test.
  bool make() {
    const QString openssl = QStandardPaths::findExecutable("openssl");
    if (openssl.isEmpty()) return false;
    QProcess p;
    // The client connects by address, so the certificate needs an IP entry among its alternative
    // names to match. The key is written without a passphrase, which lets it be loaded below
    // without one.
    p.start(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                      "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                      dir.filePath("key.pem"), "-out", dir.filePath("cert.pem")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return false;
    QFile c(dir.filePath("cert.pem")), k(dir.filePath("key.pem"));
    if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly)) return false;
    certificate = QSslCertificate(&c, QSsl::Pem);
    key = QSslKey(&k, QSsl::Rsa, QSsl::Pem);
    return !certificate.isNull() && !key.isNull();
  }
};

TEST_F(TransportTest, TlsTrustsOnlyWhatThePlatformTrusts) {
  if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS backend";
  SelfSigned self_signed;
  if (!self_signed.make()) GTEST_SKIP() << "openssl tool not available";
  QWebSocketServer server("tls", QWebSocketServer::SecureMode);
  QSslConfiguration server_tls = QSslConfiguration::defaultConfiguration();
  server_tls.setLocalCertificate(self_signed.certificate);
  server_tls.setPrivateKey(self_signed.key);
  server.setSslConfiguration(server_tls);
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));

  // The platform's default trust does not know this certificate: the handshake fails.
  LogCapture log;
  client.connected_to_server("127.0.0.1", server.serverPort(),
                             QSslConfiguration::defaultConfiguration());
  ASSERT_TRUE(wait_for([&] { return ended(); }));
  EXPECT_EQ(events, (std::vector<std::string>{"disconnected"}));
  EXPECT_TRUE(log.contains("WebSocket: certificate refused"));

  // Trusted explicitly, the same server is reached over wss.
  WebsocketsClient trusting(&loop);
  bool open = false;
  QObject::connect(&trusting, &WebsocketsClient::connected, [&] { open = true; });
  QSslConfiguration with_ca = QSslConfiguration::defaultConfiguration();
  with_ca.addCaCertificate(self_signed.certificate);
  trusting.connected_to_server("127.0.0.1", server.serverPort(), with_ca);
  EXPECT_TRUE(wait_for([&] { return open; }));
}

TEST(ClientLog, PrintsToStandardOutputOnlyWhenVerbose) {
  set_verbose(false);
  testing::internal::CaptureStdout();
  ClientLog::info("quiet line");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  set_verbose(true);
  // The routing has to be installed before the loud line, which is then expected on standard
  // output exactly once and without a prefix.
  install_log_routing();
  testing::internal::CaptureStdout();
  ClientLog::info("loud line");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "loud line\n");
  // A close reason is the server's text: it cannot add lines or terminal escapes.
  testing::internal::CaptureStdout();
  // Each control character becomes one space: the newline gives one, the carriage return and
  // escape give two, and the harmless rest "[2J" stays as text.
  ClientLog::info("Closed code: 1000 reason: bye\nwarning: forged\r\x1b[2J");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Closed code: 1000 reason: bye warning: forged  [2J\n");
  // The verbose flag is shared by the whole process, so it is put back for the tests that follow.
  set_verbose(false);
}

}  // namespace
}  // namespace vorn

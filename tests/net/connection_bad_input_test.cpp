// What a broken or hostile server can send: every bad piece is logged and dropped alone, the
// valid packets around it arrive in order, and nothing secret reaches a log line.
#include <gtest/gtest.h>

#include <QTest>

#include "connection_fixture.h"
#include "platform/config_file.h"
#include "platform/logging.h"
#include "wire/msgpack.h"

namespace vorn {
namespace {

using test::ConnectionTest;
using test::numbered;

const QString LOST = QString::fromUtf8("Соединение с сервером потеряно");

// A packet with a chosen header: version, action id, and a MessagePack payload.
QByteArray raw_packet(int version, int id, const Value& payload) {
  Bytes body = msgpack::encode(payload);
  QByteArray out;
  out += static_cast<char>(version);
  out += static_cast<char>(id & 0xFF);
  out += static_cast<char>((id >> 8) & 0xFF);
  out += static_cast<char>(body.size() & 0xFF);
  out += static_cast<char>((body.size() >> 8) & 0xFF);
  return out + QByteArray(reinterpret_cast<const char*>(body.data()), body.size());
}

TEST_F(ConnectionTest, GarbageUnknownIdsAndTruncationsAreDroppedAlone) {
  open_and_wait();
  LogCapture log;
  const QByteArray chat = test::bytes_of(numbered(0));
  peer.send_packets({numbered(1)});
  peer.send_message(QByteArray("\x07\x00", 2));             // shorter than any header
  peer.send_message(QByteArray(300, '\xff'));               // nonsense lengths
  peer.send_message(test::bytes_of(numbered(2)) +           // valid
                    raw_packet(1, 17, Value::array({9})) +  // unassigned id
                    raw_packet(2, 1, Value::array({9})) +   // unknown version
                    raw_packet(1, 9999, Value()) +          // id beyond the table
                    test::bytes_of(numbered(3)) +           // valid
                    chat.left(chat.size() - 1));            // cut short: the rest is dropped
  peer.send_message(raw_packet(1, 1, Value("not an array")) + test::bytes_of(numbered(4)));
  peer.send_message(QByteArray());
  peer.send_packets({numbered(5)});
  ASSERT_TRUE(wait_for([&] { return got.size() == 5 + 1; }));
  // A payload that is not an array arrives as an empty one.
  EXPECT_EQ(numbers(), (std::vector<int64_t>{1, 2, 3, -1, 4, 5}));
  EXPECT_TRUE(log.contains("Packet: truncated header at 0 of 2"));
  EXPECT_TRUE(log.contains("Packet: unknown action id 17"));
  EXPECT_TRUE(log.contains("Packet: unsupported protocol version 2"));
  EXPECT_TRUE(log.contains("Packet: unknown action id 9999"));
  EXPECT_TRUE(log.contains("Packet: truncated payload at"));
  EXPECT_TRUE(conn.is_open());
  EXPECT_TRUE(closes.isEmpty());
}

TEST_F(ConnectionTest, BigPacketThatFailsToDecodeDoesNotStallTheInbox) {
  open_and_wait();
  LogCapture log;
  QByteArray big_unknown = raw_packet(1, 250, Value(Bytes(40000, 1)));
  peer.send_message(test::bytes_of(numbered(1)) + big_unknown + test::bytes_of(numbered(2)));
  ASSERT_TRUE(wait_for([&] { return got.size() == 2; }));
  EXPECT_EQ(numbers(), (std::vector<int64_t>{1, 2}));
  EXPECT_TRUE(log.contains("Packet: unknown action id 250"));
}

TEST_F(ConnectionTest, TextMessagesArePassedOnAsBytes) {
  open_and_wait();
  // A text frame carrying a packet's bytes is handed on unchanged, like a binary one.
  peer.send_message(test::bytes_of(numbered(1)));
  ASSERT_TRUE(wait_for([&] { return got.size() == 1; }));
}

struct RawServerTest : ConnectionTest {
  test::RawPeer raw{true};
  void SetUp() override {
    ConnectionTest::SetUp();
    raw.use_for_connection();
  }
  void open_raw() {
    conn.open();
    ASSERT_TRUE(wait_for([&] { return opens == 1; }));
  }
};

TEST_F(RawServerTest, ServerClosingInTheMiddleOfAFrame) {
  open_raw();
  QByteArray second = test::RawPeer::frame(test::bytes_of(numbered(2, 1000)));
  raw.write_raw(test::RawPeer::frame(test::bytes_of(numbered(1))) + second.left(second.size() / 2));
  ASSERT_TRUE(wait_for([&] { return got.size() == 1; }));
  raw.close_tcp();
  ASSERT_TRUE(wait_for([&] { return !closes.isEmpty(); }));
  EXPECT_EQ(numbers(), (std::vector<int64_t>{1}));
  EXPECT_EQ(closes, QStringList{LOST});
}

TEST_F(RawServerTest, BrokenWebSocketFramingEndsTheConnection) {
  open_raw();
  AppLogCapture log;
  // Reserved opcode 3: a protocol error Qt answers by closing with its own English text,
  // which must not be shown as if the server had said it.
  raw.write_raw(test::RawPeer::frame(test::bytes_of(numbered(1))) +
                test::RawPeer::frame("junk", 3));
  ASSERT_TRUE(wait_for([&] { return !closes.isEmpty(); }));
  EXPECT_EQ(numbers(), (std::vector<int64_t>{1}));
  EXPECT_EQ(closes, QStringList{LOST});
  EXPECT_TRUE(log.contains("WebSocket: protocol error from the server"));
}

TEST_F(ConnectionTest, NoLogLineCarriesAPasswordOrToken) {
  set_verbose(true);
  AppLogCapture log;
  const std::string password = "hunter2-very-secret";
  const std::string token = "tok-3f9a1c-secret";
  config_set("account", "token", token);
  open_and_wait();
  conn.send("Login", {"demo", password});
  conn.send("NoSuchAction", {password});  // refused: its line names the action only
  peer.send_packets({Packet("AppLogin", {token}), Packet("Deny", {password})});
  peer.send_message(test::bytes_of(Packet("AppLogin", {token})).left(20));  // truncated
  peer.send_message(raw_packet(1, 17, Value::array({token})));
  ASSERT_TRUE(wait_for([&] { return got.size() == 2 && peer.count("Login") == 1; }));
  peer.close_client(QWebSocketProtocol::CloseCodeNormal, "bye");
  ASSERT_TRUE(wait_for([&] { return !closes.isEmpty(); }));
  // A damaged settings line holding the token is reported by number only.
  ConfigFile damaged;
  damaged.parse(QByteArray("[account]\ntoken=\"") + token.c_str() + "\n", "app.cfg");
  set_verbose(false);
  EXPECT_TRUE(log.contains("Connected with protocol"));
  EXPECT_TRUE(log.contains("Closed code: 1000 reason: bye"));
  for (const std::string& line : log.lines()) {
    EXPECT_EQ(line.find(password), std::string::npos) << line;
    EXPECT_EQ(line.find(token), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace vorn

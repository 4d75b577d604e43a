#pragma once

// A Connection in a private data dir, pointed at a scripted loopback peer, driven by the
// manual frame loop; records everything the listeners see.

#include <gtest/gtest.h>

#include <QStringList>
#include <string>
#include <vector>

#include "platform/frame_loop.h"
#include "support/scripted_peer.h"
#include "support/temp_data_dir.h"
#include "wire/connection.h"

namespace vorn::test {

struct Received {
  std::string action;
  Value::Array payloads;
  quint64 frame;
};

class ConnectionTest : public ::testing::Test {
 protected:
  TempDataDir dir;
  FrameLoop loop{FrameLoop::Mode::Manual};
  ScriptedPeer peer;
  Connection conn{&loop};
  std::vector<Received> got;
  QStringList closes;
  int opens = 0;

  void SetUp() override {
    peer.use_for_connection();
    QObject::connect(&conn, &Connection::opened, [this] { ++opens; });
    QObject::connect(&conn, &Connection::packet_received,
                     [this](const std::string& action, const Value::Array& payloads) {
                       got.push_back({action, payloads, loop.frame_number()});
                     });
    QObject::connect(&conn, &Connection::closed, [this](const QString& r) { closes << r; });
  }

  // Real time passes for the sockets, while frame time stands still.
  bool wait_for(const std::function<bool()>& pred, double seconds = 10.0) {
    return loop.run_until(pred, seconds, 0.0);
  }

  void open_and_wait() {
    conn.open();
    ASSERT_TRUE(wait_for([&] { return opens == 1 && peer.has_client(); }));
    ASSERT_TRUE(wait_for([&] { return peer.count("SetLanguage") == 1; }));
  }

  std::vector<std::string> actions() const {
    std::vector<std::string> out;
    for (const Received& r : got) out.push_back(r.action);
    return out;
  }

  // The first payload element of every delivered packet (the tests number their packets).
  std::vector<int64_t> numbers() const {
    std::vector<int64_t> out;
    for (const Received& r : got) out.push_back(r.payloads.empty() ? -1 : r.payloads[0].as_int(-1));
    return out;
  }
};

// A "Chat" packet numbered n, with filler bytes to reach about the given size.
inline Packet numbered(int n, size_t filler = 0) {
  return Packet("Chat", {n, Value(Bytes(filler, 0x5a))});
}

}  // namespace vorn::test

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

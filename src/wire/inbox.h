#pragma once

// The received packets of one connection, delivered strictly in arrival order.
//
// Each WebSocket message is split into packets that queue here. Small packets are decoded on
// the spot; a packet over BIG_PACKET bytes is handed to the decode step (the connection runs it
// on the worker) and everything behind it waits until complete() brings the decoded result.
// Plain C++ without Qt, so the whole path from bytes to delivered packets can be fuzzed.
// Used from one thread only (the interface thread); the hand-off target may run elsewhere.

#include <cstddef>
#include <deque>
#include <functional>
#include <variant>

#include "wire/packet.h"
#include "wire/value.h"

namespace vorn {

class Inbox {
 public:
  // Packets larger than this (header included) are decoded by the hand-off step.
  static constexpr size_t BIG_PACKET = 32768;

  // Runs on the inbox's thread (the interface thread) for every packet with a non-empty action
  // name, in arrival order. It may call clear(); nothing queued before that is delivered then.
  using Deliver = std::function<void(DecodedPacket& packet)>;
  // Runs on the inbox's thread; starts decoding the bytes elsewhere (the worker), and the
  // result must come back through complete() on the inbox's thread. The bytes are moved out
  // of the inbox: the decoder owns them alone.
  using HandOff = std::function<void(Bytes packet)>;

  // big_packet: the hand-off threshold (smaller in the fuzz target, to reach every path).
  Inbox(Deliver deliver, HandOff hand_off, size_t big_packet = BIG_PACKET);

  // Splits one message, queues its packets and delivers what can be delivered now.
  void receive(ByteView message);
  // The hand-off finished: its result takes the waiting head's place, then delivery goes on.
  void complete(DecodedPacket result);
  // Drops every queued packet (and forgets a pending hand-off).
  void clear();

  bool waiting_for_decode() const { return handed_off_; }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }

 private:
  struct HandedOff {};
  using Item = std::variant<Bytes, DecodedPacket, HandedOff>;

  void _drain();

  Deliver deliver_;
  HandOff hand_off_;
  size_t big_packet_;
  std::deque<Item> items_;
  bool handed_off_ = false;
  bool draining_ = false;
};

}  // namespace vorn

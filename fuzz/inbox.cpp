// Feeds arbitrary messages through the inbox with a hand-off step that completes at arbitrary
// points (at once, later, or never because the inbox is cleared), and checks the delivered
// packets against a plain in-order decode of the same messages.
//
// Input: byte 0 sets the hand-off threshold; then records of
//   [control] [length lo] [length hi] [length bytes of one message]
// control bit 0: the hand-off completes at once, inside the hand-off call
//         bit 1: complete a pending hand-off before this message
//         bit 2: clear the inbox before this message
//         bit 3: the next delivery clears the inbox (a listener that closes)

#include "wire/inbox.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>

#include "wire/error_log.h"
#include "wire/msgpack.h"
#include "wire/packet.h"

namespace {

struct Expected {
  std::string action;
  vorn::Bytes payload;
};

vorn::Bytes payload_bytes(const vorn::Value::Array& payloads) {
  vorn::Bytes out;
  vorn::msgpack::encode_array_to(payloads, out);
  return out;
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vorn::set_log_sink([](vorn::LogLevel, std::string_view) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t threshold = 5 + data[0] * 4;
  std::deque<Expected> expected;
  std::optional<vorn::Bytes> pending;
  bool complete_at_once = false;
  bool clear_on_delivery = false;
  vorn::Inbox* inbox_ptr = nullptr;

  vorn::Inbox inbox(
      [&](vorn::DecodedPacket& packet) {
        check(!packet.action.empty());
        check(!expected.empty());
        check(packet.action == expected.front().action);
        check(payload_bytes(packet.payloads) == expected.front().payload);
        expected.pop_front();
        if (clear_on_delivery) {
          clear_on_delivery = false;
          inbox_ptr->clear();
          pending.reset();
          expected.clear();
        }
      },
      [&](vorn::Bytes packet) {
        check(packet.size() > threshold);
        check(!pending);
        if (complete_at_once) {
          inbox_ptr->complete(vorn::from_bytes(packet));
        } else {
          pending = std::move(packet);
        }
      },
      threshold);
  inbox_ptr = &inbox;

  auto complete_pending = [&] {
    if (!pending) return;
    vorn::Bytes bytes = std::move(*pending);
    pending.reset();
    inbox.complete(vorn::from_bytes(bytes));
  };

  size_t at = 1;
  while (at + 3 <= size) {
    const uint8_t control = data[at];
    size_t length = data[at + 1] | (data[at + 2] << 8);
    at += 3;
    length = std::min(length, size - at);
    const vorn::ByteView message(data + at, length);
    at += length;

    complete_at_once = control & 1;
    if (control & 2) complete_pending();
    if (control & 4) {
      inbox.clear();
      pending.reset();
      expected.clear();
    }
    clear_on_delivery = control & 8;
    for (const vorn::Bytes& piece : vorn::split_frame(message)) {
      vorn::DecodedPacket packet = vorn::from_bytes(piece);
      if (!packet.action.empty())
        expected.push_back({packet.action, payload_bytes(packet.payloads)});
    }
    inbox.receive(message);
    check(inbox.waiting_for_decode() == pending.has_value());
  }
  clear_on_delivery = false;
  while (pending) complete_pending();
  check(expected.empty());
  check(inbox.empty());
  return 0;
}

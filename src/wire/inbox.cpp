#include "wire/inbox.h"

#include <utility>

namespace vorn {

Inbox::Inbox(Deliver deliver, HandOff hand_off, size_t big_packet)
    : deliver_(std::move(deliver)), hand_off_(std::move(hand_off)), big_packet_(big_packet) {}

void Inbox::receive(ByteView message) {
  for (Bytes& packet : split_frame(message)) items_.emplace_back(std::move(packet));
  _drain();
}

void Inbox::complete(DecodedPacket result) {
  if (!handed_off_) return;
  handed_off_ = false;
  if (!items_.empty() && std::holds_alternative<HandedOff>(items_.front()))
    items_.front() = std::move(result);
  _drain();
}

void Inbox::clear() {
  items_.clear();
  handed_off_ = false;
}

void Inbox::_drain() {
  // A listener that triggers more input while a packet is delivered must not start a second
  // drain; the outer loop picks the new items up in order.
  if (draining_) return;
  draining_ = true;
  while (!items_.empty() && !handed_off_) {
    Item& head = items_.front();
    if (auto* bytes = std::get_if<Bytes>(&head); bytes && bytes->size() > big_packet_) {
      Bytes packet = std::move(*bytes);
      head = HandedOff{};
      handed_off_ = true;
      // A hand-off that completes at once has already replaced the head; go on with it.
      hand_off_(std::move(packet));
      continue;
    }
    DecodedPacket packet = std::holds_alternative<Bytes>(head)
                               ? from_bytes(std::get<Bytes>(head))
                               : std::move(std::get<DecodedPacket>(head));
    items_.pop_front();
    if (!packet.action.empty()) deliver_(packet);
  }
  draining_ = false;
}

}  // namespace vorn

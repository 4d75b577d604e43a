// Splits arbitrary bytes as one WebSocket message and reads every packet in it. A packet that
// reads must send again and read back as the same action and payload.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "wire/error_log.h"
#include "wire/msgpack.h"
#include "wire/packet.h"

namespace {

vorn::Bytes payload_bytes(const vorn::Value::Array& payloads) {
  vorn::Bytes out;
  vorn::msgpack::encode_array_to(payloads, out);
  return out;
}

void check_packet(vorn::ByteView piece) {
  const vorn::DecodedPacket packet = vorn::from_bytes(piece);
  if (packet.action.empty()) return;
  const vorn::Bytes payload = payload_bytes(packet.payloads);
  // The payload decodes again to the same value (compared as bytes, NaN included).
  const vorn::Value again = vorn::msgpack::decode(payload);
  if (!again.is_array() || payload_bytes(again.as_array()) != payload) std::abort();

  const vorn::Bytes resent = vorn::Packet(packet.action, packet.payloads).to_bytes();
  if (resent.empty()) std::abort();
  const vorn::DecodedPacket back = vorn::from_bytes(resent);
  if (back.action != packet.action || payload_bytes(back.payloads) != payload) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vorn::set_log_sink([](vorn::LogLevel, std::string_view) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vorn::ByteView message(data, size);
  size_t total = 0;
  for (const vorn::Bytes& piece : vorn::split_frame(message)) {
    total += piece.size();
    check_packet(piece);
  }
  if (total > size) std::abort();
  return 0;
}

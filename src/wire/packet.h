#pragma once

// One protocol message: an action name and a payload array, its frame layout, the split of a
// WebSocket message into packets, and the action table shared with the game's other clients.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wire/value.h"

namespace vorn {

inline constexpr int PROTOCOL_VERSION = 1;
inline constexpr int HEADER_SIZE = 5;
inline constexpr int EXTENDED_HEADER_SIZE = 9;
inline constexpr int EXTENDED_LENGTH = 65535;
inline constexpr int64_t MAX_PAYLOAD_SIZE = 16777216;
inline constexpr int ACTION_ID_TARGET = 13;
inline constexpr int ACTION_ID_MODELDELTA_POS = 15;

struct Packet {
  std::string action;
  Value::Array payloads;

  Packet() = default;
  Packet(std::string action_name, Value::Array payload_array = {})
      : action(std::move(action_name)), payloads(std::move(payload_array)) {}

  // Bytes of one complete packet, or empty when it cannot be sent (logged).
  Bytes to_bytes() const;
};

struct DecodedPacket {
  std::string action;  // empty when the packet must be dropped
  Value::Array payloads;
};

// One complete packet each, in message order; a truncation stops the split (logged).
std::vector<Bytes> split_frame(ByteView message);
// Safe on the worker thread.
DecodedPacket from_bytes(ByteView packet);
// (payload start, payload end) for the packet at offset, or (-1, -1) when the extended header
// is cut off. The caller guarantees at least 5 bytes from offset.
std::pair<int64_t, int64_t> payload_bounds(ByteView bytes, size_t offset);

// The action table: 259 pairs, both directions. ID_TO_ACTION holds an empty name at the ids
// that are not assigned; ACTION_TO_ID is sorted by name.
inline constexpr int MAX_ACTION_ID = 267;
inline constexpr size_t ACTION_TABLE_SIZE = 259;
extern const std::array<std::string_view, MAX_ACTION_ID + 1> ID_TO_ACTION;
extern const std::array<std::pair<std::string_view, int>, ACTION_TABLE_SIZE> ACTION_TO_ID;

// -1 / empty when absent.
int action_id(std::string_view action);
std::string_view action_name(int id);
// Every (id, name) pair in id order.
const std::vector<std::pair<int, std::string_view>>& action_table();

}  // namespace vorn

#pragma once

// MessagePack encoding and decoding of payload values. Free functions, safe on any thread
// (the worker decodes big packets; each thread encodes in its own scratch buffer). The
// encoder always picks the smallest form; the decoder never reads past the end of its input.

#include "wire/value.h"

namespace vorn::msgpack {

Bytes encode(const Value& value);
// Appends the encoding of value to out.
void encode_to(const Value& value, Bytes& out);
// Appends the encoding of an array without wrapping it in a Value first (packet payloads).
void encode_array_to(const Value::Array& items, Bytes& out);

// Reads one value from the start of the input; bytes after it are ignored. A value cut off
// by the end of the input reads as null and ends the enclosing containers, which keep what
// was read before it (a map entry whose key is cut off is left out). Truncation is not
// logged; unsupported type bytes and nesting beyond MAX_DEPTH are. Strings keep their bytes
// as sent, even when they are not valid UTF-8.
Value decode(ByteView bytes);
inline Value decode(const Bytes& bytes) {
  return decode(ByteView(bytes));
}

// Nesting deeper than this is cut off with a log line.
inline constexpr int MAX_DEPTH = 256;

}  // namespace vorn::msgpack

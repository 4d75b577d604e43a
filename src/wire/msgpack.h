#pragma once

// MessagePack encoding and decoding of payload values. Free functions without state, safe
// on any thread (the worker decodes big packets). The encoder always picks the smallest
// form; the decoder never reads past the end of its input.

#include "wire/value.h"

namespace vorn::msgpack {

Bytes encode(const Value& value);
// Appends the encoding of value to out.
void encode_to(const Value& value, Bytes& out);

// Reads one value from the start of the input; bytes after it are ignored.
Value decode(ByteView bytes);
inline Value decode(const Bytes& bytes) { return decode(ByteView(bytes)); }

// Nesting deeper than this is cut off with a log line.
inline constexpr int MAX_DEPTH = 256;

}  // namespace vorn::msgpack

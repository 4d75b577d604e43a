#include "wire/msgpack.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "wire/error_log.h"

namespace vorn::msgpack {

namespace {

// ---- sizes ----

size_t int_size(int64_t n) {
  if (n >= 0) {
    if (n <= 127) return 1;
    if (n <= 0xFF) return 2;
    if (n <= 0xFFFF) return 3;
    if (n <= 0xFFFFFFFFll) return 5;
    return 9;
  }
  if (n >= -32) return 1;
  if (n >= -128) return 2;
  if (n >= -32768) return 3;
  if (n >= -2147483648ll) return 5;
  return 9;
}

size_t str_header_size(size_t n) {
  if (n < 32) return 1;
  if (n < 256) return 2;
  if (n < 65536) return 3;
  return 5;
}

size_t bin_header_size(size_t n) {
  if (n < 256) return 2;
  if (n < 65536) return 3;
  return 5;
}

size_t container_header_size(size_t n) {
  if (n < 16) return 1;
  if (n < 65536) return 3;
  return 5;
}

size_t value_size(const Value& v);

size_t array_size(const Value::Array& items) {
  size_t total = container_header_size(items.size());
  for (const Value& item : items) total += value_size(item);
  return total;
}

size_t value_size(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null:
    case Value::Kind::Bool:
      return 1;
    case Value::Kind::Int:
      return int_size(v.as_int());
    case Value::Kind::Real:
      return 9;
    case Value::Kind::String:
      return str_header_size(v.as_str().size()) + v.as_str().size();
    case Value::Kind::Bytes:
      return bin_header_size(v.as_bytes().size()) + v.as_bytes().size();
    case Value::Kind::Array:
      return array_size(v.as_array());
    case Value::Kind::Map: {
      const Value::Map& map = v.as_map();
      size_t total = container_header_size(map.size());
      for (const auto& [key, item] : map) total += value_size(key) + value_size(item);
      return total;
    }
  }
  return 1;
}

// ---- writing into a buffer sized in advance ----

class Writer {
 public:
  explicit Writer(uint8_t* at) : p_(at) {}

  void value(const Value& v) {
    // Every kind of Value has a MessagePack form, so nothing is ever written as a stand-in.
    switch (v.kind()) {
      case Value::Kind::Null:
        put8(0xC0);
        break;
      case Value::Kind::Bool:
        put8(v.as_bool() ? 0xC3 : 0xC2);
        break;
      case Value::Kind::Int:
        integer(v.as_int());
        break;
      case Value::Kind::Real:
        put8(0xCB);
        put64(std::bit_cast<uint64_t>(v.as_real()));
        break;
      case Value::Kind::String:
        str(v.as_str());
        break;
      case Value::Kind::Bytes:
        bin(v.as_bytes());
        break;
      case Value::Kind::Array:
        array(v.as_array());
        break;
      case Value::Kind::Map:
        map(v.as_map());
        break;
    }
  }

  void array(const Value::Array& items) {
    container_header(items.size(), 0x90, 0xDC);
    for (const Value& item : items) value(item);
  }

  uint8_t* position() const { return p_; }

 private:
  void integer(int64_t n) {
    if (n >= 0) {
      if (n <= 127) {
        put8(static_cast<uint8_t>(n));
      } else if (n <= 0xFF) {
        put8(0xCC);
        put8(static_cast<uint8_t>(n));
      } else if (n <= 0xFFFF) {
        put8(0xCD);
        put16(static_cast<uint16_t>(n));
      } else if (n <= 0xFFFFFFFFll) {
        put8(0xCE);
        put32(static_cast<uint32_t>(n));
      } else {
        put8(0xD3);  // the uint 64 form is never written
        put64(static_cast<uint64_t>(n));
      }
      return;
    }
    if (n >= -32) {
      put8(static_cast<uint8_t>(n));
    } else if (n >= -128) {
      put8(0xD0);
      put8(static_cast<uint8_t>(n));
    } else if (n >= -32768) {
      put8(0xD1);
      put16(static_cast<uint16_t>(n));
    } else if (n >= -2147483648ll) {
      put8(0xD2);
      put32(static_cast<uint32_t>(n));
    } else {
      put8(0xD3);
      put64(static_cast<uint64_t>(n));
    }
  }

  void str(const std::string& s) {
    const size_t n = s.size();
    if (n < 32) {
      put8(static_cast<uint8_t>(0xA0 | n));
    } else if (n < 256) {
      put8(0xD9);
      put8(static_cast<uint8_t>(n));
    } else if (n < 65536) {
      put8(0xDA);
      put16(static_cast<uint16_t>(n));
    } else {
      put8(0xDB);
      put32(static_cast<uint32_t>(n));
    }
    raw(s.data(), n);
  }

  void bin(const Bytes& b) {
    const size_t n = b.size();
    if (n < 256) {
      put8(0xC4);
      put8(static_cast<uint8_t>(n));
    } else if (n < 65536) {
      put8(0xC5);
      put16(static_cast<uint16_t>(n));
    } else {
      put8(0xC6);
      put32(static_cast<uint32_t>(n));
    }
    raw(b.data(), n);
  }

  void map(const Value::Map& m) {
    container_header(m.size(), 0x80, 0xDE);
    for (const auto& [key, item] : m) {
      value(key);
      value(item);
    }
  }

  // fix_tag | n below 16, else the 16-bit form (tag16) or the 32-bit one (tag16 + 1).
  void container_header(size_t n, uint8_t fix_tag, uint8_t tag16) {
    if (n < 16) {
      put8(static_cast<uint8_t>(fix_tag | n));
    } else if (n < 65536) {
      put8(tag16);
      put16(static_cast<uint16_t>(n));
    } else {
      put8(static_cast<uint8_t>(tag16 + 1));
      put32(static_cast<uint32_t>(n));
    }
  }

  void put8(uint8_t b) { *p_++ = b; }
  void put16(uint16_t n) {
    p_[0] = static_cast<uint8_t>(n >> 8);
    p_[1] = static_cast<uint8_t>(n);
    p_ += 2;
  }
  void put32(uint32_t n) {
    n = __builtin_bswap32(n);
    std::memcpy(p_, &n, 4);
    p_ += 4;
  }
  void put64(uint64_t n) {
    n = __builtin_bswap64(n);
    std::memcpy(p_, &n, 8);
    p_ += 8;
  }
  void raw(const void* data, size_t n) {
    if (n) std::memcpy(p_, data, n);
    p_ += n;
  }

  uint8_t* p_;
};

// ---- reading ----

// Reads straight into Values. A value cut off by the end of the input reads as null and
// stops every enclosing container, as does nesting beyond MAX_DEPTH; what was read before
// the stop is kept.
class Reader {
 public:
  Reader(const uint8_t* begin, const uint8_t* end) : p_(begin), end_(end) {}

  Value value() {
    if (p_ == end_) return cut_off();
    const uint8_t b = *p_++;
    if (b <= 0x7F) return Value(static_cast<int64_t>(b));
    if (b >= 0xE0) return Value(static_cast<int64_t>(b) - 256);
    if (b < 0x90) return map(b & 0x0F);
    if (b < 0xA0) return array(b & 0x0F);
    if (b < 0xC0) return str(b & 0x1F);
    switch (b) {
      case 0xC0:
        return Value();
      case 0xC2:
        return Value(false);
      case 0xC3:
        return Value(true);
      case 0xC4:
        return has(1) ? bin(get8()) : cut_off();
      case 0xC5:
        return has(2) ? bin(get16()) : cut_off();
      case 0xC6:
        return has(4) ? bin(get32()) : cut_off();
      case 0xCA:
        return has(4) ? Value(static_cast<double>(std::bit_cast<float>(get32()))) : cut_off();
      case 0xCB:
        return has(8) ? Value(std::bit_cast<double>(get64())) : cut_off();
      case 0xCC:
        return has(1) ? Value(static_cast<int64_t>(get8())) : cut_off();
      case 0xCD:
        return has(2) ? Value(static_cast<int64_t>(get16())) : cut_off();
      case 0xCE:
        return has(4) ? Value(static_cast<int64_t>(get32())) : cut_off();
      case 0xCF:
        return has(8) ? uint64(get64()) : cut_off();
      case 0xD0:
        return has(1) ? Value(static_cast<int64_t>(static_cast<int8_t>(get8()))) : cut_off();
      case 0xD1:
        return has(2) ? Value(static_cast<int64_t>(static_cast<int16_t>(get16()))) : cut_off();
      case 0xD2:
        return has(4) ? Value(static_cast<int64_t>(static_cast<int32_t>(get32()))) : cut_off();
      case 0xD3:
        return has(8) ? Value(static_cast<int64_t>(get64())) : cut_off();
      case 0xD9:
        return has(1) ? str(get8()) : cut_off();
      case 0xDA:
        return has(2) ? str(get16()) : cut_off();
      case 0xDB:
        return has(4) ? str(get32()) : cut_off();
      case 0xDC:
        return has(2) ? array(get16()) : cut_off();
      case 0xDD:
        return has(4) ? array(get32()) : cut_off();
      case 0xDE:
        return has(2) ? map(get16()) : cut_off();
      case 0xDF:
        return has(4) ? map(get32()) : cut_off();
      default:
        // Extension types and 0xC1: the next byte is read as the next value.
        log_errorf("MsgPack: unsupported type byte 0x%02X", b);
        return Value();
    }
  }

 private:
  Value cut_off() {
    stopped_ = true;
    p_ = end_;
    return Value();
  }

  bool has(size_t n) const { return static_cast<size_t>(end_ - p_) >= n; }
  size_t remaining() const { return static_cast<size_t>(end_ - p_); }

  uint8_t get8() { return *p_++; }
  uint16_t get16() {
    const uint16_t n = static_cast<uint16_t>((p_[0] << 8) | p_[1]);
    p_ += 2;
    return n;
  }
  uint32_t get32() {
    uint32_t n;
    std::memcpy(&n, p_, 4);
    p_ += 4;
    return __builtin_bswap32(n);
  }
  uint64_t get64() {
    uint64_t n;
    std::memcpy(&n, p_, 8);
    p_ += 8;
    return __builtin_bswap64(n);
  }

  Value uint64(uint64_t n) {
    if (n > static_cast<uint64_t>(INT64_MAX)) {
      log_error("MsgPack: uint64 above INT64_MAX is not supported");
      return Value();
    }
    return Value(static_cast<int64_t>(n));
  }

  // Strings keep their bytes as they are, valid UTF-8 or not: nothing the server sent is lost.
  Value str(size_t n) {
    if (n == 0) return Value(std::string());
    if (!has(n)) return cut_off();
    Value v(std::string(reinterpret_cast<const char*>(p_), n));
    p_ += n;
    return v;
  }

  Value bin(size_t n) {
    if (n == 0) return Value(Bytes());
    if (!has(n)) return cut_off();
    Value v(Bytes(p_, p_ + n));
    p_ += n;
    return v;
  }

  bool enter() {
    if (depth_ < MAX_DEPTH) {
      ++depth_;
      return true;
    }
    log_errorf("MsgPack: nesting deeper than %d levels, rest of the input ignored", MAX_DEPTH);
    cut_off();
    return false;
  }

  Value array(size_t n) {
    if (!enter()) return Value();
    Value::Array items;
    // Each element takes at least one byte, so a huge announced count cannot allocate more
    // than the input could hold.
    items.reserve(std::min(n, remaining()));
    for (size_t i = 0; i < n && !stopped_; ++i) items.push_back(value());
    --depth_;
    return Value(std::move(items));
  }

  Value map(size_t n) {
    if (!enter()) return Value();
    Value::Map entries;
    entries.reserve(std::min(n, remaining() / 2));
    for (size_t i = 0; i < n && !stopped_; ++i) {
      Value key = value();
      if (stopped_) break;  // an entry without a whole key is dropped
      Value item = value();
      entries.append_unchecked(std::move(key), std::move(item));
    }
    entries.dedupe();
    --depth_;
    return Value(std::move(entries));
  }

  const uint8_t* p_;
  const uint8_t* end_;
  int depth_ = 0;
  bool stopped_ = false;
};

}  // namespace

size_t encoded_size(const Value& value) {
  return value_size(value);
}
size_t encoded_size(const Value::Array& items) {
  return array_size(items);
}

void encode_to(const Value& value, Bytes& out) {
  const size_t start = out.size();
  out.resize(start + value_size(value));
  Writer(out.data() + start).value(value);
}

void encode_array_to(const Value::Array& items, Bytes& out) {
  const size_t start = out.size();
  out.resize(start + array_size(items));
  Writer(out.data() + start).array(items);
}

Bytes encode(const Value& value) {
  Bytes out;
  encode_to(value, out);
  return out;
}

Value decode(ByteView bytes) {
  if (bytes.empty()) {
    log_error("MsgPack: empty input");
    return Value();
  }
  return Reader(bytes.data(), bytes.data() + bytes.size()).value();
}

}  // namespace vorn::msgpack

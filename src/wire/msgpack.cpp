#include "wire/msgpack.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "wire/error_log.h"

namespace vorn::msgpack {

namespace {

// ---- writing ----

// The encoder writes into a per-thread scratch buffer that keeps its size between calls, in
// one pass, and hands out an exact copy: no size pass, no regrowth or page faults in steady
// state. A scratch grown past this is released after the call.
constexpr size_t SCRATCH_KEEP = 4u << 20;

Bytes& scratch() {
  thread_local Bytes buffer;
  return buffer;
}

class Writer {
 public:
  // Writes from the start of buf, using all of its size as room.
  explicit Writer(Bytes& buf) : buf_(buf), p_(buf.data()), limit_(buf.data() + buf.size()) {}

  ByteView written() const { return ByteView(buf_.data(), static_cast<size_t>(p_ - buf_.data())); }

  void value(const Value& v) {
    // Every kind of Value has a MessagePack form, so nothing is ever written as a stand-in.
    switch (v.kind()) {
      case Value::Kind::Null:
        scalar8(0xC0);
        break;
      case Value::Kind::Bool:
        scalar8(v.as_bool() ? 0xC3 : 0xC2);
        break;
      case Value::Kind::Int:
        ensure(9);
        integer(v.as_int());
        break;
      case Value::Kind::Real:
        ensure(9);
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

 private:
  void ensure(size_t n) {
    if (static_cast<size_t>(limit_ - p_) < n) grow(n);
  }

  void grow(size_t n) {
    const size_t used = static_cast<size_t>(p_ - buf_.data());
    buf_.resize(std::max({used + n, buf_.size() * 2, size_t{256}}));
    p_ = buf_.data() + used;
    limit_ = buf_.data() + buf_.size();
  }

  void scalar8(uint8_t b) {
    ensure(1);
    put8(b);
  }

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
    ensure(5 + n);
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
    ensure(5 + n);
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
    ensure(5);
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

  Bytes& buf_;
  uint8_t* p_;
  uint8_t* limit_;
};

// ---- reading ----

// Reads straight into Values: every value is built in the slot it ends up in. A value cut off
// by the end of the input reads as null and stops every enclosing container, as does nesting
// beyond MAX_DEPTH; what was read before the stop is kept.
class Reader {
 public:
  Reader(const uint8_t* begin, const uint8_t* end) : p_(begin), end_(end) {}

  // slot is null on entry and stays null for a value that cannot be read.
  void value(Value& slot) {
    if (p_ == end_) return cut_off();
    const uint8_t b = *p_++;
    if (b <= 0x7F) return integer(slot, b);
    if (b >= 0xE0) return integer(slot, static_cast<int64_t>(b) - 256);
    if (b < 0x90) return map(slot, b & 0x0F);
    if (b < 0xA0) return array(slot, b & 0x0F);
    if (b < 0xC0) return str(slot, b & 0x1F);
    switch (b) {
      case 0xC0:
        return;
      case 0xC2:
        slot.emplace<bool>(false);
        return;
      case 0xC3:
        slot.emplace<bool>(true);
        return;
      case 0xC4:
        return has(1) ? bin(slot, get8()) : cut_off();
      case 0xC5:
        return has(2) ? bin(slot, get16()) : cut_off();
      case 0xC6:
        return has(4) ? bin(slot, get32()) : cut_off();
      case 0xCA:
        if (!has(4)) return cut_off();
        slot.emplace<double>(static_cast<double>(std::bit_cast<float>(get32())));
        return;
      case 0xCB:
        if (!has(8)) return cut_off();
        slot.emplace<double>(std::bit_cast<double>(get64()));
        return;
      case 0xCC:
        return has(1) ? integer(slot, get8()) : cut_off();
      case 0xCD:
        return has(2) ? integer(slot, get16()) : cut_off();
      case 0xCE:
        return has(4) ? integer(slot, get32()) : cut_off();
      case 0xCF:
        return has(8) ? uint64(slot, get64()) : cut_off();
      case 0xD0:
        return has(1) ? integer(slot, static_cast<int8_t>(get8())) : cut_off();
      case 0xD1:
        return has(2) ? integer(slot, static_cast<int16_t>(get16())) : cut_off();
      case 0xD2:
        return has(4) ? integer(slot, static_cast<int32_t>(get32())) : cut_off();
      case 0xD3:
        return has(8) ? integer(slot, static_cast<int64_t>(get64())) : cut_off();
      case 0xD9:
        return has(1) ? str(slot, get8()) : cut_off();
      case 0xDA:
        return has(2) ? str(slot, get16()) : cut_off();
      case 0xDB:
        return has(4) ? str(slot, get32()) : cut_off();
      case 0xDC:
        return has(2) ? array(slot, get16()) : cut_off();
      case 0xDD:
        return has(4) ? array(slot, get32()) : cut_off();
      case 0xDE:
        return has(2) ? map(slot, get16()) : cut_off();
      case 0xDF:
        return has(4) ? map(slot, get32()) : cut_off();
      default:
        // Extension types and 0xC1: the next byte is read as the next value.
        log_errorf("MsgPack: unsupported type byte 0x%02X", b);
        return;
    }
  }

 private:
  void cut_off() {
    stopped_ = true;
    p_ = end_;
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

  static void integer(Value& slot, int64_t n) { slot.emplace<int64_t>(n); }

  static void uint64(Value& slot, uint64_t n) {
    if (n > static_cast<uint64_t>(INT64_MAX)) {
      log_error("MsgPack: uint64 above INT64_MAX is not supported");
      return;
    }
    slot.emplace<int64_t>(static_cast<int64_t>(n));
  }

  // Strings keep their bytes as they are, valid UTF-8 or not: nothing the server sent is lost.
  void str(Value& slot, size_t n) {
    if (!has(n)) return cut_off();
    slot.emplace<std::string>(reinterpret_cast<const char*>(p_), n);
    p_ += n;
  }

  void bin(Value& slot, size_t n) {
    if (!has(n)) return cut_off();
    slot.emplace<Bytes>(p_, p_ + n);
    p_ += n;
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

  void array(Value& slot, size_t n) {
    if (!enter()) return;
    Value::Array& items = slot.emplace<Value::Array>();
    // Each element takes at least one byte, so a huge announced count cannot allocate more
    // than the input could hold.
    items.reserve(std::min(n, remaining()));
    for (size_t i = 0; i < n && !stopped_; ++i) value(items.emplace_back());
    --depth_;
  }

  void map(Value& slot, size_t n) {
    if (!enter()) return;
    Value::Map& entries = slot.emplace<Value::Map>();
    entries.reserve(std::min(n, remaining() / 2));
    for (size_t i = 0; i < n && !stopped_; ++i) {
      ValueMap::Entry& entry = entries.append_unchecked();
      value(entry.first);
      if (stopped_) {
        entries.drop_last();  // an entry without a whole key is dropped
        break;
      }
      value(entry.second);
    }
    entries.dedupe();
    --depth_;
  }

  const uint8_t* p_;
  const uint8_t* end_;
  int depth_ = 0;
  bool stopped_ = false;
};

template <typename Write>
void encode_with(Bytes& out, Write write) {
  Bytes& buf = scratch();
  Writer writer(buf);
  write(writer);
  const ByteView written = writer.written();
  out.insert(out.end(), written.begin(), written.end());
  if (buf.size() > SCRATCH_KEEP) Bytes().swap(buf);
}

}  // namespace

void encode_to(const Value& value, Bytes& out) {
  encode_with(out, [&value](Writer& w) { w.value(value); });
}

void encode_array_to(const Value::Array& items, Bytes& out) {
  encode_with(out, [&items](Writer& w) { w.array(items); });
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
  Value result;
  Reader(bytes.data(), bytes.data() + bytes.size()).value(result);
  return result;
}

}  // namespace vorn::msgpack

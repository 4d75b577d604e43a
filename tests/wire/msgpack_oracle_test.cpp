// Our codec against msgpack-cxx, an independent implementation, in both directions.

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <msgpack.hpp>
#include <random>

#include "hex.h"
#include "wire/error_log.h"
#include "wire/msgpack.h"

namespace oracle = ::msgpack;

namespace vorn {
namespace {

using test::to_hex;

// ---- conversions through msgpack-cxx ----

Value from_oracle(const oracle::object& o) {
  // Each msgpack-cxx type becomes the matching Value, and containers call back into this function
  // for their items. Items keep the order they had in the bytes, so a later comparison also sees a
  // codec that reorders an array.
  switch (o.type) {
    case oracle::type::NIL:
      return Value();
    case oracle::type::BOOLEAN:
      return Value(o.via.boolean);
    case oracle::type::POSITIVE_INTEGER:
      // A larger number would turn negative in the cast below, so it is reported here and not left
      // to show up as an odd mismatch.
      EXPECT_LE(o.via.u64, static_cast<uint64_t>(INT64_MAX));
      return Value(static_cast<int64_t>(o.via.u64));
    case oracle::type::NEGATIVE_INTEGER:
      return Value(o.via.i64);
    case oracle::type::FLOAT32:
    case oracle::type::FLOAT64:
      // msgpack-cxx widens a float 32 to a double on reading, so both float forms are read from
      // f64.
      return Value(o.via.f64);
    case oracle::type::STR:
      // Built from pointer and size, because the text is not zero-terminated and may hold zero
      // bytes.
      return Value(std::string(o.via.str.ptr, o.via.str.size));
    case oracle::type::BIN: {
      const auto* p = reinterpret_cast<const uint8_t*>(o.via.bin.ptr);
      return Value(Bytes(p, p + o.via.bin.size));
    }
    case oracle::type::ARRAY: {
      Value::Array items;
      for (uint32_t i = 0; i < o.via.array.size; ++i)
        items.push_back(from_oracle(o.via.array.ptr[i]));
      return Value(std::move(items));
    }
    case oracle::type::MAP: {
      Value::Map map;
      for (uint32_t i = 0; i < o.via.map.size; ++i)
        map.append_unchecked(from_oracle(o.via.map.ptr[i].key), from_oracle(o.via.map.ptr[i].val));
      return Value(std::move(map));
    }
    default:
      // Extension types land here. The failure is non-fatal, and the null lets the outer
      // containers finish converting.
      ADD_FAILURE() << "unexpected msgpack-cxx type " << o.type;
      return Value();
  }
}

// The handle owns the memory the object tree points into, so the tree is turned into a Value, with
// its own strings and bytes, before the handle goes out of scope.
Value oracle_unpack(const Bytes& bytes) {
  oracle::object_handle handle =
      oracle::unpack(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return from_oracle(handle.get());
}

// Packs with msgpack-cxx; reals that a single holds exactly go out as float 32 when asked, so
// the decoder meets that form too.
void write_float64(oracle::sbuffer& buffer, double d) {
  // MessagePack stores numbers with the highest byte first, so the bits are swapped on a
  // little-endian host. For 2.0 the bits are 0x4000000000000000 and the output is CB 40 followed
  // by seven zero bytes.
  const uint64_t bits = __builtin_bswap64(std::bit_cast<uint64_t>(d));
  const char tag = static_cast<char>(0xCB);
  buffer.write(&tag, 1);
  buffer.write(reinterpret_cast<const char*>(&bits), 8);
}

// Appends one value to the buffer; for a container that is the header with its count, then the
// items through recursion. The order of the writes is the format itself, so nothing else may be
// written between a header and its body.
void oracle_pack(oracle::sbuffer& buffer, const Value& v, bool singles) {
  oracle::packer<oracle::sbuffer> pk(&buffer);
  switch (v.kind()) {
    case Value::Kind::Null:
      pk.pack_nil();
      break;
    case Value::Kind::Bool:
      v.as_bool() ? pk.pack_true() : pk.pack_false();
      break;
    case Value::Kind::Int:
      // Despite its name this picks the shortest form that holds the number: 5 takes one byte, not
      // nine.
      pk.pack_int64(v.as_int());
      break;
    case Value::Kind::Real: {
      // msgpack-cxx turns whole-number reals into integers; the float 64 form is written as
      // it stands for those, so a real stays a real.
      const double d = v.as_real();
      // An infinity equals its own trunc, so isfinite keeps it out of the whole numbers. -0.0 does
      // count as whole and keeps its sign through write_float64, where an integer 0 would lose it.
      const bool whole = std::isfinite(d) && d == std::trunc(d);
      // The value must survive the trip through float unchanged: 1.5 does, while 3.14159 comes
      // back different and 5e-324 comes back as 0, so those two stay float 64.
      if (singles && static_cast<double>(static_cast<float>(d)) == d && !whole)
        pk.pack_float(static_cast<float>(d));
      else if (!whole)
        pk.pack_double(d);
      else
        write_float64(buffer, d);
      break;
    }
    case Value::Kind::String:
      pk.pack_str(static_cast<uint32_t>(v.as_str().size()));
      pk.pack_str_body(v.as_str().data(), static_cast<uint32_t>(v.as_str().size()));
      break;
    case Value::Kind::Bytes:
      pk.pack_bin(static_cast<uint32_t>(v.as_bytes().size()));
      pk.pack_bin_body(reinterpret_cast<const char*>(v.as_bytes().data()),
                       static_cast<uint32_t>(v.as_bytes().size()));
      break;
    case Value::Kind::Array:
      pk.pack_array(static_cast<uint32_t>(v.size()));
      for (const Value& item : v.as_array()) oracle_pack(buffer, item, singles);
      break;
    case Value::Kind::Map:
      pk.pack_map(static_cast<uint32_t>(v.size()));
      for (const auto& [key, item] : v.as_map()) {
        oracle_pack(buffer, key, singles);
        oracle_pack(buffer, item, singles);
      }
      break;
  }
}

// The result is a copy because the buffer frees its memory on return.
Bytes oracle_encode(const Value& v, bool singles = false) {
  oracle::sbuffer buffer;
  oracle_pack(buffer, v, singles);
  const auto* p = reinterpret_cast<const uint8_t*>(buffer.data());
  return Bytes(p, p + buffer.size());
}

// Three checks: msgpack-cxx reads what our encoder wrote, then our decoder reads what msgpack-cxx
// wrote, first with float 64 alone and then with float 32 where it fits. EXPECT lets all three
// run, which shows whether the encoder or the decoder is off.
void expect_both_ways(const Value& v) {
  EXPECT_EQ(oracle_unpack(msgpack::encode(v)), v);
  EXPECT_EQ(msgpack::decode(oracle_encode(v)), v);
  EXPECT_EQ(msgpack::decode(oracle_encode(v, true)), v);
}

// ---- seeded random trees ----

const int64_t INTEGER_EDGES[] = {
    0,         1,  127, 128, 255,  256,  65535,  65536,  4294967295ll, 4294967296ll,
    INT64_MAX, -1, -32, -33, -128, -129, -32768, -32769, INT32_MIN,    int64_t{INT32_MIN} - 1,
    INT64_MIN};
// Pairs on both sides of the header switches: 15/16 for arrays and maps, 31/32 for strings,
// 255/256 and 65535/65536 for the wider counts. The order matters, since small_length() picks from
// the first eight and count() from the first six.
const size_t LENGTH_EDGES[] = {0, 1, 15, 16, 31, 32, 255, 256, 65535, 65536};

// Builds random values from one seeded generator, so a failing seed gives the same tree again on
// the same standard library. Each draw advances the generator, so adding or reordering a draw
// changes every tree built after it.
class TreeMaker {
 public:
  explicit TreeMaker(uint64_t seed) : rng_(seed) {}

  Value value(int depth) {
    // Kinds 0 to 6 are leaves and 7 to 9 are containers. At depth 0 only the leaves can be drawn,
    // which ends the recursion.
    const int kind = pick(depth > 0 ? 10 : 7);
    switch (kind) {
      case 0:
        return Value();
      case 1:
        return Value(pick(2) == 1);
      case 2:
        return integer();
      case 3:
        return real();
      case 4:
      case 5:
        return Value(text(small_length()));
      case 6:
        return bytes(small_length());
      case 7:
      case 8:
        return array(depth - 1, count());
      default:
        return map(depth - 1, count());
    }
  }

  Value integer() {
    switch (pick(3)) {
      case 0:
        return Value(INTEGER_EDGES[pick(std::size(INTEGER_EDGES))]);
      case 1:
        return Value(static_cast<int64_t>(rng_()));
      default:
        // Gives -35000 to 34999, so the numbers fall on both sides of the 8-bit and 16-bit limits;
        // the case above rarely yields such small ones.
        return Value(static_cast<int64_t>(rng_() % 70000) - 35000);
    }
  }

  Value real() {
    const double choices[] = {0.0, -0.0, 1.5, -2.25, 1e300, 5e-324, 3.14159, 2.0};
    if (pick(2)) return Value(choices[pick(std::size(choices))]);
    return Value(std::uniform_real_distribution<double>(-1e9, 1e9)(rng_));
  }

  // Latin and Cyrillic mixed, exactly n UTF-8 bytes.
  std::string text(size_t n) {
    static const char* const CYRILLIC[] = {"\xD0\x90", "\xD0\xB6", "\xD1\x8F", "\xD0\x81"};
    std::string s;
    while (s.size() < n) {
      // A Cyrillic letter takes two bytes, so it is allowed only while two are left. With n = 3
      // and one such letter placed, the last byte has to be Latin.
      if (n - s.size() >= 2 && pick(2))
        s += CYRILLIC[pick(4)];
      else
        s += static_cast<char>('a' + pick(26));
    }
    return s;
  }

  Value bytes(size_t n) {
    Bytes b(n);
    for (auto& byte : b) byte = static_cast<uint8_t>(rng_());
    return Value(std::move(b));
  }

  Value array(int depth, size_t n) {
    Value::Array items;
    items.reserve(n);
    for (size_t i = 0; i < n; ++i) items.push_back(value(depth));
    return Value(std::move(items));
  }

  // Keys are unique (msgpack-cxx keeps repeats), strings or whole numbers.
  Value map(int depth, size_t n) {
    Value::Map map;
    map.reserve(n);
    const bool integer_keys = pick(2);
    for (size_t i = 0; i < n; ++i) {
      // The integer keys run -5000, -4023 and on to -115 for i = 5 and 862 for i = 6, crossing
      // sign and width without a repeat. In string keys the "#" and index keep them apart even
      // when the random parts are equal, as text() never produces "#".
      Value key = integer_keys ? Value(static_cast<int64_t>(i) * 977 - 5000)
                               : Value(text(pick(40)) + "#" + std::to_string(i));
      map.append_unchecked(std::move(key), value(depth));
    }
    return Value(std::move(map));
  }

  // One length in eight is an edge up to 256, the rest are 0 to 39. The two largest edges are left
  // out, which keeps the trees small.
  size_t small_length() { return pick(8) == 0 ? LENGTH_EDGES[pick(8)] : pick(40); }
  size_t count() { return pick(12) == 0 ? LENGTH_EDGES[pick(6)] : pick(6); }

 private:
  // n must not be 0. The slight bias of the remainder does not matter here.
  size_t pick(size_t n) { return static_cast<size_t>(rng_() % n); }

  std::mt19937_64 rng_;
};

TEST(MsgPackOracle, RandomTreesBothWays) {
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    TreeMaker maker(seed);
    const Value tree = maker.value(4);
    expect_both_ways(tree);
    // Stops at the first bad seed, which the trace names, so one bug does not print hundreds of
    // trees.
    if (HasFailure()) break;
  }
}

// Where msgpack-cxx also picks the smallest form, the bytes must be identical. It writes
// positive numbers above 2^32 - 1 as uint 64; we write int 64.
TEST(MsgPackOracle, SameBytesAtEveryBoundary) {
  TreeMaker maker(7);
  std::vector<Value> values;
  for (int64_t n : INTEGER_EDGES) values.emplace_back(n);
  for (size_t n : {0ul, 1ul, 15ul, 16ul, 31ul, 32ul, 255ul, 256ul, 65535ul, 65536ul}) {
    values.emplace_back(maker.text(n));
    values.emplace_back(maker.bytes(n));
    // Integers that both write alike (see above).
    Value::Array numbers;
    Value::Map names;
    for (size_t i = 0; i < n; ++i) {
      // This n hides the outer one inside the loop body only; the loop condition still counts up
      // to the outer length.
      const int64_t n = maker.integer().as_int();
      // Reduces large numbers to the 32-bit range, where both write the same form: INT64_MAX
      // becomes 4294967295. Negative numbers pass unchanged.
      numbers.emplace_back(n > 4294967295ll ? n % 4294967296ll : n);
      names.append_unchecked(Value(static_cast<int64_t>(i)), Value(maker.text(i % 40)));
    }
    values.emplace_back(std::move(numbers));
    values.emplace_back(std::move(names));
  }
  values.push_back(Value(Value::Array(65536)));
  for (const Value& v : values) {
    SCOPED_TRACE(v.debug().substr(0, 60));
    const Bytes ours = msgpack::encode(v);
    const Bytes theirs = oracle_encode(v);
    // CF and D3 are both followed by the same eight bytes for a positive number, so only the first
    // byte differs; the value itself is checked by expect_both_ways below.
    if (v.is_int() && v.as_int() > 4294967295ll) {
      EXPECT_EQ(ours[0], 0xD3);
      EXPECT_EQ(theirs[0], 0xCF);
      EXPECT_EQ(ByteView(ours).subspan(1).size(), ByteView(theirs).subspan(1).size());
    } else {
      // Compared inside EXPECT_TRUE so that a mismatch prints the first 12 bytes of each side and
      // not a whole 65536-item message.
      EXPECT_TRUE(ours == theirs) << to_hex(ByteView(ours).first(std::min<size_t>(ours.size(), 12)))
                                  << " vs "
                                  << to_hex(ByteView(theirs).first(
                                         std::min<size_t>(theirs.size(), 12)));
    }
    expect_both_ways(v);
  }
}

TEST(MsgPackOracle, CyrillicAndIntegerKeys) {
  const Value v = Value::map({{1, "Привет, мир"},
                              {-40000, Value::array({"Ёлка", std::string(300, 'x')})},
                              {"имя", Value::map({{2, 2.5}})}});
  expect_both_ways(v);
  const Value back = msgpack::decode(oracle_encode(v));
  EXPECT_EQ(back.get(Value(1)).as_str(), "Привет, мир");
  // Looking at the second entry by position shows that the order of the map and the integer key
  // both survive.
  EXPECT_EQ(back.as_map().entries()[1].first, Value(-40000));
}

}  // namespace
}  // namespace vorn

/*
 * Pins the MessagePack codec to exact bytes, values and log lines. Most tests walk a table: the
 * expected bytes stand as hex text, hex() turns them into input, and the result is compared as a
 * Value or, for bytes, as hex text again so a mismatch can be read. A LogCapture around the decode
 * call shows whether it stayed silent or which line it logged. Small builders supply the long maps
 * and deep nestings that a table cannot spell out. Together the tests fix what happens at size
 * limits, on unsupported types, on input that ends early and on input that announces far more than
 * it holds.
 */
#include "wire/msgpack.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <thread>

#include "hex.h"
#include "wire/error_log.h"

namespace vorn {
namespace {

using test::hex;
using test::to_hex;

// The keys 0 to n - 1 are distinct, so decoding drops none of them and the count in the header
// equals n.
Value int_keyed_map(size_t n) {
  Value::Map map;
  map.reserve(n);
  for (size_t i = 0; i < n; ++i) map.append_unchecked(Value(static_cast<int64_t>(i)), Value(true));
  return Value(std::move(map));
}

// The empty array it starts with is level one, so the loop adds depth - 1 more: depth 3 gives
// [[[]]]. A depth below 1 still gives one level.
Value nested_arrays(int depth) {
  Value v = Value::array({});
  for (int i = 1; i < depth; ++i) v = Value(Value::Array{std::move(v)});
  return v;
}

// Follows the first item of each array down. The innermost array of nested_arrays() is empty, so
// the walk relies on index 0 of an empty array giving a value that is not an array.
int array_depth(const Value& v) {
  int depth = 0;
  for (const Value* at = &v; at->is_array(); at = &(*at)[0]) ++depth;
  return depth;
}

struct FormCase {
  Value value;
  const char* bytes;
};

// Exact forms, both ways: encode gives the bytes, decoding the bytes gives the value back.
TEST(MsgPack, SmallestFormsRoundTrip) {
  // The entries sit on both sides of each switch of form. 127 still fits in one byte and 128 needs
  // CC; -32 is the single byte E0, while -33 becomes D0 DF, as 256 - 33 = 223 = 0xDF. Above
  // 4294967295 the signed form D3 is used.
  const FormCase cases[] = {
      {Value(), "C0"},
      {Value(false), "C2"},
      {Value(true), "C3"},
      {Value(0), "00"},
      {Value(127), "7F"},
      {Value(128), "CC 80"},
      {Value(255), "CC FF"},
      {Value(256), "CD 01 00"},
      {Value(65535), "CD FF FF"},
      {Value(65536), "CE 00 01 00 00"},
      {Value(4294967295ll), "CE FF FF FF FF"},
      {Value(4294967296ll), "D3 00 00 00 01 00 00 00 00"},
      {Value(INT64_MAX), "D3 7F FF FF FF FF FF FF FF"},
      {Value(-1), "FF"},
      {Value(-32), "E0"},
      {Value(-33), "D0 DF"},
      {Value(-128), "D0 80"},
      {Value(-129), "D1 FF 7F"},
      {Value(-32768), "D1 80 00"},
      {Value(-32769), "D2 FF FF 7F FF"},
      {Value(int64_t{INT32_MIN}), "D2 80 00 00 00"},
      {Value(int64_t{INT32_MIN} - 1), "D3 FF FF FF FF 7F FF FF FF"},
      {Value(INT64_MIN), "D3 80 00 00 00 00 00 00 00"},
      {Value(2.0), "CB 40 00 00 00 00 00 00 00"},
      {Value(-1.5), "CB BF F8 00 00 00 00 00 00"},
      {Value(""), "A0"},
      {Value("hi"), "A2 68 69"},
      {Value("\xD0\xAF"), "A2 D0 AF"},
      {Value(Bytes{}), "C4 00"},
      {Value(Bytes{1, 2, 3}), "C4 03 01 02 03"},
      {Value::array({}), "90"},
      {Value::array({1, "x", Value()}), "93 01 A1 78 C0"},
      {Value::map({}), "80"},
      {Value::map({{"b", 1}, {"a", 2}}), "82 A1 62 01 A1 61 02"},
      {Value::map({{7, "s"}, {-1, Value::array({})}}), "82 07 A1 73 FF 90"},
      {Value::array({Value::map({{"k", Value::array({true})}})}), "91 81 A1 6B 91 C3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.debug());
    const Bytes expected = hex(c.bytes);
    EXPECT_EQ(to_hex(msgpack::encode(c.value)), to_hex(expected));
    // Opened after the encode call, so the empty log checked below speaks for decode alone.
    LogCapture log;
    EXPECT_EQ(msgpack::decode(expected), c.value);
    EXPECT_TRUE(log.lines().empty());
  }
}

TEST(MsgPack, EncodeToAppends) {
  // The byte already in the buffer must still be first at the end: both calls add to the buffer
  // and neither clears it. encode_array_to writes its own array header, 91 for one item.
  Bytes out{0xAA};
  msgpack::encode_to(Value(1), out);
  msgpack::encode_array_to(Value::Array{Value(2)}, out);
  EXPECT_EQ(to_hex(out), "AA 01 91 02");
}

// Holds only the expected start of the output, since the bodies run up to 65536 items.
struct HeaderCase {
  const char* name;
  Value value;
  const char* header;
};

// The header switches form exactly at each length boundary; a Cyrillic letter counts two bytes.
TEST(MsgPack, LengthBoundaries) {
  // Sixteen letters of two bytes make 32 bytes, one more than the short string header can count,
  // so the form is D9 20 and not B0.
  std::string cyrillic16;
  for (int i = 0; i < 16; ++i) cyrillic16 += "\xD0\x96";
  const HeaderCase cases[] = {
      {"str 31", Value(std::string(31, 'a')), "BF"},
      {"str 32", Value(std::string(32, 'a')), "D9 20"},
      {"cyrillic 16 letters", Value(cyrillic16), "D9 20"},
      {"str 255", Value(std::string(255, 'a')), "D9 FF"},
      {"str 256", Value(std::string(256, 'a')), "DA 01 00"},
      {"str 65535", Value(std::string(65535, 'a')), "DA FF FF"},
      {"str 65536", Value(std::string(65536, 'a')), "DB 00 01 00 00"},
      {"bin 255", Value(Bytes(255, 7)), "C4 FF"},
      {"bin 256", Value(Bytes(256, 7)), "C5 01 00"},
      {"bin 65535", Value(Bytes(65535, 7)), "C5 FF FF"},
      {"bin 65536", Value(Bytes(65536, 7)), "C6 00 01 00 00"},
      {"array 15", Value(Value::Array(15)), "9F"},
      {"array 16", Value(Value::Array(16)), "DC 00 10"},
      {"array 65535", Value(Value::Array(65535)), "DC FF FF"},
      {"array 65536", Value(Value::Array(65536)), "DD 00 01 00 00"},
      {"map 15", int_keyed_map(15), "8F"},
      {"map 16", int_keyed_map(16), "DE 00 10"},
      {"map 65535", int_keyed_map(65535), "DE FF FF"},
      {"map 65536", int_keyed_map(65536), "DF 00 01 00 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = msgpack::encode(c.value);
    const Bytes header = hex(c.header);
    // Has to stop the test when it fails, because taking the first header.size() bytes of a
    // shorter buffer would be out of range.
    ASSERT_GE(bytes.size(), header.size());
    EXPECT_EQ(to_hex(ByteView(bytes).first(header.size())), to_hex(header));
    EXPECT_EQ(msgpack::decode(bytes), c.value);
  }
}

// Forms the encoder never writes but the server may send.
TEST(MsgPack, DecodesOtherForms) {
  // Several entries use a wider form than the value needs, such as 5 in eight bytes. They must
  // equal the plain value, so nothing of the wire form may stay in the decoded Value.
  const FormCase cases[] = {
      {Value(1.5), "CA 3F C0 00 00"},
      {Value(INT64_MAX), "CF 7F FF FF FF FF FF FF FF"},
      {Value(5), "CF 00 00 00 00 00 00 00 05"},
      {Value(5), "CD 00 05"},
      {Value(-1), "D3 FF FF FF FF FF FF FF FF"},
      {Value(1), "D0 01"},
      {Value(""), "D9 00"},
      {Value("ab"), "DA 00 02 61 62"},
      {Value(Bytes{}), "C6 00 00 00 00"},
      {Value::array({1}), "DD 00 00 00 01 01"},
      {Value::map({{1, 2}}), "DF 00 00 00 01 01 02"},
      // Bytes after the first value are ignored.
      {Value(1), "01 02 03"},
      // Invalid UTF-8 is kept byte for byte.
      {Value(std::string("\xFF\xC3", 2)), "A2 FF C3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(msgpack::decode(hex(c.bytes)), c.value);
  }
}

TEST(MsgPack, IntegerMapKeysStayIntegers) {
  // CD 01 2C is 300, as 1 * 256 + 44. The lookup by the text "1" finds nothing, since integer keys
  // are not turned into strings.
  const Value v = msgpack::decode(hex("82 01 A1 61 CD 01 2C A1 62"));
  EXPECT_EQ(v.get(Value(1)).as_str(), "a");
  EXPECT_EQ(v.get(Value(300)).as_str(), "b");
  EXPECT_TRUE(v["1"].is_null());
}

TEST(MsgPack, RepeatedKeyKeepsLaterValueInFirstPlace) {
  EXPECT_EQ(msgpack::decode(hex("83 A1 61 01 A1 62 02 A1 61 03")),
            Value::map({{"a", 3}, {"b", 2}}));
  // Large enough to take the hashed path of the de-duplication.
  Value::Map expected;
  // 0x28 announces 40 entries, but the loop uses only 20 different keys, each of them twice.
  Bytes bytes = hex("DE 00 28");
  for (int i = 0; i < 40; ++i) {
    const int key = i % 20;
    // Key and value both stay below 128, so each is a complete one-byte integer. Key 3 arrives
    // with 3 and again with 23, and the later value wins.
    bytes.push_back(static_cast<uint8_t>(key));
    bytes.push_back(static_cast<uint8_t>(i));
    // The expected map is built with set(), so decoding a repeated key has to give the same result
    // as setting it twice.
    expected.set(Value(key), Value(i));
  }
  const Value decoded = msgpack::decode(bytes);
  EXPECT_EQ(decoded, Value(expected));
  EXPECT_EQ(decoded.size(), 20u);
  EXPECT_EQ(decoded.get(Value(3)).as_int(), 23);
}

// The line is the one log entry expected; where a test expects silence it is left empty and not
// read.
struct FailureCase {
  const char* bytes;
  Value result;
  const char* line;
};

TEST(MsgPack, LoggedFailures) {
  // An unsupported type gives null in its place and decoding carries on. In 92 C7 05 01 the array
  // takes null for C7 and 5 for the next byte, is then full, and the last byte is left over.
  const FailureCase cases[] = {
      {"", Value(), "MsgPack: empty input"},
      {"C1", Value(), "MsgPack: unsupported type byte 0xC1"},
      {"D4 01 02", Value(), "MsgPack: unsupported type byte 0xD4"},
      // The next byte after an extension type byte is read as the next value.
      {"92 C7 05 01", Value::array({Value(), 5}), "MsgPack: unsupported type byte 0xC7"},
      {"CF FF FF FF FF FF FF FF FF", Value(), "MsgPack: uint64 above INT64_MAX is not supported"},
      // Its eight bytes are consumed; decoding goes on after them.
      {"92 CF 80 00 00 00 00 00 00 00 2A", Value::array({Value(), 42}),
       "MsgPack: uint64 above INT64_MAX is not supported"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    LogCapture log;
    EXPECT_EQ(msgpack::decode(hex(c.bytes)), c.result);
    // The whole list is compared, so a second line for the same failure also breaks the test.
    EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
  }
}

// A value cut off by the end of the input reads as null and ends its containers; an entry
// whose key is cut off is dropped. Nothing is logged.
TEST(MsgPack, TruncatedInput) {
  // In 93 01 A5 61 the string announces five bytes with one left, so it reads as null and the
  // third item is never added. A map entry whose key is whole but whose value is cut off stays,
  // with null; 81 91 loses its entry because the key itself is cut off.
  const FailureCase cases[] = {
      {"CC", Value(), ""},
      {"CB 40 00", Value(), ""},
      {"CF 00", Value(), ""},
      {"A3 61 62", Value(), ""},
      {"D9", Value(), ""},
      {"DB 00 00", Value(), ""},
      {"C5 00 04 01", Value(), ""},
      {"DC 00", Value(), ""},
      {"92 01", Value::array({1, Value()}), ""},
      {"93 01 A5 61", Value::array({1, Value()}), ""},
      {"93 91", Value::array({Value::array({Value()})}), ""},
      {"93 92 01", Value::array({Value::array({1, Value()})}), ""},
      {"82 A1 61 01 A1", Value::map({{"a", 1}}), ""},
      {"82 A1 61", Value::map({{"a", Value()}}), ""},
      {"81 91", Value::map({}), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    LogCapture log;
    EXPECT_EQ(msgpack::decode(hex(c.bytes)), c.result);
    EXPECT_TRUE(log.lines().empty());
  }
}

TEST(MsgPack, EveryPrefixDecodesQuietly) {
  const Value whole =
      Value::array({Value::map({{"name", "Ива"}, {7, Value(Bytes{1, 2})}, {"x", 1.25}}), INT64_MIN,
                    300, Value::array({Value(), true, std::string(40, 'q')})});
  const Bytes bytes = msgpack::encode(whole);
  LogCapture log;
  // Starts at 1 because an empty input logs a line of its own, which would break the check for
  // silence below.
  for (size_t n = 1; n < bytes.size(); ++n) {
    // An exact-size copy, so a read past the end shows up under the sanitizers.
    const Bytes prefix(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n));
    const Value v = msgpack::decode(prefix);
    EXPECT_NE(v, whole) << n;
  }
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(msgpack::decode(bytes), whole);
}

// 2^32 - 1 announced with 10 bytes left must not reserve for the announced count.
TEST(MsgPack, HugeCountsAllocateOnlyWhatTheInputHolds) {
  // Each byte 0x01 is a complete integer 1, so ten of them fill ten array items or five map
  // entries.
  const Bytes ten(10, 0x01);
  const Value array = msgpack::decode(test::concat({hex("DD FF FF FF FF"), ten}));
  ASSERT_EQ(array.size(), 11u);  // ten ones, then the cut-off element
  EXPECT_LE(array.as_array().capacity(), 32u);
  EXPECT_TRUE(array[10].is_null());

  const Value map = msgpack::decode(test::concat({hex("DF FF FF FF FF"), ten}));
  EXPECT_EQ(map, Value::map({{1, 1}}));  // every later entry repeats key 1; the last key is cut off
  EXPECT_LE(map.as_map().entries().capacity(), 32u);

  // A string or byte block that announces more than is left reads as null as a whole; the ten
  // bytes present are not returned as a partial value.
  EXPECT_TRUE(msgpack::decode(test::concat({hex("DB FF FF FF FF"), ten})).is_null());
  EXPECT_TRUE(msgpack::decode(test::concat({hex("C6 FF FF FF FF"), ten})).is_null());
}

TEST(MsgPack, NestingBeyondMaxDepthIsCutOff) {
  {
    LogCapture log;
    const Value v = msgpack::decode(msgpack::encode(nested_arrays(msgpack::MAX_DEPTH)));
    EXPECT_EQ(array_depth(v), msgpack::MAX_DEPTH);
    EXPECT_TRUE(log.lines().empty());
  }
  {
    // One level more: the innermost array reads as null, with one line.
    LogCapture log;
    const Value v = msgpack::decode(msgpack::encode(nested_arrays(msgpack::MAX_DEPTH + 1)));
    EXPECT_EQ(array_depth(v), msgpack::MAX_DEPTH);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"MsgPack: nesting deeper than 256 levels, rest of the "
                                       "input ignored"});
  }
  {
    // A hostile input far deeper than the stack could take; what follows is ignored.
    Bytes deep(1'000'000, 0x81);  // maps whose key is the next map
    LogCapture log;
    const Value v = msgpack::decode(test::concat({hex("92"), deep}));
    // The outer array announced two items, but passing the depth limit ends the decoding, so it
    // stops at the first and no null is added for the second.
    EXPECT_EQ(v.size(), 1u);
    // One line in total, however many levels were still open when the limit was hit.
    EXPECT_EQ(log.count("MsgPack: nesting deeper than"), 1u);
    Bytes arrays(1'000'000, 0x91);
    const Value a = msgpack::decode(test::concat({arrays, hex("01")}));
    EXPECT_EQ(array_depth(a), msgpack::MAX_DEPTH);
  }
}

TEST(MsgPack, NonFiniteRealsKeepTheirBits) {
  const Value inf = msgpack::decode(msgpack::encode(Value(-INFINITY)));
  EXPECT_EQ(inf.as_real(), -INFINITY);
  const Value nan = msgpack::decode(msgpack::encode(Value(NAN)));
  EXPECT_TRUE(std::isnan(nan.as_real()));
  // The product is -0.0. Comparing doubles would take it for 0.0, so the sign is checked in the
  // bytes, where it is the 80 after CB.
  EXPECT_EQ(to_hex(msgpack::encode(Value(0.0 * -1))), "CB 80 00 00 00 00 00 00 00");
}

// Each thread encodes in its own scratch buffer; big and small values interleave.
TEST(MsgPack, ThreadsEncodeAndDecodeIndependently) {
  std::vector<std::thread> threads;
  // Each thread writes only its own slot, so no lock is needed, and the vector is read only after
  // all threads are joined.
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &mismatches] {
      for (int i = 0; i < 200; ++i) {
        const Value v =
            Value::array({t, i, std::string(static_cast<size_t>(i * 97 % 5000), 'a' + t)});
        const Value back = msgpack::decode(msgpack::encode(v));
        if (back != v) ++mismatches[static_cast<size_t>(t)];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace vorn

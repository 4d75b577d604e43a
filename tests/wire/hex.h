#pragma once

// Byte vectors written as hex text ("CC 80") in the wire tests.

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

#include "wire/value.h"

namespace vorn {

// gtest prints values through their debug text, cut to a readable length.
inline void PrintTo(const Value& v, std::ostream* os) {
  const std::string text = v.debug();
  *os << (text.size() > 300 ? text.substr(0, 300) + "..." : text);
}

}  // namespace vorn

namespace vorn::test {

inline Bytes hex(std::string_view text) {
  Bytes out;
  int high = -1;
  for (char c : text) {
    int nibble;
    if (c >= '0' && c <= '9')
      nibble = c - '0';
    else if (c >= 'A' && c <= 'F')
      nibble = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      nibble = c - 'a' + 10;
    else
      continue;
    if (high < 0) {
      high = nibble;
    } else {
      out.push_back(static_cast<uint8_t>(high << 4 | nibble));
      high = -1;
    }
  }
  return out;
}

inline std::string to_hex(ByteView bytes) {
  std::string out;
  char buf[4];
  for (uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", b);
    out += buf;
  }
  return out;
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

}  // namespace vorn::test

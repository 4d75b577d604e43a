// Decodes arbitrary bytes; whatever comes out must encode to bytes that decode to the same
// value again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "wire/error_log.h"
#include "wire/msgpack.h"

namespace {

// Compared as bytes so that NaN reals, which never equal themselves, still compare.
void check_stable(const vorn::Value& value) {
  const vorn::Bytes once = vorn::msgpack::encode(value);
  const vorn::Bytes twice = vorn::msgpack::encode(vorn::msgpack::decode(once));
  if (once != twice) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vorn::set_log_sink([](vorn::LogLevel, std::string_view) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check_stable(vorn::msgpack::decode(vorn::ByteView(data, size)));
  return 0;
}

// Codec speed on payloads shaped like the server's: our MessagePack codec against msgpack-cxx
// (unpacking into an owned tree, as the app needs the data after the buffer is gone), with a
// memcpy of the same bytes as the ceiling. Ends with one RATIO line per payload and direction
// (our speed divided by msgpack-cxx's) and the heap cost of a decoded whisper history.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <msgpack.hpp>
#include <new>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "wire/msgpack.h"

// ---- heap accounting: live bytes, as the allocator hands them out ----

namespace {
// Constant-initialized, so it is ready for allocations made while other static objects are being
// built.
std::atomic<int64_t> g_live_heap{0};
}

// Replaces the allocator for the whole program, so both codecs pay for the counting. It adds the
// usable size of the block, which can exceed n, and operator delete asks for the same figure, so a
// pair cancels out. A request for 0 bytes becomes 1, because malloc(0) may return null, which
// would be taken for a failure here.
void* operator new(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  // Relaxed order is enough: the counter publishes no other data.
  g_live_heap.fetch_add(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  return p;
}
// Forwards to the single-object form, so a block is counted once.
void* operator new[](size_t n) {
  return operator new(n);
}
void operator delete(void* p) noexcept {
  if (!p) return;
  // The size has to be read before free(), while the block still belongs to the program.
  g_live_heap.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
void operator delete[](void* p) noexcept {
  operator delete(p);
}
// The size passed in is ignored: it is the requested size, while the counter works with the usable
// one.
void operator delete(void* p, size_t) noexcept {
  operator delete(p);
}
void operator delete[](void* p, size_t) noexcept {
  operator delete(p);
}

namespace {

namespace oracle = ::msgpack;
using vorn::Bytes;
using vorn::Value;

// ---- the owned tree an app would convert msgpack-cxx objects into ----

struct Owned {
  using Array = std::vector<Owned>;
  using Map = std::vector<std::pair<Owned, Owned>>;
  // monostate comes first, so a default Owned is nil. Maps are plain lists of pairs, which keep
  // the order of the entries and any duplicate keys without hashing or sorting.
  std::variant<std::monostate, bool, int64_t, double, std::string, Bytes, Array, Map> data;
};

// Copies an object and all below it by recursion. The source's strings and arrays are only
// pointers into memory held elsewhere, so they are copied here rather than referred to.
Owned to_owned(const oracle::object& o) {
  Owned out;
  switch (o.type) {
    case oracle::type::BOOLEAN:
      out.data = o.via.boolean;
      break;
    case oracle::type::POSITIVE_INTEGER:
      // Values above the int64_t maximum would turn negative; the numbers made by the payload
      // builders below are far smaller.
      out.data = static_cast<int64_t>(o.via.u64);
      break;
    case oracle::type::NEGATIVE_INTEGER:
      out.data = o.via.i64;
      break;
    // msgpack-cxx widens a 32-bit float while unpacking, so both types are read from f64.
    case oracle::type::FLOAT32:
    case oracle::type::FLOAT64:
      out.data = o.via.f64;
      break;
    case oracle::type::STR:
      out.data = std::string(o.via.str.ptr, o.via.str.size);
      break;
    case oracle::type::BIN: {
      const auto* p = reinterpret_cast<const uint8_t*>(o.via.bin.ptr);
      out.data = Bytes(p, p + o.via.bin.size);
      break;
    }
    case oracle::type::ARRAY: {
      Owned::Array items;
      items.reserve(o.via.array.size);
      for (uint32_t i = 0; i < o.via.array.size; ++i) items.push_back(to_owned(o.via.array.ptr[i]));
      out.data = std::move(items);
      break;
    }
    case oracle::type::MAP: {
      Owned::Map entries;
      entries.reserve(o.via.map.size);
      for (uint32_t i = 0; i < o.via.map.size; ++i)
        entries.emplace_back(to_owned(o.via.map.ptr[i].key), to_owned(o.via.map.ptr[i].val));
      out.data = std::move(entries);
      break;
    }
    // Nil ends up here and stays monostate, as does an extension type, whose content is dropped.
    default:
      break;
  }
  return out;
}

// Writes a tree through one packer, recursing for nested values. Containers write their count
// first and then exactly that many items (pairs for a map), since the format has no end marker.
void pack_owned(oracle::packer<oracle::sbuffer>& pk, const Owned& v) {
  // There is one exact overload for each alternative of Owned::data; without the bool or int64_t
  // one, a value could convert to another number type and be packed as that.
  struct Visitor {
    oracle::packer<oracle::sbuffer>& pk;
    void operator()(std::monostate) { pk.pack_nil(); }
    void operator()(bool b) { b ? pk.pack_true() : pk.pack_false(); }
    void operator()(int64_t n) { pk.pack_int64(n); }
    void operator()(double d) { pk.pack_double(d); }
    void operator()(const std::string& s) {
      pk.pack_str(static_cast<uint32_t>(s.size()));
      pk.pack_str_body(s.data(), static_cast<uint32_t>(s.size()));
    }
    void operator()(const Bytes& b) {
      pk.pack_bin(static_cast<uint32_t>(b.size()));
      pk.pack_bin_body(reinterpret_cast<const char*>(b.data()), static_cast<uint32_t>(b.size()));
    }
    void operator()(const Owned::Array& items) {
      pk.pack_array(static_cast<uint32_t>(items.size()));
      for (const Owned& item : items) pack_owned(pk, item);
    }
    void operator()(const Owned::Map& entries) {
      pk.pack_map(static_cast<uint32_t>(entries.size()));
      for (const auto& [key, item] : entries) {
        pack_owned(pk, key);
        pack_owned(pk, item);
      }
    }
  };
  std::visit(Visitor{pk}, v.data);
}

// The handle owns the memory of the unpacked objects, so the copy must be finished before it goes
// out of scope.
Owned oracle_decode(const Bytes& bytes) {
  oracle::object_handle handle =
      oracle::unpack(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return to_owned(handle.get());
}

// The buffer is new on each call, so its growth is part of the measured cost.
size_t oracle_encode(const Owned& tree) {
  oracle::sbuffer buffer;
  oracle::packer<oracle::sbuffer> pk(&buffer);
  pack_owned(pk, tree);
  benchmark::DoNotOptimize(buffer.data());
  return buffer.size();
}

// ---- deterministic payloads ----

class Maker {
 public:
  explicit Maker(uint64_t seed) : rng_(seed) {}

  // Both ends are included: number(0, 25) takes the remainder by 26. hi must not be below lo; with
  // hi = lo - 1 the divisor would be 0. The generator's sequence is fixed by the C++ standard,
  // while the results of its distributions may differ between libraries.
  int64_t number(int64_t lo, int64_t hi) {
    return lo + static_cast<int64_t>(rng_() % static_cast<uint64_t>(hi - lo + 1));
  }

  std::string latin(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + number(0, 25));
    return s;
  }

  // Chat text of about n bytes: words in Latin and in Cyrillic (two bytes a letter).
  std::string text(size_t n) {
    static const char* const CYRILLIC[] = {"\xD0\xBF", "\xD1\x80", "\xD0\xB8", "\xD0\xB2",
                                           "\xD0\xB5", "\xD1\x82", "\xD0\xBA", "\xD0\xB0"};
    std::string s;
    // Letters are added whole, so the text stays valid UTF-8 and may pass n by up to two bytes:
    // with n = 10 and 9 bytes written, a Cyrillic letter makes 11 and the closing space 12.
    while (s.size() < n) {
      const bool cyrillic = number(0, 1) == 1;
      const int64_t letters = number(2, 8);
      for (int64_t i = 0; i < letters && s.size() < n; ++i)
        s += cyrillic ? CYRILLIC[number(0, 7)]
                      : std::string(1, static_cast<char>('a' + number(0, 25)));
      s += ' ';
    }
    return s;
  }

 private:
  std::mt19937_64 rng_;
};

// The random draws sit in braced lists, which are evaluated left to right, so a seed gives the
// same value to the same field with any compiler. About one player in four has "app" set.
Value online_list(Maker& m) {
  Value::Array players;
  for (int i = 0; i < 2000; ++i) {
    players.push_back(Value::map({
        {"name", m.latin(static_cast<size_t>(m.number(4, 16)))},
        {"app", m.number(0, 3) == 0},
        {"job_class", m.number(0, 4200)},
        {"level", m.number(1, 175)},
        {"look", Value::map({{"hair", m.number(0, 30)},
                             {"hair_color", m.number(0, 8)},
                             {"clothes_color", m.number(0, 4)},
                             {"head_top", m.number(0, 20000)},
                             {"head_mid", m.number(0, 20000)},
                             {"sex", m.number(0, 1)}})},
    }));
  }
  return Value::array({Value(std::move(players))});
}

Value whisper_history(Maker& m) {
  Value::Map peers;
  for (int peer = 0; peer < 60; ++peer) {
    Value::Array rows;
    for (int row = 0; row < 200; ++row) {
      rows.push_back(
          Value::array({m.number(0, 1) == 1, m.text(static_cast<size_t>(m.number(10, 200))),
                        1700000000 + peer * 100000 + row * 37, m.number(1, 1 << 30)}));
    }
    peers.set(Value(m.latin(static_cast<size_t>(m.number(4, 16)))), Value(std::move(rows)));
  }
  return Value::array({Value(std::move(peers))});
}

Value auction_page(Maker& m) {
  Value::Array entries;
  for (int i = 0; i < 500; ++i) {
    Value::Array cards;
    // The count is drawn once, in the loop's initializer, and counted down, giving 0 to 4 cards.
    for (int64_t c = m.number(0, 4); c > 0; --c)
      cards.push_back(Value::map({{"id", m.number(4000, 4500)}, {"name", m.latin(12)}}));
    entries.push_back(Value::map({
        {"id", m.number(1, 1 << 30)},
        {"item_id", m.number(500, 30000)},
        {"name", m.text(static_cast<size_t>(m.number(8, 40)))},
        {"price", m.number(1, 2000000000)},
        {"amount", m.number(1, 30000)},
        {"seller", m.latin(static_cast<size_t>(m.number(4, 16)))},
        {"refine", m.number(0, 10)},
        {"slots", m.number(0, 4)},
        {"cards", Value(std::move(cards))},
        {"identified", true},
        {"expires", 1700000000 + m.number(0, 604800)},
        {"rate", static_cast<double>(m.number(0, 10000)) / 100.0},
    }));
  }
  return Value::array({Value(std::move(entries)), 1, 42});
}

// Returns many small values that are encoded one by one, so the fixed cost of a codec call weighs
// far more here than in the three single-message payloads.
std::vector<Value> chat_packets(Maker& m) {
  std::vector<Value> out;
  for (int i = 0; i < 10000; ++i)
    out.push_back(Value::array({m.latin(static_cast<size_t>(m.number(4, 16))),
                                m.text(static_cast<size_t>(m.number(5, 80))), 1700000000 + i}));
  return out;
}

// The same messages in three forms, matched by index: the trees our encoder reads, the bytes both
// decoders read and the trees their encoder reads. total is the encoded size of them all.
struct Payload {
  std::string name;
  std::vector<Value> values;
  std::vector<Bytes> bytes;
  std::vector<Owned> owned;
  int64_t total = 0;
};

Payload make_payload(std::string name, std::vector<Value> values) {
  Payload p{std::move(name), std::move(values), {}, {}, 0};
  for (const Value& v : p.values) {
    p.bytes.push_back(vorn::msgpack::encode(v));
    p.total += static_cast<int64_t>(p.bytes.back().size());
    // Their tree is decoded from our bytes, so both encoders start from the same content.
    p.owned.push_back(oracle_decode(p.bytes.back()));
  }
  return p;
}

// Built on the first call and not changed afterwards. One Maker serves the four in turn, so an
// extra draw in one builder alters the payloads after it. The order matters too: print_summary()
// takes the history by its index.
std::vector<Payload>& payloads() {
  static std::vector<Payload> all = [] {
    Maker m(20240611);
    std::vector<Payload> out;
    out.push_back(make_payload("online", {online_list(m)}));
    out.push_back(make_payload("history", {whisper_history(m)}));
    out.push_back(make_payload("auction", {auction_page(m)}));
    out.push_back(make_payload("chat", chat_packets(m)));
    return out;
  }();
  return all;
}

// ---- the measured operations, one pass over a payload each ----

void our_decode(const Payload& p) {
  for (const Bytes& b : p.bytes) {
    // The tree dies at the end of each turn, so freeing it is timed along with decoding, as in
    // their_decode().
    Value v = vorn::msgpack::decode(b);
    benchmark::DoNotOptimize(v);
  }
}

void their_decode(const Payload& p) {
  for (const Bytes& b : p.bytes) {
    Owned tree = oracle_decode(b);
    benchmark::DoNotOptimize(tree);
  }
}

void our_encode(const Payload& p) {
  for (const Value& v : p.values) {
    Bytes out = vorn::msgpack::encode(v);
    benchmark::DoNotOptimize(out.data());
  }
}

void their_encode(const Payload& p) {
  for (const Owned& tree : p.owned) benchmark::DoNotOptimize(oracle_encode(tree));
}

void copy_bytes(const Payload& p) {
  // Kept between calls, so the ceiling is not charged for a new buffer each time.
  static Bytes target;
  for (const Bytes& b : p.bytes) {
    target.resize(b.size());
    std::memcpy(target.data(), b.data(), b.size());
    benchmark::DoNotOptimize(target.data());
    // Makes the compiler treat the copied bytes as read, so it cannot drop the memcpy.
    benchmark::ClobberMemory();
  }
}

using Operation = void (*)(const Payload&);

struct Named {
  const char* name;
  Operation run;
};

const Named OPERATIONS[] = {
    {"decode/ours", our_decode}, {"decode/msgpack-cxx", their_decode},
    {"encode/ours", our_encode}, {"encode/msgpack-cxx", their_encode},
    {"memcpy", copy_bytes},
};

void register_benchmarks() {
  for (size_t i = 0; i < payloads().size(); ++i) {
    for (const Named& op : OPERATIONS) {
      const std::string name = std::string("codec/") + payloads()[i].name + "/" + op.name;
      // The lambda runs later, from RunSpecifiedBenchmarks(), when the loop variables are gone, so
      // the index and the function pointer are captured by value.
      benchmark::RegisterBenchmark(name.c_str(), [i, run = op.run](benchmark::State& state) {
        const Payload& p = payloads()[i];
        for (auto _ : state) run(p);
        // Speeds count encoded bytes for every operation, memcpy included, which makes them
        // comparable.
        state.SetBytesProcessed(state.iterations() * p.total);
      });
    }
  }
}

double seconds(Operation run, const Payload& p) {
  const auto start = std::chrono::steady_clock::now();
  run(p);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Their best pass divided by ours. The two alternate, so a busy machine slows both alike;
// at least 25 rounds and half a second, so the figure does not depend on the benchmark flags.
double speed_ratio(Operation ours, Operation theirs, const Payload& p) {
  // The best times start huge so the first round replaces them. Taking the minimum leaves out
  // passes that were interrupted.
  double best_ours = 1e30, best_theirs = 1e30, total = 0;
  // Rounds of 10 ms reach only 0.25 s after 25 turns, so the loop goes on to about 50; rounds of
  // 100 ms stop at 25.
  for (int round = 0; round < 25 || total < 0.5; ++round) {
    const double t = seconds(theirs, p);
    const double o = seconds(ours, p);
    best_theirs = std::min(best_theirs, t);
    best_ours = std::min(best_ours, o);
    total += t + o;
  }
  // Time is the inverse of speed, so theirs goes on top: 6 ms against our 3 ms gives 2.00, ours
  // being twice as fast.
  return best_theirs / best_ours;
}

// Heap bytes held by the decoded tree for each encoded byte: 3 MB kept from a 1 MB message gives
// 3.00. Only the first message is decoded. The counter covers the whole process, so nothing else
// may allocate between the two readings.
double decoded_heap_per_byte(const Payload& p) {
  const int64_t before = g_live_heap.load();
  const Value tree = vorn::msgpack::decode(p.bytes.front());
  // Read while the tree is alive; temporaries that decode() has already freed cancel out.
  const int64_t after = g_live_heap.load();
  benchmark::DoNotOptimize(tree);
  return static_cast<double>(after - before) / static_cast<double>(p.bytes.front().size());
}

// Does its own timing, so it prints every ratio even when a benchmark filter skipped some of the
// runs.
void print_summary() {
  for (const Payload& p : payloads()) {
    const double decode = speed_ratio(our_decode, their_decode, p);
    const double encode = speed_ratio(our_encode, their_encode, p);
    std::printf("RATIO codec_decode_%s %.2f\n", p.name.c_str(), decode);
    std::printf("RATIO codec_encode_%s %.2f\n", p.name.c_str(), encode);
  }
  std::printf("HEAP codec_decode_history %.2f\n", decoded_heap_per_byte(payloads()[1]));
}

}  // namespace

int main(int argc, char** argv) {
  // This first use of payloads() builds them all, before anything is timed.
  for (const Payload& p : payloads())
    std::printf("payload %s: %zu message(s), %lld bytes\n", p.name.c_str(), p.bytes.size(),
                static_cast<long long>(p.total));
  // Registration has to come before RunSpecifiedBenchmarks(), which runs only what is registered
  // by then.
  register_benchmarks();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_summary();
  return 0;
}

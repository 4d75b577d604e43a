/*
 * Implements the dynamic value tree: its ordered map, lookups, debug text and hash. A map is a
 * flat vector of entries searched from the front; set() keeps keys unique by scanning, while
 * append_unchecked() skips the scan and leaves repeats for dedupe() to fold together. Lookups that
 * miss return a reference to one shared null value, so they can be chained without checks in
 * between.
 */
#include "wire/value.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <unordered_map>

namespace vorn {

namespace {

// Handed out by reference through the _empty_ accessors, so they need static storage to outlive
// the call.
const std::string kEmptyString;
const Bytes kEmptyBytes;
const Value::Array kEmptyArray;
const Value::Map kEmptyMap;

// Above this many entries a lookup index replaces the linear scan when deduplicating.
constexpr size_t kLinearDedupeLimit = 16;

bool key_equals(const Value& key, std::string_view text) {
  return key.is_str() && key.as_str() == text;
}

void append_escaped(std::string& out, const std::string& s) {
  out.push_back('"');
  // The unsigned loop variable matters: as a signed char, a byte of 0x80 or more would be negative
  // and fall into the control-character branch. Such bytes are copied as they are, which keeps
  // UTF-8 text readable.
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

void append_debug(std::string& out, const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null:
      out += "null";
      break;
    case Value::Kind::Bool:
      out += v.as_bool() ? "true" : "false";
      break;
    case Value::Kind::Int:
      out += std::to_string(v.as_int());
      break;
    // Seventeen significant digits are enough to tell any two doubles apart. A whole number such
    // as 3.0 prints as "3", so ".0" is added to set it apart from an Int; "1e+20" already shows an
    // exponent, and infinities and NaN are left alone.
    case Value::Kind::Real: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.17g", v.as_real());
      out += buf;
      if (std::isfinite(v.as_real()) &&
          std::string_view(buf).find_first_of(".eE") == std::string_view::npos)
        out += ".0";
      break;
    }
    case Value::Kind::String:
      append_escaped(out, v.as_str());
      break;
    case Value::Kind::Bytes: {
      out += "b\"";
      char buf[4];
      for (uint8_t b : v.as_bytes()) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        out += buf;
      }
      out += '"';
      break;
    }
    case Value::Kind::Array: {
      out += '[';
      bool first = true;
      for (const auto& item : v.as_array()) {
        if (!first) out += ", ";
        first = false;
        append_debug(out, item);
      }
      out += ']';
      break;
    }
    case Value::Kind::Map: {
      out += '{';
      bool first = true;
      for (const auto& [key, item] : v.as_map()) {
        if (!first) out += ", ";
        first = false;
        append_debug(out, key);
        out += ": ";
        append_debug(out, item);
      }
      out += '}';
      break;
    }
  }
}

// Hashes the value behind the pointer, and ValuePtrEqual compares the same way, so dedupe() can
// index keys where they lie without copying them.
struct ValueHasher {
  size_t operator()(const Value* v) const { return hash_value(*v); }
};
struct ValuePtrEqual {
  bool operator()(const Value* a, const Value* b) const { return *a == *b; }
};

}  // namespace

// ---- ValueMap ----

Value& ValueMap::set(Value key, Value value) {
  // A known key keeps its place and only its value is replaced.
  for (auto& entry : entries_) {
    if (entry.first == key) {
      entry.second = std::move(value);
      return entry.second;
    }
  }
  entries_.emplace_back(std::move(key), std::move(value));
  // The reference points into the entry vector, so adding or erasing entries later can invalidate
  // it.
  return entries_.back().second;
}

const Value* ValueMap::find(const Value& key) const {
  for (const auto& entry : entries_)
    if (entry.first == key) return &entry.second;
  return nullptr;
}

const Value* ValueMap::find(std::string_view key) const {
  for (const auto& entry : entries_)
    if (key_equals(entry.first, key)) return &entry.second;
  return nullptr;
}

const Value& ValueMap::get(const Value& key) const {
  const Value* found = find(key);
  return found ? *found : Value::null_value();
}

const Value& ValueMap::get(std::string_view key) const {
  const Value* found = find(key);
  return found ? *found : Value::null_value();
}

bool ValueMap::erase(const Value& key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->first == key) {
      entries_.erase(it);
      return true;
    }
  }
  return false;
}

// A caller that may repeat a key has to run dedupe() afterwards: until then find() stops at the
// first match, whereas dedupe() keeps the last value.
void ValueMap::append_unchecked(Value key, Value value) {
  entries_.emplace_back(std::move(key), std::move(value));
}

namespace {

// Equality without the variant's generic visit for the usual key kinds.
bool same_key(const Value& a, const Value& b) {
  // Values of different kinds are never the same key here, so Int 1 and Real 1.0 stay apart.
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Value::Kind::String:
      return a.as_str() == b.as_str();
    case Value::Kind::Int:
      return a.as_int() == b.as_int();
    default:
      return a == b;
  }
}

}  // namespace

bool ValueMap::_has_repeated_key_small() const {
  const size_t n = entries_.size();
  for (size_t i = 1; i < n; ++i)
    for (size_t j = 0; j < i; ++j)
      if (same_key(entries_[j].first, entries_[i].first)) return true;
  return false;
}

// Finds the first entry for each key, moves later values into it, then closes the gaps. For a:1,
// b:2, a:3 the first indexes are 0, 1, 0; the 3 moves into entry 0, entry 2 is skipped, and a:3,
// b:2 remain.
void ValueMap::dedupe() {
  const size_t n = entries_.size();
  if (n < 2) return;
  // Decoded maps almost never repeat a key: answer that without allocating.
  if (n <= kLinearDedupeLimit && !_has_repeated_key_small()) return;
  // first[i] = index of the first entry with the same key as entry i.
  std::vector<size_t> first(n);
  bool any_repeat = false;
  if (n <= kLinearDedupeLimit) {
    for (size_t i = 0; i < n; ++i) {
      first[i] = i;
      for (size_t j = 0; j < i; ++j) {
        // Comparing only with entries that are themselves first makes every repeat point at the
        // first one, never at another repeat.
        if (first[j] == j && entries_[j].first == entries_[i].first) {
          first[i] = j;
          any_repeat = true;
          break;
        }
      }
    }
  } else {
    // The index holds pointers into entries_, so entries_ must not change while it is in use;
    // values are moved only after this block. On a repeat, emplace keeps the earlier index, which
    // is the one wanted.
    std::unordered_map<const Value*, size_t, ValueHasher, ValuePtrEqual> seen;
    seen.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      auto [it, inserted] = seen.emplace(&entries_[i].first, i);
      first[i] = it->second;
      if (!inserted) any_repeat = true;
    }
  }
  if (!any_repeat) return;
  // The later value wins, in the first key's place.
  for (size_t i = 0; i < n; ++i)
    if (first[i] != i) entries_[first[i]].second = std::move(entries_[i].second);
  size_t out = 0;
  for (size_t i = 0; i < n; ++i) {
    if (first[i] != i) continue;
    // The check avoids moving an entry onto itself while no gap has opened yet.
    if (out != i) entries_[out] = std::move(entries_[i]);
    ++out;
  }
  entries_.resize(out);
}

// Compares entry by entry, so order counts: two maps with the same pairs in a different order are
// not equal.
bool ValueMap::operator==(const ValueMap& other) const {
  return entries_ == other.entries_;
}

// ---- Value ----

const Value& Value::null_value() {
  // Created on the first call, and the language makes that safe across threads, so it can also be
  // used while other statics are being initialised.
  static const Value null;
  return null;
}

const std::string& Value::_empty_string() {
  return kEmptyString;
}
const Bytes& Value::_empty_bytes() {
  return kEmptyBytes;
}
const Value::Array& Value::_empty_array() {
  return kEmptyArray;
}
const Value::Map& Value::_empty_map() {
  return kEmptyMap;
}

std::string Value::as_str(std::string_view def) const {
  if (const std::string* s = std::get_if<std::string>(&data_)) return *s;
  return std::string(def);
}

// Destructive on any other kind: the old content is replaced by an empty array, so a null can be
// filled directly. mut_map() does the same for maps.
Value::Array& Value::mut_array() {
  if (!is_array()) data_ = Array{};
  return std::get<Array>(data_);
}

Value::Map& Value::mut_map() {
  if (!is_map()) data_ = Map{};
  return std::get<Map>(data_);
}

const Value& Value::operator[](std::string_view key) const {
  if (const Map* m = std::get_if<Map>(&data_)) return m->get(key);
  return null_value();
}

const Value& Value::operator[](size_t index) const {
  if (const Array* a = std::get_if<Array>(&data_))
    if (index < a->size()) return (*a)[index];
  return null_value();
}

// A negative index reads as null instead of being converted to a huge unsigned one.
const Value& Value::operator[](int index) const {
  if (index < 0) return null_value();
  return (*this)[static_cast<size_t>(index)];
}

const Value& Value::get(const Value& key) const {
  if (const Map* m = std::get_if<Map>(&data_)) return m->get(key);
  return null_value();
}

// Counts children only, so a string or byte value gives 0 whatever its length.
size_t Value::size() const {
  if (const Array* a = std::get_if<Array>(&data_)) return a->size();
  if (const Map* m = std::get_if<Map>(&data_)) return m->size();
  return 0;
}

std::string Value::debug() const {
  std::string out;
  append_debug(out, *this);
  return out;
}

// Starting from the kind keeps an empty string and empty bytes from hashing alike by construction.
// Each mix depends on the seed so far, so the order of array items and map entries affects the
// result, in line with map equality. Equal values must keep hashing equally, or dedupe() would
// miss repeated keys in maps of more than 16 entries.
size_t hash_value(const Value& v) {
  size_t seed = static_cast<size_t>(v.kind()) * 0x9E3779B97F4A7C15ull;
  auto mix = [&seed](size_t h) { seed ^= h + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2); };
  switch (v.kind()) {
    case Value::Kind::Null:
      break;
    case Value::Kind::Bool:
      mix(v.as_bool());
      break;
    case Value::Kind::Int:
      mix(std::hash<int64_t>{}(v.as_int()));
      break;
    case Value::Kind::Real:
      mix(std::hash<double>{}(v.as_real()));
      break;
    case Value::Kind::String:
      mix(std::hash<std::string_view>{}(v.as_str()));
      break;
    case Value::Kind::Bytes: {
      const auto& b = v.as_bytes();
      mix(std::hash<std::string_view>{}(
          std::string_view(reinterpret_cast<const char*>(b.data()), b.size())));
      break;
    }
    case Value::Kind::Array:
      for (const auto& item : v.as_array()) mix(hash_value(item));
      break;
    case Value::Kind::Map:
      for (const auto& [key, item] : v.as_map()) {
        mix(hash_value(key));
        mix(hash_value(item));
      }
      break;
  }
  return seed;
}

}  // namespace vorn

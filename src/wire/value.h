#pragma once

// The payload value that packets carry: null, bool, int64, double, UTF-8 string, bytes,
// array, or a map that keeps insertion order and takes keys of any kind.
//
// Reads are lenient and never throw: a missing key, an index out of range or a value of the
// wrong kind gives the default the caller names (v["level"].as_int(1)).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace vorn {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

class Value;

// Insertion-ordered map. A repeated key keeps the later value in the first key's place.
class ValueMap {
 public:
  using Entry = std::pair<Value, Value>;

  ValueMap() = default;
  ValueMap(std::initializer_list<Entry> entries);

  // Inserts or replaces; returns the stored value.
  Value& set(Value key, Value value);
  // Null when absent.
  const Value& get(const Value& key) const;
  const Value& get(std::string_view key) const;
  const Value* find(const Value& key) const;
  const Value* find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  bool erase(const Value& key);

  // Defined below Value: their bodies need the complete entry type.
  size_t size() const;
  bool empty() const;
  void reserve(size_t n);
  const std::vector<Entry>& entries() const { return entries_; }
  std::vector<Entry>::const_iterator begin() const;
  std::vector<Entry>::const_iterator end() const;

  // For decoders: appends without the repeated-key check; call dedupe() once afterwards.
  void append_unchecked(Value key, Value value);
  // Appends a (null, null) entry for the decoder to fill in place; drop_last takes it back.
  Entry& append_unchecked();
  void drop_last();
  void dedupe();

  bool operator==(const ValueMap& other) const;

 private:
  bool _has_repeated_key_small() const;

  std::vector<Entry> entries_;
};

using ValueArray = std::vector<Value>;

class Value {
 public:
  enum class Kind : uint8_t { Null, Bool, Int, Real, String, Bytes, Array, Map };
  using Array = ValueArray;
  using Map = ValueMap;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : data_(b) {}
  template <typename T,
            std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  Value(T n) : data_(static_cast<int64_t>(n)) {}
  Value(double d) : data_(d) {}
  Value(float d) : data_(static_cast<double>(d)) {}
  Value(const char* s) : data_(std::string(s)) {}
  Value(std::string s) : data_(std::move(s)) {}
  Value(std::string_view s) : data_(std::string(s)) {}
  Value(vorn::Bytes b) : data_(std::move(b)) {}
  Value(Array a) : data_(std::move(a)) {}
  Value(Map m) : data_(std::move(m)) {}

  static Value array(std::initializer_list<Value> items) { return Value(Array(items)); }
  static Value map(std::initializer_list<ValueMap::Entry> entries) { return Value(Map(entries)); }

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool is_null() const { return kind() == Kind::Null; }
  bool is_bool() const { return kind() == Kind::Bool; }
  bool is_int() const { return kind() == Kind::Int; }
  bool is_real() const { return kind() == Kind::Real; }
  bool is_number() const { return is_int() || is_real(); }
  bool is_str() const { return kind() == Kind::String; }
  bool is_bytes() const { return kind() == Kind::Bytes; }
  bool is_array() const { return kind() == Kind::Array; }
  bool is_map() const { return kind() == Kind::Map; }

  bool as_bool(bool def = false) const;
  // Integers only; a real counts as the wrong kind.
  int64_t as_int(int64_t def = 0) const;
  // Reals and integers.
  double as_real(double def = 0.0) const;
  // The reader for numbers from outside: an integer as it is, or a real cut to its whole
  // part when it is finite and within the int64 range. NaN, infinities, reals out of range
  // and other kinds give nothing (or def).
  std::optional<int64_t> whole() const;
  int64_t as_whole(int64_t def = 0) const { return whole().value_or(def); }
  const std::string& as_str() const;
  std::string as_str(std::string_view def) const;
  const vorn::Bytes& as_bytes() const;
  const Array& as_array() const;
  const Map& as_map() const;

  // Mutable access; turns a value of another kind into an empty one of the asked kind.
  Array& mut_array();
  Map& mut_map();
  // Replaces the value with a T built in place (T is one of the kinds' types: std::string,
  // Bytes, Array, Map, bool, int64_t, double); decoders fill values without moving them.
  template <typename T, typename... Args>
  T& emplace(Args&&... args) {
    return data_.template emplace<T>(std::forward<Args>(args)...);
  }

  // Map lookup by string key; null when absent or not a map.
  const Value& operator[](std::string_view key) const;
  const Value& operator[](const char* key) const { return (*this)[std::string_view(key)]; }
  // Array element; null when out of range or not an array.
  const Value& operator[](size_t index) const;
  const Value& operator[](int index) const;
  // Map lookup by a key of any kind (integer keys occur).
  const Value& get(const Value& key) const;

  // Elements of an array or entries of a map; 0 otherwise.
  size_t size() const;

  bool operator==(const Value& other) const { return data_ == other.data_; }
  bool operator!=(const Value& other) const { return !(*this == other); }

  // Debug text form: JSON-like, bytes as hex, for log lines and test messages.
  std::string debug() const;

  static const Value& null_value();

 private:
  // What the readers return for a value of another kind.
  static const std::string& _empty_string();
  static const vorn::Bytes& _empty_bytes();
  static const Array& _empty_array();
  static const Map& _empty_map();

  std::variant<std::monostate, bool, int64_t, double, std::string, vorn::Bytes, Array, Map> data_;
};

size_t hash_value(const Value& v);

// The readers are inline: the codec and every record reader call them per field.
inline bool Value::as_bool(bool def) const {
  const bool* b = std::get_if<bool>(&data_);
  return b ? *b : def;
}
inline int64_t Value::as_int(int64_t def) const {
  const int64_t* n = std::get_if<int64_t>(&data_);
  return n ? *n : def;
}
inline double Value::as_real(double def) const {
  if (const double* d = std::get_if<double>(&data_)) return *d;
  if (const int64_t* n = std::get_if<int64_t>(&data_)) return static_cast<double>(*n);
  return def;
}
inline std::optional<int64_t> Value::whole() const {
  if (const int64_t* n = std::get_if<int64_t>(&data_)) return *n;
  const double* d = std::get_if<double>(&data_);
  // 2^63 is exact as a double; the range is [-2^63, 2^63). NaN fails both comparisons.
  constexpr double LIMIT = 9223372036854775808.0;
  if (!d || !(*d < LIMIT && *d >= -LIMIT)) return std::nullopt;
  return static_cast<int64_t>(*d);
}
inline const std::string& Value::as_str() const {
  const std::string* s = std::get_if<std::string>(&data_);
  return s ? *s : _empty_string();
}
inline const vorn::Bytes& Value::as_bytes() const {
  const vorn::Bytes* b = std::get_if<vorn::Bytes>(&data_);
  return b ? *b : _empty_bytes();
}
inline const Value::Array& Value::as_array() const {
  const Array* a = std::get_if<Array>(&data_);
  return a ? *a : _empty_array();
}
inline const Value::Map& Value::as_map() const {
  const Map* m = std::get_if<Map>(&data_);
  return m ? *m : _empty_map();
}

inline ValueMap::Entry& ValueMap::append_unchecked() {
  return entries_.emplace_back();
}
inline void ValueMap::drop_last() {
  entries_.pop_back();
}

inline size_t ValueMap::size() const {
  return entries_.size();
}
inline bool ValueMap::empty() const {
  return entries_.empty();
}
inline void ValueMap::reserve(size_t n) {
  entries_.reserve(n);
}
inline std::vector<ValueMap::Entry>::const_iterator ValueMap::begin() const {
  return entries_.begin();
}
inline std::vector<ValueMap::Entry>::const_iterator ValueMap::end() const {
  return entries_.end();
}

inline ValueMap::ValueMap(std::initializer_list<Entry> entries) {
  entries_.reserve(entries.size());
  for (const auto& e : entries) set(e.first, e.second);
}

}  // namespace vorn

/*
 * Tests values against a record shape and strips the ones that fail from an array, either in
 * place, as a filtered copy, or inside a map entry.
 */
#include "wire/records.h"

#include <algorithm>

#include "wire/error_log.h"

namespace vorn::records {

bool map(const Value& record) {
  return record.is_map();
}

bool with_name(const Value& record) {
  return record.is_map() && record["name"].is_str();
}

// Looking up the name before the map check is fine, as indexing a value that is no map gives null.
bool named(const Value& record) {
  const Value& name = record["name"];
  return record.is_map() && name.is_str() && !name.as_str().empty();
}

size_t keep_fitting(Value::Array& list, Fits fits, const char* what) {
  const size_t before = list.size();
  list.erase(std::remove_if(list.begin(), list.end(), [fits](const Value& r) { return !fits(r); }),
             list.end());
  const size_t dropped = before - list.size();
  if (dropped > 0)
    log_warningf("%s: %zu of %zu records were not of their shape and were skipped", what, dropped,
                 before);
  return dropped;
}

Value::Array fitting(const Value& list, Fits fits, const char* what) {
  Value::Array out = list.as_array();
  keep_fitting(out, fits, what);
  return out;
}

void keep_fitting(Value::Map& map, std::string_view key, Fits fits, const char* what) {
  const Value::Array& list = map.get(key).as_array();
  // Also true for an empty list, so a missing key is left missing and no empty array is stored for
  // it.
  if (std::all_of(list.begin(), list.end(), fits)) return;
  map.set(Value(key), Value(fitting(map.get(key), fits, what)));
}

}  // namespace vorn::records

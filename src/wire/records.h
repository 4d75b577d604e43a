#pragma once

// Lists of records as the server sends them, kept to the records of the shape a screen can
// show and act on. A broken or hostile server may put anything in a list: a record of
// another shape is dropped rather than drawn as an empty row with working buttons, and each
// list that held any says so once ("<what>: 3 of 40 records ... were skipped").
//
// Pure functions of their arguments (plus the log line); any thread.

#include "wire/value.h"

namespace vorn::records {

// Any map: a record, whatever it holds.
bool map(const Value& record);
// A map whose "name" is a string, empty included (a player who hides who they are).
bool with_name(const Value& record);
// A map whose "name" is a non-empty string.
bool named(const Value& record);

using Fits = bool (*)(const Value&);

// Removes the records that do not fit, keeping the order; logs once when any went. Returns how
// many were removed.
size_t keep_fitting(Value::Array& list, Fits fits, const char* what);
// The fitting records of a list (an empty array when the value is no list), logged the same.
Value::Array fitting(const Value& list, Fits fits, const char* what);
// The same for the list under a key of a map; nothing is copied when every record fits.
void keep_fitting(Value::Map& map, std::string_view key, Fits fits, const char* what);

}  // namespace vorn::records

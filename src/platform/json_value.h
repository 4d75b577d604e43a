#pragma once

// JSON text <-> Value. Objects become maps with string keys (in sorted key order: JSON objects
// are unordered); whole numbers become integers, others reals. Map keys that are not strings are
// written as text, bytes as Base64 text, and reals that JSON cannot hold (NaN, infinities) as null.

#include <QByteArray>
#include <QJsonValue>

#include "wire/value.h"

namespace vorn {

Value value_from_json(const QJsonValue& json);
QJsonValue value_to_json(const Value& value);
// Parses a JSON document or a bare JSON literal; ok is false on a syntax error (the result is
// then null).
Value parse_json(const QByteArray& text, bool* ok = nullptr);
// Compact form: one line, never a line break, so it fits a settings-file line.
QByteArray to_json(const Value& value, bool compact = true);

}  // namespace vorn

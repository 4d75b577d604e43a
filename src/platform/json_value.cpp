/*
 * Converts between Value and Qt's JSON types, and between those and text. value_from_json() and
 * value_to_json() call themselves for each nested item, so recursion goes as deep as the data.
 * parse_json() and to_json() put an array around the text or value and take it off again, because
 * a Qt JSON document holds only an array or an object at its top.
 */
#include "platform/json_value.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace vorn {

namespace {

// Int 1 and string "1" give the same text; in value_to_json() such keys share one member, which
// holds the value inserted last.
QString key_text(const Value& key) {
  if (key.is_str()) return QString::fromStdString(key.as_str());
  if (key.is_int()) return QString::number(key.as_int());
  // Other kinds of key have no natural text; their JSON form keeps them apart.
  return QString::fromUtf8(to_json(key));
}

}  // namespace

Value value_from_json(const QJsonValue& json) {
  switch (json.type()) {
    case QJsonValue::Bool:
      return Value(json.toBool());
    case QJsonValue::Double: {
      // Qt keeps whole-number literals as integers internally; the CBOR view tells them apart.
      if (QCborValue::fromJsonValue(json).isInteger()) return Value(json.toInteger());
      return Value(json.toDouble());
    }
    case QJsonValue::String:
      return Value(json.toString().toStdString());
    case QJsonValue::Array: {
      Value::Array items;
      const QJsonArray array = json.toArray();
      items.reserve(static_cast<size_t>(array.size()));
      for (const QJsonValue& item : array) items.push_back(value_from_json(item));
      return Value(std::move(items));
    }
    case QJsonValue::Object: {
      Value::Map map;
      const QJsonObject object = json.toObject();
      map.reserve(static_cast<size_t>(object.size()));
      for (auto it = object.begin(); it != object.end(); ++it)
        map.set(Value(it.key().toStdString()), value_from_json(it.value()));
      return Value(std::move(map));
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
      break;
  }
  return Value();
}

QJsonValue value_to_json(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Null:
      return QJsonValue(QJsonValue::Null);
    case Value::Kind::Bool:
      return QJsonValue(value.as_bool());
    case Value::Kind::Int:
      return QJsonValue(static_cast<qint64>(value.as_int()));
    case Value::Kind::Real: {
      double d = value.as_real();
      if (!std::isfinite(d)) return QJsonValue(QJsonValue::Null);
      return QJsonValue(d);
    }
    case Value::Kind::String:
      return QJsonValue(QString::fromStdString(value.as_str()));
    // Bytes do not come back as bytes: value_from_json() has no case that makes them, so the
    // Base64 text is read as a string. The bytes 1, 2, 3 are written as "AQID".
    case Value::Kind::Bytes: {
      const Bytes& bytes = value.as_bytes();
      QByteArray raw(reinterpret_cast<const char*>(bytes.data()),
                     static_cast<qsizetype>(bytes.size()));
      return QJsonValue(QString::fromLatin1(raw.toBase64()));
    }
    case Value::Kind::Array: {
      QJsonArray array;
      for (const Value& item : value.as_array()) array.append(value_to_json(item));
      return array;
    }
    case Value::Kind::Map: {
      QJsonObject object;
      for (const auto& [key, item] : value.as_map())
        object.insert(key_text(key), value_to_json(item));
      return object;
    }
  }
  return QJsonValue(QJsonValue::Null);
}

// The text "null" and a failed parse return the same null Value, so a caller that must tell them
// apart has to pass ok.
Value parse_json(const QByteArray& text, bool* ok) {
  // Wrapping in an array lets the document parser take bare literals too.
  QJsonParseError error{};
  QJsonDocument doc = QJsonDocument::fromJson("[" + text + "\n]", &error);
  // The size check rejects text that is valid only inside the added brackets: empty text gives 0
  // items and "1,2" gives 2, while "5" gives the 1 item expected.
  bool parsed = error.error == QJsonParseError::NoError && doc.isArray() && doc.array().size() == 1;
  if (ok) *ok = parsed;
  if (!parsed) return Value();
  return value_from_json(doc.array().at(0));
}

QByteArray to_json(const Value& value, bool compact) {
  QJsonValue json = value_to_json(value);
  if (!compact && json.isArray())
    return QJsonDocument(json.toArray()).toJson(QJsonDocument::Indented);
  if (!compact && json.isObject())
    return QJsonDocument(json.toObject()).toJson(QJsonDocument::Indented);
  // Scalars have no indented form; the document writer takes them inside an array.
  QJsonArray wrapper;
  wrapper.append(json);
  QByteArray text = QJsonDocument(wrapper).toJson(QJsonDocument::Compact);
  // Compact arrays and objects come through here too. Dropping the first and last byte removes the
  // wrapper's brackets: "[5]" becomes "5" and "[[1,2]]" becomes "[1,2]".
  return text.mid(1, text.size() - 2);
}

}  // namespace vorn

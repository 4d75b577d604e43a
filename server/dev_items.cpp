/*
 * Answers requests for an item's description from a small catalogue built in code. The constructor
 * registers the route; a request's numbers are joined into a text key, the first number picks the
 * record, and key and record go back together, so the reply names the request it belongs to.
 * Nothing is stored between requests: each lookup builds a fresh record, and an unknown id becomes
 * null and ends without a reply.
 */
#include "dev_items.h"

#include <QString>

#include "dev_server.h"
#include "dev_session.h"
#include "wire/error_log.h"

namespace vorn {

namespace {

Value::Map card(const char* name) {
  Value::Map m;
  m.set("name", Value(name));
  return m;
}

// Sets the five fields that each catalogue entry has; heal range, slots, cards and extra text are
// added by the entries that need them. Weight is in tenths, so 70 means 7.
Value::Map item(int64_t id, const char* name, const char* type, int64_t weight,
                const char* description) {
  Value::Map m;
  m.set("item_id", Value(id));
  m.set("name", Value(name));
  m.set("item_type", Value(type));
  m.set("weight", Value(weight));
  m.set("description", Value(description));
  return m;
}

Value::Map catalogue_entry(int64_t id) {
  switch (id) {
    case 501: {
      Value::Map m =
          item(501, "Красное зелье", "usable", 70, "^ff0000Красное^000000 зелье из целебных трав.");
      m.set("heal_hp", Value(int64_t(45)));
      m.set("heal_hp_max", Value(int64_t(65)));
      return m;
    }
    case 502: {
      Value::Map m = item(502, "Оранжевое зелье", "usable", 100,
                          "Густое зелье, что ставит на ноги после тяжёлого боя.");
      m.set("heal_hp", Value(int64_t(105)));
      m.set("heal_hp_max", Value(int64_t(145)));
      return m;
    }
    case 512: {
      Value::Map m = item(512, "Яблоко", "usable", 20, "Спелое красное яблоко.");
      // Sends heal_hp without heal_hp_max, so a reader must cope with a single value as well as a
      // range such as 45 to 65.
      m.set("heal_hp", Value(int64_t(16)));
      return m;
    }
    case 909:
      return item(909, "Желе", "loot", 10, "Липкое желе, оставшееся от поринга.");
    case 717:
      return item(717, "Синий камень", "resource", 15,
                  "Камень с ^0000ffсиним^000000 отливом; нужен для заклинаний.");
    case 4001: {
      Value::Map m = item(4001, "Карта Поринга", "resource", 10,
                          "Вставляется в доспех: ^00aa00+2 удачи^000000.");
      m.set("extra_description", Value("^777777Только в броню.^000000"));
      return m;
    }
    case 7041:
      return item(7041, "Письмо старосты", "quest", 0, "Отнесите письмо в Пронтеру.");
    case 1201: {
      Value::Map m = item(1201, "Нож", "equipment", 400, "Короткий нож новичка.");
      m.set("slots", Value(int64_t(3)));
      m.set("cards", Value(Value::Array{Value(card("Карта Поринга"))}));
      return m;
    }
    case 1502: {
      Value::Map m = item(1502, "Деревянная дубинка", "equipment", 700,
                          "Простая дубинка.\n^ff9900Атака 23^000000");
      m.set("slots", Value(int64_t(2)));
      return m;
    }
    case 2301: {
      Value::Map m = item(2301, "Хлопковая рубашка", "equipment", 100, "Лёгкая рубашка.");
      m.set("slots", Value(int64_t(1)));
      // One empty record in the cards list, where the knife has a named card.
      m.set("cards", Value(Value::Array{Value(Value::Map{})}));
      return m;
    }
    default:
      // The empty map marks an unknown id; record() turns it into null.
      return Value::Map{};
  }
}

}  // namespace

DevItems::DevItems(DevServer& server) : DevFeature(server) {
  server.add_route("ItemLink", DevNeed::Character,
                   [this](DevSession& session, const Value::Array& p) { _item_link(session, p); });
}

Value DevItems::record(int64_t item_id) {
  Value::Map entry = catalogue_entry(item_id);
  if (entry.empty()) return Value();
  return Value(std::move(entry));
}

std::string DevItems::key_of(const Value::Array& payloads) {
  std::string key;
  for (const Value& number : payloads) {
    // One number that is not an integer rejects the whole key, even after earlier ones were added.
    if (!number.is_int()) return {};
    if (!key.empty()) key += ',';
    key += std::to_string(number.as_int());
  }
  return key;
}

void DevItems::_item_link(DevSession& session, const Value::Array& payloads) {
  const std::string key = key_of(payloads);
  // The key is also empty for a request without payloads, so this check must come before
  // payloads[0] is read.
  if (key.empty()) {
    log_warningf("DevItems: an ItemLink request without item numbers was ignored");
    return;
  }
  Value description = record(payloads[0].as_int());
  if (description.is_null()) return;
  session.send(Packet("ItemLink", {Value(key), std::move(description)}));
}

}  // namespace vorn

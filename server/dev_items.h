#pragma once

// "ItemLink": the description of an item that a chat line links to. The request carries the
// numbers of the item key (the item id first, then refine and card numbers the app passes on
// unchanged); the answer is [key as text, description record] with name, kind, weight in
// tenths, heal range, card slots and cards, and descriptions that hold the game's colour codes
// (a caret and six hex digits). An unknown item gets no answer, as the live server does.

#include <cstdint>
#include <string>

#include "dev_feature.h"
#include "wire/value.h"

namespace vorn {

class DevItems : public DevFeature {
 public:
  explicit DevItems(DevServer& server);

  // The description record of an item id; null when the demo catalogue lacks it.
  static Value record(int64_t item_id);
  // "501,0,0,0,0,0,1" for the request's numbers; empty when they are not all integers.
  static std::string key_of(const Value::Array& payloads);

 private:
  void _item_link(DevSession& session, const Value::Array& payloads);
};

}  // namespace vorn

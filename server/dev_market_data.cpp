// The development market's opening state: the catalogue in its category tree (a few thousand
// store items), lots and buy orders from the simulated players, the demo characters' own
// lots, sales, orders, watches and buying stores, and the black market.
#include <QStringList>

#include "dev_market.h"
#include "dev_texts.h"

namespace vorn {

namespace {

// One row of the category tree with its base items. The type steers more than display: it picks
// the base price, decides whether an item stacks and whether named variants are made. It need not
// match sub: the "ammo" row has type "usable", so arrows are priced and stacked as usables.
struct SubKind {
  const char* kind;
  const char* sub;
  const char* type;
  QStringList bases;
};

// Base items whose ids the demo characters' sheets already use.
const std::map<QString, int64_t>& known_ids() {
  // The opening lots, orders, black market goods and watches refer to items by these literal ids.
  // If an entry they use were dropped or its name no longer matched a base, that item would get a
  // number from 20000 up and those records would point at nothing in the catalogue.
  static const std::map<QString, int64_t> ids{{"Нож", 1201},
                                              {"Хлопковая рубашка", 2301},
                                              {"Соломенная шляпа", 5012},
                                              {"Сандалии", 2401},
                                              {"Красное зелье", 501},
                                              {"Оранжевое зелье", 502},
                                              {"Желе", 909},
                                              {"Карта Поринга", 4001},
                                              {"Письмо старосты", 7041},
                                              {"Деревянная дубинка", 1502},
                                              {"Крылья бабочки", 12016},
                                              {"Синий камень", 717},
                                              {"Посох", 1601},
                                              {"Составной лук", 1705},
                                              {"Стрела", 1750}};
  return ids;
}

const std::vector<SubKind>& sub_kinds() {
  // Rows of one kind must stay adjacent, because _fill_catalogue closes a branch as soon as the
  // kind changes and a stray row would open a second branch of the same name. Order also decides
  // the generated ids, so a base inserted in the middle renumbers those after it.
  static const std::vector<SubKind> subs{
      {"weapon", "dagger", "weapon", {"Нож", "Кинжал", "Стилет"}},
      {"weapon", "sword", "weapon", {"Меч", "Короткий меч", "Сабля"}},
      {"weapon", "sword2", "weapon", {"Двуручный меч", "Клеймор", "Фламберг"}},
      {"weapon", "spear", "weapon", {"Копьё", "Пика", "Трезубец"}},
      {"weapon", "spear2", "weapon", {"Алебарда", "Глефа", "Бердыш"}},
      {"weapon", "axe", "weapon", {"Топор", "Секира", "Колун"}},
      {"weapon", "axe2", "weapon", {"Двуручный топор", "Бродакс", "Лабрис"}},
      {"weapon", "mace", "weapon", {"Булава", "Моргенштерн", "Деревянная дубинка"}},
      {"weapon", "staff", "weapon", {"Посох", "Жезл", "Скипетр"}},
      {"weapon", "bow", "weapon", {"Лук", "Составной лук", "Арбалет"}},
      {"weapon", "knuckle", "weapon", {"Кастет", "Когти", "Перчатки бойца"}},
      {"weapon", "musical", "weapon", {"Лютня", "Скрипка", "Арфа"}},
      {"weapon", "whip", "weapon", {"Хлыст", "Плеть", "Кнут"}},
      {"weapon", "book", "weapon", {"Книга", "Фолиант", "Гримуар"}},
      {"weapon", "katar", "weapon", {"Катар", "Джамадхар", "Коготь"}},
      {"equipment", "head", "armor", {"Шлем", "Соломенная шляпа", "Корона"}},
      {"equipment", "armor", "armor", {"Кольчуга", "Хлопковая рубашка", "Латы"}},
      {"equipment", "shield", "armor", {"Щит", "Баклер", "Павеза"}},
      {"equipment", "garment", "armor", {"Плащ", "Накидка", "Мантия"}},
      {"equipment", "shoes", "armor", {"Сапоги", "Сандалии", "Поножи"}},
      {"equipment", "accessory", "armor", {"Кольцо", "Брошь", "Амулет"}},
      {"card", "weapon", "card", {"Карта Поринга", "Карта Волка", "Карта Скелета"}},
      {"card", "armor", "card", {"Карта Роды", "Карта Пекопеко", "Карта Тарума"}},
      {"card", "other", "card", {"Карта Духа", "Карта Феникса", "Карта Голема"}},
      {"consumable", "healing", "healing", {"Красное зелье", "Оранжевое зелье", "Белое зелье"}},
      {"consumable", "usable", "usable", {"Крылья бабочки", "Крылья мухи", "Свиток телепорта"}},
      {"consumable", "ammo", "usable", {"Стрела", "Серебряная стрела", "Огненная стрела"}},
      {"pet", "egg", "etc", {"Яйцо Поринга", "Яйцо Лунатика", "Яйцо Драконьего птенца"}},
      {"pet", "pet_armor", "etc", {"Бантик", "Ошейник", "Попона"}},
      {"etc", "etc", "etc", {"Желе", "Синий камень", "Письмо старосты"}},
  };
  return subs;
}

// Weapons and gear also come in named make; 63 bases × 48 names make the bulk of the list.
const QStringList& epithets() {
  static const QStringList names{
      "Заря",    "Буря",    "Тень",     "Искра",    "Гроза",  "Иней",    "Пламя",  "Ветер",
      "Волна",   "Камень",  "Сокол",    "Ворон",    "Волк",   "Медведь", "Рысь",   "Змей",
      "Дракон",  "Феникс",  "Грифон",   "Единорог", "Луна",   "Солнце",  "Звезда", "Комета",
      "Полночь", "Рассвет", "Закат",    "Туман",    "Роса",   "Мороз",   "Зной",   "Гром",
      "Молния",  "Вихрь",   "Прилив",   "Отлив",    "Пепел",  "Угли",    "Руна",   "Знак",
      "Клятва",  "Страж",   "Странник", "Охотник",  "Мастер", "Ученик",  "Король", "Королева"};
  return names;
}

const QStringList& sellers() {
  static const QStringList names{"Alice", "Mirek", "Sova", "Tarn", "Lumi", "Nox", "Rhea"};
  return names;
}

// A small deterministic generator: the same market on every start.
struct Dice {
  uint32_t state;
  uint32_t next() {
    // Unsigned arithmetic wraps modulo 2^32, so the step is well defined. The low eight bits are
    // dropped because in such a generator they repeat with short periods; 24 bits remain.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  // Both ends are included: in(1, 7) takes the remainder by 7 and adds 1. An empty range such as
  // in(0, -1) would divide by zero, so a list being picked from must have at least one element.
  int64_t in(int64_t low, int64_t high) { return low + int64_t(next() % uint32_t(high - low + 1)); }
};

// A type without its own line, such as "etc", falls through to 150. The callers scale this by a
// random percentage.
int64_t base_price(const QString& type) {
  if (type == "weapon") return 12000;
  if (type == "armor") return 9000;
  if (type == "card") return 250000;
  if (type == "healing") return 60;
  if (type == "usable") return 300;
  return 150;
}

// Weapons, armor and cards trade in ones or small numbers, while pet eggs have type "etc" and so
// stack.
bool stacks(const QString& type) {
  return type == "healing" || type == "usable" || type == "etc";
}

}  // namespace

void DevMarket::_fill_catalogue() {
  Value::Array tree;
  QString kind;
  Value::Array subs;
  auto close_kind = [&] {
    // On the first row no kind has been gathered yet, so there is nothing to close.
    if (kind.isEmpty()) return;
    tree.push_back(Value::array({dev_value(kind), Value(std::move(subs))}));
    // The moved-from array has no guaranteed contents, so it is reset before the next kind starts
    // filling it.
    subs = {};
  };
  // Bases without a known id count up from 20000 and variants from 30000. With 75 such bases and
  // 63 × 48 = 3024 variants the ranges are 20000–20074 and 30000–33023, so they do not meet.
  int64_t next_id = 20000;
  int64_t next_variant = 30000;
  for (const SubKind& s : sub_kinds()) {
    if (kind != s.kind) {
      close_kind();
      kind = s.kind;
    }
    subs.push_back(Value(s.sub));
    for (const QString& base : s.bases) {
      const auto known = known_ids().find(base);
      const int64_t id = known != known_ids().end() ? known->second : next_id++;
      items_.push_back({id, base, s.kind, s.sub, s.type});
      // Cards, consumables, pets and the rest stay as plain bases; the loop below is for weapons
      // and armor.
      if (QString(s.type) != "weapon" && QString(s.type) != "armor") continue;
      for (const QString& name : epithets())
        items_.push_back(
            {next_variant++, QStringLiteral("%1 «%2»").arg(base, name), s.kind, s.sub, s.type});
    }
  }
  // The loop closes a kind when the next one begins, so the last kind has to be closed here or it
  // would be missing from the tree.
  close_kind();
  tree_ = Value(std::move(tree));
  // The index holds positions in items_, so it stays right only while the order of items_ is
  // unchanged. Were an id repeated, emplace would keep the first item.
  for (size_t i = 0; i < items_.size(); ++i) item_index_.emplace(items_[i].id, i);
}

void DevMarket::_fill_market() {
  // The fixed seed repeats the market as long as the draws keep their order: adding or removing
  // one draw changes every random lot and order after it.
  Dice dice{20231115u};
  // The plain base items first: they are what people search for.
  std::vector<const DevStoreItem*> common;
  // Variants are recognised by the « in their name, so a base must not contain that character. The
  // pointers lead into items_, which must be filled before this and not grow while they are in
  // use.
  for (const DevStoreItem& item : items_)
    if (!item.name.contains(u'«')) common.push_back(&item);
  for (int i = 0; i < 360; ++i) {
    // Two lots in three come from the 90 plain bases, and every third is drawn from the whole
    // catalogue, where variants far outnumber bases.
    const bool base = i % 3 != 0;
    const DevStoreItem& item = base ? *common[dice.in(0, int64_t(common.size()) - 1)]
                                    : items_[dice.in(0, int64_t(items_.size()) - 1)];
    DevLot lot;
    lot.item_id = item.id;
    lot.quantity = stacks(item.type) ? dice.in(1, 40) : 1;
    // 50 to 250 percent of the base price in whole zeny: a weapon costs 6000 to 30000. Multiplying
    // before dividing keeps the percentage from being truncated to 0, 1 or 2.
    lot.price = base_price(item.type) * dice.in(50, 250) / 100;
    lot.seller = sellers()[dice.in(0, sellers().size() - 1)];
    lot.kind = dice.in(0, 2) == 0 ? "vend" : "auction";
    lot.days = dice.in(1, 7);
    lot.id = next_lot_++;
    lots_.push_back(std::move(lot));
  }
  for (int i = 0; i < 150; ++i) {
    const DevStoreItem& item = *common[dice.in(0, int64_t(common.size()) - 1)];
    DevOrder order;
    order.item_id = item.id;
    order.quantity = stacks(item.type) ? dice.in(5, 200) : dice.in(1, 3);
    // Orders bid 40 to 90 percent, mostly below what lots ask, yet the ranges overlap between 50
    // and 90.
    order.price = base_price(item.type) * dice.in(40, 90) / 100;
    order.buyer = sellers()[dice.in(0, sellers().size() - 1)];
    order.id = next_order_++;
    orders_.push_back(std::move(order));
  }
  // Buyers for what Aria carries, so selling to an order works from the start.
  for (auto [item_id, quantity, price] :
       {std::tuple{501, 50, 45}, {909, 100, 12}, {4001, 1, 180000}})
    orders_.push_back({next_order_++, item_id, quantity, price, "Mirek", 0, 0, 6, false});

  // Aria's own business.
  lots_.push_back({next_lot_++, 1201, 1, 8500, "Aria", 1001, "auction", false, 5});
  lots_.push_back({next_lot_++, 502, 20, 95, "Aria", 1001, "vend", false, 0});
  // An expired lot, which sell_first_lot has to pass over.
  lots_.push_back({next_lot_++, 2301, 1, 4200, "Aria", 1001, "auction", true, 2});
  // Partly filled: 120 of the 500 arrows are delivered and the order still runs.
  orders_.push_back({next_order_++, 1750, 500, 3, "Aria", 1001, 120, 4, false});
  orders_.push_back({next_order_++, 717, 30, 650, "Aria", 1001, 0, 6, false});
  // Expired with its single card already delivered, the counterpart of the running orders above.
  orders_.push_back({next_order_++, 4001, 1, 150000, "Aria", 1001, 1, 3, true});

  // Quantity and status are set independently to cover the combinations: 501 is "listed" with none
  // left, and 2401 is "sold" with two left. Prices are before the coefficient, so at 1.25 the 900
  // for 12016 becomes 1125.
  const std::tuple<int64_t, int64_t, int64_t, const char*, const char*> goods[] = {
      {5012, 120000, 3, "Nox", "listed"},  {1705, 450000, 1, "Sova", "listed"},
      {12016, 900, 40, "Tarn", "listed"},  {4001, 2500000, 1, "Lumi", "listed"},
      {501, 80, 0, "Rhea", "listed"},      {2401, 30000, 2, "Alice", "sold"},
      {1601, 70000, 2, "Mirek", "listed"}, {909, 40, 500, "Nox", "listed"}};
  int64_t next_good = 1;
  for (const auto& [item_id, price, left, who, status] : goods)
    black_.push_back({next_good++, item_id, price, left, who, status});
}

void DevMarket::_fill_traders() {
  DevTrader& aria = traders_[1001];
  aria.license = 6377;
  aria.lines = 3;
  aria.store_open = true;
  aria.proceeds = 1500000;
  aria.coef = "1.25";
  aria.sales = {{"Кинжал «Буря»", 0, 1, 64000, "Mirek", 1699990000},
                {"Красное зелье", 501, 15, 900, "Lumi", 1700000000},
                {"Карта Волка", 0, 1, 310000, "Sova", 1700500000}};
  // The zeros above stand for generated ids, which are looked up by name; "Кинжал «Буря»" becomes
  // 30049. This needs the catalogue to be filled first, and a name that is not found keeps the id
  // it was given.
  for (DevSale& sale : aria.sales)
    if (const DevStoreItem* item = item_named(sale.name)) sale.item_id = item->id;
  // Card lots start at 125000, so the second watch is met by those priced at 80 percent of the
  // base or less.
  aria.watches = {{next_watch_++, 1201, 9000}, {next_watch_++, 4001, 200000}};

  DevTrader& borin = traders_[1002];
  borin.sell = false;  // no licence, no money: every refusal can be seen on him

  DevTrader& cinder = traders_[1003];
  cinder.license = 12548;
  cinder.lines = 4;

  DevTrader& kestrel = traders_[1101];
  // All three permissions are off, whereas the trader above loses just sell.
  kestrel.trade = kestrel.sell = kestrel.orders = false;

  DevTrader& warden = traders_[1201];
  warden.license = 6377;
  warden.lines = 5;
  // A coefficient below 1.00 is a discount: 900 becomes 810.
  warden.coef = "0.90";
}

}  // namespace vorn

// The built-in demo world: three accounts (plain, second factor, staff), their characters (one
// of them playing, so entering it is refused), simulated players, friendships and requests.
// The passwords are demo data.
#include "dev_world.h"

namespace vorn {

// Returns the demo world as one JSON text. Ids tie its lists together: "friends", "requests" and
// "presence" name characters by "id", and a character's "account" names a "login", so an id or
// login changed in one place must be changed in the others too. Character ids must stay below
// DevCrowd::FIRST_ID (500000), where the generated crowd begins, and 1001 must remain a character
// because DevCrowd::DEMO_FRIEND_OF refers to it. Item ids are a separate range of numbers: 1201 is
// both the character Warden and the knife that Aria wears.
QByteArray default_world_json() {
  // The raw string needs no escaped quotes and ends at its json delimiter; QByteArrayLiteral keeps
  // the bytes in read-only program data, so returning them allocates nothing. The sheets hold edge
  // values: Borin has negative zeny, a full experience bar (5000 of 5000), a job bar of 0 of 0 and
  // empty lists, Cinder has no free_stats or skill_points, and item 7041 has no quantity, which
  // DevMarket counts as 1. Request 2 goes to the simulated player 2005, so DevLife accepts it on a
  // tick, while requests 1 and 3 go to account characters and wait for an answer.
  return QByteArrayLiteral(R"json({
  "site_account": "demo",
  "app": {"file": "/download"},
  "accounts": [
    {"login": "demo", "email": "demo@vorn.local", "password": "demo", "created_at": 1700000000},
    {"login": "twofa", "email": "twofa@vorn.local", "password": "twofa", "two_factor": "123456",
     "created_at": 1710000000, "confirmed": false},
    {"login": "gm", "email": "gm@vorn.local", "password": "gm", "staff": "gm",
     "created_at": 1690000000}
  ],
  "characters": [
    {"id": 1001, "name": "Aria", "account": "demo", "job_class": 12, "level": 55, "job_level": 40,
     "gender": 1, "hairstyle": 4, "haircolor": 2, "location": "vorn_town",
     "sheet": {"hp": 3120, "max_hp": 4200, "sp": 310, "max_sp": 520,
               "exp_bar": [1234, 5000], "job_exp_bar": [880, 1000],
               "stats": {"str": 44, "agi": 80, "vit": 30, "int": 9, "dex": 52, "luk": 21},
               "free_stats": 3, "skill_points": 1, "zeny": 1234567, "weight": 12345, "max_weight": 24000,
               "equipment": [
                 {"item_id": 1201, "name": "Нож", "slot_name": "Правая рука"},
                 {"item_id": 2301, "name": "Хлопковая рубашка", "slot_name": "Броня"},
                 {"item_id": 5012, "name": "Соломенная шляпа", "slot_name": "Голова"},
                 {"item_id": 2401, "name": "Сандалии", "slot_name": "Обувь"}
               ],
               "items": [
                 {"item_id": 501, "name": "Красное зелье", "item_type": "usable", "quantity": 25},
                 {"item_id": 502, "name": "Оранжевое зелье", "item_type": "usable", "quantity": 7},
                 {"item_id": 909, "name": "Желе", "item_type": "loot", "quantity": 132},
                 {"item_id": 4001, "name": "Карта Поринга", "item_type": "resource", "quantity": 1},
                 {"item_id": 7041, "name": "Письмо старосты", "item_type": "quest"},
                 {"item_id": 1502, "name": "Деревянная дубинка", "item_type": "equipment", "quantity": 1},
                 {"item_id": 12016, "name": "Крылья бабочки", "item_type": "travel", "quantity": 3}
               ]}},
    {"id": 1002, "name": "Borin", "account": "demo", "job_class": 10, "level": 31, "job_level": 22,
     "gender": 0, "hairstyle": 2, "haircolor": 5, "location": "old_mine",
     "sheet": {"hp": 1800, "max_hp": 1800, "sp": 120, "max_sp": 180,
               "exp_bar": [5000, 5000], "job_exp_bar": [0, 0],
               "stats": {"str": 60, "agi": 10, "vit": 40, "int": 1, "dex": 35, "luk": 5},
               "free_stats": 0, "skill_points": 0, "zeny": -5000, "weight": 19, "max_weight": 8000,
               "equipment": [],
               "items": []}},
    {"id": 1003, "name": "Cinder", "account": "demo", "job_class": 14, "level": 47, "job_level": 35,
     "gender": 1, "hairstyle": 11, "haircolor": 3, "location": "pine_forest",
     "sheet": {"hp": 2600, "max_hp": 2900, "sp": 240, "max_sp": 400,
               "exp_bar": [310, 1000], "job_exp_bar": [45, 90],
               "stats": {"str": 30, "agi": 45, "vit": 35, "int": 40, "dex": 41, "luk": 12},
               "zeny": 48200, "weight": 3100, "max_weight": 16000,
               "equipment": [{"item_id": 1601, "name": "Посох", "slot_name": "Правая рука"}],
               "items": [{"item_id": 717, "name": "Синий камень", "item_type": "resource", "quantity": 12}]}},
    {"id": 1101, "name": "Kestrel", "account": "twofa", "job_class": 11, "level": 72, "job_level": 50,
     "gender": 1, "hairstyle": 7, "haircolor": 1, "location": "north_field",
     "sheet": {"hp": 5100, "max_hp": 5600, "sp": 700, "max_sp": 800,
               "exp_bar": [40, 100], "job_exp_bar": [3, 10],
               "stats": {"str": 20, "agi": 70, "vit": 25, "int": 15, "dex": 99, "luk": 30},
               "free_stats": 0, "skill_points": 4, "zeny": 999, "weight": 4000, "max_weight": 18000,
               "equipment": [{"item_id": 1705, "name": "Составной лук", "slot_name": "Обе руки"}],
               "items": [{"item_id": 1750, "name": "Стрела", "item_type": "usable", "quantity": 900}]}},
    {"id": 1201, "name": "Warden", "account": "gm", "job_class": 8, "level": 99, "job_level": 70,
     "gender": 0, "hairstyle": 10, "haircolor": 8, "location": "sky_tower", "market_pending": 2,
     "sheet": {"hp": 9000, "max_hp": 9000, "sp": 3000, "max_sp": 3000,
               "exp_bar": [0, 0], "job_exp_bar": [0, 0],
               "stats": {"str": 50, "agi": 50, "vit": 50, "int": 99, "dex": 60, "luk": 40},
               "free_stats": 12, "skill_points": 0, "zeny": 50000000, "weight": 100, "max_weight": 30000,
               "equipment": [{"item_id": 2102, "name": "Жезл смотрителя", "slot_name": "Правая рука"}],
               "items": []}},
    {"id": 2001, "name": "Alice", "job_class": 9, "level": 64, "gender": 1, "hairstyle": 3, "haircolor": 4,
     "location": "harbor"},
    {"id": 2002, "name": "Mirek", "job_class": 7, "level": 70, "gender": 0, "hairstyle": 6, "haircolor": 3,
     "location": "north_field"},
    {"id": 2003, "name": "Sova", "job_class": 16, "level": 48, "gender": 1, "hairstyle": 12, "haircolor": 6,
     "location": "vorn_town"},
    {"id": 2004, "name": "Tarn", "job_class": 15, "level": 39, "gender": 0, "hairstyle": 1, "haircolor": 0,
     "location": "old_mine"},
    {"id": 2005, "name": "Lumi", "job_class": 19, "level": 27, "gender": 1, "hairstyle": 9, "haircolor": 7,
     "location": "harbor"},
    {"id": 2006, "name": "Eska", "job_class": 17, "level": 81, "gender": 1, "hairstyle": 5, "haircolor": 2,
     "location": "sky_tower", "invisible": true, "incognito": true},
    {"id": 2007, "name": "Nox", "job_class": 6, "level": 44, "gender": 0, "hairstyle": 8, "haircolor": 1,
     "location": "vorn_town", "incognito": true},
    {"id": 2008, "name": "Rhea", "job_class": 4, "level": 12, "gender": 1, "hairstyle": 2, "haircolor": 9,
     "location": "north_field"}
  ],
  "friends": [[1001, 2001], [1001, 2002], [1001, 2003], [1001, 2006], [1001, 1002],
              [1101, 2001], [1201, 2002], [1201, 2006]],
  "requests": [{"id": 1, "from": 2004, "to": 1001}, {"id": 2, "from": 1001, "to": 2005},
               {"id": 3, "from": 2007, "to": 1101}],
  "presence": {"game": [1003, 2001, 2004, 2007], "app": [2003, 2006]},
  "tokens": []
})json");
}

}  // namespace vorn

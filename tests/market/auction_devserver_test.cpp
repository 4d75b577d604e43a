// The development server's market: paging, capabilities, and every trade with its refusals.
#include "dev_market.h"
#include "server/server_test_base.h"

namespace vorn {
namespace {

using MarketServerTest = ServerTest;

// An answer without a payload yields the shared null value, so the caller's expectations fail on
// it instead of reading past the end.
const Value& first(const DecodedPacket& p) {
  return p.payloads.empty() ? Value::null_value() : p.payloads[0];
}

std::string result_text(const DecodedPacket& p) {
  return p.payloads.size() > 1 ? p.payloads[1].as_str("") : std::string();
}

TEST_F(MarketServerTest, OpenNamesTheTreeTheStoreAndWhatTheCharacterMayDo) {
  TestClient& aria = entered("Aria");
  aria.send("AuctionOpen");
  const Value open = first(aria.next("AuctionOpen"));
  EXPECT_GE(open["tree"].size(), 6u);
  EXPECT_EQ(open["tree"][0][0].as_str(""), "weapon");
  EXPECT_GE(open["store_items"].size(), 3000u);
  EXPECT_TRUE(open["trade"].as_bool());
  EXPECT_TRUE(open.as_map().contains("order_max"));

  TestClient& kestrel = entered("Kestrel", "twofa", "twofa");
  kestrel.send("AuctionOpen");
  const Value closed = first(kestrel.next("AuctionOpen"));
  // Here and in the search test the fallback is the wrong answer, so a missing field fails the
  // check as well.
  EXPECT_FALSE(closed["trade"].as_bool(true));
  EXPECT_FALSE(closed.as_map().contains("order_max"));
}

TEST_F(MarketServerTest, SearchPagesSortsAndFilters) {
  TestClient& c = entered("Aria");
  // The values are kind, sub-kind, text, descending order and page; a sixth, true, asks for buy
  // orders instead of lots.
  c.send("AuctionSearch", {Value(""), Value(""), Value(""), Value(false), Value(0)});
  const Value page0 = first(c.next("AuctionList"));
  EXPECT_FALSE(page0["orders"].as_bool(true));
  EXPECT_GE(page0["pages"].as_int(), 5);
  ASSERT_EQ(page0["lots"].size(), size_t(DevMarket::PAGE_SIZE));
  for (size_t i = 1; i < page0["lots"].size(); ++i)
    EXPECT_LE(page0["lots"][i - 1]["price"].as_int(), page0["lots"][i]["price"].as_int());

  c.send("AuctionSearch", {Value("weapon"), Value("dagger"), Value("нож"), Value(true), Value(0)});
  const Value knives = first(c.next("AuctionList"));
  ASSERT_GT(knives["lots"].size(), 0u);
  // The name is lowered as a QString because lowering single bytes would not change Cyrillic
  // letters.
  for (const Value& lot : knives["lots"].as_array())
    EXPECT_NE(QString::fromStdString(lot["item"]["name"].as_str("")).toLower().indexOf("нож"), -1);
  EXPECT_GE(knives["lots"][0]["price"].as_int(),
            knives["lots"][knives["lots"].size() - 1]["price"].as_int());

  c.send("AuctionSearch",
         {Value(""), Value(""), Value("красное"), Value(false), Value(0), Value(true)});
  const Value orders = first(c.next("AuctionList"));
  EXPECT_TRUE(orders["orders"].as_bool());
  ASSERT_GT(orders["lots"].size(), 0u);
  EXPECT_TRUE(orders["lots"][0]["order"].as_bool());
  EXPECT_EQ(orders["lots"][0]["have"].as_int(), 25);  // Aria carries 25 red potions
}

TEST_F(MarketServerTest, TradesChangeMoneyAndRefuseWhatCannotBe) {
  DevMarket& market = *fx.server().feature<DevMarket>();
  const int64_t aria_id = fx.character_id("Aria");
  DevLot offer;
  offer.item_id = 1201;
  offer.quantity = 3;
  offer.price = 1000;
  offer.seller = "Alice";
  const int64_t lot = market.list_lot(offer);
  int64_t potion_order = 0;
  // The market hands out order ids itself, so the potion order is found by its item, buyer and
  // price; 0 means it was not there.
  for (const DevOrder& o : market.orders())
    if (o.item_id == 501 && o.buyer_id == 0 && o.price == 45) potion_order = o.id;
  ASSERT_NE(potion_order, 0);
  TestClient& c = entered("Aria");
  // Read before the first trade. The final sum also shows that the accepted 500 z order takes
  // nothing from the balance while it stands open.
  const int64_t before = market.zeny(aria_id);

  struct Step {
    std::string action;
    Value::Array payload;
    bool ok;
    const char* says;
  };
  // The steps build on each other and must keep this order. Three knives are on offer: buying two
  // leaves one, so five is refused, one succeeds, and the last try finds the lot gone. The
  // accepted placement takes Aria's one free order row, so the same request then fails. A price of
  // 2^62 checks that a huge amount is refused for lack of money.
  const Step steps[] = {
      {"AuctionBuy", {Value(lot), Value(2)}, true, "Куплено: Нож ×2 за 2 000 z"},
      {"AuctionBuy", {Value(lot), Value(5)}, false, "В лоте только 1 шт."},
      {"AuctionBuy", {Value(lot), Value(1)}, true, "Куплено"},
      {"AuctionBuy", {Value(lot), Value(1)}, false, "Лот уже продан или снят"},
      {"AuctionOrder",
       {Value("place"), Value("Нет такой"), Value(1), Value(5)},
       false,
       "Такой вещи нет"},
      {"AuctionOrder",
       {Value("place"), Value("Нож"), Value(1), Value(int64_t(1) << 62)},
       false,
       "Не хватает зени"},
      {"AuctionOrder", {Value("place"), Value("Нож"), Value(1), Value(500)}, true, "Заявка подана"},
      {"AuctionOrder",
       {Value("place"), Value("Нож"), Value(1), Value(500)},
       false,
       "Все строки закупки заняты"},
      {"AuctionOrder",
       {Value("fill"), Value(potion_order), Value(30)},
       false,
       "В инвентаре только 25 шт."},
      {"AuctionOrder",
       {Value("fill"), Value(potion_order), Value(10)},
       true,
       "Продано: Красное зелье ×10 за 450 z"},
      {"BlackMarketBuy", {Value(5), Value(1)}, false, "Товар уже раскуплен"},
      {"BlackMarketBuy",
       {Value(3), Value(2)},
       true,
       "Куплено на чёрном рынке: Крылья бабочки ×2 за 2 250 z"},
  };
  for (const Step& step : steps) {
    c.send(step.action, step.payload);
    // Waiting for the answer before the next step ties each result to its own request.
    const DecodedPacket& answer = c.next("AuctionResult");
    EXPECT_EQ(answer.payloads[0].as_bool(), step.ok) << step.says;
    EXPECT_NE(result_text(answer).find(step.says), std::string::npos) << result_text(answer);
  }
  // 3 000 for the knives, 450 for the potions, 2 × 900 × 1.25 on the black market.
  EXPECT_EQ(market.zeny(aria_id), before - 3000 + 450 - 2250);

  TestClient& borin = entered("Borin");
  borin.send("AuctionOrder", {Value("place"), Value("Нож"), Value(1), Value(5)});
  EXPECT_EQ(result_text(borin.next("AuctionResult")), "Нет лицензии на закупку");
  // The front lot is enough for this check, as Borin cannot pay for it.
  borin.send("AuctionBuy", {Value(market.lots().front().id), Value(1)});
  EXPECT_NE(result_text(borin.next("AuctionResult")).find("Не хватает зени"), std::string::npos);
}

TEST_F(MarketServerTest, LifeSellsAConnectedCharactersLotWithANotice) {
  TestClient& c = entered("Aria");
  // A reference, so the later reads see what the ticks changed; the two copies below keep the
  // figures from before.
  DevTrader& aria = fx.server().feature<DevMarket>()->trader(1001);
  const size_t sales = aria.sales.size();
  const int64_t proceeds = aria.proceeds;
  for (int i = 0; i < DevMarket::SALE_EVERY_TICKS; ++i) fx.tick();
  // A sale notice carries its text as the sole payload value. The lambda looks through the packets
  // received so far, and the prefix match leaves room for more text after the amount.
  auto sale_notice = [&] {
    for (const DecodedPacket& p : c.got)
      if (p.action == "AuctionNotice" && p.payloads.size() == 1 &&
          p.payloads[0].as_str("").rfind("Продано: Нож ×1 за 8 500 z", 0) == 0)
        return true;
    return false;
  };
  EXPECT_TRUE(c.wait(sale_notice));
  // The interval brings exactly one sale, and its 8 500 z are added to the trader's proceeds.
  EXPECT_EQ(aria.sales.size(), sales + 1);
  EXPECT_EQ(aria.proceeds, proceeds + 8500);
}

}  // namespace
}  // namespace vorn

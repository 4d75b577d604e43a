// Item descriptions and chatter on the development server: "ItemLink" answers with the key as
// text and a description record, unknown items and malformed requests get nothing, and the
// chatter lines carry every kind of message text.

#include "chat/chat_markup.h"
#include "dev_chatter.h"
#include "dev_items.h"
#include "server_test_base.h"

namespace vorn {

class ItemsTest : public ServerTest {};

TEST_F(ItemsTest, ItemLinkAnswersWithTheKeyAndTheRecord) {
  TestClient& aria = entered("Aria");
  aria.send("ItemLink", {Value(1201), Value(0), Value(0), Value(0), Value(0), Value(0), Value(1)});
  const DecodedPacket& answer = aria.next("ItemLink");
  ASSERT_EQ(answer.payloads.size(), 2u);
  EXPECT_EQ(answer.payloads[0].as_str(), "1201,0,0,0,0,0,1");
  const Value& record = answer.payloads[1];
  EXPECT_EQ(record["name"].as_str(), "Нож");
  EXPECT_EQ(record["item_type"].as_str(), "equipment");
  EXPECT_EQ(record["slots"].as_int(), 3);
  EXPECT_EQ(record["cards"].size(), 1u);

  aria.send("ItemLink", {Value(90001)});
  aria.send("ItemLink", {Value("501")});
  aria.send("ItemLink");
  // Requests are served in order: the next answer is for the one after them.
  aria.send("ItemLink", {Value(501)});
  EXPECT_EQ(aria.next("ItemLink").payloads[0].as_str(), "501") << "unknown or malformed: no answer";
  EXPECT_EQ(aria.count("ItemLink"), 2);
}

TEST(ChatterTest, LinesCarryEveryKindOfMessageText) {
  const QStringList lines = DevChatter::lines("Aria");
  bool trusted = false, untrusted = false, item = false, tag = false, emoji = false;
  for (const QString& line : lines) {
    EXPECT_TRUE(ChatMarkup::has_links(line)) << qPrintable(line);
    item |= line.contains("<item=");
    tag |= line.contains("@Aria");
    emoji |= line.contains(":ky_");
    for (const QString& word : line.split(' ')) {
      if (!word.contains("://") && !word.startsWith("www.")) continue;
      (ChatMarkup::web_target(word).trusted ? trusted : untrusted) = true;
    }
  }
  EXPECT_TRUE(trusted && untrusted && item && tag && emoji);
  EXPECT_EQ(DevChatter::line(int(lines.size()), "Aria"), lines[0]);
  EXPECT_EQ(DevItems::key_of({Value(501), Value(0)}), "501,0");
  EXPECT_TRUE(DevItems::record(501)["heal_hp"].as_int() > 0);
}

}  // namespace vorn

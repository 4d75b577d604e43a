// Message text as markup: links with their tails, trusted and forged hosts, name tags and
// emoji only where they belong, escaping of whatever a user typed, item sheet texts, the
// plain form and the time stamps.

#include "chat/chat_markup.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <cmath>
#include <limits>

#include "chat/chat_emoji.h"
#include "kit/bbcode.h"
#include "platform/l.h"
#include "platform/local_time.h"

namespace vorn {
namespace {

class ChatMarkupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    L::reset();
    ChatEmoji::reset();
    context.accent = "ff7aa8";
    context.known = {"Aria", "Old Man Jo"};
    context.own = "Borin";
  }
  QString bb(const QString& text) const { return ChatMarkup::to_bbcode(text, context); }
  static QString web(const QString& target, const QString& shown) {
    return QString("[url=web:%1][color=#ff7aa8][u]%2[/u][/color][/url]").arg(target, shown);
  }
  MarkupContext context;
};

TEST_F(ChatMarkupTest, LinksLoseTheirTailAndShowAShortForm) {
  const char* tails[] = {".", ",", "!", "?", ":", ";", ")", "»", "\"", "'"};
  for (const char* tail : tails) {
    const QString t = QString::fromUtf8(tail);
    EXPECT_EQ(bb("see https://a.org/x" + t), "see " + web("https://a.org/x", "a.org/x") + t)
        << tail;
  }
  EXPECT_EQ(bb("(https://a.org/x)."), "(" + web("https://a.org/x", "a.org/x") + ").");
  EXPECT_EQ(bb("www.a.org/p"), web("www.a.org/p", "www.a.org/p"));
  EXPECT_EQ(bb("http://a.org[b]"), web("http://a.org", "a.org") + "[lb]b]");
  const QString long_link = "https://" + QString("x").repeated(40);
  EXPECT_EQ(ChatMarkup::short_form(long_link), QString("x").repeated(31) + "…");
  EXPECT_EQ(ChatMarkup::short_form("https://" + QString("x").repeated(32)),
            QString("x").repeated(32));
  EXPECT_EQ(bb("www..."), "www...");  // nothing but punctuation after "www."
}

// Trust is decided from the host the browser will visit; the text naming another host (even
// one the browser reads as a trusted one), user info before a trusted host, a look-alike letter
// or a scheme that is no web page always asks.
TEST_F(ChatMarkupTest, WebTargetsAreTrustedOnlyForTheHostTheyOpen) {
  struct Case {
    const char* target;
    const char* host;
    bool trusted;
  };
  const Case cases[] = {
      {"https://vorn-online.ru/news", "vorn-online.ru", true},
      {"https://www.vorn-online.ru", "vorn-online.ru", true},
      {"www.vornwiki.ru/Poring", "vornwiki.ru", true},
      {"https://wiki.vornwiki.ru/a?b", "wiki.vornwiki.ru", true},
      {"https://VORN-ONLINE.RU:8443/x", "vorn-online.ru", true},
      {"https://evilvornwiki.ru/", "evilvornwiki.ru", false},
      {"https://vornwiki.ru./", "vornwiki.ru.", false},
      {"https://vorn-online.ru:x@evil.example/", "evil.example", false},
      {"https://vorn-online.ru@evil.example", "evil.example", false},
      {"https://evil.example#.vorn-online.ru", "evil.example", false},
      {"https://evil.example?.vorn-online.ru", "evil.example", false},
      {"https://evil.example\\.vorn-online.ru", "evil.example", false},
      {"https://evil.example/@vorn-online.ru", "evil.example", false},
      {"http://vornwiki.ru/Poring", "vornwiki.ru", true},
      {"http://www.vorn-online.ru", "vorn-online.ru", true},
      {"https://user@vornwiki.ru/", "vornwiki.ru", false},
      {"http://user:pw@www.vorn-online.ru/", "vorn-online.ru", false},
      {"https://vornwiki%2Eru/", "vornwiki.ru", false},
      {"https://vornwiki。ru/", "vornwiki.ru", false},
      {"https://wiki.vornwiki．ru/", "wiki.vornwiki.ru", false},
      {"https://vornwiki.ru\\@evil.com/login", "evil.com", false},
      {"https://vornwiki.ru:443\\@evil.com/login", "evil.com", false},
      {"www.vornwiki.ru\\@evil.com/login", "evil.com", false},
      {"https://vornwiki.ru%2F@evil.com", "evil.com", false},
      {"https://vornwiki.ru\t@evil.com", "evil.com", false},
      {"https://vornwiki.ru／@evil.com", "evil.com", false},
      {"https://vоrnwiki.ru/login", "xn--vrnwiki-9ig.ru", false},
      {"https://wiki.vоrnwiki.ru", "wiki.xn--vrnwiki-9ig.ru", false},
      {"javascript://vornwiki.ru/%0Aalert(1)", "vornwiki.ru", false},
      {"ftp://vornwiki.ru/file", "vornwiki.ru", false},
  };
  for (const Case& c : cases) {
    const ChatMarkup::WebTarget web = ChatMarkup::web_target(QString::fromUtf8(c.target));
    EXPECT_EQ(web.host, c.host) << c.target;
    EXPECT_EQ(web.trusted, c.trusted) << c.target;
  }
  // What opens, is shown and copied is the address the browser gets.
  EXPECT_EQ(ChatMarkup::web_target("https://vornwiki.ru\\@evil.com/login").address,
            "https://vornwiki.ru%5C@evil.com/login");
  EXPECT_EQ(ChatMarkup::web_target("www.a.org/?q=<b>").address, "https://www.a.org/?q=%3Cb%3E");
  EXPECT_EQ(ChatMarkup::web_target(QString::fromUtf8("https://vоrnwiki.ru/")).url.host(),
            "xn--vrnwiki-9ig.ru");
  EXPECT_EQ(ChatMarkup::host_of("https://VORN-ONLINE.RU:8443/x"), "vorn-online.ru");
  EXPECT_EQ(ChatMarkup::address_of("www.a.org"), "https://www.a.org");
  EXPECT_EQ(ChatMarkup::address_of("http://a.org"), "http://a.org");
}

TEST_F(ChatMarkupTest, NameTagsAndEmojiOnlyOutsideLinksAndItems) {
  const QString item = "[url=item:501,0][color=#ff7aa8][u][lb]@Aria :ky_smile:][/u][/color][/url]";
  EXPECT_EQ(bb("<item=501,0>@Aria :ky_smile:</item>"), item);
  EXPECT_EQ(bb("https://a.org/@Aria"), web("https://a.org/@Aria", "a.org/@Aria"));
  EXPECT_EQ(bb("hi @old man jo!"),
            "hi [url=nick:Old%20Man%20Jo][color=#ff7aa8]@old man jo[/color][/url]!");
  EXPECT_EQ(bb("@Borin hi"), "@Borin hi");  // own name: not tagged
  EXPECT_TRUE(ChatMarkup::has_links("@Borin hi"));
  const QString smile = ChatEmoji::bbcode(":ky_smile:", 37);
  ASSERT_TRUE(smile.startsWith("[img=37x37]")) << "the packaged set has ky_smile";
  EXPECT_EQ(bb("a :ky_smile: b"), "a " + smile + " b");
  EXPECT_EQ(bb("a :KY_SMILE: :ky_nope: b"), "a :KY_SMILE: :ky_nope: b");
}

TEST_F(ChatMarkupTest, WhatAUserTypesNeverBecomesMarkup) {
  const QString typed = "[b]bold[/b] <b>x</b> &amp; [url=web:x]y[/url] [img]a[/img]";
  for (const QString& text : {typed, typed + " @Aria", typed + " https://a.org"}) {
    const QString shown = BBCode::to_html(bb(text));
    EXPECT_FALSE(shown.contains("<b>")) << qPrintable(text);
    EXPECT_FALSE(shown.contains("<img")) << qPrintable(text);
    EXPECT_FALSE(shown.contains("href=\"web:x\"")) << qPrintable(text);
    EXPECT_TRUE(shown.contains("&amp;amp;")) << qPrintable(text);
  }
  EXPECT_FALSE(ChatMarkup::has_links("[b]bold[/b] <b>x</b>"));
}

TEST_F(ChatMarkupTest, InvalidItemKeysStayText) {
  const char* keys[] = {",", "1,,2", "99999999999", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17"};
  for (const char* key : keys) {
    const QString text = QString("<item=%1>Sword</item>").arg(key);
    EXPECT_FALSE(ChatMarkup::item_numbers(key).has_value()) << key;
    EXPECT_EQ(bb(text), text) << key;
    EXPECT_FALSE(ChatMarkup::has_links(text)) << key;
    EXPECT_EQ(ChatMarkup::plain(text), text) << key;
  }
  EXPECT_EQ(*ChatMarkup::item_numbers("501,0,0,0,0,0,1"),
            (std::vector<int64_t>{501, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(bb("<item=,>x</item> https://a.org"),
            "<item=,>x</item> " + web("https://a.org", "a.org"));
  // A link inside a malformed tag is a link: the message is drawn with its links.
  const QString inside = "<item=,>see https://a.org</item>";
  EXPECT_EQ(bb(inside), "<item=,>see " + web("https://a.org", "a.org") + "</item>");
  EXPECT_TRUE(ChatMarkup::has_links(inside));
  EXPECT_FALSE(ChatMarkup::has_links("<item=,>only https://</item>")) << "a bare scheme";
}

TEST_F(ChatMarkupTest, PlainFormNamesItemsInBrackets) {
  EXPECT_EQ(ChatMarkup::plain("buy <item=501,0>Red Potion</item> :ky_smile: https://a.org"),
            "buy [Red Potion] :ky_smile: https://a.org");
}

TEST_F(ChatMarkupTest, ItemSheetText) {
  Value::Map card;
  card.set("name", Value("Poring [Card]"));
  Value::Map record;
  record.set("name", Value("Knife <b>"));
  record.set("item_type", Value("equipment"));
  record.set("weight", Value(int64_t(15)));
  record.set("heal_hp", Value(int64_t(50)));
  record.set("heal_hp_max", Value(int64_t(50)));
  record.set("slots", Value(int64_t(3)));
  record.set("cards", Value(Value::Array{Value(card)}));
  record.set("description", Value("  ^ff0000Sharp^000000 blade  "));
  record.set("extra_description", Value("^ffffff"));
  EXPECT_EQ(ChatMarkup::item_text(Value(record), "888888"),
            "[font_size=26][font_size=36][b]Knife <b>[/b][/font_size]\n"
            "[color=#888888]Экипировка · вес 1.5[/color]\n"
            "Лечит 50 HP\n"
            "Слоты: Poring [lb]Card], —, —\n"
            "\nSharp blade[/font_size]");

  Value::Map other;
  other.set("weight", Value(int64_t(20)));
  other.set("item_type", Value("travel"));
  other.set("heal_hp", Value(int64_t(45)));
  other.set("heal_hp_max", Value(int64_t(65)));
  other.set("slots", Value(int64_t(1000000)));
  const QString text = ChatMarkup::item_text(Value(other), "888888");
  EXPECT_TRUE(text.contains("[color=#888888]вес 2[/color]")) << qPrintable(text);
  EXPECT_TRUE(text.contains("Лечит 45–65 HP")) << qPrintable(text);
  EXPECT_EQ(text.count("—"), ChatMarkup::SLOTS_MAX) << "slots are clamped";

  Value::Map cards_only;
  cards_only.set("slots", Value(int64_t(1)));
  cards_only.set("cards", Value(Value::Array{Value(Value::Map{}), Value(card)}));
  EXPECT_TRUE(
      ChatMarkup::item_text(Value(cards_only), "0").contains("Слоты: Карта, Poring [lb]Card]"));
}

TEST_F(ChatMarkupTest, Stamps) {
  const qint64 offset = QDateTime::currentDateTime().offsetFromUtc();
  // Local wall-clock times as seconds since 1970, the way the stamp reads them.
  auto at = [offset](int y, int mo, int d, int h, int mi) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC).toSecsSinceEpoch() - offset;
  };
  const qint64 now = at(2026, 6, 15, 10, 0);
  EXPECT_EQ(ChatMarkup::stamp(0, now), "");
  EXPECT_EQ(ChatMarkup::stamp(at(2026, 6, 15, 9, 5), now), "09:05");
  EXPECT_EQ(ChatMarkup::stamp(at(2026, 6, 14, 23, 59), now), "вчера, 23:59");
  EXPECT_EQ(ChatMarkup::stamp(at(2026, 3, 5, 14, 7), now), "5 мар, 14:07");
  EXPECT_EQ(ChatMarkup::stamp(at(2025, 12, 31, 8, 0), now), "31 дек 2025, 08:00");
  // A later day shows its date; only today's time stands alone.
  EXPECT_EQ(ChatMarkup::stamp(at(2026, 6, 15, 23, 30), now), "23:30");
  EXPECT_EQ(ChatMarkup::stamp(at(2026, 6, 16, 7, 30), now), "16 июн, 07:30");
  EXPECT_EQ(ChatMarkup::stamp(at(3000, 1, 1, 0, 0), now), "1 янв 3000, 00:00");
  EXPECT_EQ(ChatMarkup::stamp(at(9999, 12, 30, 23, 59), now), "30 дек 9999, 23:59");
  // Any int64 may arrive: a time no calendar holds shows no stamp.
  for (const qint64 absurd : {std::numeric_limits<qint64>::max(), LOCAL_TIME_MAX + 1})
    EXPECT_EQ(ChatMarkup::stamp(absurd, now), "") << absurd;
  EXPECT_EQ(ChatMarkup::stamp(at(2026, 6, 15, 9, 5), std::numeric_limits<qint64>::max()), "09:05");
}

TEST_F(ChatMarkupTest, TheStampClockMovesExactlyWhenAStampMayReadOtherwise) {
  const qint64 offset = QDateTime::currentDateTime().offsetFromUtc();
  auto at = [offset](int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(2026, 6, d), QTime(h, mi, s), Qt::UTC).toSecsSinceEpoch() - offset;
  };
  const qint64 stamp_time = at(14, 23, 59);
  const qint64 morning = ChatMarkup::stamp_clock(at(15, 0, 0));
  for (const qint64 now : {at(15, 0, 0), at(15, 12, 30), at(15, 23, 59, 59)}) {
    EXPECT_EQ(ChatMarkup::stamp_clock(now), morning) << now;
    EXPECT_EQ(ChatMarkup::stamp(stamp_time, now), "вчера, 23:59");
  }
  for (const qint64 now : {at(14, 23, 59, 59), at(16, 0, 0)})
    EXPECT_NE(ChatMarkup::stamp_clock(now), morning) << now;
  EXPECT_NE(ChatMarkup::stamp(stamp_time, at(16, 0, 0)), "вчера, 23:59");
}

TEST_F(ChatMarkupTest, WeightsOutsideAnySensibleRangeAreLeftOut) {
  for (const Value& weight : {Value(std::numeric_limits<qint64>::min() + 1), Value(-15),
                              Value(ChatMarkup::WEIGHT_TENTHS_MAX + 1)}) {
    const QString text =
        ChatMarkup::item_text(Value::map({{"name", "Jellopy"}, {"weight", weight}}), "0");
    EXPECT_FALSE(text.contains("вес")) << qPrintable(text);
  }
  EXPECT_TRUE(ChatMarkup::item_text(Value::map({{"weight", 15.0}}), "0").contains("вес 1.5"));
}

}  // namespace
}  // namespace vorn

// The conversation search and the unread marks as state: what matches, the steps and the
// count, matches that survive arriving and trimmed records, and where the divider stands.

#include "chat/chat_search.h"

#include <gtest/gtest.h>

#include "chat/unread_marks.h"

namespace vorn {
namespace {

// Builds short message lists in memory and runs ChatSearch and UnreadMarks over them, with no
// store or window involved. A search starts with find, moves by the two step calls, and is handed
// the list again through update after it changes; current, count and label are read in between.
// Matches are compared as shared record pointers, so a match is followed by its object and not by
// its index. The divider tests pass only line counts and a callback.
ChatList records(const QStringList& texts) {
  ChatList list;
  for (const QString& text : texts) {
    auto record = std::make_shared<ChatMessage>();
    record->text = text;
    list.push_back(record);
  }
  return list;
}

TEST(ChatSearchTest, MatchesIgnoreCaseOnTheShownText) {
  struct Case {
    const char* text;
    const char* query;
    bool match;
  };
  // An item link is searched by its visible name, so neither the tag word nor the 501 inside it
  // matches. The query is trimmed, and a blank one matches nothing instead of everything.
  const Case cases[] = {
      {"Встретимся у ВОРОТ", "ворот", true},
      {"İstanbul", "İST", true},
      {"Продам <item=501,0,0,0,0,0,1>Красное зелье</item>", "красное зел", true},
      {"Продам <item=501,0,0,0,0,0,1>Красное зелье</item>", "item", false},
      {"Продам <item=501,0,0,0,0,0,1>Красное зелье</item>", "501", false},
      {"смотри https://vornwiki.ru/Poring", "PORING", true},
      {"hello", "  hello ", true},
      {"hello", "   ", false},
      {"hello", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.query);
    ChatMessage message;
    message.text = QString::fromUtf8(c.text);
    EXPECT_EQ(ChatSearch::matches(message, QString::fromUtf8(c.query)), c.match);
  }
}

TEST(ChatSearchTest, StepsRunFromTheNewestUpAndStopAtTheEnds) {
  const ChatList list = records({"a cat", "dog", "Cat nap", "bird", "CAT"});
  ChatSearch search;
  // Matches sit at 0, 2 and 4 and are numbered from the newest: list[4] is 1, list[0] is 3. A step
  // past either end returns false and leaves the current match alone.
  search.find(list, "cat");
  EXPECT_EQ(search.count(), 3);
  EXPECT_EQ(search.current(), list[4]);
  EXPECT_EQ(search.label(), "1 из 3");
  EXPECT_FALSE(search.step_newer());
  EXPECT_TRUE(search.step_older());
  EXPECT_EQ(search.current(), list[2]);
  EXPECT_TRUE(search.step_older());
  EXPECT_EQ(search.label(), "3 из 3");
  EXPECT_FALSE(search.step_older());
  EXPECT_EQ(search.current(), list[0]);
  EXPECT_TRUE(search.is_match(list[2]));
  EXPECT_FALSE(search.is_match(list[1]));

  search.find(list, "zebra");
  EXPECT_FALSE(search.has_match());
  EXPECT_EQ(search.current(), nullptr);
  EXPECT_EQ(search.label(), "0 из 0");
  EXPECT_FALSE(search.step_older());
}

TEST(ChatSearchTest, TheCurrentMatchStaysWhenRecordsArriveOrAreTrimmed) {
  ChatList list = records({"cat 1", "cat 2", "cat 3"});
  ChatSearch search;
  search.find(list, "cat");
  search.step_older();  // "cat 2"
  list.erase(list.begin());
  list.push_back(records({"cat 4"})[0]);
  // The list is now cat 2, cat 3, cat 4: the current record is the same but has become third from
  // the newest.
  search.update(list);
  EXPECT_EQ(search.current()->text, "cat 2");
  EXPECT_EQ(search.label(), "3 из 3");
  list.erase(list.begin());  // the current match is trimmed: the newest takes its place
  search.update(list);
  EXPECT_EQ(search.current()->text, "cat 4");
  search.close();
  EXPECT_FALSE(search.open());
  EXPECT_EQ(search.count(), 0);
}

TEST(UnreadMarksTest, TheDividerStandsAboveTheOldestUnreadAndFollowsItsLine) {
  // Own lines (even indices) are never unread.
  const auto theirs = [](int i) { return i % 2 == 1; };
  EXPECT_EQ(UnreadMarks::first_unread(10, 0, theirs), -1);
  EXPECT_EQ(UnreadMarks::first_unread(10, 1, theirs), 9);
  // Their lines are 1, 3, 5, 7 and 9; counting three back from the end gives 9, 7, 5.
  EXPECT_EQ(UnreadMarks::first_unread(10, 3, theirs), 5);
  EXPECT_EQ(UnreadMarks::first_unread(10, 60, theirs), 1);  // more counted than held

  UnreadMarks marks;
  marks.open(5, 10);
  EXPECT_EQ(marks.divider(10), 5);
  marks.appended(2, true);
  EXPECT_EQ(marks.divider(12), 5);
  // Opened at 10 with 2 appended, 12 lines are expected; 11 held means one left the front, so 5
  // becomes 4.
  EXPECT_EQ(marks.divider(11), 4);  // the oldest line was dropped for the new one
  EXPECT_EQ(marks.arrived(), 0);
  marks.appended(3, false);
  EXPECT_EQ(marks.arrived(), 3);
  marks.reached_bottom();
  EXPECT_EQ(marks.arrived(), 0);
  // 15 lines are expected by now and 3 are held, so 12 were dropped, more than the 5 above the
  // divider.
  EXPECT_EQ(marks.divider(3), -1);  // its line is gone
  marks.open(-1, 10);
  EXPECT_FALSE(marks.has_divider());
  EXPECT_EQ(marks.divider(10), -1);
}

}  // namespace
}  // namespace vorn

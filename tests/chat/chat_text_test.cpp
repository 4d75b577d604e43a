// What a row shows of a long message: whole up to its limits, else cut with "…", never inside
// a character.
#include "chat/chat_text.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

// Lines are joined without a trailing newline: 3 lines hold 2 newlines. Appending "\n" therefore
// starts one more, empty line.
QString lines_of(int count) {
  QStringList lines;
  for (int i = 0; i < count; ++i) lines.append(QString("строка %1").arg(i));
  return lines.join('\n');
}

TEST(ChatTextCut, LongTextsAreCutAtTheirLimitsAndNeverInsideACharacter) {
  // This character takes two UTF-16 units, so a cut by unit count can fall between its halves.
  const QString smile = QString::fromUtf16(u"\U0001F600");
  const QString letters = QString("a").repeated(ChatText::SHOWN_MAX - 1);
  struct Case {
    const char* what;
    QString text;
    QString shown;  // empty: the whole text
  };
  // After SHOWN_MAX - 1 letters the emoji would end one unit past the limit, so it is dropped
  // whole and the result is one unit shorter. After SHOWN_MAX - 2 letters it ends exactly at the
  // limit and stays; only the "c" goes.
  const Case cases[] = {
      {"short", "привет", {}},
      {"exactly the characters allowed", QString("b").repeated(ChatText::SHOWN_MAX), {}},
      {"one character more", QString("b").repeated(ChatText::SHOWN_MAX + 1),
       QString("b").repeated(ChatText::SHOWN_MAX) + "…"},
      {"exactly the lines allowed", lines_of(ChatText::SHOWN_LINES_MAX), {}},
      {"one line more", lines_of(ChatText::SHOWN_LINES_MAX + 1),
       lines_of(ChatText::SHOWN_LINES_MAX) + "…"},
      {"an empty line more", lines_of(ChatText::SHOWN_LINES_MAX) + "\n",
       lines_of(ChatText::SHOWN_LINES_MAX) + "…"},
      {"an emoji across the limit", letters + smile + "c", letters + "…"},
      {"an emoji just inside the limit", letters.left(ChatText::SHOWN_MAX - 2) + smile + "c",
       letters.left(ChatText::SHOWN_MAX - 2) + smile + "…"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool cut = false;
    const QString shown = ChatText::shown_part(c.text, &cut);
    // An empty shown doubles as the expectation that nothing was cut.
    EXPECT_EQ(cut, !c.shown.isEmpty());
    EXPECT_EQ(shown, c.shown.isEmpty() ? c.text : c.shown);
  }
}

}  // namespace
}  // namespace vorn

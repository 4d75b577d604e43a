// The wrapping label with a line limit: a text that needs more lines shows that many, the
// last one cut with "…", at every width; the whole text stays the label's.
#include "kit/wrap_label.h"

#include <gtest/gtest.h>

#include "kit_fixture.h"

namespace vorn::test {
namespace {

using WrapLabelTest = KitTest;

TEST_F(WrapLabelTest, ALineLimitCutsTheLastLineWithAnEllipsis) {
  const QString word = QString("Ы").repeated(1000);
  const QString words = QString("Длинное имя ").repeated(80).trimmed();
  struct Case {
    const char* what;
    QString text;
    int limit;
    bool cut;
  };
  const Case cases[] = {
      {"one unbroken word", word, 2, true},
      {"many words", words, 2, true},
      {"lines of their own", "один\nдва\nтри", 2, true},
      {"a short name", "Aria", 2, false},
      {"exactly the lines allowed", "один\nдва", 2, false},
      {"one line allowed", words, 1, true},
      {"no limit", words, 0, false},
  };
  for (const Case& c : cases) {
    for (const int width : {300, 700}) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(width));
      auto* label = new WrapLabel(c.text, root_.get());
      label->setWordWrap(true);
      label->set_max_lines(c.limit);
      const int line = label->fontMetrics().lineSpacing();
      const int height = label->heightForWidth(width);
      label->resize(width, height);
      const QString shown = label->shown_text();
      EXPECT_EQ(label->text(), c.text);
      EXPECT_EQ(shown.endsWith("…"), c.cut) << shown.toStdString();
      if (c.cut) {
        EXPECT_LE(height, c.limit * line + c.limit);
        EXPECT_GT(shown.size(), 1);
        EXPECT_TRUE(c.text.startsWith(shown.left(shown.size() - 1).section('\n', 0, 0)));
      } else if (c.limit == 0) {
        EXPECT_GT(height, 3 * line);
      }
      delete label;
    }
  }
}

}  // namespace
}  // namespace vorn::test

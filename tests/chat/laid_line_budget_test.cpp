/*
 * Checks that laid-out chat lines give up their body once their noted sizes pass a bound, the one
 * used longest ago first. Each test sets a bound, lays out real lines and notes them with their
 * estimated size, then looks at which bodies are left. The budget is static state shared by the
 * tests, so a bound has to be set before the first note and is reset after each test.
 */
#include "chat/laid_line_budget.h"

#include <gtest/gtest.h>

#include <QFont>
#include <memory>
#include <vector>

#include "chat/chat_line.h"
#include "chat/chat_text.h"

namespace vorn {
namespace {

class LaidLineBudgetTest : public ::testing::Test {
 protected:
  void TearDown() override { LaidLineBudget::reset_for_tests(); }

  // A laid-out line of a record, as the painter leaves it.
  static std::shared_ptr<PaintedLine> laid_line(const QString& text) {
    auto line = std::make_shared<PaintedLine>();
    line->text = text;
    line->body = std::make_unique<ChatText>(text, QString(), QFont(), false);
    line->width = 800;
    line->body->lay_out(line->width);
    return line;
  }
};

TEST_F(LaidLineBudgetTest, TheLinesUsedLongestAgoGiveBackTheirBodyPastTheBound) {
  const qint64 each = laid_line(QString(200, 'x'))->estimated_bytes();
  // Room for three and a half equal lines: the fourth note pushes out lines[0], the fifth
  // lines[1].
  LaidLineBudget::reset_for_tests(each * 3 + each / 2);
  std::vector<std::shared_ptr<PaintedLine>> lines;
  for (int i = 0; i < 5; ++i) {
    lines.push_back(laid_line(QString(200, QChar('a' + i))));
    LaidLineBudget::note(lines.back(), lines.back()->estimated_bytes());
  }
  EXPECT_LE(LaidLineBudget::held(), each * 3 + each / 2);
  EXPECT_EQ(lines[0]->body, nullptr);
  EXPECT_EQ(lines[1]->body, nullptr);
  EXPECT_EQ(lines[0]->width, -1) << "laid out again when next shown";
  for (int i = 2; i < 5; ++i) EXPECT_NE(lines[size_t(i)]->body, nullptr) << i;

  // A line used again moves to the front: the next one over the bound is another.
  LaidLineBudget::note(lines[2], lines[2]->estimated_bytes());
  lines.push_back(laid_line(QString(200, 'f')));
  LaidLineBudget::note(lines.back(), lines.back()->estimated_bytes());
  EXPECT_NE(lines[2]->body, nullptr);
  EXPECT_EQ(lines[3]->body, nullptr);

  // A record that went took its layout along; its entry goes without harm.
  lines.erase(lines.begin() + 4);
  // Enough new lines to push the erased record's entry out of the budget while its line no longer
  // exists.
  for (int i = 0; i < 4; ++i) {
    lines.push_back(laid_line(QString(200, QChar('g' + i))));
    LaidLineBudget::note(lines.back(), lines.back()->estimated_bytes());
  }
  EXPECT_LE(LaidLineBudget::held(), each * 3 + each / 2);
  EXPECT_NE(lines.back()->body, nullptr);
}

TEST_F(LaidLineBudgetTest, ALineLargerThanTheBoundStillKeepsItsBody) {
  LaidLineBudget::reset_for_tests(100);
  auto line = laid_line(QString(1000, 'x'));
  LaidLineBudget::note(line, line->estimated_bytes());
  EXPECT_NE(line->body, nullptr) << "the line being shown is never the one given back";
}

}  // namespace
}  // namespace vorn

// Money format, number fields and record numbers of the auction.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "market/auction_trade.h"
#include "platform/l.h"

namespace vorn::test {
namespace {

// The text with the spaces between digits as zeny writes them.
QString groups(QString text) {
  // Lookaround leaves the digits unconsumed, so in 1 234 567 both spaces match, while the one
  // before a z or a word stays as it is.
  static const QRegularExpression between_digits("(?<=\\d) (?=\\d)");
  return text.replace(between_digits, QString(QChar(AuctionTrade::GROUP_SPACE)));
}

// The smallest value matters because its magnitude does not fit in qint64: a formatter that simply
// negates it first would overflow.
TEST(AuctionMoneyTest, ZenyGroupsDigitsAndSignsEveryAmount) {
  struct Case {
    qint64 amount;
    const char* want;
  };
  const Case cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1 000"},
      {-5000, "-5 000"},
      {12500, "12 500"},
      {1234567, "1 234 567"},
      {-999999, "-999 999"},
      {std::numeric_limits<qint64>::max(), "9 223 372 036 854 775 807"},
      {std::numeric_limits<qint64>::min(), "-9 223 372 036 854 775 808"},
  };
  for (const Case& c : cases) EXPECT_EQ(AuctionTrade::zeny(c.amount), groups(c.want)) << c.amount;
}

// Grouping by a plain, no-break, thin or narrow no-break space is accepted, and so is a sign, but
// a value outside qint64 gives no number rather than a clamped one.
TEST(AuctionMoneyTest, ParseReadsWhatZenyPrintsAndRefusesTheRest) {
  struct Case {
    QString text;
    std::optional<qint64> want;
  };
  const Case cases[] = {
      {"1000", 1000},
      {" 1 000 ", 1000},
      {QString("1") + QChar(0x00A0) + "000", 1000},
      {QString("1") + QChar(0x2009) + "000", 1000},
      {QString("2") + QChar(0x202F) + "500", 2500},
      {"-5 000", -5000},
      {"+7", 7},
      {"9223372036854775807", std::numeric_limits<qint64>::max()},
      {"-9223372036854775808", std::numeric_limits<qint64>::min()},
      {"9223372036854775808", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"10k", std::nullopt},
      {"1.5", std::nullopt},
      {"1,000", std::nullopt},
      {"٣", std::nullopt},  // a digit, but not an ASCII one
  };
  for (const Case& c : cases)
    EXPECT_EQ(AuctionTrade::parse_number(c.text), c.want) << qPrintable(c.text);
  // What zeny() prints, parse_number() must read back unchanged, the smallest value included.
  for (qint64 n : {qint64(0), qint64(1), qint64(-42), std::numeric_limits<qint64>::min()})
    EXPECT_EQ(AuctionTrade::parse_number(AuctionTrade::zeny(n)), n);
}

TEST(AuctionMoneyTest, PositiveNumberRefusesZeroAndNegative) {
  EXPECT_EQ(AuctionTrade::positive_number("0"), std::nullopt);
  EXPECT_EQ(AuctionTrade::positive_number("-3"), std::nullopt);
  EXPECT_EQ(AuctionTrade::positive_number("3"), 3);
}

TEST(AuctionMoneyTest, TimesRefusesOverflow) {
  EXPECT_EQ(AuctionTrade::times(1500, 3), 4500);
  EXPECT_EQ(AuctionTrade::times(std::numeric_limits<qint64>::max(), 2), std::nullopt);
  // Just large enough to overflow: 3037000500 squared is 9223372037000250000, a little above the
  // greatest qint64, 9223372036854775807.
  EXPECT_EQ(AuctionTrade::times(3037000500LL, 3037000500LL), std::nullopt);
  EXPECT_EQ(AuctionTrade::times(-4, 5), -20);
}

// A real is cut toward zero, so -12.9 gives -12. The range has to be checked before the cast,
// since converting a double that does not fit is undefined: 2^63 gives the fallback, but -2^63 is
// exactly the smallest qint64 and passes. Text is not converted, even when it holds digits.
TEST(AuctionMoneyTest, RecordNumbersTreatBadRealsAsAbsent) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(AuctionTrade::int_of(Value(int64_t(12)), 7), 12);
  EXPECT_EQ(AuctionTrade::int_of(Value(12.9), 7), 12);
  EXPECT_EQ(AuctionTrade::int_of(Value(-12.9), 7), -12);
  EXPECT_EQ(AuctionTrade::int_of(Value(std::nan("")), 7), 7);
  EXPECT_EQ(AuctionTrade::int_of(Value(inf), 7), 7);
  EXPECT_EQ(AuctionTrade::int_of(Value(-inf), 7), 7);
  EXPECT_EQ(AuctionTrade::int_of(Value(1e19), 7), 7);
  EXPECT_EQ(AuctionTrade::int_of(Value(9223372036854775808.0), 7), 7);
  EXPECT_EQ(AuctionTrade::int_of(Value(-9223372036854775808.0), 7),
            std::numeric_limits<qint64>::min());
  EXPECT_EQ(AuctionTrade::int_of(Value("12"), 7), 7);
  EXPECT_EQ(AuctionTrade::int_of(Value(), 7), 7);
}

TEST(AuctionMoneyTest, TotalLineNamesTheNoteAndRefusesOverflow) {
  // The expected sentences are Russian, so language state left by an earlier test is cleared
  // first.
  L::reset();
  EXPECT_EQ(AuctionTrade::total_text(1500, 3, false),
            groups("Итого 4 500 z за 3 шт. Купленное приходит на почту персонажа."));
  // The last argument turns the sentence from buying into selling: 250 × 4 gives the 1 000 z
  // received.
  EXPECT_EQ(
      AuctionTrade::total_text(250, 4, true),
      groups("Получите 1 000 z за 4 шт. Вещи уходят из инвентаря, деньги — сразу персонажу."));
  EXPECT_EQ(AuctionTrade::total_text(std::numeric_limits<qint64>::max(), 2, false),
            "Слишком большая сумма");
}

}  // namespace
}  // namespace vorn::test

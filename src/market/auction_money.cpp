// Money and record numbers: the zeny format, its parser and an overflow-checked product.
#include <cmath>
#include <limits>

#include "market/auction_trade.h"
#include "wire/checked_math.h"

namespace vorn {

namespace {

bool is_group_space(QChar c) {
  // What people and zeny put between digit groups: ordinary, no-break, thin and narrow
  // no-break spaces.
  return c == u' ' || c == u'\u00A0' || c == u'\u2009' || c == u'\u202F';
}

}  // namespace

QString AuctionTrade::zeny(qint64 amount) {
  // The magnitude as unsigned: negating the most negative amount does not fit a signed one.
  quint64 magnitude = amount < 0 ? quint64(0) - quint64(amount) : quint64(amount);
  const QString digits = QString::number(magnitude);
  QString out;
  out.reserve(digits.size() + digits.size() / 3 + 1);
  if (amount < 0) out += u'-';
  for (qsizetype i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += QChar(GROUP_SPACE);
    out += digits[i];
  }
  return out;
}

std::optional<qint64> AuctionTrade::parse_number(const QString& text) {
  const QString trimmed = text.trimmed();
  qsizetype i = 0;
  bool negative = false;
  if (i < trimmed.size() && (trimmed[i] == u'-' || trimmed[i] == u'+')) {
    negative = trimmed[i] == u'-';
    ++i;
  }
  // Accumulated as a negative number, which reaches the most negative amount too.
  qint64 value = 0;
  int digits = 0;
  for (; i < trimmed.size(); ++i) {
    const QChar c = trimmed[i];
    if (is_group_space(c)) continue;
    if (c < u'0' || c > u'9') return std::nullopt;
    const int digit = c.unicode() - u'0';
    if (__builtin_mul_overflow(value, 10, &value) || __builtin_sub_overflow(value, digit, &value))
      return std::nullopt;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (negative) return value;
  if (value == std::numeric_limits<qint64>::min()) return std::nullopt;
  return -value;
}

std::optional<qint64> AuctionTrade::positive_number(const QString& text) {
  const std::optional<qint64> n = parse_number(text);
  if (!n || *n <= 0) return std::nullopt;
  return n;
}

std::optional<qint64> AuctionTrade::times(qint64 a, qint64 b) {
  return checked_mul(a, b);
}

qint64 AuctionTrade::int_of(const Value& value, qint64 def) {
  return value.as_whole(def);
}

}  // namespace vorn

#pragma once

// Text as a reader sees it: names and player text are shown inside direction isolates
// (kit/bidi_text.h), which draw nothing; tests that read what a label says compare without them.

#include <QString>

namespace vorn::test {

inline QString seen(QString text) {
  for (const char16_t c : {u'\u2066', u'\u2067', u'\u2068', u'\u2069'}) text.remove(QChar(c));
  return text;
}

}  // namespace vorn::test

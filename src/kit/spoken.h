#pragma once

// Texts as a screen reader says them: what a row or a part shows, in words, without the marks
// that only steer how it is drawn (the direction isolates around names and player text), its
// lines one after another.
//
// Any thread.

#include <QString>
#include <QStringList>

namespace vorn {

// The shown text without direction marks and picture placeholders (U+FFFC), its lines and
// runs of spaces as ", " and " ".
QString spoken_text(const QString& shown);
// The texts that are not empty, each spoken, one after another.
QString spoken_join(const QStringList& parts);
// A caption as a reader says it: spoken_text without the pictographs and arrows that
// decorate its ends ("‹ Назад", "● Онлайн", "Настроить ›"), which readers spell out. Empty when
// nothing but symbols is left (an icon button, which needs a name of its own).
QString spoken_caption(const QString& shown);
// An unread badge in words: "1 непрочитанное", "3 непрочитанных".
QString unread_words(int count);

}  // namespace vorn

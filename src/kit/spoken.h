#pragma once

// Texts as a screen reader says them: what a row or a part shows, in words, without the marks
// that only steer how it is drawn (the direction isolates around names and player text), its
// lines one after another.
//
// Any thread.

#include <QString>
#include <QStringList>

namespace vorn {

// The shown text without direction marks, its lines and runs of spaces as ", " and " ".
QString spoken_text(const QString& shown);
// The texts that are not empty, each spoken, one after another.
QString spoken_join(const QStringList& parts);
// An unread badge in words: "1 непрочитанное", "3 непрочитанных".
QString unread_words(int count);

}  // namespace vorn

#pragma once

// What a screen reader should say for a text the app draws: the drawing's direction marks and
// isolates go, and so do the pictographs and arrows that decorate a caption ("‹ Назад",
// "● Онлайн", "Настроить ›"), which readers spell out as "left-pointing angle quotation mark".
// Symbols inside the words stay.
//
// Pure functions, callable from any thread.

#include <QString>

namespace vorn {

// The text without direction controls (LRM, RLM, embeddings, overrides, isolates).
QString without_direction_marks(const QString& text);
// Drawn text (a message, a sheet) as read: without direction controls and picture
// placeholders (U+FFFC), its runs of white space made single spaces.
QString readable_text(const QString& text);
// The text without direction controls, without decorative symbols at either end and with its
// runs of white space made single spaces. Empty when nothing but symbols is left (an icon).
QString spoken(const QString& text);

}  // namespace vorn

#pragma once

// The body of one chat message as a painted list shows it, laid out once per width: plain
// text through one text layout, or the rich form of the message (links, name tags, item tags,
// emoji; ChatLinks::to_bbcode) through RichText. A message longer than SHOWN_MAX characters or
// SHOWN_LINES_MAX lines is shown cut, with "…": what a player sends can never make a row cost
// more than that, and the whole text is read in the bottom sheet (ChatLinks::show_whole).
//
// Interface thread only.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <vector>

#include "kit/rich_text.h"

class QPainter;

namespace vorn {

class ChatText {
 public:
  static constexpr int SHOWN_MAX = 1500;
  static constexpr int SHOWN_LINES_MAX = 30;

  // What a row shows of a message; cut is set when that is not all of it.
  static QString shown_part(const QString& text, bool* cut);

  // markup empty: the shown text as plain text; else that markup (made from it).
  ChatText(const QString& shown, const QString& markup, const QFont& font, bool right);
  ~ChatText();

  bool rich() const { return bool(rich_); }
  // Lays the text out at a width when it is not laid out at it yet; returns its height.
  int lay_out(int width);
  int height() const { return height_; }
  // Draws the text at its width with its top left at origin; clip is in the text's own
  // coordinates.
  void draw(QPainter& painter, const QPoint& origin, const QColor& text, const QColor& link,
            const QRect& clip) const;
  // Link target at a point of the text (its own coordinates); empty when none.
  QString anchor_at(const QPoint& point) const;
  // Where the first link to target is drawn; empty when none.
  QRect anchor_rect(const QString& target) const;
  // Every link of the text (rich text only).
  std::vector<RichText::Anchor> anchors() const;
  // Where the animated pictures are drawn (rich text only).
  std::vector<QRect> picture_rects() const;
  // The text as shown, without formatting.
  QString shown_text() const;
  // What the laid-out text holds, estimated from its length: the string, and per character
  // the glyphs and positions of a text layout, or the document, fragments and layouts of
  // rich text.
  qint64 estimated_bytes() const;

 private:
  QString shown_;
  std::unique_ptr<RichText> rich_;
  QTextLayout plain_;
  QFont font_;
  bool right_ = false;
  int width_ = -1;
  int height_ = 0;
};

}  // namespace vorn

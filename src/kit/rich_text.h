#pragma once

// Message markup (BBCode, see bbcode.h) laid out as rich text without a widget: wrapped at
// word boundaries (a word too long for a line is broken), measured per width (the last few
// widths are kept), drawn at any place, with the link under a point, where a link is drawn and
// where its animated pictures sit. Inline pictures come from RichImages at every drawing, so
// drawing again is all an animation needs. RichLabel shows one as a widget; painted lists keep
// one per message.
//
// Interface thread only.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QTextDocument;
class QTextFragment;

namespace vorn {

class RichText {
 public:
  RichText();
  ~RichText();
  RichText(const RichText&) = delete;
  RichText& operator=(const RichText&) = delete;

  void set_markup(const QString& markup);
  const QString& markup() const { return markup_; }
  void set_font(const QFont& font);
  const QFont& font() const { return font_; }

  // Height of the text laid out at a width (at least 1).
  int height_at(int width) const;
  // The width the text takes on one line, up to its longest line.
  int natural_width() const;
  // The text as shown, without formatting (pictures are U+FFFC).
  QString shown_text() const;

  // Draws the text laid out at width with its top left at origin; clip is in the text's own
  // coordinates (empty: all of it).
  void draw(QPainter& painter, const QPoint& origin, int width, const QColor& text,
            const QColor& link, const QRect& clip = {}) const;
  // Link target at a point of the text laid out at width; empty when none.
  QString anchor_at(const QPoint& point, int width) const;
  // Where the first link to target is drawn at width; empty when none.
  QRect anchor_rect(const QString& target, int width) const;
  // Every link at width: its target, its shown text and where its first part is drawn.
  struct Anchor {
    QString target;
    QString text;
    QRect rect;
  };
  std::vector<Anchor> anchors(int width) const;
  // Where the animated pictures are drawn at width (kept for the last width asked).
  const std::vector<QRect>& picture_rects(int width) const;

 private:
  void _lay_out(int width) const;
  void _invalidate();
  // Calls visit with each fragment and where its first line part is drawn, until it returns
  // false.
  using FragmentVisit = std::function<bool(const QTextFragment&, const QRect&)>;
  void _for_fragments(int width, const FragmentVisit& visit) const;

  std::unique_ptr<QTextDocument> doc_;
  QString markup_;
  QFont font_;

  static constexpr int CACHE_SLOTS = 3;
  struct Fit {
    int width = -1;
    int height = 0;
  };
  mutable Fit fits_[CACHE_SLOTS];
  mutable int next_fit_ = 0;
  mutable int natural_ = -1;
  mutable std::vector<QRect> picture_rects_;
  mutable int pictures_width_ = -1;
};

}  // namespace vorn

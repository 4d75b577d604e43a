#pragma once

// A label that shows message markup (BBCode, see bbcode.h) as rich text: wrapped at word
// boundaries (a word too long for a line is broken), as tall as its text at the width it is
// given, with tappable links and inline pictures from RichImages (animated ones show their
// current frame at every paint, so a repaint is all an animation needs).
//
// Interface thread only.

#include <QColor>
#include <QLabel>
#include <QString>
#include <functional>
#include <vector>

class QTextFragment;

namespace vorn {

class RichDocument;

class RichLabel : public QLabel {
  Q_OBJECT
 public:
  static constexpr int DEFAULT_FONT_SIZE = 28;

  explicit RichLabel(QWidget* parent = nullptr);
  ~RichLabel() override;

  void set_markup(const QString& markup);
  const QString& markup() const { return markup_; }
  void set_font_size(int pixels);
  int font_size() const { return font_px_; }
  // Colour of text that its markup does not colour.
  void set_text_color(const QColor& color);
  // Colour of link text that its markup does not colour; links are never underlined unless
  // their markup says so.
  void set_link_color(const QColor& color);
  // The text as shown, without formatting (pictures are U+FFFC).
  QString shown_text() const;
  // Link target under a point of the widget; empty when none.
  QString anchor_at(const QPoint& point) const;
  // Where the first link to target is drawn, in widget coordinates; empty when none.
  QRect anchor_rect(const QString& target) const;

  // Asks for a repaint of the animated pictures only (the ticker's step), not the whole text.
  void update_pictures();
  int animated_pictures() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 signals:
  // A link was pressed and released again over the same link.
  void link_activated(const QString& target);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QRect _text_rect() const;
  QSize _chrome() const;
  void _apply_font();
  void _invalidate();
  // Lays the document out at a content width (cached for a few widths); returns its height.
  int _height_at(int content_width) const;
  int _natural_width() const;
  // Calls visit with each fragment of the laid-out text and where its first line part is
  // drawn, in widget coordinates, until it returns false.
  using FragmentVisit = std::function<bool(const QTextFragment&, const QRect&)>;
  void _for_fragments(const FragmentVisit& visit) const;
  // Where the animated pictures are drawn at the current width (cached per width).
  const std::vector<QRect>& _picture_rects() const;

  RichDocument* doc_ = nullptr;
  QString markup_;
  int font_px_ = DEFAULT_FONT_SIZE;
  QColor text_color_;
  QColor link_color_;
  QString pressed_anchor_;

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

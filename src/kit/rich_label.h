#pragma once

// A label that shows message markup (BBCode, see bbcode.h) as rich text (RichText): wrapped at
// word boundaries (a word too long for a line is broken), as tall as its text at the width it
// is given, with tappable links and inline pictures from RichImages (animated ones show their
// current frame at every paint, so a repaint is all an animation needs).
//
// Interface thread only.

#include <QColor>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <functional>

#include "kit/rich_text.h"

namespace vorn {

class RichLabel : public QLabel {
  Q_OBJECT
 public:
  static constexpr int DEFAULT_FONT_SIZE = 28;

  explicit RichLabel(QWidget* parent = nullptr);
  ~RichLabel() override;

  void set_markup(const QString& markup);
  const QString& markup() const { return text_.markup(); }
  void set_font_size(int pixels);
  int font_size() const { return font_px_; }
  // Colour of text that its markup does not colour.
  void set_text_color(const QColor& color);
  // Colour of link text that its markup does not colour; links are never underlined unless
  // their markup says so.
  void set_link_color(const QColor& color);
  // The text as shown, without formatting (pictures are U+FFFC).
  QString shown_text() const { return text_.shown_text(); }
  // Link target under a point of the widget; empty when none.
  QString anchor_at(const QPoint& point) const;
  // Where the first link to target is drawn, in widget coordinates; empty when none.
  QRect anchor_rect(const QString& target) const;

  // Targets of the links, each once, in reading order.
  QStringList link_targets() const;
  bool has_link(const QString& target) const;
  // What a screen reader says for a link: its shown text, or for a link that shows only
  // pictures the name given by set_link_names.
  QString link_name(const QString& target) const;
  // Names the links whose text is a picture (runs on the interface thread, while the label
  // lives).
  void set_link_names(std::function<QString(const QString& target)> names) {
    link_names_ = std::move(names);
  }

  // The link the keyboard is on (Tab and the arrows move it, Enter or Space presses it); empty
  // for none. Tab leaves the label after its last link.
  const QString& focus_link() const { return focus_link_; }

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
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  QRect _text_rect() const;
  QSize _chrome() const;
  void _apply_font();
  // Moves the keyboard's link by step (+1 next, -1 previous); false past either end.
  bool _step_link(int step);
  void _set_focus_link(const QString& target);

  RichText text_;
  int font_px_ = DEFAULT_FONT_SIZE;
  QColor text_color_;
  QColor link_color_;
  QString pressed_anchor_;
  QString focus_link_;
  std::function<QString(const QString&)> link_names_;
};

}  // namespace vorn

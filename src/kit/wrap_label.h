#pragma once

// A plain-text label that wraps at word boundaries and breaks a word that does not fit a line
// by itself (QLabel lets such a word overflow and widen the whole row). With a line limit, a
// text that needs more lines shows that many, the last one ending in "…". Without word wrap it
// behaves as a QLabel. The text is never read as markup.

#include <QFont>
#include <QLabel>
#include <QString>
#include <memory>

class QTextLayout;

namespace vorn {

class WrapLabel : public QLabel {
  Q_OBJECT
 public:
  explicit WrapLabel(const QString& text = {}, QWidget* parent = nullptr);
  ~WrapLabel() override;

  // At most that many lines (0: no limit); text() keeps the whole text.
  void set_max_lines(int lines);
  int max_lines() const { return max_lines_; }
  // What a paint at the current width shows, line breaks aside.
  QString shown_text();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Lays the text out in a line width (content pixels), cut to the line limit; returns its
  // height.
  qreal _lay_out(QTextLayout& layout, qreal width) const;
  qreal _lay_out_text(QTextLayout& layout, const QString& text, qreal width) const;
  // Pixels that frame, margins and padding add around the text.
  QSize _chrome() const;

  // Text laid out in a content width: its height and the width its longest line uses. The
  // last few are kept, since layouts ask the same questions many times.
  struct Measure {
    QString text;
    QFont font;
    int width = -1;
    int height = 0;
    int used_width = 0;
  };
  static constexpr int CACHE_SLOTS = 3;
  Measure _measure(int content_width) const;
  // The text laid out on one line, once per text and font: any width at least that wide
  // gives the same single line, so most questions about short texts need no layout.
  struct Natural {
    QString text;
    QFont font;
    bool valid = false;
    bool one_line = false;
    int width = 0;
    int height = 0;
  };
  const Natural& _natural() const;
  // The layout a paint draws, made again only when the text, font, alignment or width
  // changes, so a repaint of the same label shapes nothing.
  struct Painted {
    std::unique_ptr<QTextLayout> layout;
    QString text;
    QFont font;
    Qt::Alignment align;
    int width = -1;
    qreal height = 0;
  };
  const Painted& _painted(int width);

  int max_lines_ = 0;
  mutable Measure measured_[CACHE_SLOTS];
  mutable Natural natural_;
  mutable int next_slot_ = 0;
  Painted painted_;
};

}  // namespace vorn

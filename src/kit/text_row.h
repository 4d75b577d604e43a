#pragma once

// A list row of one wrapped text that paints itself (a heading, a muted line, a hint): no
// label and no style sheet, the text laid out once per width (TextBlock).
//
// Runs on the interface thread.

#include <QColor>
#include <QWidget>

#include "kit/text_block.h"

namespace vorn {

class TextRow : public QWidget {
  Q_OBJECT
 public:
  TextRow(int font_size, const QColor& color, Qt::Alignment alignment = Qt::AlignLeft,
          QWidget* parent = nullptr);

  void set_text(const QString& text);
  QString text() const { return _block.text(); }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int _font_size;
  QColor _color;
  Qt::Alignment _alignment;
  mutable TextBlock _block;
  int _shown_width = -1;
};

}  // namespace vorn

#pragma once

// The mark under an own chat message: a clock while it is being sent, a tick once it was.

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;
class QPointF;

namespace vorn {

class StatusMark : public QWidget {
  Q_OBJECT
 public:
  static constexpr int WIDTH = 26;
  static constexpr int HEIGHT = 22;
  static constexpr double LINE_WIDTH = 2.5;
  static constexpr double CLOCK_LINE_SHARE = 0.8;
  static constexpr double CLOCK_RADIUS = 8.0;
  static constexpr int CLOCK_SEGMENTS = 24;

  // kind: "clock", anything else draws the tick ("check").
  StatusMark(const QString& kind, const QColor& color, QWidget* parent = nullptr);

  QString kind() const { return kind_; }
  QColor color() const { return color_; }
  QSize sizeHint() const override { return QSize(WIDTH, HEIGHT); }
  // Draws the mark of a kind in a WIDTH x HEIGHT box with its top left at origin.
  static void paint(QPainter& painter, const QPointF& origin, const QString& kind,
                    const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString kind_;
  QColor color_;
};

}  // namespace vorn

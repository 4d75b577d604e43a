#pragma once

// A rotating arc: the wait indicator of pull lists and the connection indicator in the
// corner. It counts how long it has been visible, so the corner one can show a long outage
// in its second colour. Animated by the frame loop that is current when it is made (none: it
// stands still), so it follows manual time in tests; it asks for frames only while it shows.

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace vorn {

class FrameLoop;

class NetSpinner : public QWidget {
  Q_OBJECT
 public:
  static constexpr int SIZE = 44;
  static constexpr double LONG_SEC = 30.0;
  static constexpr double TURNS_PER_SEC = 0.8;
  static constexpr double RADIUS = 0.34 * SIZE;
  static constexpr double SWEEP = 0.7;  // of a full turn
  static constexpr int SEGMENTS = 32;
  static constexpr double LINE_WIDTH = 5.0;

  explicit NetSpinner(QWidget* parent = nullptr);
  ~NetSpinner() override;
  void setVisible(bool visible) override;

  // Shows it and starts the outage time at 0, unless it is already showing.
  void start();
  void stop();
  // Visible for at least LONG_SEC.
  bool is_long() const;
  bool showing() const { return !isHidden(); }
  double visible_sec() const { return visible_sec_; }
  double angle() const { return angle_; }

  QColor normal_color = QColor(0x80, 0x80, 0x80);
  QColor long_color = QColor(0xff, 0x00, 0x00);

 signals:
  // A touch or mouse press on it. Interface thread.
  void pressed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void _frame(double frame_sec);
  void _start_turning();
  void _stop_turning();

  QPointer<FrameLoop> loop_;
  int frame_id_ = 0;
  double angle_ = 0.0;
  double visible_sec_ = 0.0;
};

}  // namespace vorn

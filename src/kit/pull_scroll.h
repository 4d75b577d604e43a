#pragma once

// A vertical list that the user drags down from its top to ask for fresh data: a hint text
// while pulling, a spinner while the answer is awaited. Only touch pulls; a mouse does not.
// A list with nothing to refresh (set_pullable(false)) still scrolls by a touch drag.
//
// Touch reaches the list as the mouse events the platform makes from it (their source is not
// "not synthesized"). A child that takes presses (a button, a field) keeps them to itself
// unless pass_touch() has been called on it, after which the list sees the drag as well.
// The spinner's times count frames of the frame loop that is current when the list is made.

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QMouseEvent;

namespace vorn {

class FrameLoop;
class NetSpinner;

class PullScroll : public QWidget {
  Q_OBJECT
 public:
  static constexpr int PULL_PX = 140;
  static constexpr int HINT_PX = 24;
  static constexpr double HINT_SHARE = 0.6;
  static constexpr double SPIN_MAX_SEC = 6.0;
  static constexpr double SPIN_MIN_SEC = 0.6;
  static constexpr int SPIN_ROW_HEIGHT = 44 + 16;

  explicit PullScroll(QWidget* content, QWidget* parent = nullptr);
  ~PullScroll() override;

  QScrollArea* area() const { return area_; }
  QLabel* hint() const { return hint_; }
  QWidget* spin_row() const { return spin_row_; }
  NetSpinner* spinner() const { return spinner_; }

  void set_spin_color(const QColor& color);
  // Whether a drag down from the top asks for fresh data (on by default).
  void set_pullable(bool on) { pullable_ = on; }
  // Right after a request is sent: shows the spinner for at most SPIN_MAX_SEC.
  void spin();
  // When the answer arrives: hides the spinner, but not before SPIN_MIN_SEC after spin().
  void stop_spin();
  bool spinning() const;

  bool pulling() const { return pulling_; }
  double pulled() const { return pulled_; }

  // Lets every widget under root also pass its touch drags on to the list around it.
  static void pass_touch(QWidget* root);
  // Scrolls every pull list under root (and root itself) back to its top: a tap on the tab
  // of the page already shown.
  static void scroll_to_top(QWidget* root);

 signals:
  // The user completed a pull. Interface thread.
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TouchPasser;
  // Handles a touch-made mouse event seen on the viewport or a passing child; true when it
  // belongs to a drag of the list.
  bool _on_touch(QMouseEvent* event, QWidget* receiver);
  void _press(double y);
  void _drag(double y, QWidget* receiver);
  void _release();
  void _end_pull();
  void _show_hint(double distance);
  void _frame(double frame_sec);
  void _hide_spin();
  void _stop_counting();
  bool _at_top() const;

  QLabel* hint_;
  QWidget* spin_row_;
  NetSpinner* spinner_;
  QScrollArea* area_;

  bool pullable_ = true;
  bool touching_ = false;  // a touch is down on the list
  bool dragging_ = false;  // it moved far enough to scroll the list
  int drag_start_value_ = 0;
  bool pulling_ = false;
  double start_y_ = 0.0;
  double pulled_ = 0.0;
  QPointer<FrameLoop> loop_;
  int frame_id_ = 0;  // the spinner's countdown, registered only while it spins
  double spin_left_ = 0.0;
  double spun_sec_ = 0.0;  // since the last spin(): several answers still keep the minimum
  // The last event handled, so one that reaches both a passing child and the viewport counts
  // once.
  struct SeenEvent {
    int type = 0;
    quint64 timestamp = 0;
    QPointF global;
    bool operator==(const SeenEvent&) const = default;
  };
  SeenEvent last_seen_;
  bool last_was_drag_ = false;  // the last event seen ended a drag
};

}  // namespace vorn

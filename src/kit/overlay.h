#pragma once

// A dialog inside the app's own window: a dim layer over the whole host (it follows the host's
// size) with a panel centred on it. The desktop draws the app scaled inside a graphics scene,
// so a window of its own would be placed in the scene's coordinates mixed with the desktop's
// and get a title bar; this one lives in the app's coordinates at every scale.
//
// Keys: Escape cancels (the phone's back does too, through App), Enter and Return press the
// accepting button while it is enabled. The panel takes the keyboard focus when shown, so a
// key typed in a field under the layer never reaches it.
//
// Interface thread.

#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <functional>

namespace vorn {

class Overlay : public QWidget {
  Q_OBJECT
 public:
  static constexpr int SIDE_ROOM = 48;
  static constexpr int MIN_WIDTH = 200;
  static constexpr int MAX_WIDTH = 640;
  static constexpr int DIM_ALPHA = 150;

  // The panel becomes the overlay's child; name is the overlay's object name.
  Overlay(QWidget* host, QWidget* panel, const QString& name);

  // The panel's width for a host of that width.
  static int panel_width(double host_width);
  // The overlay shown topmost over host, or none.
  static Overlay* shown_over(QWidget* host);

  // Enter and Return press it while it is enabled.
  void set_accept(QPushButton* button) { _accept = button; }
  // What Escape and the back action do; without one they close the overlay.
  void set_cancel(std::function<void()> cancel) { _cancel = std::move(cancel); }
  // Shows it over everything in the host and gives the panel the focus.
  void present();
  // Escape, the back action.
  void cancel();
  // Hides it; with delete_when_closed it goes at the end of the event too.
  void close_overlay();
  bool delete_when_closed = true;

  QWidget* panel() const { return _panel; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _place();

  QWidget* _panel;
  QPointer<QPushButton> _accept;
  std::function<void()> _cancel;
};

}  // namespace vorn

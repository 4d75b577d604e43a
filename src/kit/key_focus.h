#pragma once

// Whether the keyboard moved the focus last, and the ring in the skin's accent round the
// focused control that shows it. The ring is drawn only while the keyboard leads: a touch or a
// mouse press puts the app back into pointer mode and the controls keep their look without
// one. A widget that marks its own focused part (a painted list's row) opts out with
// set_own_ring and draws paint_ring itself while keyboard() is true.
//
// Also the keys every control shares: Enter or Return presses the focused button, as Space
// does. One per process, installed on the application; interface thread only.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QPainter;
class QRectF;

namespace vorn {

class KeyFocus : public QObject {
  Q_OBJECT
 public:
  static constexpr qreal RING_WIDTH = 4;
  static constexpr qreal INNER_WIDTH = 2;
  static constexpr qreal RING_RADIUS = 16;

  // The process's instance, installed on the application at the first call.
  static KeyFocus& instance();
  // True while the keyboard moved the focus last.
  static bool keyboard();
  // The ring's colour, the skin's accent, and the line just inside it in the skin's ground,
  // which keeps the ring seen on a control filled with the accent.
  static void set_color(const QColor& accent, const QColor& ground = QColor());
  static QColor color();
  // The ring inside rect, on a painter of the widget that draws it.
  static void paint_ring(QPainter& painter, const QRectF& rect, qreal radius = RING_RADIUS);
  // The widget draws its focused part's ring itself: no ring round the whole widget.
  static void set_own_ring(QWidget* widget);

  // The first control of screen that Tab reaches, null when it has none.
  static QWidget* first_control(QWidget* screen);
  // The last control of screen that Tab reaches, null when it has none.
  static QWidget* last_control(QWidget* screen);
  // Tab past the last control (Shift+Tab before the first) comes round to the other end;
  // false when the screen has no control.
  static bool wrap(QWidget* screen, bool next);
  // After a screen change: the focus goes to the screen's first control, unless it is in the
  // shown screen already (a message field focused on purpose).
  static void focus_screen(QWidget* screen);

 signals:
  // The mode changed: widgets that draw their own ring repaint.
  void keyboard_changed(bool keyboard);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  KeyFocus();
  void _set_keyboard(bool keyboard);
  void _follow(QWidget* focused);
  bool _paint_over(QWidget* widget, QEvent* event);
  bool _press_focused(QWidget* widget, QEvent* event);

  bool _keyboard = false;
  bool _painting = false;
  QColor _color = QColor(0x4c, 0x8d, 0xf6);
  QColor _ground;
  QPointer<QWidget> _focused;
};

}  // namespace vorn

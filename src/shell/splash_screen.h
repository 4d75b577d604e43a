#pragma once

// The splash screen: covers the whole window and absorbs touches while the app connects.
// Its status line grows one dot every DOT_SEC (none to three, then again).
//
// Runs on the interface thread.

#include <QImage>
#include <QString>
#include <QWidget>

namespace vorn {

class FrameTimer;

class SplashScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr double DOT_SEC = 0.4;
  static constexpr int MAX_DOTS = 3;
  static constexpr int FONT_SIZE = 30;
  static constexpr double TEXT_AT = 0.74;  // share of the height where the status line sits
  static const char* const IMAGE_PATH;

  explicit SplashScreen(QWidget* parent = nullptr);

  // Replaces the status text and starts again with no dots.
  void set_text(const QString& text);
  QString text() const { return _text; }
  // What the status line shows right now, dots included.
  QString shown_text() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void _next_dot();
  const QImage& _picture();

  QImage _image;
  bool _image_read = false;
  QString _text;
  int _dots = 0;
  FrameTimer* _dot_timer;
};

}  // namespace vorn

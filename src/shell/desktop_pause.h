#pragma once

// On a desktop the window stands for the phone's screen: minimising or hiding it sends the
// app to the background and restoring it brings the app back, as the phone's application
// state does. Every listener of the application state sees the same change.
//
// Runs on the interface thread.

#include <QObject>

class QWidget;

namespace vorn {

class DesktopPause : public QObject {
  Q_OBJECT
 public:
  // Follows the window for as long as it lives.
  static void follow(QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit DesktopPause(QWidget* window);
  void _tell(bool background);

  QWidget* _window;
  bool _background = false;
};

}  // namespace vorn

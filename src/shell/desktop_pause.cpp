#include "shell/desktop_pause.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

namespace vorn {

void DesktopPause::follow(QWidget* window) {
  new DesktopPause(window);
}

DesktopPause::DesktopPause(QWidget* window) : QObject(window), _window(window) {
  window->installEventFilter(this);
}

bool DesktopPause::eventFilter(QObject* watched, QEvent* event) {
  if (watched != _window || QCoreApplication::closingDown()) return false;
  switch (event->type()) {
    case QEvent::WindowStateChange:
    case QEvent::Hide:
    case QEvent::Show:
      _tell(_window->isHidden() || _window->isMinimized());
      break;
    default:
      break;
  }
  return false;
}

void DesktopPause::_tell(bool background) {
  if (background == _background) return;
  _background = background;
  // The platform reports a minimised window only as inactive, which is not the background;
  // the listeners hear it as the phone would say it.
  emit qApp->applicationStateChanged(background ? Qt::ApplicationHidden : Qt::ApplicationActive);
}

}  // namespace vorn

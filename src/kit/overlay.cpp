#include "kit/overlay.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

namespace vorn {

Overlay::Overlay(QWidget* host, QWidget* panel, const QString& name)
    : QWidget(host), _panel(panel) {
  setObjectName(name);
  setFocusPolicy(Qt::StrongFocus);
  panel->setParent(this);
  host->installEventFilter(this);
  hide();
}

int Overlay::panel_width(double host_width) {
  return int(std::clamp(host_width - SIDE_ROOM, double(MIN_WIDTH), double(MAX_WIDTH)));
}

Overlay* Overlay::shown_over(QWidget* host) {
  if (!host) return nullptr;
  Overlay* top = nullptr;
  // Children are listed bottom to top; a raised overlay is the last.
  for (Overlay* overlay : host->findChildren<Overlay*>())
    if (overlay->isVisible()) top = overlay;
  return top;
}

void Overlay::present() {
  _place();
  show();
  raise();
  // The panel's first control takes the keys from whatever had them under the layer.
  for (QWidget* child : _panel->findChildren<QWidget*>()) {
    if ((child->focusPolicy() & Qt::TabFocus) && child->isVisibleTo(_panel)) {
      child->setFocus(Qt::PopupFocusReason);
      return;
    }
  }
  setFocus(Qt::PopupFocusReason);
}

void Overlay::cancel() {
  if (_cancel)
    _cancel();
  else
    close_overlay();
}

void Overlay::close_overlay() {
  hide();
  if (delete_when_closed) deleteLater();
}

bool Overlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) _place();
  return false;
}

void Overlay::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Back:
      cancel();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (_accept && _accept->isEnabled() && _accept->isVisible()) _accept->click();
      return;
    default:
      // Nothing typed here reaches the screens under the layer.
      event->accept();
  }
}

void Overlay::mousePressEvent(QMouseEvent* event) {
  // A press on the dim layer neither closes nor reaches what is under it.
  event->accept();
}

void Overlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, DIM_ALPHA));
}

void Overlay::_place() {
  QWidget* host = parentWidget();
  if (!host) return;
  setGeometry(host->rect());
  const int width = panel_width(host->width());
  _panel->setFixedWidth(width);
  const int height =
      _panel->hasHeightForWidth() ? _panel->heightForWidth(width) : _panel->sizeHint().height();
  _panel->resize(width, std::max(height, _panel->minimumSizeHint().height()));
  _panel->move((host->width() - width) / 2, (host->height() - _panel->height()) / 2);
}

}  // namespace vorn

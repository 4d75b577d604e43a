#include "shell/phone_window.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QResizeEvent>
#include <QWidget>
#include <cmath>

#include "shell/phone_window_accessible.h"

namespace vorn {

PhoneWindow::PhoneWindow(QWidget* root, int logical_width, int logical_height, double scale)
    : logical_width_(logical_width), scale_(scale) {
  auto* scene = new QGraphicsScene(this);
  proxy_ = scene->addWidget(root);
  setScene(scene);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                 QPainter::SmoothPixmapTransform);
  // Only what changed is drawn again (a cursor blink, a moving emoji), mapped through the
  // scaling; the view widens each rectangle by the pixels antialiasing may touch.
  setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
  setWindowTitle(root->windowTitle());
  // The app's title carries its unread count.
  connect(root, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
  resize(static_cast<int>(std::lround(logical_width * scale)),
         static_cast<int>(std::lround(logical_height * scale)));
  _fit();
  PhoneWindowAccessible::adopt(this);
}

QWidget* PhoneWindow::root() const {
  return proxy_->widget();
}

PhoneWindow::~PhoneWindow() {
  proxy_->setWidget(nullptr);
}

void PhoneWindow::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  _fit();
}

void PhoneWindow::_fit() {
  const QSize view = viewport()->size();
  if (view.width() <= 0 || view.height() <= 0) return;
  scale_ = static_cast<double>(view.width()) / logical_width_;
  const int logical_height = static_cast<int>(std::floor(view.height() / scale_));
  proxy_->resize(logical_width_, logical_height);
  scene()->setSceneRect(0, 0, logical_width_, logical_height);
  resetTransform();
  QGraphicsView::scale(scale_, scale_);
}

}  // namespace vorn

#include "shell/phone_window_accessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "shell/phone_window.h"

namespace vorn {

namespace {

// The phone window that shows widget, or null.
PhoneWindow* window_showing(QWidget* widget) {
  QWidget* root = widget ? widget->window() : nullptr;
  QGraphicsProxyWidget* proxy = root ? root->graphicsProxyWidget() : nullptr;
  if (!proxy || !proxy->scene()) return nullptr;
  for (QGraphicsView* view : proxy->scene()->views())
    if (auto* window = qobject_cast<PhoneWindow*>(view)) return window;
  return nullptr;
}

class ScaledAccessible;
QAccessibleInterface* fresh(QAccessibleInterface* iface);

// An object of the scaled interface: everything is the interface Qt made for it, except the
// rectangle (scaled) and, for the root, the parent (the shown window).
class ScaledAccessible : public QAccessibleInterface {
 public:
  ScaledAccessible(QAccessibleInterface* inner, PhoneWindow* window)
      : inner_(inner), inner_id_(QAccessible::uniqueId(inner)), window_(window) {}
  bool wraps(const QAccessibleInterface* iface) const { return iface == inner_; }
  ~ScaledAccessible() override { QAccessible::deleteAccessibleInterface(inner_id_); }

  bool isValid() const override { return inner_->isValid(); }
  QObject* object() const override { return inner_->object(); }
  QWindow* window() const override { return window_ ? window_->windowHandle() : inner_->window(); }
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override {
    return inner_->relations(match);
  }
  QAccessibleInterface* focusChild() const override { return fresh(inner_->focusChild()); }
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int i = 0; i < childCount(); ++i) {
      QAccessibleInterface* part = child(i);
      if (part && part->rect().contains(x, y)) return part;
    }
    return nullptr;
  }
  QAccessibleInterface* parent() const override {
    auto* widget = qobject_cast<QWidget*>(object());
    if (widget && widget->isWindow() && window_)
      return QAccessible::queryAccessibleInterface(window_.data());
    return fresh(inner_->parent());
  }
  QAccessibleInterface* child(int index) const override { return fresh(inner_->child(index)); }
  int childCount() const override { return inner_->childCount(); }
  int indexOfChild(const QAccessibleInterface* part) const override {
    return inner_->indexOfChild(part);
  }
  QString text(QAccessible::Text t) const override { return inner_->text(t); }
  void setText(QAccessible::Text t, const QString& text) override { inner_->setText(t, text); }
  QRect rect() const override {
    const QRect unscaled = inner_->rect();
    if (unscaled.isEmpty() || !window_) return unscaled;
    // Qt maps the corner through the view already; the size is still the interface's own.
    const double scale = window_->scale_factor();
    return QRect(unscaled.topLeft(), QSize(int(std::lround(unscaled.width() * scale)),
                                           int(std::lround(unscaled.height() * scale))));
  }
  QAccessible::Role role() const override { return inner_->role(); }
  QAccessible::State state() const override { return inner_->state(); }
  QColor foregroundColor() const override { return inner_->foregroundColor(); }
  QColor backgroundColor() const override { return inner_->backgroundColor(); }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return inner_->interface_cast(type);
  }
  void virtual_hook(int id, void* data) override { inner_->virtual_hook(id, data); }

 private:
  QAccessibleInterface* inner_;
  QAccessible::Id inner_id_;
  QPointer<PhoneWindow> window_;
};

// The shown window: a window whose one child is the interface's root.
class WindowAccessible : public QAccessibleWidget {
 public:
  explicit WindowAccessible(PhoneWindow* window) : QAccessibleWidget(window, QAccessible::Window) {}

  int childCount() const override { return _root() ? 1 : 0; }
  QAccessibleInterface* child(int index) const override { return index == 0 ? _root() : nullptr; }
  int indexOfChild(const QAccessibleInterface* part) const override {
    return part && part == _root() ? 0 : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    QAccessibleInterface* root = _root();
    return root && root->rect().contains(x, y) ? root : nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    QAccessibleInterface* root = _root();
    return root ? root->focusChild() : nullptr;
  }

 private:
  QAccessibleInterface* _root() const {
    QWidget* root = static_cast<PhoneWindow*>(widget())->root();
    return root ? fresh(QAccessible::queryAccessibleInterface(root)) : nullptr;
  }
};

// The application: its windows, but not the interface's root, which Qt keeps as a window of its
// own (never mapped) while the phone window shows it.
class ApplicationAccessible : public QAccessibleObject {
 public:
  ApplicationAccessible() : QAccessibleObject(qApp) {}

  QWindow* window() const override { return nullptr; }
  QAccessibleInterface* parent() const override { return nullptr; }
  int childCount() const override { return int(_windows().size()); }
  QAccessibleInterface* child(int index) const override {
    const std::vector<QAccessibleInterface*> shown = _windows();
    return index >= 0 && index < int(shown.size()) ? shown[size_t(index)] : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* part) const override {
    const std::vector<QAccessibleInterface*> shown = _windows();
    const auto it = std::find(shown.begin(), shown.end(), part);
    return it == shown.end() ? -1 : int(it - shown.begin());
  }
  QAccessibleInterface* focusChild() const override {
    QWindow* focused = QGuiApplication::focusWindow();
    return focused ? focused->accessibleRoot() : nullptr;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return QGuiApplication::applicationDisplayName();
    if (t == QAccessible::Description) return QGuiApplication::applicationName();
    return QString();
  }
  QAccessible::Role role() const override { return QAccessible::Application; }
  QAccessible::State state() const override { return QAccessible::State(); }

 private:
  static std::vector<QAccessibleInterface*> _windows() {
    std::vector<QAccessibleInterface*> shown;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
      if (window->type() == Qt::Popup || window->type() == Qt::Desktop) continue;
      QAccessibleInterface* root = window->accessibleRoot();
      if (!root || !root->object()) continue;
      auto* widget = qobject_cast<QWidget*>(root->object());
      if (widget && widget->graphicsProxyWidget()) continue;
      shown.push_back(root);
    }
    return shown;
  }
};

// Qt and the app's own factories make an object's interface without knowing of the scaling
// (and before an object is put into the window, or while it is built, nothing could know).
// Met on the way down from the shown window, it is wrapped once: the wrapper takes the
// object's place in the cache, so events and later questions get it. The interfaces the app
// makes itself place themselves on the screen and are found by their lists through the
// cache, so they stay as they are (and so do the parts a list makes for itself).
bool made_by_the_app(QAccessibleInterface* iface) {
  return std::string_view(typeid(*iface).name()).find("4vorn") != std::string_view::npos;
}

QAccessibleInterface* fresh(QAccessibleInterface* iface) {
  if (!iface || dynamic_cast<ScaledAccessible*>(iface) || made_by_the_app(iface)) return iface;
  QObject* object = iface->object();
  auto* widget = qobject_cast<QWidget*>(object);
  PhoneWindow* window =
      widget && !qobject_cast<PhoneWindow*>(widget) ? window_showing(widget) : nullptr;
  if (!window) return iface;
  QAccessibleInterface* cached = QAccessible::queryAccessibleInterface(object);
  if (cached != iface) {
    auto* wrapper = dynamic_cast<ScaledAccessible*>(cached);
    return wrapper && wrapper->wraps(iface) ? wrapper : iface;
  }
  auto* wrapper = new ScaledAccessible(iface, window);
  QAccessible::registerAccessibleInterface(wrapper);
  return wrapper;
}

}  // namespace

void PhoneWindowAccessible::install() {
  QAccessible::installFactory(&PhoneWindowAccessible::factory);
}

void PhoneWindowAccessible::adopt(PhoneWindow* window) {
  install();
  QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
  if (application && !dynamic_cast<ApplicationAccessible*>(application))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(application));
  // An interface made while the window was still being built is of the wrong kind; the next
  // question makes the right one.
  QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(window);
  if (shown && !dynamic_cast<WindowAccessible*>(shown))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(shown));
  if (QWidget* root = window->root()) fresh(QAccessible::queryAccessibleInterface(root));
}

QAccessibleInterface* PhoneWindowAccessible::factory(const QString&, QObject* object) {
  if (object == qApp) return new ApplicationAccessible;
  auto* window = qobject_cast<PhoneWindow*>(object);
  return window ? new WindowAccessible(window) : nullptr;
}

}  // namespace vorn

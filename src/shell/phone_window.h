#pragma once

// The desktop window of the phone-shaped interface. Every size in the app is a logical pixel of
// a 1080-px-wide phone; this window shows that interface scaled to its own width (0.5 by
// default). Qt widgets do not paint correctly below a device pixel ratio of 1, so the root
// widget lives in a graphics scene and the view does the scaling; input reaches the widgets
// through the scene as usual. Screen readers see this window as the interface's own, at its
// real scaled geometry (phone_window_accessible.h).

#include <QGraphicsView>

class QGraphicsProxyWidget;

namespace vorn {

class PhoneWindow : public QGraphicsView {
  Q_OBJECT
 public:
  // Shows root (a widget without parent) and opens at the given scale.
  PhoneWindow(QWidget* root, int logical_width, int logical_height, double scale);
  // Hands root back unharmed: it is owned by whoever created it.
  ~PhoneWindow() override;

  double scale_factor() const { return scale_; }
  // The interface it shows.
  QWidget* root() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Keeps the interface 1080 logical px wide and as tall as the window allows.
  void _fit();

  QGraphicsProxyWidget* proxy_ = nullptr;
  int logical_width_;
  double scale_;
};

}  // namespace vorn

#pragma once

// The screen reader's view of the desktop window. The phone interface is drawn scaled inside a
// graphics view, where Qt would show an empty window and, apart from it, an unmapped window
// with the content at its unscaled size. Here the shown window is the accessible window: its
// one child is the interface's root, and every object of the interface reports the rectangle
// it really covers on the screen (its corner is already mapped through the view; its size is
// scaled the same way). Qt and the app's own factories still make every interface; met on the
// way down from the window, each is wrapped once with the scaled rectangle.
//
// Interface thread only.

class QAccessibleInterface;
class QObject;
class QString;

namespace vorn {

class PhoneWindow;

class PhoneWindowAccessible {
 public:
  // Puts the factory in: the application's and the shown window's interfaces come from it.
  // Before any window shows, so the application's is never made otherwise.
  static void install();
  // Called by the window once it shows its root.
  static void adopt(PhoneWindow* window);
  // Makes the application's and the shown window's interfaces.
  static QAccessibleInterface* factory(const QString& class_name, QObject* object);
};

}  // namespace vorn

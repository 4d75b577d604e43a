#pragma once

// The notification rules: whether an event is announced with a toast. The full rules (sounds,
// vibration, quiet hours, muted friends) grow here; `held` silences everything while the
// server replays what the app missed.
//
// Runs on the interface thread.

#include <QObject>
#include <QString>

namespace vorn {

class Notify : public QObject {
  Q_OBJECT
 public:
  explicit Notify(QObject* parent = nullptr) : QObject(parent) {}

  // True while notifications are held back.
  bool held = false;

  // Whether the event is announced now (its switch in "notify" of app.cfg, on by default).
  bool fire(const QString& event);
  // Whether a friend notice text is shown as a toast.
  bool notice(const QString& text);

 signals:
  void changed();
};

}  // namespace vorn

/*
 * Runs malloc_trim() on glibc after a quiet spell: each soon() restarts one shared single-shot
 * timer that ends in trim_now().
 */
#include "platform/heap_trim.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vorn {

namespace {

int trim_count = 0;

void trim_now() {
  ++trim_count;
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace

void HeapTrim::soon() {
  // The application owns the timer; the QPointer turns null when it is destroyed, and the next
  // soon() builds a new one.
  static QPointer<QTimer> timer;
  if (!timer) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    timer = new QTimer(app);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::CoarseTimer);
    timer->setInterval(QUIET_MS);
    QObject::connect(timer, &QTimer::timeout, timer, trim_now);
  }
  timer->start();
}

int HeapTrim::trims() {
  return trim_count;
}

}  // namespace vorn

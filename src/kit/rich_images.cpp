/*
 * Maps names to pictures in one table shared by the whole program, and works out which frame of an
 * animation is due from the clock. No timer steps the frames: pixmap() finds the entry, and an
 * animation's index is computed from the elapsed time whenever it is asked for. While running, the
 * position is the clock minus start_; while paused it is the stored position_.
 */
#include "kit/rich_images.h"

#include <QElapsedTimer>
#include <cmath>

#include "platform/frame_loop.h"

namespace vorn {

RichAnimation::RichAnimation(std::vector<QPixmap> frames, std::vector<double> durations)
    : frames_(std::move(frames)), durations_(std::move(durations)) {
  // Missing durations become 0.1 s and surplus ones are dropped, so one index fits both vectors.
  durations_.resize(frames_.size(), 0.1);
  for (double& d : durations_) {
    // The negated test also catches NaN, which would otherwise spoil total_.
    if (!(d > 0.0)) d = 0.1;
    total_ += d;
  }
  start_ = _now();
}

double RichAnimation::_now() {
  if (FrameLoop* loop = FrameLoop::current()) return loop->elapsed();
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  return clock.nsecsElapsed() / 1e9;
}

// With durations 0.1, 0.2, 0.1 (total 0.4), position 0.95 wraps to 0.15; taking off 0.1 leaves
// 0.05, less than 0.2, so the index is 1.
int RichAnimation::_index_at(double position) const {
  if (frames_.size() < 2 || total_ <= 0.0) return 0;
  double t = std::fmod(position, total_);
  if (t < 0) t += total_;
  for (size_t i = 0; i < durations_.size(); ++i) {
    if (t < durations_[i]) return int(i);
    t -= durations_[i];
  }
  // Rounding in the subtractions can leave t just past the last duration.
  return int(frames_.size()) - 1;
}

int RichAnimation::current_index() const {
  return _index_at(paused_ ? position_ : _now() - start_);
}

const QPixmap& RichAnimation::current() const {
  static const QPixmap none;
  return frames_.empty() ? none : frames_[current_index()];
}

void RichAnimation::set_paused(bool paused) {
  // A second pause must not recompute position_, or the held frame would jump ahead. Pausing at
  // 12.5 with start_ 10 stores 2.5; resuming at 20 sets start_ to 17.5, which is position 2.5
  // again.
  if (paused == paused_) return;
  const double now = _now();
  if (paused)
    position_ = now - start_;
  else
    start_ = now - position_;
  paused_ = paused;
}

void RichAnimation::rewind() {
  position_ = 0.0;
  start_ = _now();
}

QHash<QString, RichImages::Entry>& RichImages::_entries() {
  static QHash<QString, Entry> entries;
  return entries;
}

void RichImages::add_still(const QString& name, const QPixmap& pixmap) {
  _entries()[name] = Entry{pixmap, nullptr};
}

void RichImages::add_animation(const QString& name, std::shared_ptr<RichAnimation> animation) {
  _entries()[name] = Entry{QPixmap(), std::move(animation)};
}

bool RichImages::has(const QString& name) {
  return _entries().contains(name);
}

bool RichImages::animated(const QString& name) {
  const auto it = _entries().constFind(name);
  // One frame does not move: nothing to tick for.
  return it != _entries().constEnd() && it->animation != nullptr &&
         it->animation->frame_count() > 1;
}

QPixmap RichImages::pixmap(const QString& name) {
  auto it = _entries().constFind(name);
  if (it == _entries().constEnd()) {
    if (!name.startsWith(":/")) return QPixmap();
    // Packaged pictures load once; a missing one is remembered as null.
    QPixmap loaded(name);
    // From here on has() is true for this name too, even when the load failed.
    it = _entries().insert(name, Entry{loaded, nullptr});
  }
  return it->animation ? it->animation->current() : it->still;
}

}  // namespace vorn

#pragma once

// The pictures that rich text may show inline, by the name its markup writes in "[img]":
// still pictures and looping animations registered by their makers (the chat emoji), and the
// packaged resources (":/..."). Nothing else is loaded: a name from outside text can never
// reach the file system or the network.
//
// Animations follow the frame loop's clock (real time when there is no loop), so every label
// that shows one animation shows the same frame.
//
// Interface thread only.

#include <QHash>
#include <QPixmap>
#include <QString>
#include <memory>
#include <vector>

namespace vorn {

class RichAnimation {
 public:
  // durations in seconds, one per frame (same count as frames).
  RichAnimation(std::vector<QPixmap> frames, std::vector<double> durations);

  int frame_count() const { return int(frames_.size()); }
  const QPixmap& frame(int index) const { return frames_.at(index); }
  // The frame to show now.
  const QPixmap& current() const;
  int current_index() const;
  bool paused() const { return paused_; }
  // Paused, it keeps showing the frame it is at; running again continues from that frame.
  void set_paused(bool paused);
  // Back to frame 0 (paused or not).
  void rewind();

 private:
  static double _now();
  int _index_at(double position) const;

  std::vector<QPixmap> frames_;
  std::vector<double> durations_;
  double total_ = 0.0;
  bool paused_ = false;
  double start_ = 0.0;     // clock time at which position 0 was (running)
  double position_ = 0.0;  // position in the loop while paused
};

class RichImages {
 public:
  static void add_still(const QString& name, const QPixmap& pixmap);
  static void add_animation(const QString& name, std::shared_ptr<RichAnimation> animation);
  static bool has(const QString& name);
  static bool animated(const QString& name);
  // The picture to paint now for name: the still, the animation's current frame or the packaged
  // resource; a null pixmap for anything else.
  static QPixmap pixmap(const QString& name);

 private:
  struct Entry {
    QPixmap still;
    std::shared_ptr<RichAnimation> animation;
  };
  static QHash<QString, Entry>& _entries();
};

}  // namespace vorn

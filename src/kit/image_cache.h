#pragma once

// Item icons, player heads and character portraits: PNG pictures that the game's web site
// renders on request. Every picture got is kept as a file under cache/img/ in the private data
// directory and the recent ones decoded in memory (at most MEMORY_MAX of them and MEMORY_BYTES
// of pixels, the oldest making room for a new one), so a picture is downloaded once and then
// shown at once, also offline.
//
// The class-level operations work without holding the object; the one live object (made by
// the root at start) runs the downloads: at most PARALLEL at once, one per path however many
// callers wait for it. A download that fails in transfer (no answer, a cut connection, a
// time-out) is tried again for the callers still waiting, after RETRY_FIRST_SEC of the frame
// loop's clock, twice as long after each further failure up to RETRY_MAX_SEC; a new caller
// asks at once. A missing picture (404) is never asked again. Everything runs on the interface
// thread; callbacks too.

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <functional>
#include <vector>

#include "wire/value.h"

class QNetworkAccessManager;
class QNetworkReply;
class QWidget;

namespace vorn {

class ImageCache : public QObject {
  Q_OBJECT
 public:
  static constexpr qint64 LIMIT_BYTES = 100LL * 1024 * 1024;
  static constexpr int PARALLEL = 4;
  static constexpr qint64 TOUCH_SEC = 7 * 86400;
  static constexpr int MEMORY_MAX = 600;
  static constexpr qint64 MEMORY_BYTES = 32LL * 1024 * 1024;
  static constexpr double TIMEOUT_SEC = 20.0;
  static constexpr double RETRY_FIRST_SEC = 5.0;
  static constexpr double RETRY_MAX_SEC = 300.0;
  static constexpr const char* DIRECTORY = "cache/img";

  // Runs on the interface thread, only while its owner lives.
  using Callback = std::function<void(const QImage&)>;

  // Becomes the live cache object, creates the directory and trims it at the end of the frame.
  explicit ImageCache(QObject* parent = nullptr);
  ~ImageCache() override;

  static ImageCache* live();

  // Picture paths on the web site (relative, no leading slash).
  static QString item_path(qint64 item_id);
  // look: the three integers of a player's appearance.
  static QString head_path(const Value& look);
  // sheet: the character sheet map (job_class, gender, hairstyle, haircolor, equipment).
  static QString portrait_path(const Value& sheet);
  // The file that holds a path's picture.
  static QString file_of(const QString& path);
  static QString directory();

  // Delivers the picture to callback while owner lives: at once from memory or disk, else
  // after a download (asked before the cache object is made, once it is), also one tried
  // again after a failed transfer. Never called when the picture cannot be had. A null owner
  // never expires.
  static void fetch(const QString& path, QObject* owner, Callback callback);
  // Puts the picture into a QLabel (as its pixmap) or a button (as its icon) if it still exists.
  static void into(QWidget* widget, const QString& path);
  // The web site's base address; starts the downloads that waited for it.
  static void set_site(const QString& address);
  static QString site();
  // Deletes every picture file, empties memory and the missing set; returns the bytes freed.
  static qint64 clear();
  // Empties the memory cache and the missing set, the files stay: what a new process starts
  // with (tests restart the app in one process).
  static void drop_memory();
  static qint64 used_bytes();
  // Deletes the least recently used files until the directory holds at most limit bytes.
  static void prune(qint64 limit = LIMIT_BYTES);

  // Inspection for tests and the settings screen.
  static int memory_count();
  static qint64 memory_bytes();
  static bool in_memory(const QString& path);
  static bool is_missing(const QString& path);
  int busy() const { return busy_; }
  int queued() const { return int(queue_.size()); }
  // Paths waiting to be tried again after a failed transfer.
  int retrying() const { return int(retries_.size()); }

 signals:
  // A download ended (status 0 for a failed transfer). Interface thread.
  void finished(const QString& path, int status);

 private:
  struct Waiter {
    QPointer<QObject> owner;
    bool has_owner;
    Callback callback;
  };

  void _enqueue(const QString& path, Waiter waiter);
  void _pump();
  void _start(const QString& path);
  // from_site: the site answered or the transfer failed (not an address that cannot work).
  void _finish(const QString& path, int status, const QByteArray& body, bool from_site);
  // The waiters of a path whose transfer failed wait for it to be tried again.
  void _retry_later(const QString& path, std::vector<Waiter> waiters);
  // Downloads a path that waits to be tried again, now.
  void _retry(const QString& path);

  struct Retry {
    int failures = 0;  // in a row
    int timer = 0;     // the frame loop's timer; 0: asked again already
  };

  QNetworkAccessManager* net_;
  QHash<QString, std::vector<Waiter>> waiting_;
  std::deque<QString> queue_;
  QHash<QString, Retry> retries_;
  int busy_ = 0;
};

}  // namespace vorn

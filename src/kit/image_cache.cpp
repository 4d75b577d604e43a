/*
 * Serves pictures by path from decoded memory, then disk, then the web site. The static entry
 * points work on process-wide state, while the live object runs the network side: _enqueue gathers
 * callers under their path, _pump starts queued paths while slots are free, _start sends the
 * request, and _finish delivers or gives up and pumps again. A failed transfer can go through
 * _retry_later and _retry back into the queue. A path stays a key of waiting_ while it is queued,
 * downloading or paused before another try, which is what prevents a second download.
 */
#include "kit/image_cache.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "platform/data_dir.h"
#include "platform/frame_loop.h"
#include "wire/error_log.h"

namespace vorn {

namespace {

// Process-wide: shared by every caller, outliving any one cache object.
struct Shared {
  QPointer<ImageCache> live;
  QString site;
  QHash<QString, QImage> memory;
  // Holds one entry per key of memory. Reading a picture does not move it, so eviction goes by
  // when a path was first stored, not by last use.
  std::deque<QString> memory_order;  // oldest first
  qint64 memory_bytes = 0;
  QSet<QString> missing;
  // Asked for while no cache object lived: the next one downloads them.
  struct Pending {
    QString path;
    QPointer<QObject> owner;
    // Tells a request made without an owner from one whose owner has died since; the QPointer is
    // null in both cases.
    bool has_owner;
    ImageCache::Callback callback;
  };
  std::deque<Pending> pending;
};

Shared& shared() {
  static Shared s;
  return s;
}

// Needs a non-empty memory_order. The order, the map and the byte count must change together, or
// the caps in remember() would work on wrong totals.
void forget_oldest() {
  Shared& s = shared();
  s.memory_bytes -= s.memory.take(s.memory_order.front()).sizeInBytes();
  s.memory_order.pop_front();
}

void remember(const QString& path, const QImage& picture) {
  Shared& s = shared();
  const qint64 bytes = picture.sizeInBytes();
  // A picture bigger than the whole bound is delivered but not kept.
  if (bytes > ImageCache::MEMORY_BYTES) return;
  const auto known = s.memory.constFind(path);
  if (known != s.memory.constEnd()) {
    // A path already held keeps its place in the order, so it is not pushed twice; the old size
    // comes off before the new one is added below.
    s.memory_bytes -= known.value().sizeInBytes();
  } else {
    // At a cap the oldest pictures make room, as few as the new one needs.
    while (!s.memory_order.empty() && (s.memory.size() >= ImageCache::MEMORY_MAX ||
                                       s.memory_bytes + bytes > ImageCache::MEMORY_BYTES))
      forget_oldest();
    s.memory_order.push_back(path);
  }
  s.memory.insert(path, picture);
  s.memory_bytes += bytes;
}

QImage decode_png(const QByteArray& bytes) {
  return bytes.isEmpty() ? QImage() : QImage::fromData(bytes, "PNG");
}

bool write_file(const QString& file_name, const QByteArray& bytes) {
  if (!DataDir::write_private(file_name, bytes)) {
    log_warningf("ImageCache: cannot write %s", qPrintable(file_name));
    return false;
  }
  return true;
}

// Reads a picture from disk; a corrupt or empty file is deleted so it is downloaded again,
// an old one rewritten so pruning sees it as recently used.
QImage read_file(const QString& path) {
  const QString file_name = ImageCache::file_of(path);
  QFile file(file_name);
  if (!file.exists()) return QImage();
  const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  file.close();
  const QImage picture = decode_png(bytes);
  if (picture.isNull()) {
    QFile::remove(file_name);
    return QImage();
  }
  const QDateTime modified = QFileInfo(file_name).lastModified();
  // Writing the same bytes again renews the modification time that prune() sorts by. A file
  // written eight days ago (691200 s against a bound of 604800 s) is rewritten, one of six days is
  // left alone.
  if (modified.secsTo(QDateTime::currentDateTime()) > ImageCache::TOUCH_SEC) {
    write_file(file_name, bytes);
  }
  return picture;
}

QFileInfoList picture_files() {
  return QDir(ImageCache::directory()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
}

int int_of(const Value& v, int64_t def) {
  return int(v.as_int(def));
}

// Puts a call off until the caller has returned: to the frame loop where one runs, else to a zero
// timer of Qt's event loop, which drops the call if the context is destroyed first.
void at_end_of_frame(QObject* context, std::function<void()> call) {
  if (FrameLoop* loop = FrameLoop::current()) {
    loop->defer(std::move(call), context);
  } else {
    QTimer::singleShot(0, context, std::move(call));
  }
}

}  // namespace

ImageCache::ImageCache(QObject* parent) : QObject(parent), net_(new QNetworkAccessManager(this)) {
  shared().live = this;
  DataDir::make_private_dir(directory());
  at_end_of_frame(this, [] { prune(); });
  // The requests are moved to a local list before they are queued, and the shared one is cleared
  // explicitly because a moved-from deque has no guaranteed content.
  std::deque<Shared::Pending> pending = std::move(shared().pending);
  shared().pending.clear();
  for (Shared::Pending& asked : pending)
    if (!asked.has_owner || asked.owner)
      _enqueue(asked.path, Waiter{asked.owner, asked.has_owner, std::move(asked.callback)});
}

ImageCache::~ImageCache() {
  // A newer cache object may have taken over as the live one; destroying the older one must not
  // unset it.
  if (shared().live == this) shared().live = nullptr;
}

ImageCache* ImageCache::live() {
  return shared().live;
}

QString ImageCache::item_path(qint64 item_id) {
  return QStringLiteral("img/item/%1.png").arg(item_id);
}

QString ImageCache::head_path(const Value& look) {
  return QStringLiteral("img/char/0-%1-%2-%3.png?portrait=1&scale=2")
      .arg(look[0].as_int(0))
      .arg(look[1].as_int(0))
      .arg(look[2].as_int(0));
}

QString ImageCache::portrait_path(const Value& sheet) {
  QString path = QStringLiteral("img/char/%1-%2-%3-%4.png?scale=3")
                     .arg(int_of(sheet["job_class"], 0))
                     .arg(int_of(sheet["gender"], 0))
                     .arg(int_of(sheet["hairstyle"], 1))
                     .arg(int_of(sheet["haircolor"], 0));
  QStringList items;
  for (const Value& slot : sheet["equipment"].as_array()) {
    if (slot.is_map()) items.append(QString::number(slot["item_id"].as_int(0)));
  }
  if (!items.isEmpty()) {
    // Sorting makes the path independent of slot order, so the same equipment shares one download
    // and one file: slots holding 501 and 1201 give "&items=1201,501" either way round.
    items.sort();  // as strings: "1201" before "501"
    path += QStringLiteral("&items=") + items.join(QLatin1Char(','));
  }
  return path;
}

// Flattens the path and its query into one file name, since picture_files() does not look into
// subdirectories. "img/char/0-1-2-3.png?portrait=1&scale=2" becomes
// "img_char_0-1-2-3.png_portrait-1_scale-2".
QString ImageCache::file_of(const QString& path) {
  QString name = path;
  name.replace('/', '_').replace('?', '_').replace('&', '_').replace('=', '-').replace(',', '-');
  return directory() + QLatin1Char('/') + name;
}

QString ImageCache::directory() {
  return DataDir::file(QString::fromLatin1(DIRECTORY));
}

// On a memory or disk hit the callback runs before this returns, so the caller must be ready for
// it at the call. The disk is tried before the missing set, so a picture that has a file is shown
// even if its path is marked missing.
void ImageCache::fetch(const QString& path, QObject* owner, Callback callback) {
  Shared& s = shared();
  const auto hit = s.memory.constFind(path);
  if (hit != s.memory.constEnd()) {
    callback(hit.value());
    return;
  }
  const QImage picture = read_file(path);
  if (!picture.isNull()) {
    remember(path, picture);
    callback(picture);
    return;
  }
  if (s.missing.contains(path)) return;
  if (!s.live) {
    // The list is bounded while no cache object exists: at 600 requests the oldest is dropped, and
    // its callback never runs.
    if (s.pending.size() >= size_t(MEMORY_MAX)) s.pending.pop_front();
    s.pending.push_back({path, owner, owner != nullptr, std::move(callback)});
    return;
  }
  s.live->_enqueue(path, Waiter{owner, owner != nullptr, std::move(callback)});
}

void ImageCache::into(QWidget* widget, const QString& path) {
  QPointer<QWidget> target(widget);
  fetch(path, widget, [target](const QImage& picture) {
    if (!target) return;
    if (auto* label = qobject_cast<QLabel*>(target.data())) {
      label->setPixmap(QPixmap::fromImage(picture));
    } else if (auto* button = qobject_cast<QAbstractButton*>(target.data())) {
      button->setIcon(QIcon(QPixmap::fromImage(picture)));
    }
  });
}

void ImageCache::set_site(const QString& address) {
  QString site = address.trimmed();
  // _start() puts its own slash between address and path, so one at the end is taken off here.
  if (site.endsWith(QLatin1Char('/'))) site.chop(1);
  shared().site = site;
  // _pump() holds the queue while the address is empty, so setting it has to start the pump again.
  if (ImageCache* cache = shared().live) cache->_pump();
}

QString ImageCache::site() {
  return shared().site;
}

qint64 ImageCache::clear() {
  qint64 freed = 0;
  for (const QFileInfo& info : picture_files()) {
    const qint64 size = info.size();
    if (QFile::remove(info.absoluteFilePath())) freed += size;
  }
  drop_memory();
  return freed;
}

void ImageCache::drop_memory() {
  shared().memory.clear();
  shared().memory_order.clear();
  shared().memory_bytes = 0;
  shared().missing.clear();
}

qint64 ImageCache::used_bytes() {
  qint64 total = 0;
  for (const QFileInfo& info : picture_files()) total += info.size();
  return total;
}

void ImageCache::prune(qint64 limit) {
  QFileInfoList files = picture_files();
  qint64 total = 0;
  for (const QFileInfo& info : files) total += info.size();
  if (total <= limit) return;
  std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
    const QDateTime ta = a.lastModified(), tb = b.lastModified();
    // Oldest first; files with equal times go by name, which keeps the order of deletion definite.
    return ta != tb ? ta < tb : a.fileName() < b.fileName();
  });
  for (const QFileInfo& info : files) {
    if (total <= limit) break;
    // A file that cannot be removed still counts towards the total, so the loop goes on to the
    // next oldest instead of stopping too early.
    if (QFile::remove(info.absoluteFilePath())) total -= info.size();
  }
}

int ImageCache::memory_count() {
  return int(shared().memory.size());
}
qint64 ImageCache::memory_bytes() {
  return shared().memory_bytes;
}
bool ImageCache::in_memory(const QString& path) {
  return shared().memory.contains(path);
}
bool ImageCache::is_missing(const QString& path) {
  return shared().missing.contains(path);
}

// The first caller for a path creates its waiting_ entry and queues it; later ones join that
// entry, so the path is not queued twice.
void ImageCache::_enqueue(const QString& path, Waiter waiter) {
  auto it = waiting_.find(path);
  if (it != waiting_.end()) {
    it->push_back(std::move(waiter));
    // A new caller does not wait out the pause after a failed transfer.
    if (retries_.value(path).timer != 0) _retry(path);
    return;
  }
  std::vector<Waiter> list;
  list.push_back(std::move(waiter));
  waiting_.insert(path, std::move(list));
  queue_.push_back(path);
  _pump();
}

void ImageCache::_pump() {
  while (busy_ < PARALLEL && !queue_.empty() && !shared().site.isEmpty()) {
    const QString path = queue_.front();
    queue_.pop_front();
    // The slot is taken before the start and given back by _finish(), so each started path must
    // reach _finish() exactly once.
    ++busy_;
    _start(path);
  }
}

void ImageCache::_start(const QString& path) {
  const QUrl url(shared().site + QLatin1Char('/') + path);
  if (!url.isValid() || url.scheme().isEmpty()) {
    log_warningf("ImageCache: bad address for %s", qPrintable(path));
    // Finishing is put off because _start() runs inside the loop of _pump(), and _finish() calls
    // _pump() itself.
    at_end_of_frame(this, [this, path] { _finish(path, 0, {}, false); });
    return;
  }
  QNetworkRequest request(url);
  // The time-out counts frame time where a frame loop runs, so tests can step through it.
  const bool frame_timed = FrameLoop::current() != nullptr;
  if (!frame_timed) request.setTransferTimeout(int(TIMEOUT_SEC * 1000));
  QNetworkReply* reply = net_->get(request);
  // Aborting makes the reply emit finished, so a time-out takes the same way through the handler
  // below as other transfer failures. The reply is the timer's context, as the timer has no use
  // once the reply is gone.
  if (frame_timed) FrameTimer::single_shot(TIMEOUT_SEC, reply, [reply] { reply->abort(); });
  connect(reply, &QNetworkReply::finished, this, [this, reply, path] {
    reply->deleteLater();
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Content and server errors still carry an HTTP status; transport failures count as 0.
    const bool transferred = reply->error() == QNetworkReply::NoError ||
                             reply->error() >= QNetworkReply::ContentAccessDenied;
    // A 404 arrives as ContentNotFoundError, which lies above ContentAccessDenied in Qt's enum, so
    // it keeps its code. A refused connection or an abort lies below and becomes 0, the value that
    // allows another try.
    const int status = transferred ? code : 0;
    _finish(path, status, status == 200 ? reply->readAll() : QByteArray(), true);
  });
}

// Sorts the outcome into three. A decodable 200 is stored and delivered; a 404 or an empty 200
// marks the path missing; the rest is logged, and of that only a transfer failure is tried again.
// After a 500, for example, the waiters are dropped without a call, but a later fetch() may ask
// anew.
void ImageCache::_finish(const QString& path, int status, const QByteArray& body, bool from_site) {
  --busy_;
  std::vector<Waiter> waiters = waiting_.take(path);
  const QImage picture = status == 200 ? decode_png(body) : QImage();
  if (!picture.isNull()) {
    // Dropping the entry also resets the failure count, so a later failure of this path starts
    // again at the shortest pause.
    retries_.remove(path);
    write_file(file_of(path), body);
    remember(path, picture);
    for (const Waiter& waiter : waiters) {
      if (!waiter.has_owner || waiter.owner) waiter.callback(picture);
    }
  } else if (status == 404 || (status == 200 && body.isEmpty())) {
    retries_.remove(path);
    shared().missing.insert(path);
  } else {
    log_warningf("ImageCache: %s failed (status %d)", qPrintable(path), status);
    if (from_site && status == 0)
      _retry_later(path, std::move(waiters));
    else
      retries_.remove(path);
  }
  emit finished(path, status);
  _pump();
}

void ImageCache::_retry_later(const QString& path, std::vector<Waiter> waiters) {
  std::erase_if(waiters, [](const Waiter& waiter) { return waiter.has_owner && !waiter.owner; });
  FrameLoop* loop = FrameLoop::current();
  // Another try needs both someone still waiting and a frame loop to time it. Without either the
  // path is given up, and the next fetch() starts afresh.
  if (waiters.empty() || !loop) {
    retries_.remove(path);
    return;
  }
  Retry& retry = retries_[path];
  ++retry.failures;
  // The pause doubles with each failure in a row: 5, 10, 20, 40, 80 and 160 seconds, then 300,
  // since the seventh would give 320. Capping the exponent at 16 keeps the power small however
  // long the failures go on.
  const double wait =
      std::min(RETRY_MAX_SEC, RETRY_FIRST_SEC * std::pow(2.0, std::min(retry.failures - 1, 16)));
  retry.timer = loop->add_timer(
      wait, [this, path] { _retry(path); }, this);
  // _finish() took the waiters out; putting them back makes _enqueue() see the path as known, so a
  // new caller joins them and cuts the pause short.
  waiting_.insert(path, std::move(waiters));
}

// Reached from the timer or from _enqueue(), whichever comes first. Both end the pause here, and
// the zeroed timer makes a second call return at once, so the path is queued once.
void ImageCache::_retry(const QString& path) {
  auto retry = retries_.find(path);
  if (retry == retries_.end() || retry->timer == 0) return;
  if (FrameLoop* loop = FrameLoop::current()) loop->remove_timer(retry->timer);
  // The entry stays with its failure count while the download runs, so that another failure
  // lengthens the pause.
  retry->timer = 0;
  auto it = waiting_.find(path);
  if (it != waiting_.end())
    std::erase_if(*it, [](const Waiter& waiter) { return waiter.has_owner && !waiter.owner; });
  if (it == waiting_.end() || it->empty()) {
    // Nobody waits for it any more: it is asked for again when someone does.
    if (it != waiting_.end()) waiting_.erase(it);
    retries_.erase(retry);
    return;
  }
  queue_.push_back(path);
  _pump();
}

}  // namespace vorn

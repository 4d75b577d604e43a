/*
 * Asks the site for its version document and keeps the version and download address when that
 * version is higher than the running one. check() limits how often this happens and sends the
 * request, _on_reply() sorts failures from answers, and _take_document() compares versions and
 * redraws the bar. _reply marks the one request that counts: an answer from any other is dropped
 * without a signal. The bar may be built before or after an answer, since both paths end in
 * _render_bar().
 */
#include "shell/update_check.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QStringList>
#include <limits>

#include "kit/widgets.h"
#include "platform/frame_loop.h"
#include "platform/json_value.h"
#include "platform/l.h"
#include "platform/logging.h"
#include "shell/app.h"
#include "shell/site_login.h"

namespace vorn {

const char* const UpdateCheck::PATH = "/api/app";
const char* const UpdateCheck::DEFAULT_FILE = "/download";

namespace {
// One clock for the whole process, shared by all checks; while it is empty, now_sec() reads the
// system's.
UpdateCheck::Clock& clock_hook() {
  static UpdateCheck::Clock hook;
  return hook;
}

qint64 now_sec() {
  if (clock_hook()) return clock_hook()();
  return QDateTime::currentSecsSinceEpoch();
}

// The download's path on the site: a path of that site ("/..."), never an address of its own
// ("//other.host/...", "https://...") or anything but text.
QString download_path(const Value& file) {
  if (!file.is_str()) return QString::fromLatin1(UpdateCheck::DEFAULT_FILE);
  const QString path = QString::fromStdString(file.as_str());
  // The result is appended to the site's address, so "/files/app" is kept, while an empty text
  // falls through to the default.
  if (path.startsWith('/') && !path.startsWith("//")) return path;
  log_warningf("UpdateCheck: the download is not a path of the site; %s is used",
               UpdateCheck::DEFAULT_FILE);
  return QString::fromLatin1(UpdateCheck::DEFAULT_FILE);
}
}  // namespace

UpdateCheck::UpdateCheck(const QString& current, QObject* parent)
    : QObject(parent),
      _current(current.isEmpty() ? QString("0") : current),
      _net(new QNetworkAccessManager(this)) {}

UpdateCheck::~UpdateCheck() {
  if (!_reply) return;
  // abort() emits finished at once, so the connection is cut first; otherwise _on_reply() would
  // run on an object being destroyed.
  disconnect(_reply, nullptr, this, nullptr);
  _reply->abort();
}

void UpdateCheck::set_clock(Clock clock) {
  clock_hook() = std::move(clock);
}

qint64 UpdateCheck::part_value(const QString& part) {
  constexpr qint64 MAX = std::numeric_limits<qint64>::max();
  qint64 value = 0;
  for (const QChar c : part) {
    if (c < '0' || c > '9') break;
    const int digit = c.unicode() - '0';
    // Tests for overflow before multiplying. At 922337203685477580 a further 7 gives exactly the
    // largest number, while a further 8 exceeds the limit of 922337203685477579 and returns MAX.
    if (value > (MAX - digit) / 10) return MAX;
    value = value * 10 + digit;
  }
  return value;
}

bool UpdateCheck::newer(const QString& latest, const QString& current) {
  const QStringList a = latest.split('.');
  const QStringList b = current.split('.');
  // A missing part counts as 0, so "1.2" and "1.2.0" are equal and neither is newer. Parts compare
  // as numbers: "1.10" is newer than "1.9", as 10 > 9.
  for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
    const qint64 x = i < a.size() ? part_value(a[i]) : 0;
    const qint64 y = i < b.size() ? part_value(b[i]) : 0;
    if (x != y) return x > y;
  }
  return false;
}

void UpdateCheck::check(const QString& site) {
  const qint64 now = now_sec();
  if (site.isEmpty() || now - _last_check < CHECK_SEC) return;
  // Set before the answer arrives, so further calls are held back while the request is still
  // running.
  _last_check = now;
  _site = site.endsWith('/') ? site.chopped(1) : site;
  // The cancelled request's answer must not count as this check's failure.
  if (QNetworkReply* old = _reply) {
    // abort() calls _on_reply() before it returns; with _reply already null, that call sees a
    // foreign reply and leaves the state alone.
    _reply = nullptr;
    old->abort();
  }
  QNetworkRequest request(QUrl(_site + QString::fromLatin1(PATH)));
  // The time-out counts frame time where a frame loop runs, so tests can step through it.
  const bool frame_timed = FrameLoop::current() != nullptr;
  if (!frame_timed) request.setTransferTimeout(int(TIMEOUT_SEC * 1000));
  QNetworkReply* reply = _net->get(request);
  _reply = reply;
  if (frame_timed) FrameTimer::single_shot(TIMEOUT_SEC, reply, [reply] { reply->abort(); });
  connect(reply, &QNetworkReply::finished, this, [this, reply] { _on_reply(reply); });
}

void UpdateCheck::_on_reply(QNetworkReply* reply) {
  // Stands before the early return so that cancelled replies are freed too, and is deferred
  // because this runs inside the reply's own signal.
  reply->deleteLater();
  // A reply cancelled by a newer check says nothing about the site any more.
  if (reply != _reply) return;
  _reply = nullptr;
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (reply->error() != QNetworkReply::NoError || status != 200) {
    qCInfo(lc_shell, "UpdateCheck: the site answered %d; checking again on the next connection",
           status);
    // Lifts the waiting time: now + CHECK_SEC is never below CHECK_SEC for a clock at 0 or later.
    // An answer with an unusable document does not come here and waits the full time.
    _last_check = -CHECK_SEC;
  } else {
    _take_document(reply->readAll());
  }
  emit finished();
}

void UpdateCheck::_take_document(const QByteArray& body) {
  bool ok = false;
  const Value doc = parse_json(body, &ok);
  if (!ok || !doc.is_map() || !doc["version"].is_str()) {
    log_warningf("UpdateCheck: the version document has no version; ignored");
    return;
  }
  const QString latest = QString::fromStdString(doc["version"].as_str());
  // An equal or lower version changes nothing, so a newer one found earlier stays on the bar.
  if (!newer(latest, _current)) return;
  version = latest;
  url = _site + download_path(doc["file"]);
  _render_bar();
}

QPushButton* UpdateCheck::bar(const Widgets& w) {
  // The address is read at the click, so a bar built before the answer still opens the one found
  // later.
  QPushButton* button = w.button(
      QString(), [this] { SiteLogin::open_web_page(QUrl(url), "UpdateCheck"); }, "AccentButton");
  button->setObjectName("update_bar");
  _bar = button;
  _render_bar();
  return button;
}

void UpdateCheck::_render_bar() {
  if (!_bar) return;
  _bar->setVisible(!version.isEmpty());
  // A button reads "&" as a shortcut mark; the site's text is shown as it stands.
  QString shown = version;
  shown.replace('&', "&&");
  _bar->setText(App::fill(L::t("Вышла версия %s — скачать"), {shown}));
}

}  // namespace vorn

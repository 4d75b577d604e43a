/*
 * Runs the client side of a browser sign-in as a small state machine keyed on the code string: a
 * non-empty code means a sign-in is under way. start() sets the code and the deadline, the
 * server's site address then opens the browser and starts the poll ticks, and stop() or the
 * deadline clears the code again. Talking to the server on each poll() is left to whoever connects
 * to the signal.
 */
#include "shell/site_login.h"

#include <QDesktopServices>
#include <QRandomGenerator>

#include "platform/frame_loop.h"
#include "wire/error_log.h"

namespace vorn {

const char* const SiteLogin::PATH = "/app/login/";

namespace {
SiteLogin::OpenUrl& open_url_hook() {
  static SiteLogin::OpenUrl hook;
  return hook;
}
}  // namespace

SiteLogin::SiteLogin(QObject* parent)
    : QObject(parent), _poll_timer(new FrameTimer(this)), _expiry_timer(new FrameTimer(this)) {
  _poll_timer->set_one_shot(false);
  connect(_poll_timer, &FrameTimer::timeout, this, &SiteLogin::poll);
  connect(_expiry_timer, &FrameTimer::timeout, this, &SiteLogin::_expire);
}

SiteLogin::~SiteLogin() = default;

void SiteLogin::set_open_url(OpenUrl open) {
  open_url_hook() = std::move(open);
}

bool SiteLogin::open_web_page(const QUrl& url, const char* who) {
  if (!url.isValid() || url.host().isEmpty() ||
      (url.scheme() != "https" && url.scheme() != "http")) {
    log_warningf("%s: the site address is not a web address; no browser opened", who);
    return false;
  }
  if (open_url_hook())
    open_url_hook()(url);
  else
    QDesktopServices::openUrl(url);
  return true;
}

QString SiteLogin::make_code() {
  QByteArray bytes(CODE_BYTES, Qt::Uninitialized);
  // fillRange counts 32-bit words, so 24 bytes are 6 words; CODE_BYTES must stay a multiple of 4
  // or the last bytes would be left uninitialized.
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                        CODE_BYTES / int(sizeof(quint32)));
  return QString::fromLatin1(
      bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QUrl SiteLogin::confirm_url(const QString& site, const QString& code) {
  QString base = site;
  while (base.endsWith('/')) base.chop(1);
  return QUrl(base + PATH + code);
}

void SiteLogin::start() {
  code = make_code();
  _opened = false;
  _expiry_timer->start(WAIT_SEC);
}

void SiteLogin::stop() {
  code.clear();
  _poll_timer->stop();
  _expiry_timer->stop();
}

double SiteLogin::time_left() const {
  return active() ? _expiry_timer->time_left() : 0.0;
}

void SiteLogin::on_auth_config(const QString& site) {
  // Without a sign-in under way there is nothing to poll for.
  if (!active()) return;
  if (!_opened) {
    _opened = true;
    open_web_page(confirm_url(site, code), "SiteLogin");
  }
  _poll_timer->start(POLL_SEC);
}

void SiteLogin::_expire() {
  if (!active()) return;
  // Stopped before the signal, so a handler sees active() as false and can call start() without
  // its new code being cleared.
  stop();
  emit expired();
}

}  // namespace vorn

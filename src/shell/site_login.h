#pragma once

// Sign-in through the game's web site: the app makes a one-time code, opens the site's
// confirmation page for it in the browser, and polls the server until the user confirmed.
//
// All signals and callbacks run on the interface thread.

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

namespace vorn {

class FrameTimer;

class SiteLogin : public QObject {
  Q_OBJECT
 public:
  static constexpr double POLL_SEC = 2.0;
  static constexpr double WAIT_SEC = 600.0;
  static const char* const PATH;
  static constexpr int CODE_BYTES = 24;

  explicit SiteLogin(QObject* parent = nullptr);
  ~SiteLogin() override;

  // Begins a sign-in with a fresh code; the caller connects.
  void start();
  bool active() const { return !code.isEmpty(); }
  void stop();
  // The server told the site's address: open the browser once per code, (re)start the poll.
  void on_auth_config(const QString& site);

  double time_left() const;
  bool browser_opened() const { return _opened; }

  // URL-safe Base64 of CODE_BYTES bytes from the system's secure random source.
  static QString make_code();
  // The confirmation page for a code on a site ("https://x/" and "https://x" alike).
  static QUrl confirm_url(const QString& site, const QString& code);

  // Opens a web address; the system browser unless a test replaced it.
  using OpenUrl = std::function<void(const QUrl&)>;
  static void set_open_url(OpenUrl open);
  // Opens an address that came from the server, only when it is a web page (http or https
  // with a host), never a local file or another app's scheme; false (logged) otherwise.
  static bool open_web_page(const QUrl& url, const char* who);

  QString code;

 signals:
  void poll();
  void expired();

 private:
  void _expire();

  bool _opened = false;
  FrameTimer* _poll_timer = nullptr;
  FrameTimer* _expiry_timer = nullptr;
};

}  // namespace vorn

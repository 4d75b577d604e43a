#pragma once

// The update check: asks the game's web site for the newest build of the app and, when it is
// newer than this one, shows a bar on the home screen that opens the download in the browser.
// A check starts on every "AuthConfig" but at most once in CHECK_SEC; a failed one is tried
// again on the next.
//
// Runs on the interface thread.

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QNetworkAccessManager;
class QPushButton;

namespace vorn {

class Widgets;

class UpdateCheck : public QObject {
  Q_OBJECT
 public:
  static const char* const PATH;
  static const char* const DEFAULT_FILE;
  static constexpr qint64 CHECK_SEC = 21600;
  static constexpr double TIMEOUT_SEC = 15.0;

  // current: this build's version ("0" when empty).
  explicit UpdateCheck(const QString& current, QObject* parent = nullptr);
  ~UpdateCheck() override;

  // A new bar for a freshly built home screen; it shows the current state at once.
  QPushButton* bar(const Widgets& w);
  // The server named its site (every "AuthConfig").
  void check(const QString& site);
  // Whether latest is a higher version than current, part by part.
  static bool newer(const QString& latest, const QString& current);
  // The whole number a version part starts with: "5-beta" is 5, "beta" 0; too many digits
  // stay at the largest number.
  static qint64 part_value(const QString& part);

  // Newest version found (empty while none is newer) and its download address.
  QString version;
  QString url;

  qint64 last_check() const { return _last_check; }
  bool running() const { return _reply != nullptr; }

  // Unix time in whole seconds; tests replace the clock (empty: the system's).
  using Clock = std::function<qint64()>;
  static void set_clock(Clock clock);

 signals:
  // A check ended, whatever its outcome.
  void finished();

 private:
  void _on_reply(QNetworkReply* reply);
  void _take_document(const QByteArray& body);
  void _render_bar();

  QString _current;
  QString _site;
  qint64 _last_check = -CHECK_SEC;
  QNetworkAccessManager* _net;
  QPointer<QNetworkReply> _reply;
  QPointer<QPushButton> _bar;
};

}  // namespace vorn

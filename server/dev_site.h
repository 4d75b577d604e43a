#pragma once

// The web site on 127.0.0.1: the web-site sign-in page "/app/login/<code>" (confirmed only
// by its own form: a loopback host, its own origin and the page's token), the version
// document "/api/app", the download page, the pictures under "/img/", and the control
// endpoints under "/dev/" (DevControl). Runs on the main thread.

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>

namespace vorn {

class DevServer;

class DevSite : public QAbstractHttpServer {
  Q_OBJECT
 public:
  static constexpr int PICTURE_CACHE_MAX = 512;
  // Sign-in pages whose tokens are kept; past it they start over (a page is opened again).
  static constexpr int PAGE_TOKENS_MAX = 256;

  DevSite(DevServer& server, QObject* parent = nullptr);

  // On 127.0.0.1; 0 picks a free port. False when the port is taken.
  bool listen_on(quint16 port);
  quint16 port() const { return port_; }

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  struct Reply {
    int status = 200;
    QByteArray type;
    QByteArray body;
  };
  Reply _route(const QHttpServerRequest& request);
  Reply _sign_in_page(const QHttpServerRequest& request, const QString& code);
  Reply _picture(const QString& path, const QHttpServerRequest& request);
  Reply _control(const QHttpServerRequest& request, const QString& path);

  DevServer& server_;
  quint16 port_ = 0;
  QHash<QString, QByteArray> pictures_;  // path with query -> PNG
  // Sign-in code -> the token its page carries; a confirmation must send it back.
  QHash<QString, QString> page_tokens_;
};

}  // namespace vorn

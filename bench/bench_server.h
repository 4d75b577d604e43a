#pragma once

// The development server in its own process on free ports, for benchmarks that run the app
// against it: its memory and its wake-ups are not the app's. Control goes through the site's
// /dev endpoints.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QThread>
#include <QUrl>
#include <string>

#include "platform/json_value.h"
#include "wire/value.h"

namespace vorn::bench {

inline quint16 free_port() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

class ServerProcess {
 public:
  // A crowd of players (none: the built-in world only); simulated life stays off.
  bool start(int players = 0) {
    ws_port = free_port();
    http_port = free_port();
    const QString program = QCoreApplication::applicationDirPath() + "/../server/vorn-devserver";
    QStringList arguments = {"--port", QString::number(ws_port), "--http-port",
                             QString::number(http_port), "--no-life"};
    if (players > 0) arguments << "--players" << QString::number(players);
    process_.start(program, arguments);
    if (!process_.waitForStarted(5000)) return false;
    // Ready once the site answers.
    QElapsedTimer clock;
    clock.start();
    while (post("/dev/log/clear", Value::map({})) != 200) {
      if (clock.elapsed() > 10000) return false;
      QThread::msleep(20);
    }
    return true;
  }
  ~ServerProcess() {
    process_.terminate();
    process_.waitForFinished(3000);
  }
  int post(const QString& path, const Value& body) {
    QNetworkRequest request(QUrl(QString("http://127.0.0.1:%1%2").arg(http_port).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = net_.post(request, to_json(body));
    QEventLoop wait;
    QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    if (!reply->isFinished()) wait.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
  }
  // One packet to the connections of a character.
  bool send(qint64 character, const std::string& action, Value::Array payloads) {
    return post("/dev/send", Value::map({{"character", character},
                                         {"action", Value(action)},
                                         {"payloads", Value(std::move(payloads))}})) == 200;
  }

  quint16 ws_port = 0;
  quint16 http_port = 0;

 private:
  QProcess process_;
  QNetworkAccessManager net_;
};

}  // namespace vorn::bench

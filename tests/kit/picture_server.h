#pragma once

// A loopback web site for the image cache tests: answers GET requests from a table of
// path -> (status, body), records every request in arrival order, and can hold answers back
// until a test releases them (to see downloads in flight). An answer of status CUT closes the
// connection without a word: a failed transfer.

#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

namespace vorn::test {

class PictureServer : public QObject {
 public:
  static constexpr int CUT = -1;
  struct Answer {
    int status = 200;
    QByteArray body;
  };

  PictureServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] { _accept(); });
  }

  QString site() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

  // path: as requested, without the leading "/" (query included).
  void answer(const QString& path, int status, const QByteArray& body = {}) {
    answers_.insert(path, Answer{status, body});
  }
  void set_holding(bool hold) { holding_ = hold; }
  // Sends the held answer of one path; false when none is held.
  bool release(const QString& path) {
    for (int i = 0; i < held_.size(); ++i) {
      if (held_[i].path == path) {
        Held held = held_.takeAt(i);
        _reply(held.socket, held.path);
        return true;
      }
    }
    return false;
  }
  void release_all() {
    while (!held_.isEmpty()) release(held_.front().path);
  }

  const QStringList& requests() const { return requests_; }
  int held() const { return int(held_.size()); }
  QStringList held_paths() const {
    QStringList out;
    for (const Held& h : held_) out << h.path;
    return out;
  }

  static QByteArray png(int side = 8, QColor color = Qt::red) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  }

 private:
  struct Held {
    QPointer<QTcpSocket> socket;
    QString path;
  };

  void _accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _read(socket); });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  }

  void _read(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QList<QByteArray> line = buffer.left(buffer.indexOf("\r\n")).split(' ');
    buffers_.remove(socket);
    const QString path = line.size() > 1 ? QString::fromUtf8(line[1]).mid(1) : QString();
    requests_ << path;
    if (holding_) {
      held_.append(Held{socket, path});
    } else {
      _reply(socket, path);
    }
  }

  void _reply(QTcpSocket* socket, const QString& path) {
    if (!socket) return;
    const Answer answer = answers_.value(path, Answer{404, {}});
    if (answer.status == CUT) {
      socket->abort();
      return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " Status\r\n";
    head += "Content-Type: image/png\r\nConnection: close\r\n";
    head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
    socket->write(head + answer.body);
    socket->disconnectFromHost();
  }

  QTcpServer server_;
  QHash<QString, Answer> answers_;
  QHash<QTcpSocket*, QByteArray> buffers_;
  QList<Held> held_;
  QStringList requests_;
  bool holding_ = false;
};

}  // namespace vorn::test

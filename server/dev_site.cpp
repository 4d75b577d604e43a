/*
 * Answers the local web site's requests. handleRequest() has _route() choose a Reply by path and
 * method, then writes it out, so the page builders never touch the socket. Signing in links this
 * site to the app's session through the server's DevAuth: both sides note the code, the form's
 * POST confirms it for the world's site account, and the app's next AppLink poll collects the
 * account. The other shared state is two bounded tables, page_tokens_ and pictures_, which are
 * emptied whole when full.
 */
#include "dev_site.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QUrlQuery>

#include "dev_control.h"
#include "dev_pictures.h"
#include "dev_server.h"
#include "dev_texts.h"
#include "platform/json_value.h"

Q_DECLARE_LOGGING_CATEGORY(lc_devserver)

namespace vorn {

namespace {

constexpr char HTML[] = "text/html; charset=utf-8";
constexpr char JSON[] = "application/json";
constexpr char PNG[] = "image/png";
// Used both to match the request and to build the form's action, so the two cannot drift apart.
const QString SIGN_IN_PATH = QStringLiteral("/app/login/");

// The title is escaped here but the body is inserted as HTML, so callers must escape whatever they
// put into it. Passing both to one arg() call matters: chained calls would also replace a "%2"
// that happened to be in the title.
QByteArray page(const QString& title, const QString& body) {
  return QStringLiteral(
             "<!doctype html><html lang=\"ru\"><head><meta charset=\"utf-8\">"
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
             "<title>%1</title><style>body{font-family:sans-serif;max-width:32em;margin:3em auto;"
             "padding:0 1em;color:#222}button{font-size:1.2em;padding:.6em 1.4em}</style></head>"
             "<body><h1>%1</h1>%2</body></html>")
      .arg(title.toHtmlEscaped(), body)
      .toUtf8();
}

// The request names the server by a loopback name, which keeps pages of other sites whose
// names resolve to 127.0.0.1 out.
bool loopback_host(const QHttpServerRequest& request) {
  // The port is cut off: "localhost:8080" gives "localhost". A missing header gives an empty name
  // and is refused, and so is "[::1]:8080", which is cut to "[".
  const QString host =
      QString::fromLatin1(request.value("Host")).section(QLatin1Char(':'), 0, 0).toLower();
  return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost");
}

// Only the machine itself, by a loopback name, and for changes a JSON body (which a
// cross-site form cannot send without a preflight that this site never grants).
bool control_allowed(const QHttpServerRequest& request, QString& why) {
  if (!request.remoteAddress().isLoopback()) {
    why = QStringLiteral("control is for this machine only");
    return false;
  }
  if (!loopback_host(request)) {
    why = QStringLiteral("control answers only to 127.0.0.1 or localhost");
    return false;
  }
  // A prefix test, so "application/json; charset=utf-8" passes too. GET requests need no content
  // type.
  if (request.method() == QHttpServerRequest::Method::Post &&
      !request.value("Content-Type").toLower().startsWith("application/json")) {
    why = QStringLiteral("control needs a JSON body (Content-Type: application/json)");
    return false;
  }
  return true;
}

// A confirmation comes from this site's own page: by a loopback name, from this origin when
// the browser names one, with the token that page was given.
bool confirmation_allowed(const QHttpServerRequest& request, const QString& token, QString& why) {
  if (!loopback_host(request)) {
    why = QStringLiteral("the sign-in page answers only to 127.0.0.1 or localhost");
    return false;
  }
  const QByteArray origin = request.value("Origin");
  // An absent Origin is let through, since not every browser sends one with a form; the token
  // below still has to match. When present, it must equal the Host including the port, so a page
  // opened as localhost cannot confirm through 127.0.0.1.
  if (!origin.isEmpty() && origin != "http://" + request.value("Host")) {
    why = QStringLiteral("a sign-in confirmed from another site (Origin %1)")
              .arg(QString::fromLatin1(origin));
    return false;
  }
  // A form body is encoded like a query string, so QUrlQuery can parse it.
  const QString sent =
      QUrlQuery(QString::fromUtf8(request.body())).queryItemValue(QStringLiteral("token"));
  // An empty expected token means that no page is on record for this code. Without that test a
  // request with no token field would match it, empty against empty.
  if (token.isEmpty() || sent != token) {
    why = QStringLiteral("a sign-in confirmed without the token of its page");
    return false;
  }
  return true;
}

// Sixteen bytes from the system's generator, filled as four 32-bit words, give 22 characters once
// the two padding signs are left off. The URL alphabet has no "+", "/" or "=", so the token needs
// no escaping in the form or in the body sent back.
QString new_page_token() {
  QByteArray bytes(16, Qt::Uninitialized);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                        bytes.size() / int(sizeof(quint32)));
  return QString::fromLatin1(
      bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

}  // namespace

DevSite::DevSite(DevServer& server, QObject* parent)
    : QAbstractHttpServer(parent), server_(server) {}

bool DevSite::listen_on(quint16 port) {
  // listen() returns the port it bound, or 0 on failure, so port_ holds the real number even when
  // a free port was asked for.
  port_ = listen(QHostAddress::LocalHost, port);
  return port_ != 0;
}

bool DevSite::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  const Reply reply = _route(request);
  // With no-store the browser asks again for each page and does not show an old form whose token
  // is no longer kept.
  makeResponder(request, socket)
      .write(reply.body, {{"Content-Type", reply.type}, {"Cache-Control", "no-store"}},
             static_cast<QHttpServerResponder::StatusCode>(reply.status));
  // True tells Qt that the request has been answered, which holds for errors too, as _route()
  // returns a Reply on every path.
  return true;
}

void DevSite::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

DevSite::Reply DevSite::_route(const QHttpServerRequest& request) {
  const QString path = request.url().path();
  const auto method = request.method();
  const bool get = method == QHttpServerRequest::Method::Get;
  const bool post = method == QHttpServerRequest::Method::Post;
  // Control paths go first because they accept POST and word their own errors in JSON. The sign-in
  // page is the other path open to POST; past it, whatever is not a GET ends in 405, HEAD
  // included.
  if (path.startsWith(QLatin1String("/dev/"))) return _control(request, path);
  if (path.startsWith(SIGN_IN_PATH) && (get || post))
    return _sign_in_page(request, path.mid(SIGN_IN_PATH.size()));
  if (!get) return {405, HTML, page(QStringLiteral("Метод не поддерживается"), {})};
  if (path == QLatin1String("/api/app"))
    return {200, JSON, to_json(server_.world().app_document())};
  // Drops the leading slash: "/img/a.png" is looked up as "img/a.png".
  if (path.startsWith(QLatin1String("/img/"))) return _picture(path.mid(1), request);
  if (path == QLatin1String("/download"))
    return {200, HTML,
            page(QStringLiteral("Скачать Vorn"),
                 QStringLiteral("<p>Версия %1. На сервере разработки файла нет — соберите "
                                "приложение из исходников.</p>")
                     .arg(dev_qstring(server_.world().app_document()["version"]).toHtmlEscaped()))};
  if (path == QLatin1String("/"))
    return {200, HTML,
            page(QStringLiteral("Vorn: сервер разработки"),
                 QStringLiteral("<p>Игровой сервер: %1</p><p><a href=\"/api/app\">/api/app</a> · "
                                "<a href=\"/dev/state\">/dev/state</a> · "
                                "<a href=\"/dev/log\">/dev/log</a></p>")
                     .arg(server_.ws_url().toString().toHtmlEscaped()))};
  return {404, HTML, page(QStringLiteral("Не найдено"), {})};
}

// GET shows the form and POST confirms it. Both pass the same checks first: a well-formed code,
// one that has not expired, and an account for the world's site login.
DevSite::Reply DevSite::_sign_in_page(const QHttpServerRequest& request, const QString& code) {
  const double now = server_.now();
  DevAuth& auth = server_.auth();
  if (!DevAuth::valid_code(code))
    return {404, HTML,
            page(QStringLiteral("Ссылка входа неверна"),
                 QStringLiteral("<p>Начните вход через сайт в приложении заново.</p>"))};
  // Noted here as well as in the app's poll, so it does not matter whether the browser or the app
  // comes first.
  auth.note_code(code, now);
  // Prepared once for two uses: a code already expired on arrival, and one that confirm_code()
  // turns down below.
  const Reply expired{410, HTML,
                      page(QStringLiteral("Ссылка входа устарела"),
                           QStringLiteral("<p>Начните вход через сайт в приложении заново.</p>"))};
  if (auth.code_expired(code, now)) return expired;
  const QString login = server_.world().site_account();
  if (!server_.world().account(login)) {
    qCWarning(lc_devserver, "site: the world names no account for web-site sign-ins");
    return {500, HTML, page(QStringLiteral("Вход через сайт не настроен"), {})};
  }
  if (request.method() == QHttpServerRequest::Method::Post) {
    QString why;
    // value() gives an empty string for a code with no page on record, which
    // confirmation_allowed() refuses.
    if (!confirmation_allowed(request, page_tokens_.value(code), why)) {
      qCWarning(lc_devserver, "site: %s was refused", qPrintable(why));
      return {403, HTML,
              page(QStringLiteral("Вход не подтверждён"),
                   QStringLiteral("<p>Подтвердить вход можно только кнопкой на странице, которую "
                                  "открыло приложение.</p>"))};
    }
    // A token works once: sending the same form again finds none and gets 403. A refused attempt
    // returns above and leaves the token in place.
    page_tokens_.remove(code);
    if (!auth.confirm_code(code, login, now)) return expired;
    return {200, HTML,
            page(QStringLiteral("Вход подтверждён"),
                 QStringLiteral("<p>Вернитесь в приложение — оно войдёт само.</p>"))};
  }
  // At 256 entries the whole table goes, so forms opened earlier are refused until their page is
  // loaded again.
  if (page_tokens_.size() >= PAGE_TOKENS_MAX) page_tokens_.clear();
  // A code keeps its token across reloads, so a form open in another tab still works; the new
  // token is used only for a code without one.
  const QString token = page_tokens_.value(code, new_page_token());
  page_tokens_.insert(code, token);
  const QString form =
      QStringLiteral(
          "<p>Приложение Vorn просит войти в аккаунт <b>%1</b>.</p>"
          "<form method=\"post\" action=\"%2\"><input type=\"hidden\" name=\"token\" "
          "value=\"%3\"><button type=\"submit\" id=\"confirm\">"
          "Подтвердить вход</button></form>")
          .arg(login.toHtmlEscaped(), (SIGN_IN_PATH + code).toHtmlEscaped(), token);
  return {200, HTML, page(QStringLiteral("Вход в Vorn"), form)};
}

DevSite::Reply DevSite::_picture(const QString& path, const QHttpServerRequest& request) {
  // The query is part of the key because the picture is built from it as well: "img/a.png?s=1" and
  // "img/a.png?s=2" are separate entries.
  const QString key = path + QLatin1Char('?') + request.url().query();
  if (auto it = pictures_.constFind(key); it != pictures_.cend()) return {200, PNG, *it};
  const std::optional<QByteArray> png = dev_pictures::for_path(path, request.query());
  // Misses are not stored, so requests for unknown paths cannot fill the cache.
  if (!png) return {404, HTML, page(QStringLiteral("Нет такой картинки"), {})};
  if (pictures_.size() >= PICTURE_CACHE_MAX) pictures_.clear();
  pictures_.insert(key, *png);
  return {200, PNG, *png};
}

DevSite::Reply DevSite::_control(const QHttpServerRequest& request, const QString& path) {
  QString why;
  // Checked before the method, so a disallowed caller gets 403 whatever it sends.
  if (!control_allowed(request, why)) {
    qCWarning(lc_devserver, "control refused: %s", qPrintable(why));
    return {403, JSON, to_json(Value::map({{"error", dev_value(why)}}))};
  }
  const auto method = request.method();
  if (method != QHttpServerRequest::Method::Get && method != QHttpServerRequest::Method::Post)
    return {405, JSON, to_json(Value::map({{"error", "GET or POST"}}))};
  const DevControlReply reply = dev_control(server_, method == QHttpServerRequest::Method::Post,
                                            path, request.body(), request.query());
  return {reply.status, JSON, reply.json};
}

}  // namespace vorn

// vorn-devserver: the loopback game server and web site that `make run` and the end-to-end
// tests run the app against.
#include <sys/socket.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>

#include "dev_server.h"

namespace {

// Index 0 is the end the event loop watches, index 1 the end the signal handler writes to. They
// are global because a signal handler receives nothing but the signal number.
int quit_pipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls such as write() are allowed. Calling
// quit() here could deadlock or corrupt Qt's state, so one byte wakes the event loop, which quits
// from ordinary code.
void on_signal(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(quit_pipe[1], &byte, 1);
}

// Ctrl+C and kill end the event loop normally, so the world can be saved on the way out.
void quit_on_signals(QCoreApplication& app) {
  // Without the pair no handler is installed: the signals keep their default action and end the
  // process at once, skipping everything after exec().
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, quit_pipe) != 0) return;
  auto* notifier = new QSocketNotifier(quit_pipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
  // Installed last, so the handler finds an open descriptor and a notifier listening at the other
  // end.
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
}

quint16 port_option(const QCommandLineParser& parser, const QCommandLineOption& option, bool& ok) {
  const uint port = parser.value(option).toUInt(&ok);
  // toUInt() accepts 70000, which the cast below would wrap to 4464, so the range is checked on
  // the wide value. The caller must test ok before using the result.
  ok = ok && port <= 65535;
  return static_cast<quint16>(port);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("vorn-devserver"));

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Loopback game server and web site with demo data for Vorn."));
  parser.addHelpOption();
  const QCommandLineOption port({"p", "port"}, "WebSocket port (default 8081).", "port", "8081");
  const QCommandLineOption http_port("http-port", "Web site port (default 8082).", "port", "8082");
  const QCommandLineOption data("data", "Demo world as JSON (default: the built-in world).",
                                "file");
  const QCommandLineOption save("save", "Write the world back to the --data file on exit.");
  const QCommandLineOption no_life("no-life", "Keep the simulated players where they are.");
  const QCommandLineOption verbose({"v", "verbose"}, "Log the action name of every packet.");
  const QCommandLineOption players("players", "Add a crowd of N simulated players.", "N", "0");
  parser.addOptions({port, http_port, data, save, no_life, verbose, players});
  // Exits the process by itself after --help or an unknown option.
  parser.process(app);

  vorn::DevServerOptions options;
  bool ok_port = false, ok_http = false;
  options.port = port_option(parser, port, ok_port);
  options.http_port = port_option(parser, http_port, ok_http);
  if (!ok_port || !ok_http) {
    std::fprintf(stderr, "vorn-devserver: a port must be a number from 0 to 65535\n");
    return 2;
  }
  options.data_file = parser.value(data);
  options.save_on_exit = parser.isSet(save);
  options.life = !parser.isSet(no_life);
  options.verbose = parser.isSet(verbose);
  bool ok_players = false;
  options.players = parser.value(players).toInt(&ok_players);
  // The ok flag matters as much as the range: "abc" converts to 0, which would otherwise pass as
  // "no crowd".
  if (!ok_players || options.players < 0 || options.players > 100000) {
    std::fprintf(stderr, "vorn-devserver: --players must be a number from 0 to 100000\n");
    return 2;
  }
  if (options.save_on_exit && options.data_file.isEmpty()) {
    std::fprintf(stderr, "vorn-devserver: --save needs --data FILE\n");
    return 2;
  }

  vorn::DevServer server(options);
  QString error;
  if (!server.start(&error)) {
    std::fprintf(stderr, "vorn-devserver: %s\n", qPrintable(error));
    return 1;
  }
  std::printf("vorn-devserver: game server %s, web site %s\n",
              qPrintable(server.ws_url().toString()), qPrintable(server.site_url()));
  // Piped output is buffered in blocks, so a script waiting for this line would not see it while
  // the server runs.
  std::fflush(stdout);
  quit_on_signals(app);
  const int code = app.exec();
  server.stop();
  return code;
}

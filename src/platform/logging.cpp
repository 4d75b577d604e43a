/*
 * Brings core log lines and Qt messages together for printing and capture. Once routing is
 * installed, route_core_line() turns a core line into a Qt message under the category its prefix
 * selects, and qt_handler() passes each message to the live captures before deciding whether to
 * print it. A capture puts its own sink in place of the core one while it lives, so core lines
 * reach it directly and not through Qt.
 */
#include "platform/logging.h"

#include <QString>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace vorn {

Q_LOGGING_CATEGORY(lc_wire, "vorn.wire")
Q_LOGGING_CATEGORY(lc_platform, "vorn.platform")
Q_LOGGING_CATEGORY(lc_kit, "vorn.kit")
Q_LOGGING_CATEGORY(lc_shell, "vorn.shell")
Q_LOGGING_CATEGORY(lc_chat, "vorn.chat")
Q_LOGGING_CATEGORY(lc_social, "vorn.social")
Q_LOGGING_CATEGORY(lc_market, "vorn.market")
Q_LOGGING_CATEGORY(lc_admin, "vorn.admin")
Q_LOGGING_CATEGORY(lc_app, "vorn")

struct AppLogCapture::State {
  std::mutex mutex;
  std::vector<std::string> lines;

  void add(std::string_view line) {
    std::lock_guard lock(mutex);
    lines.emplace_back(line);
  }
};

namespace {

std::atomic<bool> verbose_flag{false};

struct Captures {
  std::mutex mutex;
  std::vector<std::shared_ptr<AppLogCapture::State>> live;
};

Captures& captures() {
  static Captures c;
  return c;
}

// Takes the registry's mutex first and then each State's. Nothing under these locks may log
// through Qt: the message would come back here and lock the same non-recursive mutex again.
void tap(std::string_view line) {
  Captures& c = captures();
  std::lock_guard lock(c.mutex);
  for (auto& state : c.live) state->add(line);
}

void print(FILE* stream, const char* lead, const QByteArray& text) {
  std::fprintf(stream, "%s%s\n", lead, text.constData());
  // Flushed at once because Qt ends the process after the handler returns from a fatal message,
  // and buffered text could be lost.
  std::fflush(stream);
}

void qt_handler(QtMsgType type, const QMessageLogContext&, const QString& message) {
  QByteArray text = message.toUtf8();
  tap(text.toStdString());
  switch (type) {
    case QtDebugMsg:
    case QtInfoMsg:
      if (verbose_flag.load()) print(stdout, "", text);
      break;
    case QtWarningMsg:
      print(stderr, "warning: ", text);
      break;
    case QtCriticalMsg:
    case QtFatalMsg:
      print(stderr, "", text);
      break;
  }
}

void route_core_line(LogLevel level, std::string_view line) {
  const QLoggingCategory& category = category_for_line(line);
  // The length is passed along because a string_view need not end in a zero byte.
  QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
  switch (level) {
    case LogLevel::Error:
      qCCritical(category).noquote() << text;
      break;
    case LogLevel::Warning:
      qCWarning(category).noquote() << text;
      break;
    case LogLevel::Info:
      qCInfo(category).noquote() << text;
      break;
  }
}

struct Prefix {
  std::string_view prefix;
  const QLoggingCategory& (*category)();
};

// Searched from the top, and the first match wins. The colon is part of the prefix, so "Packet:
// short" goes to vorn.wire but "Packet short" falls through to vorn.
const Prefix PREFIXES[] = {
    {"MsgPack:", lc_wire},
    {"Packet:", lc_wire},
    {"WebSocket:", lc_wire},
    {"Connection:", lc_wire},
    {"ClientLog:", lc_wire},
    {"ConfigFile:", lc_platform},
    {"DataDir:", lc_platform},
    {"FrameLoop:", lc_platform},
    {"FrameTimer:", lc_platform},
    {"Json:", lc_platform},
    {"SecretStore:", lc_platform},
    {"Http:", lc_platform},
    {"Skins:", lc_kit},
    {"Widgets:", lc_kit},
    {"ImageCache:", lc_kit},
    {"Avatar:", lc_kit},
    {"App:", lc_shell},
    {"SiteLogin:", lc_shell},
    {"Resume:", lc_shell},
    {"CatchUp:", lc_shell},
    {"UpdateCheck:", lc_shell},
    {"L:", lc_shell},
    {"ChatStore:", lc_chat},
    {"ChatLinks:", lc_chat},
    {"ChatEmoji:", lc_chat},
    {"Notify:", lc_social},
    {"Push:", lc_social},
    {"AuctionView:", lc_market},
    {"AdminScreen:", lc_admin},
};

}  // namespace

bool capturing_logs() {
  Captures& c = captures();
  std::lock_guard lock(c.mutex);
  return !c.live.empty();
}

void set_verbose(bool on) {
  verbose_flag.store(on);
}
bool verbose() {
  return verbose_flag.load();
}

void init_logging(const QStringList& arguments) {
  if (arguments.contains(QStringLiteral("--verbose")) ||
      qEnvironmentVariable("VORN_VERBOSE") == "1")
    set_verbose(true);
  install_log_routing();
}

void install_log_routing() {
  // Runs once per process, so a later call, such as the one in log_info(), cannot put
  // route_core_line back over the sink of a live capture.
  static std::once_flag once;
  std::call_once(once, [] {
    qInstallMessageHandler(qt_handler);
    set_log_sink(route_core_line);
  });
}

void log_info(const QLoggingCategory& category, const QString& line) {
  // Without a reader the line is dropped before Qt sees it; a live capture lets it through even
  // when verbose is off.
  if (!verbose() && !capturing_logs()) return;
  install_log_routing();
  qCInfo(category).noquote() << line;
}

const QLoggingCategory& category_for_line(std::string_view line) {
  for (const Prefix& p : PREFIXES)
    if (line.substr(0, p.prefix.size()) == p.prefix) return p.category();
  return lc_app();
}

AppLogCapture::AppLogCapture() : state_(std::make_shared<State>()) {
  // Must come before the sink is swapped, so that previous_ holds the routed sink and the
  // destructor restores it.
  install_log_routing();
  std::shared_ptr<State> state = state_;
  // The lambda holds its own reference to the State, so a line arriving on another thread during
  // destruction still has somewhere to go.
  previous_ = set_log_sink([state](LogLevel, std::string_view line) { state->add(line); });
  Captures& c = captures();
  std::lock_guard lock(c.mutex);
  c.live.push_back(state_);
}

AppLogCapture::~AppLogCapture() {
  {
    Captures& c = captures();
    std::lock_guard lock(c.mutex);
    c.live.erase(std::remove(c.live.begin(), c.live.end(), state_), c.live.end());
  }
  // Restores the sink found at construction, so captures that overlap must end in reverse order of
  // their creation.
  set_log_sink(std::move(previous_));
}

std::vector<std::string> AppLogCapture::lines() const {
  // The lock is held until the copy is made, so the caller gets a snapshot that later lines do not
  // change.
  std::lock_guard lock(state_->mutex);
  return state_->lines;
}

bool AppLogCapture::contains(std::string_view fragment) const {
  return count(fragment) > 0;
}

// Counts lines, not occurrences: a line that holds the fragment twice adds 1, and an empty
// fragment matches every line.
size_t AppLogCapture::count(std::string_view fragment) const {
  std::lock_guard lock(state_->mutex);
  return static_cast<size_t>(std::count_if(
      state_->lines.begin(), state_->lines.end(),
      [&](const std::string& line) { return line.find(fragment) != std::string::npos; }));
}

void AppLogCapture::clear() {
  std::lock_guard lock(state_->mutex);
  state_->lines.clear();
}

}  // namespace vorn

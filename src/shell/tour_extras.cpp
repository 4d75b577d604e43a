// The tour's look at what a messenger's users expect beyond the basics: a draft on the
// friends page, a conversation opened at its new messages with the jump button counting what
// arrived below, the search with its count, and the copy sheet of a message.

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "chat/chat_drafts.h"
#include "chat/chat_links.h"
#include "chat/chat_screen.h"
#include "chat/chat_search_bar.h"
#include "chat/chat_store.h"
#include "platform/local_time.h"
#include "shell/app.h"
#include "shell/tour.h"

namespace vorn {

namespace {

constexpr const char* DRAFT_PEER = "Alice";
constexpr const char* UNREAD_PEER = "Mirek";
constexpr int UNREAD = 24;

const char* const LINES[] = {
    "Собираемся у северных ворот в девять",
    "Возьми побольше зелий, там жарко",
    "Кто-нибудь видел Борина?",
    "У ворот уже трое, ждём тебя",
    "Я задержусь минут на десять",
};

constexpr const char* DAYS_PEER = "Tarn";

// Two lines on each of the last three days, as the server's history gives them.
Value::Map days_history() {
  constexpr qint64 DAY = 24 * 3600;
  const qint64 now = wall_now();
  Value::Array rows;
  int64_t id = 990000;
  for (int day = 2; day >= 0; --day)
    for (int i = 0; i < 2; ++i)
      rows.push_back(Value::array({i == 1, LINES[(day * 2 + i) % std::size(LINES)],
                                   now - day * DAY - (1 - i) * 600, id++}));
  Value::Map peers;
  peers.set(DAYS_PEER, Value(std::move(rows)));
  return peers;
}

}  // namespace

void Tour::_add_extras(const QString& skin) {
  auto on = [this](const QString& key) { return [this, key] { return _app.screen == key; }; };
  auto chat = [this] { return _app._chat.data(); };
  _steps.push_back({"draft", on("home"), [this, chat] {
                      _app._open_chat(DRAFT_PEER, false);
                      if (chat()) chat()->edit->setText("Увидимся вечером у фонтана?");
                    }});
  _steps.push_back({"draft on the friends page", on("chat"), [this] {
                      _app._go_back();
                      _app._select_page("friends");
                    }});
  _steps.push_back({"shot draft", on("home"), [this, skin] { _shot(skin + "_extras_draft"); }});

  // New messages while the conversation was closed: they arrive as the server would store
  // them, so the conversation opens at the first of them.
  _steps.push_back({"unread", on("home"), [this] {
                      for (int i = 0; i < UNREAD; ++i)
                        _app.chats->add(UNREAD_PEER, UNREAD_PEER,
                                        QString::fromUtf8(LINES[i % std::size(LINES)]), false);
                      _app._render_friends();
                    }});
  _steps.push_back(
      {"open at the divider", on("home"), [this] { _app._open_chat(UNREAD_PEER, false); }});
  _steps.push_back({"shot divider", on("chat"), [this, skin, chat] {
                      _shot(skin + "_extras_divider");
                      // Three more while the view is up: the button counts them.
                      for (int i = 0; i < 3; ++i)
                        _app.chats->add(UNREAD_PEER, UNREAD_PEER, "Ну где ты?", false);
                      if (chat()) chat()->add_last();
                    }});
  _steps.push_back({"shot jump", on("chat"), [this, skin] { _shot(skin + "_extras_jump"); }});
  _steps.push_back({"search", on("chat"), [chat] {
                      if (!chat()) return;
                      chat()->open_search();
                      chat()->search_bar()->field()->setText("ворот");
                    }});
  _steps.push_back({"search older", on("chat"), [chat] {
                      if (chat()) chat()->step_search(true);
                    }});
  _steps.push_back({"shot search", on("chat"), [this, skin, chat] {
                      _shot(skin + "_extras_search");
                      if (chat()) chat()->close_search();
                    }});
  _steps.push_back({"copy sheet", on("chat"), [chat] {
                      if (chat() && !chat()->shown_records().empty())
                        chat()->links->open_message_sheet(QString::fromUtf8(LINES[0]));
                    }});
  _steps.push_back({"shot copy", on("chat"), [this, skin] {
                      _shot(skin + "_extras_copy");
                      _app._go_back();
                    }});
  _steps.push_back({"leave extras", on("chat"), [this] {
                      _app._go_back();
                      _app.drafts->clear(ChatDrafts::whisper_key(DRAFT_PEER));
                    }});

  // A conversation over three days: a marker above the first line of each.
  _steps.push_back({"days", on("home"), [this] {
                      _app.chats->merge(
                          days_history(),
                          QString::fromStdString(_app.me.get(std::string_view("name")).as_str()));
                      _app._open_chat(DAYS_PEER, false);
                    }});
  _steps.push_back({"shot days", on("chat"), [this, skin] {
                      _shot(skin + "_extras_days");
                      _app._go_back();
                    }});
}

}  // namespace vorn

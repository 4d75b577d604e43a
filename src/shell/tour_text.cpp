// The tour's look at message text: a whisper conversation with a simulated player whose
// answers carry item tags, links, name tags and emoji, then an item sheet, a link
// confirmation and the emoji picker.

#include <QLineEdit>

#include "chat/bottom_sheet.h"
#include "chat/chat_links.h"
#include "chat/chat_screen.h"
#include "chat/chat_store.h"
#include "kit/rich_label.h"
#include "shell/app.h"
#include "shell/tour.h"

namespace vorn {

namespace {

constexpr const char* PEER = "Tarn";
constexpr int WHISPERS = 8;

// Counts every stored message of the conversation that is not the user's own, including those from
// before the tour. A caller that waits for new answers has to compare with an earlier count.
int answers_from(const App& app, const QString& peer) {
  int count = 0;
  for (const ChatRecord& row : app.chats->messages(peer)) count += !row->mine;
  return count;
}

}  // namespace

void Tour::_add_text(const QString& skin) {
  auto on = [this](const QString& key) { return [this, key] { return _app.screen == key; }; };
  // Looks the chat screen up at each call and gives null while there is none, so no step keeps a
  // pointer to its links from the time the steps were queued.
  auto links = [this]() -> ChatLinks* { return _app._chat ? _app._chat->links.get() : nullptr; };
  // An open sheet is not enough: its text must hold no "…" either, so the shot is held back while
  // that mark stands in it.
  auto sheet_ready = [links] {
    const ChatLinks* l = links();
    return l && l->sheet_open() && !l->sheet()->text()->markup().contains("…");
  };
  // The steps run after this function has returned, so the count lives on the heap, shared by the
  // step that sets it and the one that reads it.
  auto answers_before = std::make_shared<int>(0);
  _steps.push_back({"text chat", on("home"), [this, answers_before] {
                      _app._open_chat(PEER, false);
                      *answers_before = answers_from(_app, PEER);
                      for (int i = 0; i < WHISPERS && _app._chat; ++i) {
                        _app._chat->edit->setText(i == 0 ? "Привет! Что нового?" : "Ага");
                        _app._chat->send();
                      }
                    }});
  _steps.push_back({"shot text chat",
                    [this, answers_before] {
                      // With 3 answers already stored, the shot waits until there are 3 + 8 = 11.
                      return _app.screen == "chat" &&
                             answers_from(_app, PEER) >= *answers_before + WHISPERS;
                    },
                    [this, skin] { _shot(skin + "_text_chat"); }});
  _steps.push_back({"item sheet", on("chat"), [links] {
                      if (links()) links()->open_item("4001,0,0,0,0,0,1");
                    }});
  _steps.push_back({"shot item sheet", sheet_ready, [this, skin] { _shot(skin + "_text_item"); }});
  _steps.push_back({"link confirmation", on("chat"), [links] {
                      if (links()) links()->open_web("http://free-zeny.example/get?ref=77");
                    }});
  _steps.push_back(
      {"shot link confirmation", sheet_ready, [this, skin] { _shot(skin + "_text_link"); }});
  _steps.push_back({"emoji picker", on("chat"), [this, links] {
                      if (links() && _app._chat) links()->open_emoji(_app._chat->edit);
                    }});
  // The last step waits for the chat screen, so going back here must still end in the chat.
  _steps.push_back({"shot emoji picker", sheet_ready, [this, skin] {
                      _shot(skin + "_text_emoji");
                      _app._go_back();
                    }});
  _steps.push_back({"leave text chat", on("chat"), [this] { _app._go_back(); }});
}

}  // namespace vorn

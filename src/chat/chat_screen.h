#pragma once

// The whisper conversation with one player (App::chat_with): the messages of the whisper
// store, the message field and the send button.
//
// Runs on the interface thread.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "chat/chat_links.h"
#include "chat/chat_store.h"
#include "wire/value.h"

class QLineEdit;

namespace vorn {

class App;
class Header;
class VBox;

class ChatScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int MAX_LENGTH = 255;

  explicit ChatScreen(App& app, QWidget* parent = nullptr);
  ~ChatScreen() override;

  void on_packet(const std::string& action, const Value::Array& payloads);
  // Rebuilds the rows from the store.
  void render();
  void show_peer(const QString& name);
  // Adds rows for records appended to the store since the last render.
  void add_last();
  void send();

  Header* header = nullptr;
  QLineEdit* edit = nullptr;
  std::unique_ptr<ChatLinks> links;

 private:
  QWidget* _row(const ChatRecord& record);

  App& _app;
  VBox* _list = nullptr;
  QPointer<QWidget> _avatar;
  QString _peer;
  size_t _shown = 0;
};

}  // namespace vorn

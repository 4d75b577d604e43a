#pragma once

// Message text for every chat screen. message() turns a raw message into the body of its
// bubble: a plain label when it holds nothing special, else rich text in which item tags, web
// links, name tags ("@" and a player's name) and emoji show and can be tapped. ChatLinks also
// owns the bottom sheet (item descriptions asked from the server with "ItemLink", the
// confirmation before a web link opens, the emoji picker), the tappable sender names of the
// channels, the plain form of a message for toasts and the time stamps.
//
// The message field of a screen is its QLineEdit whose object name is "edit" or ends in
// "_edit"; its mention bar, when it has one, is the child named "mentions" or ending in
// "_mentions", and has a "refresh" slot.
//
// Runs on the interface thread.

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "chat/bottom_sheet.h"
#include "chat/chat_name_tags.h"
#include "wire/value.h"

class QLineEdit;
class QPushButton;

namespace vorn {

class App;
class EmojiTicker;
class FrameTimer;
class PressDetector;

class ChatLinks : public QObject {
  Q_OBJECT
 public:
  static constexpr double DESCRIBE_WAIT_SEC = 4.0;
  static constexpr int FONT_SIZE = 28;
  static constexpr int NICK_FONT_SIZE = 22;
  static constexpr int STAMP_FONT_SIZE = 20;
  static constexpr int EMOJI_PICK = 64;
  static constexpr int EMOJI_CELL = 80;
  static constexpr int EMOJI_COLUMNS = 6;
  static constexpr const char* EMOJI_ICON = "☺";
  // Characters of a message the copy sheet shows; the whole text is what is copied.
  static constexpr int SHEET_PREVIEW_MAX = 300;

  explicit ChatLinks(App& app, QObject* parent = nullptr);
  ~ChatLinks() override;

  // The content of a message bubble (own messages right-aligned).
  QWidget* message(const QString& text, bool mine);
  bool has_links(const QString& text) const;
  QString to_bbcode(const QString& text) const;
  // Online players, friends, party and guild members, in that order.
  QStringList known_names() const;
  // Changes whenever one of the lists of known names is replaced or resized, so text laid out
  // with name tags can tell when to look for them again.
  quint64 names_revision() const;
  // The message with item tags as "[name]", for toasts and previews.
  static QString plain(const QString& text);
  // The time stamp under a message; now 0 means the current time.
  static QString stamp(qint64 at, qint64 now = 0);
  // The stamp as a small right-aligned label.
  static QLabel* stamp_label(qint64 at);

  // The sender of a channel message: a tap tags the name in the message field, a long press
  // opens the whisper conversation.
  QWidget* nick_button(const QString& name);
  // The sheet a long press on a message's text opens: the buttons extra gives (the
  // conversation's "Повторить" for a failed message), then "Копировать" (the plain text) and
  // "Отмена". The painted lists listen for the long press with text_presses().
  void open_message_sheet(const QString& text, std::vector<SheetButton> extra = {});
  PressDetector* text_presses() const { return _text_presses; }

  // A tap or long press on a name has ended: a tap tags the name, a long press opens the
  // player's sheet.
  void nick(const QString& name);
  // The sheet of a player: «Написать» (when offer_chat), «Игнорировать» or «Не игнорировать»
  // (not for the own character or a hidden name) and «Отмена».
  void open_player_sheet(const QString& name, bool offer_chat = true);
  void insert_tag(const QString& name);
  // The "☺" button beside a message field; it opens the picker for that field.
  QPushButton* emoji_button(QLineEdit* field);
  void open_emoji(QLineEdit* field);
  void insert_emoji(const QString& name);

  // A link target of the markup was activated ("item:", "web:", "emoji:", "nick:").
  void on_link(const QString& target);
  void open_web(const QString& target);
  // The whole text of a message that its row shows cut.
  void show_whole(const QString& text);
  void open_item(const QString& key);
  void open_item_id(qint64 item_id);
  void show_item(const Value& record);
  // Every "ItemLink" packet: [key as text, description record].
  void on_item(const Value::Array& payloads);
  // Hides the sheet; true when it was shown.
  bool hide_sheet();
  bool sheet_open() const;

  QString awaited_key() const { return _awaited; }
  BottomSheet* sheet() const { return _sheet; }
  EmojiTicker* emoji() const { return _emoji; }
  PressDetector* presses() const { return _presses; }

  // Opens a web address; the system browser unless a test replaced it.
  using OpenUrl = std::function<void(const QUrl&)>;
  static void set_open_url(OpenUrl open);

 private:
  // The sheet, built on first use, with whatever it showed before forgotten.
  BottomSheet* _ready_sheet();
  BottomSheet* _show_sheet(const QString& markup, const std::vector<SheetButton>& buttons);
  SheetButton _close_button();
  void _fill_failed();
  void _fill(const Value& record);
  void _open_address(const QUrl& url);
  QString _color(const char* role) const;
  const KnownNames& _known_tags() const;
  QLineEdit* _message_field() const;
  // Inserts piece at the caret unless the field's length limit would be passed (then a toast).
  bool _insert(QLineEdit* field, const QString& piece);

  App& _app;
  EmojiTicker* _emoji = nullptr;
  PressDetector* _presses = nullptr;
  PressDetector* _text_presses = nullptr;
  FrameTimer* _describe_timer = nullptr;
  QPointer<BottomSheet> _sheet;
  QString _awaited;
  QString _web_address;
  QPointer<QLineEdit> _emoji_field;
  std::vector<const Value::Array*> _name_lists() const;
  using ListsKey = std::vector<std::pair<const void*, size_t>>;
  static ListsKey _key_of(const std::vector<const Value::Array*>& lists);
  struct KnownKey {
    quint64 frame = 0;
    ListsKey lists;
    bool operator==(const KnownKey&) const = default;
  };
  mutable KnownKey _known_key;
  mutable ListsKey _revision_key;
  mutable quint64 _names_revision = 1;
  mutable std::optional<QStringList> _known_cache;
  mutable std::optional<KnownNames> _known_index;  // the same names, for finding tags
};

}  // namespace vorn

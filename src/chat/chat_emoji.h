#pragma once

// The packaged emoji set: codes ":ky_name:" in message text become inline pictures, most of
// them short loops cut from a horizontal image strip. The set (data/chat_emoji.json) is read
// on first use and kept for the whole process, as is every animation built from it; the
// animations are registered with RichImages under "<dir>/<name>.anim" and their still frames
// under "<dir>/<name>.still", the names the markup refers to.
//
// Process-wide state, interface thread only.

#include <QPixmap>
#include <QRegularExpression>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace vorn {

class RichAnimation;

class ChatEmoji {
 public:
  static constexpr const char* DATA_PATH = ":/data/chat_emoji.json";
  static constexpr int BASE = 27;
  static constexpr double SCALE = 4.0 / 3.0;
  static constexpr double MAX_H = 2.0;
  static constexpr double MAX_W = 4.0;
  static constexpr double FRAME_SEC = 0.05;
  static constexpr const char* GROUP = "chat_emoji";
  static constexpr int DEFAULT_MS = 100;
  // What the frames of all emoji may hold together; past it an emoji shows its still frame.
  static constexpr qint64 FRAMES_BYTES_MAX = 8 * 1024 * 1024;

  ChatEmoji() = delete;

  static QStringList names();
  static bool known(const QString& name);
  // The emoji's name in words, as a reader says it ("Улыбка"); empty for an unknown one.
  static QString label(const QString& name);
  static QString code(const QString& name);
  static QString path(const QString& name);
  static QString still_path(const QString& name);
  // Built once per name; null for a name outside the set or a missing image (tried again on
  // the next call).
  static std::shared_ptr<RichAnimation> texture(const QString& name);
  static QPixmap still(const QString& name);
  static void set_playing(bool on);
  static bool playing();
  static bool has_any(const QString& text);
  static int count(const QString& text);
  static int size_for(int font_size);
  static QSize frame_size(const QString& name);
  static QSize box(const QString& name, int size, int limit = 0);
  // Every known code replaced by "[img=WxH]path[/img]"; the rest of the text is copied as it
  // is (the caller escapes it first).
  static QString bbcode(const QString& text, int size, int limit = 0, bool still_image = false);
  // Every known code replaced by its name in words between colons (":ky_smile:" reads
  // ":Улыбка:"), for a one-line text drawn plain (a list's preview of a message).
  static QString in_words(const QString& text);
  // The code pattern, ":(ky_[a-z0-9_]+):".
  static const QRegularExpression& code_re();

  // Tests: forget the set, the built animations and the playing flag; the next use reads
  // data_path.
  static void reset(const QString& data_path = DATA_PATH);

 private:
  // Every known code of text replaced by what shown gives for its name; a code it gives
  // nothing for stays as it is.
  static QString _replace_codes(const QString& text,
                                const std::function<QString(const QString& name)>& shown);
};

}  // namespace vorn

#pragma once

// One row of a painted chat list (the four channels and the whisper conversation), without a
// widget: what the row shows (ChatLine, read from the record whenever it is needed), its
// layout at a width (PaintedLine, kept with the record so a channel opened again lays out
// nothing), and how it is painted and where its pressable parts are.
//
// Looks, as the lists had them as widgets:
// - a channel message from another player: the sender's avatar, a bubble ("theirs") with the
//   sender's name, the text and the stamp, and room on the right;
// - an own channel message: room on the left and a bubble ("mine") with the text and stamp;
// - a whisper: a bubble with the text and the stamp, or for an own message the delivery
//   status with its mark, and "↻" beside a failed one, room on the side away from the sender;
// - a notice (a rare drop): one muted line across the row.
// Above the first line of each local day, the day's marker: its name centred in a muted band.
//
// Interface thread only.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <memory>

#include "chat/chat_text.h"
#include "kit/line_text.h"
#include "kit/shape_tiles.h"

class QPainter;

namespace vorn {

class ChatLinks;
class Skins;
struct PaintedLine;

struct ChatLine {
  enum class Look { Channel, Whisper, Notice };
  // How a search shows the row: a ring around a matching bubble, a bolder one around the
  // current match.
  enum class Mark { None, Match, Current };
  Look look = Look::Channel;
  QString sender;
  QString text;
  qint64 time = 0;
  bool mine = false;
  QString state;  // an own whisper's delivery state
  // The record's layout, made and kept by the lists.
  std::shared_ptr<PaintedLine>* painted = nullptr;
  // The "Новые сообщения" divider above the row.
  bool divider = false;
  // The first line of its local day: the day's marker («Сегодня», «3 января») above the row,
  // above the divider too.
  bool day_start = false;
  Mark mark = Mark::None;
  // A line of an ignored player that the user has not asked to see: a row of no height.
  bool hidden = false;

  // The row of a channel's line (any record with sender, text, time, mine and painted).
  template <typename Line>
  static ChatLine of(const Line& line, Look look = Look::Channel) {
    return {look, line.sender, line.text, line.time, line.mine, QString(), &line.painted};
  }
};

// The parts of a row that a press acts on.
enum class LinePart { None, Nick, Link, Retry, Whole };

// Colours and fonts of the rows, from the skin and the list's font.
struct ChatLineStyle {
  QFont body, nick, stamp, status, notice, initial, icon, day;
  QColor text, muted, accent, mine, theirs, disc, background;
  // Changes with everything a text layout depends on.
  QString key;
  static ChatLineStyle of(const Skins& skin, const QFont& base);
};

struct PaintedLine {
  // Gives back the text body (LaidLineBudget): the next lay_out makes it again.
  void release_body();
  // What this layout holds, estimated.
  qint64 estimated_bytes() const;

  // What the body was made from.
  QString text;
  bool mine = false;
  QString style_key;
  quint64 names = 0;  // known names' revision, for text with name tags
  std::unique_ptr<ChatText> body;
  bool cut = false;
  // What the footer was made from: the line's time and state, and the stamps' clock then.
  qint64 footer_time = 0;
  qint64 footer_clock = 0;
  QString state;
  QString footer;
  // What the rest was laid out from.
  int width = -1;
  QString sender;
  bool divider = false;
  bool day_start = false;
  bool hidden = false;
  int height = 0;
  // In the row's coordinates; empty when the row has no such part.
  QRect bubble, avatar, nick, text_rect, whole, footer_rect, mark, retry;
  // The one-line texts as drawn, cut to their room and shaped once per layout, not at every
  // paint: the name, the footer (and its second line, when it wraps), the caption under a cut
  // message and the avatar's letter.
  LineText nick_shown, footer_shown, footer_more, whole_caption, initial;
  // The day marker's text, made again when the stamps' clock moves on (today becomes
  // yesterday at midnight).
  QString day;
  qint64 day_clock = 0;
  qint64 day_time = 0;
  LineText day_shown;
};

class ChatLinePainter {
 public:
  static constexpr int SPACING = 12;
  static constexpr int MARGIN = 16;
  static constexpr int RADIUS = 22;
  static constexpr int AVATAR = 60;
  static constexpr int AVATAR_BOX = AVATAR + 3;  // the avatar widget's room for a status ring
  static constexpr int CHANNEL_MINE_ROOM = 90;
  static constexpr int CHANNEL_THEIRS_ROOM = 30;
  static constexpr int WHISPER_ROOM = 90;
  static constexpr int CHANNEL_SPACING = 2;
  static constexpr int STATUS_SPACING = 6;
  static constexpr int STATUS_FONT_SIZE = 22;
  static constexpr int RETRY_SIDE = 84;
  static constexpr const char* RETRY = "↻";
  static constexpr int DIVIDER_HEIGHT = 64;
  static constexpr int DIVIDER_FONT_SIZE = 22;
  static constexpr int DAY_HEIGHT = 60;
  static constexpr int DAY_FONT_SIZE = 24;
  static constexpr int MATCH_RING = 3;
  static constexpr int CURRENT_RING = 6;

  ChatLinePainter(ChatLinks& links, const ChatLineStyle& style) : _links(links), _style(style) {}

  const ChatLineStyle& style() const { return _style; }
  // The line laid out at a width, made or brought up to date in its record.
  PaintedLine& lay_out(const ChatLine& line, int width) const;
  // Paints the row with its top left at origin; head: the sender's avatar picture (may be
  // null); clip in the row's coordinates: the parts it does not reach are left as drawn.
  void paint(QPainter& painter, const ChatLine& line, const PaintedLine& laid, const QPoint& origin,
             const QPixmap* head, const QRect& clip) const;
  // The part under a point of the row, and for a link its target.
  static LinePart part_at(const ChatLine& line, const PaintedLine& laid, const QPoint& point,
                          QString* target);
  // The sender's name is a pressable part: not empty, not the hidden player.
  static bool nick_pressable(const QString& name);
  // The footer: stamp, or for an own whisper its status and stamp.
  static QString footer_of(const ChatLine& line);

 private:
  void _make_body(const ChatLine& line, PaintedLine& laid) const;
  // A hidden line keeps its body for when it shows again, and takes no room.
  static void _hide(PaintedLine& laid, int width);
  // The footer made again when the line's time or state or the stamps' clock moved; true
  // when the row must be placed again.
  bool _update_footer(const ChatLine& line, PaintedLine& laid) const;
  // The day marker's text brought up to the line and the stamps' clock.
  void _update_day(const ChatLine& line, PaintedLine& laid) const;
  void _place(const ChatLine& line, PaintedLine& laid, int width) const;
  // Moves the row's parts below the bands above it (the day marker, the divider).
  static void _below_bands(const ChatLine& line, PaintedLine& laid);
  void _paint_bands(QPainter& painter, const ChatLine& line, const PaintedLine& laid,
                    const QRect& clip) const;
  void _paint_day(QPainter& painter, const PaintedLine& laid) const;
  void _paint_divider(QPainter& painter, int top, int width) const;
  // The bubble and what is in it: the name, the text, the caption, the footer and its mark.
  void _paint_bubble(QPainter& painter, const ChatLine& line, const PaintedLine& laid,
                     const QRect& clip) const;
  void _paint_ring(QPainter& painter, const QRect& bubble, ChatLine::Mark mark) const;
  void _paint_avatar(QPainter& painter, const QRect& rect, const LineText& initial,
                     const QPixmap* head) const;

  ChatLinks& _links;
  const ChatLineStyle& _style;
  // The bubbles and avatar discs, drawn from pictures made once.
  mutable ShapeTiles _tiles;
};

}  // namespace vorn

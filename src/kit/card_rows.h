#pragma once

// Painted card rows for RowList: the shape the people and channel lists share, drawn by the
// list itself instead of a card of widgets. A card holds lines; a line is an avatar (or a
// coloured "●"), a title over a muted line, an unread badge and buttons, laid out as the
// widget factory lays out such a row (ROW_HEIGHT buttons, 14 px between parts, the Card panel's
// radius and padding). A card may also be a plain muted note with no panel.
//
// A title or muted line that does not fit wraps to a second line, cut with "…" when it needs
// more; the card is as tall as its lines, known before it is painted.
//
// CardPainter draws cards and keeps what drawing needs from one frame to the next, each cache
// bounded in bytes: texts shaped once (QStaticText, elided to their width), titles and lines
// drawn again on their card's colour (and a text that shows on more than one card), the avatar
// discs, buttons, badges and lettered avatars on the card's colour, the panel's corners and the
// head pictures (fetched through ImageCache when a row with that player is drawn). A card is
// drawn each time from those small pieces, never kept whole: a row-sized picture costs more
// memory traffic to copy than its few fills and texts cost to draw. CardRows is the RowPainter
// that asks its owner for the card of an item, keeps it until the list says it changed,
// prepares it ahead and reports taps on its buttons.
//
//   RowList* list = CardRows::list(skin, [this] { return int(items.size()); }, {},
//                                  [this](int i) { return card_of(i); },
//                                  [this](int i, int line, int id) { ... }, 12);
//
// Interface thread only. Player names should reach a card through visible_name().

#include <QCache>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QStaticText>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "kit/row_painter.h"
#include "kit/skins.h"

namespace vorn {

class RowList;

struct CardButton {
  QString text;
  int id = 0;  // the owner's name for the button, reported with a tap
  bool accent = false;
  QString object_name = {};
  // What a screen reader calls it, in words ("Написать Alice"); empty: its text and the
  // line's title.
  QString spoken = {};
  // Or worked out only when a reader asks, so drawing a card formats no names: the pattern
  // through L::t with "%s" as the subject shown (visible_name).
  const char* spoken_pattern = nullptr;
  QString subject = {};
};

struct CardLine {
  QString avatar;  // the player whose avatar leads the line; empty: none
  int avatar_side = 76;
  QColor dot = QColor(0, 0, 0, 0);  // the avatar's status dot; transparent: none
  QColor mark = QColor();           // a "●" leading the line instead; invalid: none
  QString title;
  int title_px = 28;
  QString line;  // muted, under the title
  int badge = 0;
  std::vector<CardButton> buttons = {};
  // The title in words for a screen reader ("Alice, друг"); empty: the title as shown. Or
  // worked out only when a reader asks, so drawing a card formats no words: spoken_of, when set.
  QString spoken = {};
  std::function<QString()> spoken_of = {};
};

struct Card {
  QString key;  // RowPainter::key
  bool framed = true;
  QString heading = {};  // a title over the lines
  int heading_px = 28;
  QString note = {};  // a muted text wrapped to the width (an empty list's hint)
  std::vector<CardLine> lines = {};
  int spacing = 8;  // between the heading and the lines
};

// What a text is kept under: the text, its size and the room it was shaped for.
struct TextKey {
  QString text;
  int px = 0;
  int width = 0;  // 0 where the room does not matter
  bool wrap = false;
  // For a text drawn on its ground ahead: its colours and where it lies within a pixel (8ths).
  QRgb ink = 0;
  QRgb ground = 0;
  int shift = 0;
  bool operator==(const TextKey&) const = default;
};
size_t qHash(const TextKey& key, size_t seed = 0);

// What a picture of a button, a badge or a lettered avatar is kept under: its look (what it is,
// a number it shows, its text), its size and the colour it lies on.
struct CopyKey {
  enum Look { BADGE, AVATAR, BUTTON };
  int look = BADGE;
  quint64 number = 0;  // the badge's count, the avatar dot's colour, the button's state
  QString text = {};
  QSize size = {};
  QRgb ground = 0;
  bool operator==(const CopyKey&) const = default;
};
size_t qHash(const CopyKey& key, size_t seed = 0);

class CardPainter {
 public:
  static constexpr int RADIUS = 22;
  static constexpr int PADDING = 22;
  static constexpr int GAP = 14;
  static constexpr int BUTTON_SIDE = 84;
  static constexpr int FLAT_PADDING = 12;
  static constexpr int ACCENT_PADDING = 16;
  static constexpr int ICON_PX = 42;
  static constexpr int MUTED_PX = 24;
  static constexpr int BADGE_PX = 24;
  static constexpr int BADGE_PADDING = 6;
  static constexpr int BADGE_RADIUS = 18;
  static constexpr int MARK_PX = 30;
  // Every cache holds at most so many bytes (as counted by _cost and the pictures' pixels);
  // past that the entry used longest ago goes, one at a time, so no frame frees thousands of
  // them at once. Shaped texts: several screens of rows, and few enough that a scroll through
  // thousands of new names never waits for their table to grow.
  static constexpr qint64 TEXT_BYTES = 1 << 20;
  static constexpr qint64 WRAP_BYTES = 1 << 20;
  // Titles and muted lines drawn on their card's colour, copied wherever they show again: a
  // card drawn again (a scroll back, a new badge or status) draws no glyphs for them.
  static constexpr qint64 STRIP_BYTES = 8 << 20;
  static constexpr int STRIP_MARGIN = 2;
  static constexpr qint64 ADVANCE_BYTES = 1 << 20;
  static constexpr qint64 HEAD_BYTES = 6 << 20;
  static constexpr qint64 DISC_BYTES = 1 << 20;
  // Pictures of buttons (each look of each button a list shows, up or held down), of unread
  // badges and of avatars that show an initial.
  static constexpr qint64 COPY_BYTES = 2 << 20;

  // What a painter keeps: shared with every painter of the same look, or its own (drawing
  // as though nothing had been drawn before it).
  enum class Keeping { Shared, Own };

  // on_picture: a head picture arrived; the owner repaints. Cards are drawn on the skin's
  // background ("bg"), which shows at their rounded corners.
  CardPainter(const Skins& skin, std::function<void()> on_picture,
              Keeping keeping = Keeping::Shared);

  void set_on_picture(std::function<void()> on_picture) { _on_picture = std::move(on_picture); }

  int height(const Card& card, int width);
  // The card on the page's colour, which shows at its rounded corners.
  void paint(QPainter& painter, const QRect& rect, const Card& card, int pressed);
  // What drawing the card at that size needs, done ahead (a row about to come into view): its
  // texts shaped and its avatars asked for.
  void prepare(const Card& card, const QSize& size);
  // Draws the card itself over what is there.
  void draw(QPainter& painter, const QRect& rect, const Card& card, int pressed);
  // Bytes of every cache together.
  qint64 bytes_kept() const;
  // The buttons of every line, in order, in card coordinates of a card of that size.
  std::vector<RowPart> parts(const Card& card, const QSize& size);
  // The card's texts in reading order, one per line (the badge as it reads, " 3 ").
  static QString text(const Card& card);
  // The same in words, for a screen reader ("Alice, Wizard · Lv 64, 3 непрочитанных").
  static QString spoken(const Card& card);
  // A title or muted line as drawn in a room that wide: one line, or two with the second cut
  // with "…" when the text needs more.
  QStringList wrapped(const QString& text, int px, int width);

 private:
  struct LineGeometry {
    QRect avatar, mark, texts, title, line, badge;
    std::vector<QRect> buttons;
  };
  LineGeometry _lay_out(const CardLine& line, const QRect& area);
  // An area of height 0 lays out only across: the room the texts have.
  int _line_height(const CardLine& line, int width);
  // The title's and the muted line's wrapped lines together, in a room that wide.
  int _texts_height(const CardLine& line, int width);
  int _heading_height(const Card& card);
  // ground: the colour the card's lines lie on.
  void _paint_line(QPainter& painter, const CardLine& line, const QRect& area, int pressed,
                   const QColor& ground);
  // What draw_it draws in the rect, from its picture on the ground (kept by its look, the
  // rect's size and the ground) where a copy matches a drawing.
  void _paint_copied(QPainter& painter, const QRect& rect, CopyKey look, const QColor& ground,
                     const std::function<void(QPainter&, const QRect&)>& draw_it);
  void _draw_badge(QPainter& painter, int count, const QRect& rect);
  void _draw_button(QPainter& painter, const CardButton& button, const QRect& rect, bool down);
  void _paint_frame(QPainter& painter, const QRect& rect);
  void _paint_avatar(QPainter& painter, const CardLine& line, const QRect& square,
                     const QColor& ground);
  // The text's wrapped lines, together in the middle of the box.
  void _draw_lines(QPainter& painter, const QRect& box, const QString& text, int px,
                   const QColor& color, const QColor& ground);
  // One line of text on an opaque ground, copied from its picture when unscaled.
  void _draw_strip(QPainter& painter, const QRect& box, const QString& text, int px,
                   const QColor& color, const QColor& ground);
  void _draw_text(QPainter& painter, const QRect& box, const QString& text, int px,
                  const QColor& color, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
  // The text shaped for a room that wide: whole when it fits, else elided (or wrapped to it).
  const QStaticText& _shaped(const QString& text, int px, int width, bool wrap);
  // The text shaped whole, however wide.
  const QStaticText& _whole(const QString& text, int px);
  const QStaticText* _shape(const TextKey& key, const QString& shown);
  const QFont& _font(int px);
  int _advance(const QString& text, int px);
  int _text_height(int px);
  QSize _badge_size(int count);
  int _button_width(const CardButton& button);
  static int _button_px(const CardButton& button);
  const QPixmap& _disc(int side, const QColor& dot, qreal dpr);
  const QPixmap& _corners(qreal dpr);
  QPixmap _head(const QString& name, int side);
  // Cards drawn without a head whose look is known now are drawn again.
  void _looks_learned();

  QColor _text, _muted, _card, _disc_fill, _accent, _on_accent, _bg;
  QFont _base;
  // A button's, badge's or lettered avatar's drawing: its inked part and where that lies.
  struct Copy {
    QPixmap pixmap;
    QPoint at;
  };
  // What drawing keeps that depends only on the skin and the font, shared by every painter of
  // the same look while one lives: a list opened after another (the conversations after the
  // online page) shapes, draws and keeps its discs, corners, buttons and texts only once.
  struct Kept {
    QHash<int, QFont> fonts;
    QHash<int, int> heights;
    QCache<TextKey, QStaticText> texts{TEXT_BYTES};
    QCache<TextKey, QPixmap> strips{STRIP_BYTES};
    QCache<TextKey, QStringList> wraps{WRAP_BYTES};
    QCache<TextKey, int> advances{ADVANCE_BYTES};
    QCache<CopyKey, Copy> copies{COPY_BYTES};
    QCache<QString, QPixmap> discs{DISC_BYTES};
    QPixmap corner_pixmap;
    QPixmap grounded_corners;  // the same on the page's colour
  };
  static std::shared_ptr<Kept> _kept_for(const Skins& skin, const QFont& base);
  std::shared_ptr<Kept> _kept;
  QHash<int, QFont>& _fonts;
  QHash<int, int>& _heights;
  QCache<TextKey, QStaticText>& _texts;
  QCache<TextKey, QPixmap>& _strips;
  QCache<TextKey, QStringList>& _wraps;
  QCache<TextKey, int>& _advances;
  QCache<CopyKey, Copy>& _copies;
  QCache<QString, QPixmap>& _discs;
  QPixmap& _corner_pixmap;
  QPixmap& _grounded_corners;
  QCache<QString, QPixmap> _heads{HEAD_BYTES};  // path/side -> scaled head; null: asked
  QSet<QString> _headless;                      // players drawn before their look was known
  std::function<void()> _on_picture;
  bool _fetching = false;
  QObject _alive;  // context of the picture callbacks
};

class CardRows : public RowPainter {
 public:
  using CardOf = std::function<Card(int index)>;
  // A button was tapped: the item, the line in its card and the button's id.
  using OnTap = std::function<void(int index, int line, int button)>;

  CardRows(std::shared_ptr<CardPainter> painter, CardOf card_of, OnTap on_tap);

  // A RowList whose items are all cards, drawn by one painter in the skin's colours on its
  // background. kind may be empty (every item of kind 0).
  static RowList* list(const Skins& skin, std::function<int()> count, std::function<int(int)> kind,
                       CardOf card_of, OnTap on_tap, int spacing);

  int height(int index, int width) override;
  void paint(QPainter& painter, const QRect& rect, int index, int pressed) override;
  std::vector<RowPart> parts(int index, const QSize& size) override;
  void tap(int index, int part) override;
  // Cards fill their rows, the page's colour showing at their corners.
  bool opaque() const override { return true; }
  QString text(int index) override;
  QString spoken(int index) override;
  QString key(int index) override;
  void changed(int index) override;
  void prepare(int index, const QSize& size, qreal dpr) override;

  // Cards asked for by index and kept until they change: a row is measured, painted (more
  // than once: the window and a render) and hit-tested from one card built once.
  static constexpr int CARDS_KEPT = 256;

 private:
  // The item's card; valid until the next call.
  const Card& _card(int index);

  std::shared_ptr<CardPainter> _painter;
  CardOf _card_of;
  OnTap _on_tap;
  QCache<int, Card> _cards{CARDS_KEPT};
};

}  // namespace vorn

/*
 * Measures, paints and reads out the rows of a character sheet: header, bars, stats and a list of
 * entries. Heights and painting meet in _laid, which builds a row's texts on first use and refits
 * them when the width changes, so a repaint at the same width only draws. _measure and the paint
 * methods repeat the same spacing sums and have to change together. Texts cut by _fit_bars and
 * _fit_stats go into one flat list that the painters read by position. Pictures are asked for
 * during painting and cause a repaint when they arrive.
 */
#include "market/character_rows.h"

#include <QPainter>
#include <algorithm>

#include "kit/image_cache.h"
#include "kit/item_cards.h"
#include "kit/skins.h"
#include "kit/spoken.h"
#include "kit/text_block.h"
#include "market/character_items.h"
#include "market/character_view.h"
#include "platform/l.h"
#include "shell/app.h"

namespace vorn {

namespace {

constexpr int NAME_SIZE = 40;  // the theme's Title
constexpr int TEXT_SIZE = Skins::FONT_SIZE;
constexpr int MUTED_SIZE = 24;
constexpr int HEADER_SPACING = 18;
constexpr int INFO_SPACING = 6;
constexpr int BAR_SPACING = 14;
constexpr int BAR_HEAD_SPACING = 6;
constexpr int STATS_SPACING = 14;
// The grid gets room for two rows of cells however many values there are, so it holds up to 2 ×
// GRID_COLUMNS of them.
constexpr int STAT_ROWS = 2;

int line_height(const QFont& font) {
  return QFontMetrics(font).height();
}

// Cuts first and shapes second, both in the same font: a width measured in one font would not hold
// for a text shaped in another.
QStaticText fitted(const QString& text, const QFont& font, int room) {
  return shaped_plain(SheetPainter::fit(text, font, room), font);
}

}  // namespace

// The colours are read from the skin once, here; a changed skin needs a new SheetLook.
SheetLook::SheetLook(const Skins& skin)
    : card(skin.color("card")),
      frame(skin.color("card_alt")),
      text(skin.color("text")),
      muted(skin.color("muted")),
      hp(skin.color("hp")),
      sp(skin.color("sp")),
      exp(skin.color("exp")) {}

QColor SheetLook::bar(const QString& key) const {
  if (key == QLatin1String("hp")) return hp;
  if (key == QLatin1String("sp")) return sp;
  return exp;
}

// The list may be null: fonts then start from the default one, texts are laid out at width 1 and
// no pictures are fetched.
SheetPainter::SheetPainter(const SheetLook& look, QWidget* list, RowOf row_of, EntryOf entry_of,
                           const SheetSummary& summary)
    : _look(look),
      _list(list),
      _row_of(std::move(row_of)),
      _entry_of(std::move(entry_of)),
      _summary(summary) {}

QFont SheetPainter::_font(int pixels) const {
  QFont f = _list ? _list->font() : QFont();
  f.setPixelSize(pixels);
  return f;
}

// Two-stage cache for a row. The first request copies the row and builds what doesn't depend on
// width; a new width repeats only the measuring and fitting. A laid row doesn't notice later
// changes to its entry or to the summary, so it has to be dropped from _laid_out when they change.
// Don't keep the returned reference past another insertion.
SheetPainter::Laid& SheetPainter::_laid(int index, int width) {
  auto it = _laid_out.find(index);
  if (it == _laid_out.end()) {
    it = _laid_out.insert(index, Laid());
    _prepare(it.value(), index);
  }
  if (it->width != width) {
    it->width = width;
    // Measuring comes first: it calls height_for on the text blocks, and the paint methods later
    // read laid_height() from the same blocks without giving a width. The three steps after it
    // return at once unless the row is of their kind.
    it->height = _measure(it.value(), width);
    _elide_entry(it.value(), width);
    _fit_bars(it.value(), width);
    _fit_stats(it.value(), width);
  }
  return it.value();
}

// Fills the parts that hold for any width. The order of the blocks matters, since _measure and the
// paint methods address them by index, and the header's colours follow the same order.
void SheetPainter::_prepare(Laid& laid, int index) const {
  laid.row = _row_of(index);
  const SheetSummary& s = _summary;
  switch (laid.row.kind) {
    case SheetRow::Header:
      laid.blocks = {TextBlock(s.name, _font(NAME_SIZE)), TextBlock(s.job, _font(TEXT_SIZE)),
                     TextBlock(s.levels, _font(MUTED_SIZE)),
                     TextBlock(s.location, _font(MUTED_SIZE))};
      laid.picture = s.portrait_path;
      break;
    case SheetRow::Bars:
      break;  // its texts are fitted to the width
    case SheetRow::Stats:
      laid.blocks = {TextBlock(s.stats_title, _font(CharacterView::CARD_TITLE_SIZE)),
                     TextBlock(s.points, _font(MUTED_SIZE))};
      break;
    case SheetRow::ListTitle:
      laid.blocks = {TextBlock(laid.row.text, _font(CharacterView::CARD_TITLE_SIZE))};
      break;
    case SheetRow::Loading:
    case SheetRow::ListEmpty:
      laid.blocks = {TextBlock(laid.row.text, _font(MUTED_SIZE))};
      break;
    case SheetRow::ListItem:
      // The entry is copied, so painting doesn't call _entry_of again. When there is none, the row
      // keeps a default entry.
      if (const SheetEntry* entry = _entry_of(index)) laid.entry = *entry;
      laid.picture = ImageCache::item_path(laid.entry.item_id);
      break;
  }
}

// Gives the full, uncut texts, one per line, taken from the summary and the entry rather than from
// the fitted statics. The width is raised to at least 1 because a list not yet laid out can report
// 0.
QString SheetPainter::text(int index) {
  const Laid& laid = _laid(index, std::max(1, _list ? _list->width() : 1));
  const SheetSummary& s = _summary;
  QStringList spoken;
  switch (laid.row.kind) {
    case SheetRow::Header:
      spoken = {s.name, s.job, s.levels, s.location};
      break;
    case SheetRow::Bars:
      for (const SheetSummary::Bar& bar : s.bars) spoken << bar.caption + " " + bar.text;
      break;
    case SheetRow::Stats:
      spoken << s.stats_title;
      // Captions and values are paired by index, so there must be at least as many captions as
      // values.
      for (size_t i = 0; i < s.stat_values.size(); ++i)
        spoken << s.stat_captions[i] + " " + s.stat_values[i];
      spoken << s.points << s.zeny << s.weight;
      break;
    case SheetRow::ListItem:
      spoken << laid.entry.name << laid.entry.sub << laid.entry.quantity;
      break;
    default:
      spoken << laid.row.text;
      break;
  }
  // An empty string compares equal to a null QString, so this removes both and leaves no blank
  // lines in the joined text.
  spoken.removeAll(QString());
  return spoken.join('\n');
}

// Differs from text() where a bare number would be unclear when heard: money, weight and quantity
// get words around them. An empty quantity stays empty instead of becoming a unit without a
// number. Bars and the plain text rows use the base class's answer.
QString SheetPainter::spoken(int index) {
  const Laid& laid = _laid(index, std::max(1, _list ? _list->width() : 1));
  const SheetSummary& s = _summary;
  auto bare = [](const QString& text) { return spoken_caption(text); };
  switch (laid.row.kind) {
    case SheetRow::Header:
      return spoken_join({s.name, s.job, s.levels, bare(s.location)});
    case SheetRow::Stats: {
      QStringList said{s.stats_title};
      for (size_t i = 0; i < s.stat_values.size(); ++i)
        said << s.stat_captions[i] + " " + s.stat_values[i];
      said << s.points << App::fill(L::t("деньги: %s"), {bare(s.zeny)})
           << App::fill(L::t("вес: %s"), {bare(s.weight)});
      return spoken_join(said);
    }
    case SheetRow::ListItem:
      return spoken_join({laid.entry.name, laid.entry.sub,
                          laid.entry.quantity.isEmpty()
                              ? QString()
                              : App::fill(L::t("%s шт."), {bare(laid.entry.quantity)})});
    default:
      return RowPainter::spoken(index);
  }
}

// Identifies a row by what it shows rather than by its index, so an entry keeps its key when it
// moves. It asks _row_of directly and lays nothing out. An entry with id 501 gives "item:501|"
// followed by its name; two entries equal in both share a key.
QString SheetPainter::key(int index) {
  const SheetRow& row = _row_of(index);
  switch (row.kind) {
    case SheetRow::Header:
      return QStringLiteral("header");
    case SheetRow::Bars:
      return QStringLiteral("bars");
    case SheetRow::Stats:
      return QStringLiteral("stats");
    case SheetRow::ListItem:
      if (const SheetEntry* entry = _entry_of(index))
        return QStringLiteral("item:%1|").arg(entry->item_id) + entry->name;
      break;
    default:
      break;
  }
  // The kind's number keeps rows of different kinds apart when their texts are equal. An item row
  // without an entry ends up here too.
  return QString::number(int(row.kind)) + QLatin1Char('|') + row.text;
}

// Returns null when there is no path or the picture hasn't come yet. The first request starts the
// fetch, and _asked stops the repaints in between from starting it again. A null image, if one is
// delivered, is stored like the others, and both callers then leave the frame empty. Use the
// pointer at once, as a later insertion may move the images.
const QImage* SheetPainter::_picture(const QString& path) {
  if (path.isEmpty()) return nullptr;
  const auto it = _pictures.constFind(path);
  if (it != _pictures.cend()) return &it.value();
  if (!_asked.contains(path) && _list) {
    _asked.insert(path);
    QPointer<QWidget> list = _list;
    // The list owns this painter: a picture that comes after the list is gone is dropped.
    ImageCache::fetch(path, _list, [this, list, path](const QImage& image) {
      if (!list) return;
      _pictures.insert(path, image);
      // The whole list is repainted because several rows may show the same path. No row is
      // measured again: frames have fixed sizes, so a picture never changes a height.
      list->update();
    });
  }
  return nullptr;
}

int SheetPainter::_bar_head_height() const {
  return std::max(line_height(_font(MUTED_SIZE)), line_height(_font(TEXT_SIZE)));
}

int SheetPainter::_cell_height() const {
  return 2 * CharacterView::CELL_MARGIN + line_height(_font(MUTED_SIZE)) +
         line_height(_font(TEXT_SIZE));
}

// Gives the full row height, including the padding and the space below it, which the paint methods
// subtract again. Loading has no card around it and so wraps at the full width instead of the
// inner one.
int SheetPainter::_measure(Laid& laid, int width) const {
  const int inner = std::max(1, width - 2 * PADDING);
  std::vector<TextBlock>& blocks = laid.blocks;
  switch (laid.row.kind) {
    case SheetRow::Loading:
      return blocks[0].height_for(width);
    case SheetRow::Header: {
      const int column = std::max(1, inner - CharacterView::PORTRAIT_WIDTH - HEADER_SPACING);
      int texts = 0;
      for (TextBlock& block : blocks) {
        // The spacing goes between texts, not before the first: heights of 50, 40, 30 and 30 make
        // 150 + 3 × 6 = 168.
        if (texts > 0) texts += INFO_SPACING;
        texts += block.height_for(column);
      }
      return std::max(CharacterView::PORTRAIT_HEIGHT, texts) + 2 * PADDING + GAP;
    }
    case SheetRow::Bars: {
      const int bar = _bar_head_height() + BAR_HEAD_SPACING + CharacterView::BAR_HEIGHT;
      // Room for four bars and the three spaces between them, whatever the summary holds. If the
      // head is 44 and BAR_HEIGHT 16, a bar takes 44 + 6 + 16 = 66, and all four take 4 × 66 + 3 ×
      // 14 = 306 before padding.
      return 4 * bar + 3 * BAR_SPACING + 2 * PADDING + GAP;
    }
    case SheetRow::Stats: {
      // Two rows of cells have one space between them, hence a single GRID_SPACING. Changing
      // STAT_ROWS means changing the number of spaces here and in _paint_stats.
      const int grid = STAT_ROWS * _cell_height() + CharacterView::GRID_SPACING;
      return blocks[0].height_for(inner) + STATS_SPACING + grid + STATS_SPACING +
             blocks[1].height_for(inner) + STATS_SPACING + line_height(_font(TEXT_SIZE)) +
             2 * PADDING + GAP;
    }
    case SheetRow::ListTitle:
      return PADDING + blocks[0].height_for(inner) + LIST_SPACING;
    case SheetRow::ListEmpty:
      return blocks[0].height_for(inner) + PADDING + GAP;
    case SheetRow::ListItem: {
      const int frame = CharacterView::SLOT_SIDE + 2 * FRAME_MARGIN;
      const int texts = line_height(_font(TEXT_SIZE)) + line_height(_font(MUTED_SIZE));
      // The last item also closes the card, so it carries the bottom padding and the gap to what
      // follows; the others carry only the spacing to the next item.
      return std::max(frame, texts) + (laid.row.last ? PADDING + GAP : LIST_SPACING);
    }
  }
  return 0;
}

int SheetPainter::height(int index, int width) {
  return _laid(index, width).height;
}

// Both lines of an entry share one room: the width less the padding, the frame and, if there is a
// quantity, its own width and a space. The quantity itself is never cut.
void SheetPainter::_elide_entry(Laid& laid, int width) const {
  if (laid.row.kind != SheetRow::ListItem) return;
  const QFont text = _font(TEXT_SIZE);
  const QFont small = _font(MUTED_SIZE);
  const QFontMetrics text_metrics(text);
  const QFontMetrics small_metrics(small);
  const int frame = CharacterView::SLOT_SIDE + 2 * FRAME_MARGIN;
  int room = width - 2 * PADDING - frame - ITEM_SPACING;
  laid.quantity = QStaticText();
  if (!laid.entry.quantity.isEmpty()) {
    laid.quantity = shaped_plain(laid.entry.quantity, text);
    room -= text_metrics.horizontalAdvance(laid.entry.quantity) + ITEM_SPACING;
  }
  // A long quantity in a narrow list can push the room below zero.
  room = std::max(0, room);
  laid.name = shaped_plain(text_metrics.elidedText(laid.entry.name, Qt::ElideRight, room), text);
  laid.sub = shaped_plain(small_metrics.elidedText(laid.entry.sub, Qt::ElideRight, room), small);
}

// Numbers the server sends may be as long as a 64-bit number gets: each text is cut with "…"
// to the room it has, so none runs over its neighbour or out of its cell.
void SheetPainter::_fit_bars(Laid& laid, int width) const {
  if (laid.row.kind != SheetRow::Bars) return;
  const QFont caption_font = _font(MUTED_SIZE);
  const QFont text_font = _font(TEXT_SIZE);
  const int inner = std::max(1, width - 2 * PADDING);
  // Runs again for each new width, so the texts of the old width go first. Every bar then adds its
  // caption and its text: bar i is found at 2i and 2i + 1 in _paint_bars.
  laid.statics.clear();
  for (const SheetSummary::Bar& bar : _summary.bars) {
    const int caption = QFontMetrics(caption_font).horizontalAdvance(bar.caption);
    laid.statics.push_back(shaped_plain(bar.caption, caption_font));
    // The caption stays whole and the text gets what is left of the line.
    laid.statics.push_back(fitted(bar.text, text_font, inner - caption - ITEM_SPACING));
  }
}

void SheetPainter::_fit_stats(Laid& laid, int width) const {
  if (laid.row.kind != SheetRow::Stats) return;
  const QFont caption_font = _font(MUTED_SIZE);
  const QFont text_font = _font(TEXT_SIZE);
  const int inner = std::max(1, width - 2 * PADDING);
  const int cell = _cell_width(inner) - 2 * CharacterView::CELL_MARGIN;
  // The order is all captions, all values, money, weight. With six stats the captions are 0–5, the
  // values 6–11, money 12 and weight 13. _paint_stats derives these positions from the number of
  // values, so there must be exactly as many captions.
  laid.statics.clear();
  for (const QString& caption : _summary.stat_captions)
    laid.statics.push_back(fitted(caption, caption_font, cell));
  for (const QString& value : _summary.stat_values)
    laid.statics.push_back(fitted(value, text_font, cell));
  // Money on the left, weight on the right: a text that fits half the row keeps it whole and
  // leaves the rest to the other.
  const QFontMetrics metrics(text_font);
  const int room = inner - ITEM_SPACING;
  const int zeny = metrics.horizontalAdvance(_summary.zeny);
  const int weight = metrics.horizontalAdvance(_summary.weight);
  int zeny_room = room / 2;
  int weight_room = room - room / 2;
  // With a room of 400: widths 150 and 200 both stay whole; 120 and 350 become 120 and 280; 350
  // and 100 become 300 and 100; 300 and 300 become 200 each. An odd room gives its spare pixel to
  // the weight.
  if (zeny + weight <= room) {
    zeny_room = zeny;
    weight_room = weight;
  } else if (zeny <= room / 2) {
    zeny_room = zeny;
    weight_room = room - zeny;
  } else if (weight <= room - room / 2) {
    weight_room = weight;
    zeny_room = room - weight;
  }
  laid.statics.push_back(fitted(_summary.zeny, text_font, zeny_room));
  laid.statics.push_back(fitted(_summary.weight, text_font, weight_room));
}

QString SheetPainter::fit(const QString& text, const QFont& font, int room) {
  const QFontMetrics metrics(font);
  // What fits stays whole: the eliding measures otherwise (an emoji from a fallback font)
  // and would cut a text that has exactly its own width.
  if (metrics.horizontalAdvance(text) <= room) return text;
  // Callers subtract neighbours and spacing from the width, so the room can arrive negative.
  return metrics.elidedText(text, Qt::ElideRight, std::max(0, room));
}

// Whole pixels only: three columns with a spacing of 10 in 600 would be (600 − 20) / 3 = 193 each,
// leaving one pixel free at the right.
int SheetPainter::_cell_width(int inner) {
  const int columns = CharacterView::GRID_COLUMNS;
  return (inner - (columns - 1) * CharacterView::GRID_SPACING) / columns;
}

// A list's card is spread over several rows: the title rounds the top, the items between are plain
// strips, and the last item or the empty-list line rounds the bottom. The other cards are one row
// each and round both ends.
void SheetPainter::_paint_card(QPainter& painter, const Laid& laid, const QSize& size) const {
  const SheetRow::Kind kind = laid.row.kind;
  if (kind == SheetRow::Loading) return;
  const QRect all(QPoint(0, 0), size);
  const bool gap_below =
      kind != SheetRow::ListTitle && (kind != SheetRow::ListItem || laid.row.last);
  const QRect card = gap_below ? all.adjusted(0, 0, 0, -GAP) : all;
  // A strip of a longer card has square ends where it meets the strips above and below.
  const bool round_top = kind != SheetRow::ListItem && kind != SheetRow::ListEmpty;
  const bool round_bottom = gap_below;
  // A square end is made by drawing the shape RADIUS further out, so its corners fall outside the
  // clip. With a radius of 20, a middle strip 100 high is drawn from −20 to 120 and shows only 0
  // to 100.
  const QRect drawn = card.adjusted(0, round_top ? 0 : -RADIUS, 0, round_bottom ? 0 : RADIUS);
  painter.save();
  // Intersecting keeps whatever clip the painter already has; the restore below lifts this one
  // before the row's content is drawn.
  painter.setClipRect(card, Qt::IntersectClip);
  painter.setPen(Qt::NoPen);
  painter.setBrush(_look.card);
  painter.drawRoundedRect(drawn, RADIUS, RADIUS);
  painter.restore();
}

// Moves the origin to the row's corner so the methods below work from (0, 0). The shift, pen,
// brush and font are not put back, so a caller that goes on painting needs its own save and
// restore.
void SheetPainter::paint(QPainter& painter, const QRect& rect, int index, int) {
  Laid& laid = _laid(index, rect.width());
  const QSize size = rect.size();
  painter.translate(rect.topLeft());
  painter.setRenderHint(QPainter::Antialiasing);
  _paint_card(painter, laid, size);
  switch (laid.row.kind) {
    case SheetRow::Loading:
      laid.blocks[0].draw(painter, QPointF(0, 0), _look.muted);
      break;
    case SheetRow::Header:
      _paint_header(painter, laid, size);
      break;
    case SheetRow::Bars:
      _paint_bars(painter, laid, size);
      break;
    case SheetRow::Stats:
      _paint_stats(painter, laid, size);
      break;
    case SheetRow::ListTitle:
      laid.blocks[0].draw(painter, QPointF(PADDING, PADDING), _look.text);
      break;
    case SheetRow::ListEmpty:
      laid.blocks[0].draw(painter, QPointF(PADDING, 0), _look.muted);
      break;
    case SheetRow::ListItem:
      _paint_entry(painter, laid, size);
      break;
  }
}

void SheetPainter::_paint_header(QPainter& painter, Laid& laid, const QSize& size) {
  // Undoes the sum in _measure, leaving the taller of portrait and texts; the shorter one is then
  // centred against it.
  const int inner_height = size.height() - GAP - 2 * PADDING;
  const QRect portrait(PADDING, PADDING + (inner_height - CharacterView::PORTRAIT_HEIGHT) / 2,
                       CharacterView::PORTRAIT_WIDTH, CharacterView::PORTRAIT_HEIGHT);
  painter.setPen(Qt::NoPen);
  painter.setBrush(_look.frame);
  painter.drawRoundedRect(portrait, CharacterView::PORTRAIT_RADIUS, CharacterView::PORTRAIT_RADIUS);
  if (const QImage* picture = _picture(laid.picture); picture && !picture->isNull()) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setClipRect(portrait, Qt::IntersectClip);
    const QRect room =
        portrait.adjusted(0, CharacterView::PORTRAIT_INSET, 0, -CharacterView::PORTRAIT_INSET);
    painter.drawImage(fit_picture(picture->size(), room), *picture);
    painter.restore();
  }
  // QRect::right() is the last pixel inside the rectangle, hence the + 1.
  const int left = portrait.right() + 1 + HEADER_SPACING;
  // Starting one spacing below zero cancels the extra one the loop adds: −6 + 150 + 4 × 6 = 168,
  // the same height _measure finds.
  int texts = -INFO_SPACING;
  for (const TextBlock& block : laid.blocks) texts += block.laid_height() + INFO_SPACING;
  int y = PADDING + (inner_height - texts) / 2;
  // One colour per header block, in the order _prepare builds them; a fifth block needs a fifth
  // colour.
  const QColor colors[] = {_look.text, _look.text, _look.muted, _look.muted};
  for (size_t i = 0; i < laid.blocks.size(); ++i) {
    laid.blocks[i].draw(painter, QPointF(left, y), colors[i]);
    y += laid.blocks[i].laid_height() + INFO_SPACING;
  }
}

void SheetPainter::_paint_bars(QPainter& painter, const Laid& laid, const QSize& size) const {
  const int head = _bar_head_height();
  const int inner = size.width() - 2 * PADDING;
  int y = PADDING;
  for (size_t i = 0; i < _summary.bars.size(); ++i) {
    const SheetSummary::Bar& bar = _summary.bars[i];
    const QStaticText& caption = laid.statics[2 * i];
    const QStaticText& text = laid.statics[2 * i + 1];
    // A static text is drawn in the painter's font: the one it was shaped and fitted in.
    painter.setPen(_look.muted);
    painter.setFont(_font(MUTED_SIZE));
    painter.drawStaticText(QPointF(PADDING, y + (head - caption.size().height()) / 2), caption);
    painter.setPen(_look.text);
    painter.setFont(_font(TEXT_SIZE));
    painter.drawStaticText(
        QPointF(PADDING + inner - text.size().width(), y + (head - text.size().height()) / 2),
        text);
    y += head + BAR_HEAD_SPACING;
    const QRect track(PADDING, y, inner, CharacterView::BAR_HEIGHT);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_look.frame);
    painter.drawRoundedRect(track, CharacterView::BAR_RADIUS, CharacterView::BAR_RADIUS);
    // A maximum of zero, or less, gives an empty track instead of a division by zero. The casts
    // keep the fraction that integer division would drop.
    const double share = bar.maximum > 0 ? double(bar.value) / double(bar.maximum) : 0.0;
    // Rounds to the nearest pixel: 50 of 200 on a track of 600 fills 150. A result of zero draws
    // nothing.
    const int filled = int(share * inner + 0.5);
    if (filled > 0) {
      painter.setBrush(_look.bar(bar.color_key));
      painter.drawRoundedRect(QRect(track.x(), track.y(), filled, track.height()),
                              CharacterView::BAR_RADIUS, CharacterView::BAR_RADIUS);
    }
    y += CharacterView::BAR_HEIGHT + BAR_SPACING;
  }
}

void SheetPainter::_paint_stats(QPainter& painter, Laid& laid, const QSize& size) const {
  const int inner = size.width() - 2 * PADDING;
  int y = PADDING;
  laid.blocks[0].draw(painter, QPointF(PADDING, y), _look.text);
  y += laid.blocks[0].laid_height() + STATS_SPACING;
  const int columns = CharacterView::GRID_COLUMNS;
  const int spacing = CharacterView::GRID_SPACING;
  const int cell_width = _cell_width(inner);
  const int cell_height = _cell_height();
  const int caption_height = line_height(_font(MUTED_SIZE));
  const size_t cells = _summary.stat_values.size();
  for (size_t i = 0; i < cells; ++i) {
    // Cells fill row by row: with three columns, index 4 lands in the second column of the second
    // row.
    const QRect cell(PADDING + int(i % columns) * (cell_width + spacing),
                     y + int(i / columns) * (cell_height + spacing), cell_width, cell_height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_look.frame);
    painter.drawRoundedRect(cell, CharacterView::CELL_RADIUS, CharacterView::CELL_RADIUS);
    const QStaticText& caption = laid.statics[i];
    const QStaticText& value = laid.statics[cells + i];
    const int top = cell.y() + CharacterView::CELL_MARGIN;
    painter.setPen(_look.muted);
    painter.setFont(_font(MUTED_SIZE));
    // For an even width QRect::center() falls one pixel short of the middle: a cell from 0 with
    // width 100 reports 49, so 1 is added.
    painter.drawStaticText(QPointF(cell.center().x() + 1 - caption.size().width() / 2, top),
                           caption);
    painter.setPen(_look.text);
    painter.setFont(_font(TEXT_SIZE));
    painter.drawStaticText(
        QPointF(cell.center().x() + 1 - value.size().width() / 2, top + caption_height), value);
  }
  // Steps over the full two-row grid even when fewer cells were drawn, as _measure reserved that
  // height.
  y += STAT_ROWS * cell_height + spacing + STATS_SPACING;
  laid.blocks[1].draw(painter, QPointF(PADDING, y), _look.muted);
  y += laid.blocks[1].laid_height() + STATS_SPACING;
  const QStaticText& zeny = laid.statics[2 * cells];
  const QStaticText& weight = laid.statics[2 * cells + 1];
  painter.setPen(_look.text);
  painter.setFont(_font(TEXT_SIZE));
  painter.drawStaticText(QPointF(PADDING, y), zeny);
  painter.drawStaticText(QPointF(PADDING + inner - weight.size().width(), y), weight);
}

void SheetPainter::_paint_entry(QPainter& painter, const Laid& laid, const QSize& size) {
  const int frame_side = CharacterView::SLOT_SIDE + 2 * FRAME_MARGIN;
  // Leaves out the space below the row, which is larger for the last item; otherwise its icon and
  // texts would sit lower than in the other rows.
  const int content = size.height() - (laid.row.last ? PADDING + GAP : LIST_SPACING);
  const QImage* picture = _picture(laid.picture);
  // Until the picture arrives a null image goes in, which paint_frame draws as the empty frame.
  ItemSlot::paint_frame(painter, QRect(PADDING, (content - frame_side) / 2, frame_side, frame_side),
                        _look.frame, picture ? *picture : QImage());
  const int name_height = line_height(_font(TEXT_SIZE));
  const int sub_height = line_height(_font(MUTED_SIZE));
  const int top = (content - name_height - sub_height) / 2;
  const int left = PADDING + frame_side + ITEM_SPACING;
  painter.setPen(_look.text);
  painter.setFont(_font(TEXT_SIZE));
  painter.drawStaticText(QPointF(left, top), laid.name);
  painter.setPen(_look.muted);
  painter.setFont(_font(MUTED_SIZE));
  painter.drawStaticText(QPointF(left, top + name_height), laid.sub);
  if (!laid.entry.quantity.isEmpty()) {
    painter.setPen(_look.text);
    painter.setFont(_font(TEXT_SIZE));
    // Set against the right padding, in the room _elide_entry kept free, and centred on the whole
    // row rather than on the name's line.
    painter.drawStaticText(
        QPointF(size.width() - PADDING - laid.quantity.size().width(), (content - name_height) / 2),
        laid.quantity);
  }
}

}  // namespace vorn

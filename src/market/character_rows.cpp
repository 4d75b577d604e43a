#include "market/character_rows.h"

#include <QPainter>
#include <QPointer>
#include <algorithm>

#include "kit/image_cache.h"
#include "kit/skins.h"
#include "market/character_items.h"
#include "market/character_view.h"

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
constexpr int STAT_ROWS = 2;

int line_height(const QFont& font) {
  return QFontMetrics(font).height();
}

// The picture scaled to fit box in proportion, centred.
QRect fitted(const QSize& picture, const QRect& box) {
  if (picture.isEmpty() || box.isEmpty()) return {};
  const QSize size = picture.scaled(box.size(), Qt::KeepAspectRatio);
  return QRect(box.x() + (box.width() - size.width()) / 2,
               box.y() + (box.height() - size.height()) / 2, size.width(), size.height());
}

QStaticText static_text(const QString& text, const QFont& font) {
  QStaticText out(text);
  out.setTextFormat(Qt::PlainText);
  out.prepare(QTransform(), font);
  return out;
}

}  // namespace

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

SheetRowWidget::SheetRowWidget(const SheetLook& look, QWidget* parent)
    : QWidget(parent), _look(look) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QFont SheetRowWidget::_font(int pixels) const {
  QFont f = font();
  f.setPixelSize(pixels);
  return f;
}

void SheetRowWidget::show_row(const SheetRow& row, const SheetSummary* summary,
                              const SheetEntry* entry) {
  _row = row;
  _summary = summary;
  _blocks.clear();
  _statics.clear();
  _elided_width = -1;
  _measured_width = -1;
  QString path;
  QStringList spoken;
  switch (row.kind) {
    case SheetRow::Header:
      _blocks = {TextBlock(summary->name, _font(NAME_SIZE)),
                 TextBlock(summary->job, _font(TEXT_SIZE)),
                 TextBlock(summary->levels, _font(MUTED_SIZE)),
                 TextBlock(summary->location, _font(MUTED_SIZE))};
      path = summary->portrait_path;
      spoken = {summary->name, summary->job, summary->levels, summary->location};
      break;
    case SheetRow::Bars:
      for (const SheetSummary::Bar& bar : summary->bars) {
        _statics.push_back(static_text(bar.caption, _font(MUTED_SIZE)));
        _statics.push_back(static_text(bar.text, _font(TEXT_SIZE)));
        spoken << bar.caption + " " + bar.text;
      }
      break;
    case SheetRow::Stats:
      _blocks = {TextBlock(summary->stats_title, _font(CharacterView::CARD_TITLE_SIZE)),
                 TextBlock(summary->points, _font(MUTED_SIZE))};
      spoken << summary->stats_title;
      for (const QString& caption : summary->stat_captions)
        _statics.push_back(static_text(caption, _font(MUTED_SIZE)));
      for (const QString& value : summary->stat_values)
        _statics.push_back(static_text(value, _font(TEXT_SIZE)));
      _statics.push_back(static_text(summary->zeny, _font(TEXT_SIZE)));
      _statics.push_back(static_text(summary->weight, _font(TEXT_SIZE)));
      for (size_t i = 0; i < summary->stat_values.size(); ++i)
        spoken << summary->stat_captions[i] + " " + summary->stat_values[i];
      spoken << summary->points << summary->zeny << summary->weight;
      break;
    case SheetRow::ListTitle:
      _blocks = {TextBlock(row.text, _font(CharacterView::CARD_TITLE_SIZE))};
      spoken << row.text;
      break;
    case SheetRow::Loading:
    case SheetRow::ListEmpty:
      _blocks = {TextBlock(row.text, _font(MUTED_SIZE))};
      spoken << row.text;
      break;
    case SheetRow::ListItem:
      _entry = entry ? *entry : SheetEntry();
      path = ImageCache::item_path(_entry.item_id);
      spoken << _entry.name << _entry.sub << _entry.quantity;
      break;
  }
  spoken.removeAll(QString());
  setAccessibleName(spoken.join('\n'));
  _fetch(path);
  if (width() > 0) _elide_entry(width());
  updateGeometry();
  update();
}

void SheetRowWidget::_fetch(const QString& path) {
  if (path == _picture_path) return;
  _picture_path = path;
  _picture = QImage();
  if (path.isEmpty()) return;
  QPointer<SheetRowWidget> self(this);
  ImageCache::fetch(path, this, [self, path](const QImage& image) {
    // A reused row may show another picture by now.
    if (!self || self->_picture_path != path) return;
    self->_picture = image;
    self->update();
  });
}

int SheetRowWidget::_bar_head_height() const {
  return std::max(line_height(_font(MUTED_SIZE)), line_height(_font(TEXT_SIZE)));
}

int SheetRowWidget::_cell_height() const {
  return 2 * CharacterView::CELL_MARGIN + line_height(_font(MUTED_SIZE)) +
         line_height(_font(TEXT_SIZE));
}

int SheetRowWidget::_measure(int width) const {
  const int inner = std::max(1, width - 2 * PADDING);
  switch (_row.kind) {
    case SheetRow::Loading:
      return _blocks[0].height_for(width);
    case SheetRow::Header: {
      const int column = std::max(1, inner - CharacterView::PORTRAIT_WIDTH - HEADER_SPACING);
      int texts = 0;
      for (TextBlock& block : _blocks) {
        if (texts > 0) texts += INFO_SPACING;
        texts += block.height_for(column);
      }
      return std::max(CharacterView::PORTRAIT_HEIGHT, texts) + 2 * PADDING + GAP;
    }
    case SheetRow::Bars: {
      const int bar = _bar_head_height() + BAR_HEAD_SPACING + CharacterView::BAR_HEIGHT;
      return 4 * bar + 3 * BAR_SPACING + 2 * PADDING + GAP;
    }
    case SheetRow::Stats: {
      const int grid = STAT_ROWS * _cell_height() + CharacterView::GRID_SPACING;
      return _blocks[0].height_for(inner) + STATS_SPACING + grid + STATS_SPACING +
             _blocks[1].height_for(inner) + STATS_SPACING + line_height(_font(TEXT_SIZE)) +
             2 * PADDING + GAP;
    }
    case SheetRow::ListTitle:
      return PADDING + _blocks[0].height_for(inner) + LIST_SPACING;
    case SheetRow::ListEmpty:
      return _blocks[0].height_for(inner) + PADDING + GAP;
    case SheetRow::ListItem: {
      const int frame = CharacterView::SLOT_SIDE + 2 * FRAME_MARGIN;
      const int texts = line_height(_font(TEXT_SIZE)) + line_height(_font(MUTED_SIZE));
      return std::max(frame, texts) + (_row.last ? PADDING + GAP : LIST_SPACING);
    }
  }
  return 0;
}

int SheetRowWidget::heightForWidth(int width) const {
  if (width == _measured_width) return _measured_height;
  const int height = _measure(width);
  // Text blocks keep one layout: lay the shown width out again after a question about another.
  if (this->width() > 0 && this->width() != width) _measure(this->width());
  _measured_width = width;
  _measured_height = height;
  return height;
}

QSize SheetRowWidget::sizeHint() const {
  const int w = width() > 0 ? width() : 1000;
  return QSize(w, heightForWidth(w));
}

void SheetRowWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _measure(width());  // laid out now, not in the paint
  _elide_entry(width());
}

void SheetRowWidget::_elide_entry(int width) {
  if (_row.kind != SheetRow::ListItem || width == _elided_width) return;
  _elided_width = width;
  const QFont text = _font(TEXT_SIZE);
  const QFont small = _font(MUTED_SIZE);
  const QFontMetrics text_metrics(text);
  const QFontMetrics small_metrics(small);
  const int frame = CharacterView::SLOT_SIDE + 2 * FRAME_MARGIN;
  int room = width - 2 * PADDING - frame - ITEM_SPACING;
  if (!_entry.quantity.isEmpty()) {
    _quantity = static_text(_entry.quantity, text);
    room -= text_metrics.horizontalAdvance(_entry.quantity) + ITEM_SPACING;
  } else {
    _quantity = QStaticText();
  }
  room = std::max(0, room);
  _name = static_text(text_metrics.elidedText(_entry.name, Qt::ElideRight, room), text);
  _sub = static_text(small_metrics.elidedText(_entry.sub, Qt::ElideRight, room), small);
}

QRect SheetRowWidget::_card_rect() const {
  switch (_row.kind) {
    case SheetRow::Loading:
      return {};
    case SheetRow::ListTitle:
      return rect();
    case SheetRow::ListItem:
      return _row.last ? rect().adjusted(0, 0, 0, -GAP) : rect();
    default:
      return rect().adjusted(0, 0, 0, -GAP);
  }
}

void SheetRowWidget::_paint_card(QPainter& painter) const {
  const QRect card = _card_rect();
  if (card.isEmpty()) return;
  // A strip of a longer card has square ends where it meets the strips above and below.
  const bool round_top = _row.kind != SheetRow::ListItem && _row.kind != SheetRow::ListEmpty;
  const bool round_bottom =
      _row.kind != SheetRow::ListTitle && (_row.kind != SheetRow::ListItem || _row.last);
  const QRect drawn = card.adjusted(0, round_top ? 0 : -RADIUS, 0, round_bottom ? 0 : RADIUS);
  painter.save();
  painter.setClipRect(card);
  painter.setPen(Qt::NoPen);
  painter.setBrush(_look.card);
  painter.drawRoundedRect(drawn, RADIUS, RADIUS);
  painter.restore();
}

void SheetRowWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  _paint_card(painter);
  const int inner = width() - 2 * PADDING;
  switch (_row.kind) {
    case SheetRow::Loading:
      _blocks[0].draw(painter, QPointF(0, 0), _look.muted);
      break;
    case SheetRow::Header:
      _paint_header(painter);
      break;
    case SheetRow::Bars:
      _paint_bars(painter);
      break;
    case SheetRow::Stats:
      _paint_stats(painter);
      break;
    case SheetRow::ListTitle:
      _blocks[0].draw(painter, QPointF(PADDING, PADDING), _look.text);
      break;
    case SheetRow::ListEmpty:
      _blocks[0].draw(painter, QPointF(PADDING, 0), _look.muted);
      break;
    case SheetRow::ListItem:
      Q_UNUSED(inner);
      _paint_entry(painter);
      break;
  }
}

void SheetRowWidget::_paint_header(QPainter& painter) const {
  const int inner_height = height() - GAP - 2 * PADDING;
  const QRect portrait(PADDING, PADDING + (inner_height - CharacterView::PORTRAIT_HEIGHT) / 2,
                       CharacterView::PORTRAIT_WIDTH, CharacterView::PORTRAIT_HEIGHT);
  painter.setPen(Qt::NoPen);
  painter.setBrush(_look.frame);
  painter.drawRoundedRect(portrait, CharacterView::PORTRAIT_RADIUS, CharacterView::PORTRAIT_RADIUS);
  if (!_picture.isNull()) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setClipRect(portrait);
    const QRect room =
        portrait.adjusted(0, CharacterView::PORTRAIT_INSET, 0, -CharacterView::PORTRAIT_INSET);
    painter.drawImage(fitted(_picture.size(), room), _picture);
    painter.restore();
  }
  const int left = portrait.right() + 1 + HEADER_SPACING;
  const int column = std::max(1, width() - PADDING - left);
  int texts = 0;
  for (TextBlock& block : _blocks) texts += block.height_for(column) + INFO_SPACING;
  texts -= INFO_SPACING;
  int y = PADDING + (inner_height - texts) / 2;
  const QColor colors[] = {_look.text, _look.text, _look.muted, _look.muted};
  for (size_t i = 0; i < _blocks.size(); ++i) {
    _blocks[i].draw(painter, QPointF(left, y), colors[i]);
    y += _blocks[i].height_for(column) + INFO_SPACING;
  }
}

void SheetRowWidget::_paint_bars(QPainter& painter) const {
  const int head = _bar_head_height();
  const int inner = width() - 2 * PADDING;
  int y = PADDING;
  for (size_t i = 0; i < _summary->bars.size(); ++i) {
    const SheetSummary::Bar& bar = _summary->bars[i];
    const QStaticText& caption = _statics[2 * i];
    const QStaticText& text = _statics[2 * i + 1];
    painter.setPen(_look.muted);
    painter.drawStaticText(QPointF(PADDING, y + (head - caption.size().height()) / 2), caption);
    painter.setPen(_look.text);
    painter.drawStaticText(
        QPointF(PADDING + inner - text.size().width(), y + (head - text.size().height()) / 2),
        text);
    y += head + BAR_HEAD_SPACING;
    const QRect track(PADDING, y, inner, CharacterView::BAR_HEIGHT);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_look.frame);
    painter.drawRoundedRect(track, CharacterView::BAR_RADIUS, CharacterView::BAR_RADIUS);
    const double share = bar.maximum > 0 ? double(bar.value) / double(bar.maximum) : 0.0;
    const int filled = int(share * inner + 0.5);
    if (filled > 0) {
      painter.setBrush(_look.bar(bar.color_key));
      painter.drawRoundedRect(QRect(track.x(), track.y(), filled, track.height()),
                              CharacterView::BAR_RADIUS, CharacterView::BAR_RADIUS);
    }
    y += CharacterView::BAR_HEIGHT + BAR_SPACING;
  }
}

void SheetRowWidget::_paint_stats(QPainter& painter) const {
  const int inner = width() - 2 * PADDING;
  int y = PADDING;
  _blocks[0].draw(painter, QPointF(PADDING, y), _look.text);
  y += _blocks[0].height_for(inner) + STATS_SPACING;
  const int columns = CharacterView::GRID_COLUMNS;
  const int spacing = CharacterView::GRID_SPACING;
  const int cell_width = (inner - (columns - 1) * spacing) / columns;
  const int cell_height = _cell_height();
  const int caption_height = line_height(_font(MUTED_SIZE));
  const size_t cells = _summary->stat_values.size();
  for (size_t i = 0; i < cells; ++i) {
    const QRect cell(PADDING + int(i % columns) * (cell_width + spacing),
                     y + int(i / columns) * (cell_height + spacing), cell_width, cell_height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_look.frame);
    painter.drawRoundedRect(cell, CharacterView::CELL_RADIUS, CharacterView::CELL_RADIUS);
    const QStaticText& caption = _statics[i];
    const QStaticText& value = _statics[cells + i];
    const int top = cell.y() + CharacterView::CELL_MARGIN;
    painter.setPen(_look.muted);
    painter.drawStaticText(QPointF(cell.center().x() + 1 - caption.size().width() / 2, top),
                           caption);
    painter.setPen(_look.text);
    painter.drawStaticText(
        QPointF(cell.center().x() + 1 - value.size().width() / 2, top + caption_height), value);
  }
  y += STAT_ROWS * cell_height + spacing + STATS_SPACING;
  _blocks[1].draw(painter, QPointF(PADDING, y), _look.muted);
  y += _blocks[1].height_for(inner) + STATS_SPACING;
  const QStaticText& zeny = _statics[2 * cells];
  const QStaticText& weight = _statics[2 * cells + 1];
  painter.setPen(_look.text);
  painter.drawStaticText(QPointF(PADDING, y), zeny);
  painter.drawStaticText(QPointF(PADDING + inner - weight.size().width(), y), weight);
}

void SheetRowWidget::_paint_entry(QPainter& painter) const {
  const int frame_side = CharacterView::SLOT_SIDE + 2 * FRAME_MARGIN;
  const int content = height() - (_row.last ? PADDING + GAP : LIST_SPACING);
  ItemSlot::paint_frame(painter, QRect(PADDING, (content - frame_side) / 2, frame_side, frame_side),
                        _look.frame, _picture);
  const int name_height = line_height(_font(TEXT_SIZE));
  const int sub_height = line_height(_font(MUTED_SIZE));
  const int top = (content - name_height - sub_height) / 2;
  const int left = PADDING + frame_side + ITEM_SPACING;
  painter.setPen(_look.text);
  painter.drawStaticText(QPointF(left, top), _name);
  painter.setPen(_look.muted);
  painter.drawStaticText(QPointF(left, top + name_height), _sub);
  if (!_entry.quantity.isEmpty()) {
    painter.setPen(_look.text);
    painter.drawStaticText(
        QPointF(width() - PADDING - _quantity.size().width(), (content - name_height) / 2),
        _quantity);
  }
}

}  // namespace vorn

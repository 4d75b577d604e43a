/*
 * Lays out, paints and describes the cards of a list: an optional picture, up to three text blocks
 * and a row of buttons. _laid() caches content and geometry per index, and height(), parts() and
 * paint() all go through it, so what is measured, pressed and drawn agrees. Content is kept until
 * forget(), which the owner has to call when its data changes. Part numbers link parts(), tap()
 * and paint(): buttons come first, the picture last.
 */
#include "kit/item_cards.h"

#include <QPainter>
#include <algorithm>

#include "kit/image_cache.h"
#include "kit/spoken.h"
#include "kit/widgets.h"
#include "platform/l.h"

namespace vorn {

namespace {

QFont sized(const QFont& base, int pixels) {
  QFont font = base;
  font.setPixelSize(pixels);
  return font;
}

}  // namespace

QRect fit_picture(const QSize& picture, const QRect& box) {
  if (picture.isEmpty() || box.isEmpty()) return {};
  // Scales up as well as down, keeping the proportions: a 48 by 24 picture in a 60 by 60 box
  // becomes 60 by 30 and starts 15 below the top.
  const QSize size = picture.scaled(box.size(), Qt::KeepAspectRatio);
  return QRect(box.x() + (box.width() - size.width()) / 2,
               box.y() + (box.height() - size.height()) / 2, size.width(), size.height());
}

ItemCards::ItemCards(const Skins& skin, QWidget* list, Look look, ContentOf content, Tap tap)
    : _list(list),
      _look(look),
      _content(std::move(content)),
      _tap(std::move(tap)),
      _card(skin.color("card")),
      _frame(skin.color("card_alt")),
      _text(skin.color("text")),
      _muted(skin.color("muted")),
      _accent(skin.color("accent")),
      _on_accent(skin.color("on_accent")) {}

void ItemCards::forget() {
  _laid_out.clear();
}

ItemCards::Laid& ItemCards::_laid(int index, int width) {
  Laid& laid = _laid_out[index];
  // A negative width marks an entry not filled yet. Content, fonts and labels are prepared once at
  // that point, while a changed width repeats only the layout below.
  if (laid.width < 0) {
    laid.content = _content ? _content(index) : Content();
    const QFont base = _list ? _list->font() : QFont();
    laid.title.set(laid.content.title, sized(base, TITLE_FONT_SIZE));
    laid.main.set(laid.content.main, sized(base, MAIN_FONT_SIZE));
    laid.muted.set(laid.content.muted, sized(base, MUTED_FONT_SIZE));
    for (const Button& b : laid.content.buttons) {
      // A text of one or two characters is an icon, drawn large as the factory's buttons do.
      const bool icon = Widgets::visible_length(b.text) <= Widgets::ICON_TEXT_MAX;
      laid.fonts.push_back(sized(base, icon ? Widgets::ICON_FONT_SIZE : Skins::FONT_SIZE));
      laid.labels.push_back(shaped_plain(b.text, laid.fonts.back()));
    }
  }
  if (laid.width != width) _lay_out(laid, width);
  return laid;
}

// Picture and buttons take their room first, the texts wrap in what is left between them, and the
// tallest of the three sets the height. With texts 50 high, a picture side of 64 and no buttons,
// the inner height is 64; the picture starts 32 above the middle and the texts 25 above it.
void ItemCards::_lay_out(Laid& laid, int width) const {
  laid.width = width;
  const Content& c = laid.content;
  int left = PADDING;
  int right = width - PADDING;
  const bool item = c.has_item && _look.item_side > 0;
  if (item) left += _look.item_side + _look.spacing;
  std::vector<int> widths;
  for (size_t k = 0; k < c.buttons.size(); ++k) {
    const int text = QFontMetrics(laid.fonts[k]).horizontalAdvance(c.buttons[k].text);
    // The lower bound makes the button of a single narrow symbol at least as wide as it is high.
    widths.push_back(std::max(Widgets::ROW_HEIGHT, text + 2 * BUTTON_PADDING));
    right -= widths.back() + _look.spacing;
  }
  // Wide buttons on a narrow card can use up the whole width; the texts still need a positive one
  // to wrap in.
  const int column = std::max(1, right - left);
  int texts = 0;
  for (TextBlock* block : {&laid.title, &laid.main, &laid.muted}) {
    if (block->empty()) continue;
    // Spacing is added between blocks that have text, so an empty one leaves no gap. paint() steps
    // down by the same rule and must stay in line with this.
    if (texts > 0) texts += LINE_SPACING;
    texts += block->height_for(column);
  }
  int inner = texts;
  if (item) inner = std::max(inner, _look.item_side);
  if (!widths.empty()) inner = std::max(inner, Widgets::ROW_HEIGHT);
  laid.height = inner + 2 * PADDING;
  const int middle = laid.height / 2;
  laid.item = item ? QRect(PADDING, middle - _look.item_side / 2, _look.item_side, _look.item_side)
                   : QRect();
  laid.column = QRect(left, middle - texts / 2, column, texts);
  laid.buttons.assign(widths.size(), QRect());
  int x = width - PADDING;
  // Placed from the right edge inwards, so the last button ends at the padding while the indices
  // still match the content's order.
  for (size_t k = widths.size(); k-- > 0;) {
    x -= widths[k];
    laid.buttons[k] = QRect(x, middle - Widgets::ROW_HEIGHT / 2, widths[k], Widgets::ROW_HEIGHT);
    x -= _look.spacing;
  }
}

int ItemCards::height(int index, int width) {
  return _laid(index, width).height;
}

// The order of the result is what tap() decodes: with two buttons, parts 0 and 1 are the buttons
// and part 2 is the picture, if the card shows one.
std::vector<RowPart> ItemCards::parts(int index, const QSize& size) {
  const Laid& laid = _laid(index, size.width());
  std::vector<RowPart> out;
  for (size_t k = 0; k < laid.buttons.size(); ++k) {
    const Button& button = laid.content.buttons[k];
    const QString& text = button.text;
    // A symbol alone ("☆", "›", "✕") says little: a reader hears which card it acts on too.
    const bool icon = Widgets::visible_length(text) <= Widgets::ICON_TEXT_MAX;
    const QString said = !button.spoken.isEmpty() ? button.spoken
                         : icon                   ? text + " " + laid.content.title
                                                  : text;
    out.push_back({laid.buttons[k], spoken_text(said)});
  }
  if (!laid.item.isEmpty())
    out.push_back(
        {laid.item, spoken_text(QString(L::t("Подробнее: %s")).replace("%s", laid.content.title))});
  return out;
}

void ItemCards::tap(int index, int part) {
  if (part < 0 || !_tap) return;
  const auto it = _laid_out.constFind(index);
  // A part number has meaning only against the layout it came from, so a tap on a card not laid
  // out since forget() is ignored.
  if (it == _laid_out.cend()) return;
  const int buttons = int(it->content.buttons.size());
  if (part < buttons)
    _tap(index, part);
  else if (part == buttons && !it->item.isEmpty())
    _tap(index, PICTURE);
}

// Uses the cached content where there is some, else asks for it without storing it, so that
// reading the text or key of a card does not lay it out.
ItemCards::Content ItemCards::_content_now(int index) const {
  const auto it = _laid_out.constFind(index);
  return it != _laid_out.cend() ? it->content : _content ? _content(index) : Content();
}

QString ItemCards::key(int index) {
  return _content_now(index).key;
}

QString ItemCards::text(int index) {
  const Content content = _content_now(index);
  QStringList lines;
  for (const QString& line : {content.title, content.main, content.muted})
    if (!line.isEmpty()) lines << line;
  return lines.join('\n');
}

const QImage* ItemCards::_picture(qint64 item_id) {
  const auto it = _pictures.constFind(item_id);
  if (it != _pictures.cend()) return &it.value();
  if (!_asked.contains(item_id) && _list) {
    // Marked before the fetch, so repeated paints ask once per item, even if the picture never
    // comes. The callback may run inside fetch(); null is still returned then, and the requested
    // update draws the picture in the next paint.
    _asked.insert(item_id);
    QPointer<QWidget> list = _list;
    // The list owns this painter: a picture that comes after the list is gone is dropped.
    ImageCache::fetch(ImageCache::item_path(item_id), _list,
                      [this, list, item_id](const QImage& image) {
                        if (!list) return;
                        _pictures.insert(item_id, image);
                        list->update();
                      });
  }
  return nullptr;
}

void ItemCards::paint(QPainter& painter, const QRect& rect, int index, int pressed) {
  const Laid& laid = _laid(index, rect.width());
  // The layout counts from the card's own corner, so the painter is moved there. It is not
  // restored here: a caller that goes on painting with it must save and restore it around the
  // call.
  painter.translate(rect.topLeft());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(_card);
  painter.drawRoundedRect(QRect(QPoint(0, 0), rect.size()), RADIUS, RADIUS);

  if (!laid.item.isEmpty()) {
    painter.setBrush(_frame);
    painter.drawRoundedRect(laid.item, ITEM_RADIUS, ITEM_RADIUS);
    if (const QImage* picture = _picture(laid.content.item_id); picture && !picture->isNull()) {
      // Without smoothing, the pixels of a small icon keep hard edges when it is enlarged.
      painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
      const QRect room = laid.item.adjusted(ITEM_MARGIN, ITEM_MARGIN, -ITEM_MARGIN, -ITEM_MARGIN);
      painter.drawImage(fit_picture(picture->size(), room), *picture);
    }
  }

  int y = laid.column.top();
  const std::pair<const TextBlock*, QColor> lines[] = {
      {&laid.title, _text}, {&laid.main, _accent}, {&laid.muted, _muted}};
  for (const auto& [block, color] : lines) {
    if (block->empty()) continue;
    block->draw(painter, QPointF(laid.column.left(), y), color);
    y += block->laid_height() + LINE_SPACING;
  }

  for (size_t k = 0; k < laid.buttons.size(); ++k) {
    const bool accent = laid.content.buttons[k].accent;
    // The picture's part number is one past the last button, so pressing the picture highlights no
    // button.
    const bool down = pressed == int(k);
    QColor fill = accent ? _accent : QColor(Qt::transparent);
    QColor ink = accent ? _on_accent : _muted;
    if (down) {
      fill = accent ? Skins::pressed(_accent) : Skins::with_alpha(_accent, 0.12);
      if (!accent) ink = _accent;
    }
    // A plain button that is not pressed has a transparent fill, so just its label is drawn.
    if (fill.alpha() > 0) {
      painter.setBrush(fill);
      painter.drawRoundedRect(laid.buttons[k], BUTTON_RADIUS, BUTTON_RADIUS);
    }
    const QStaticText& label = laid.labels[k];
    const QSizeF size = label.size();
    painter.setFont(laid.fonts[k]);
    painter.setPen(ink);
    // QRect's centre is a whole number that falls short of the true middle for even sizes: a
    // button from 0 with width 40 gives 19, and adding 1 gives the middle, 20.
    painter.drawStaticText(QPointF(laid.buttons[k].center().x() + 1 - size.width() / 2,
                                   laid.buttons[k].center().y() + 1 - size.height() / 2),
                           label);
  }
}

}  // namespace vorn

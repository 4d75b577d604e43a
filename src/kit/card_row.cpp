/*
 * Paints a card row with its buttons and handles presses on its parts itself. show_content()
 * stores the content, shapes the texts and drops the old layout; _geometry() then computes the
 * rectangles for a width and keeps them. Painting, hit-testing, size hints and accessibility
 * rectangles all read that one layout, so a part is pressed where it is drawn. The mouse handlers
 * carry one pressed part from press to release and end in a signal. The item's picture may come
 * later than the content, and it is matched by item id before it is shown.
 */
#include "kit/card_row.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>

#include "kit/image_cache.h"
#include "kit/widgets.h"

namespace vorn {

namespace {

// Sizes are set in pixels, so the base font's own point or pixel size has no effect on the result.
QFont sized(const QFont& base, int pixels) {
  QFont font = base;
  font.setPixelSize(pixels);
  return font;
}

// The picture scaled to fit box in proportion, centred.
QRect fitted(const QSize& picture, const QRect& box) {
  // With no picture or no room there is nothing to scale, and the null rectangle stands for that.
  // Otherwise a 32 x 16 picture in an 80 x 80 box becomes 80 x 40 and starts 20 pixels below the
  // box's top.
  if (picture.isEmpty() || box.isEmpty()) return {};
  const QSize size = picture.scaled(box.size(), Qt::KeepAspectRatio);
  return QRect(box.x() + (box.width() - size.width()) / 2,
               box.y() + (box.height() - size.height()) / 2, size.width(), size.height());
}

}  // namespace

// ---- Accessibility: one push button per pressable part -----------------------------------

class CardPartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  // Stores just the row and the part number, so name, rectangle and state are read from the row
  // whenever they are asked for. The row is held by a QPointer because an interface can be asked
  // after its row is gone.
  CardPartAccessible(CardRow* row, int part) : _row(row), _part(part) {}

  // A part can vanish while its interface stays registered, for instance when a reused row is
  // refilled with fewer buttons. The item part is tested first because its number is -1 and is no
  // index into the buttons.
  bool isValid() const override {
    return _row && (_part == CardRow::ITEM_PART ? _row->_content.has_item
                                                : size_t(_part) < _row->_content.buttons.size());
  }
  // A part has no QObject behind it, so Qt cannot tie the interface's life to one;
  // ~CardRowAccessible() deletes it by id instead.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return _row ? _row->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return _row ? QAccessible::queryAccessibleInterface(_row) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    if (!isValid() || t != QAccessible::Name) return {};
    return _part == CardRow::ITEM_PART ? _row->_content.title
                                       : _row->_content.buttons[size_t(_part)].text;
  }
  void setText(QAccessible::Text, const QString&) override {}
  // Accessibility wants screen coordinates while the layout is in the row's own, hence the mapping
  // of the corner; the size stays as it is.
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect local = _row->_part_rect(_part);
    return QRect(_row->mapToGlobal(local.topLeft()), local.size());
  }
  QAccessible::Role role() const override { return QAccessible::Button; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.invisible = !_row || !_row->isVisible();
    s.pressed = _row && _row->_pressed == _part;
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  // Emits the same signals as a finished mouse click, so a handler need not know which way the
  // press came. Nothing is read after the emit, as the handler may delete the row and this
  // interface with it.
  void doAction(const QString& name) override {
    if (!isValid() || name != pressAction()) return;
    if (_part == CardRow::ITEM_PART)
      emit _row->item_pressed();
    else
      emit _row->button_pressed(_part);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<CardRow> _row;
  int _part;
};

// Presents the row as a list item whose children are its pressable parts, made when first asked
// for.
class CardRowAccessible : public QAccessibleWidget {
 public:
  explicit CardRowAccessible(CardRow* row) : QAccessibleWidget(row, QAccessible::ListItem) {}
  ~CardRowAccessible() override {
    for (const QAccessible::Id id : std::as_const(_parts))
      QAccessible::deleteAccessibleInterface(id);
  }

  // The name is the non-empty texts on lines of their own, in the order they are painted. Button
  // texts are left out, since the parts carry them as their names.
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name) return QAccessibleWidget::text(t);
    const CardRow::Content& c = row()->_content;
    QStringList lines;
    for (const QString& line : {c.title, c.main, c.muted})
      if (!line.isEmpty()) lines << line;
    return lines.join('\n');
  }
  int childCount() const override { return int(_part_list().size()); }
  // The index counts the parts present, which is not the part number: with an item shown, index 0
  // is the item (-1) and index 1 is button 0. An interface is registered once per part and found
  // again by its id, so repeated calls give the same pointer.
  QAccessibleInterface* child(int index) const override {
    const std::vector<int> parts = _part_list();
    if (index < 0 || size_t(index) >= parts.size()) return nullptr;
    const int part = parts[size_t(index)];
    auto it = _parts.find(part);
    if (it == _parts.end())
      it = _parts.insert(
          part, QAccessible::registerAccessibleInterface(new CardPartAccessible(row(), part)));
    return QAccessible::accessibleInterface(it.value());
  }
  // Compares pointers, which works because child() returns the registered interface again instead
  // of a new one.
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (int i = 0; i < childCount(); ++i)
      if (this->child(i) == child) return i;
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const int part = row()->_part_at(row()->mapFromGlobal(QPoint(x, y)));
    const std::vector<int> parts = _part_list();
    const auto it = std::find(parts.begin(), parts.end(), part);
    return it == parts.end() ? nullptr : child(int(it - parts.begin()));
  }

 private:
  CardRow* row() const { return static_cast<CardRow*>(widget()); }
  // The item comes before the buttons, which matches their order from left to right in the row.
  std::vector<int> _part_list() const {
    std::vector<int> parts;
    if (row()->_content.has_item) parts.push_back(CardRow::ITEM_PART);
    for (size_t k = 0; k < row()->_content.buttons.size(); ++k) parts.push_back(int(k));
    return parts;
  }
  // Keyed by part number and not by child index, because the index of a button shifts when the
  // item appears or goes. Mutable, as child() is const and fills it.
  mutable QHash<int, QAccessible::Id> _parts;
};

namespace {

// Returning null for other objects lets Qt go on to its other factories.
QAccessibleInterface* card_row_accessible(const QString&, QObject* object) {
  if (auto* row = qobject_cast<CardRow*>(object)) return new CardRowAccessible(row);
  return nullptr;
}

}  // namespace

// ---- The row -------------------------------------------------------------------------------

CardRow::CardRow(const Skins& skin, int item_side, int spacing, QWidget* parent)
    : QWidget(parent),
      _item_side(item_side),
      _spacing(spacing),
      _card(skin.color("card")),
      _frame(skin.color("card_alt")),
      _text(skin.color("text")),
      _muted(skin.color("muted")),
      _accent(skin.color("accent")),
      _on_accent(skin.color("on_accent")) {
  // The static's initialiser runs once, with the first row made, so later rows do not install the
  // factory again.
  static const bool installed = [] {
    QAccessible::installFactory(card_row_accessible);
    return true;
  }();
  Q_UNUSED(installed);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// Can be called again and again on one row to reuse it for other content. The texts, the layout
// and the press are reset here; the picture is kept when the item stays the same.
void CardRow::show_content(const Content& content) {
  _content = content;
  _title.set(content.title, sized(font(), TITLE_FONT_SIZE));
  _main.set(content.main, sized(font(), MAIN_FONT_SIZE));
  _muted_line.set(content.muted, sized(font(), MUTED_FONT_SIZE));
  _button_texts.clear();
  _button_fonts.clear();
  for (const Button& b : content.buttons) {
    // A text of one or two characters is an icon, drawn large as the factory's buttons do.
    const bool icon = Widgets::visible_length(b.text) <= Widgets::ICON_TEXT_MAX;
    _button_fonts.push_back(sized(font(), icon ? Widgets::ICON_FONT_SIZE : Skins::FONT_SIZE));
    // Plain text keeps a label holding markup characters from being read as rich text. Preparing
    // it with the font used in paintEvent() does the shaping here, ahead of the first paint.
    QStaticText text(b.text);
    text.setTextFormat(Qt::PlainText);
    text.prepare(QTransform(), _button_fonts.back());
    _button_texts.push_back(text);
  }
  // A part number may mean another button in the new content, so a press begun on the old one must
  // not end as a click.
  _pressed = NO_PART;
  // A width of -1 matches no real width, so _geometry() computes again even when the row keeps its
  // width.
  _laid_out.width = -1;
  if (!content.has_item) {
    _picture_id = -1;
    _picture = QImage();
  } else if (content.item_id != _picture_id) {
    _fetch_picture();
  }
  updateGeometry();
  update();
}

void CardRow::_fetch_picture() {
  const qint64 id = _content.item_id;
  // The id is recorded and the old picture dropped before fetching, because the callback compares
  // against this id and the former item's picture must not stand in for the new one.
  _picture_id = id;
  _picture = QImage();
  QPointer<CardRow> self(this);
  ImageCache::fetch(ImageCache::item_path(id), this, [self, id](const QImage& image) {
    // A reused row may show another item by now.
    if (!self || self->_picture_id != id) return;
    // The frame's size does not depend on the picture, so repainting the frame is enough and no
    // new layout is needed.
    self->_picture = image;
    self->update(self->item_rect());
  });
}

// A text 100 pixels wide gives 100 + 2 * 16 = 132, unless ROW_HEIGHT is larger; that minimum makes
// a short icon button as wide as it is high.
int CardRow::_button_width(int index) const {
  const QFontMetrics metrics(_button_fonts[size_t(index)]);
  const int text = metrics.horizontalAdvance(_content.buttons[size_t(index)].text);
  return std::max(Widgets::ROW_HEIGHT, text + 2 * BUTTON_PADDING);
}

// Keeps the layout of one width, and the returned reference is to that kept copy, so a call with
// another width overwrites what an earlier caller holds. Example: width 600, item side 96, spacing
// 16 and one button of 120 give left = 22 + 96 + 16 = 134 and right = 578 - 136 = 442, so the
// column is 308 wide and the button starts at 458.
const CardRow::Geometry& CardRow::_geometry(int width) const {
  if (_laid_out.width == width) return _laid_out;
  Geometry g;
  g.width = width;
  int left = PADDING;
  int right = width - PADDING;
  const bool item = _content.has_item && _item_side > 0;
  if (item) left += _item_side + _spacing;
  std::vector<int> widths;
  for (size_t k = 0; k < _content.buttons.size(); ++k) {
    widths.push_back(_button_width(int(k)));
    right -= widths.back() + _spacing;
  }
  // In a row too narrow for its parts the difference can be zero or negative; the texts are still
  // measured for a width of at least 1.
  const int column = std::max(1, right - left);
  int texts = 0;
  for (TextBlock* block : {&_title, &_main, &_muted_line}) {
    if (block->empty()) continue;
    if (texts > 0) texts += LINE_SPACING;
    texts += block->height_for(column);
  }
  // The tallest of texts, frame and buttons decides. Texts of 70 beside a frame of 96 give 96 + 44
  // = 140; the middle is 70 and the frame starts at 22, which is PADDING.
  int inner = texts;
  if (item) inner = std::max(inner, _item_side);
  if (!widths.empty()) inner = std::max(inner, Widgets::ROW_HEIGHT);
  g.height = inner + 2 * PADDING;
  const int middle = g.height / 2;
  if (item) g.item = QRect(PADDING, middle - _item_side / 2, _item_side, _item_side);
  g.column = QRect(left, middle - texts / 2, column, texts);
  int x = width - PADDING;
  std::vector<QRect> buttons(widths.size());
  // Placed from the right edge inwards, so the last button touches the padding and the order stays
  // that of the content. The test decrements after comparing, which ends the unsigned count at 0
  // without wrapping.
  for (size_t k = widths.size(); k-- > 0;) {
    x -= widths[k];
    buttons[k] = QRect(x, middle - Widgets::ROW_HEIGHT / 2, widths[k], Widgets::ROW_HEIGHT);
    x -= _spacing;
  }
  g.buttons = std::move(buttons);
  _laid_out = std::move(g);
  return _laid_out;
}

// Measuring replaces the kept layout, so the width shown is read first and laid out again
// afterwards. This matters for the text blocks too, as draw() is given no width. With -1 nothing
// was laid out yet and there is nothing to restore.
int CardRow::heightForWidth(int width) const {
  const int shown = _laid_out.width;
  const int height = _geometry(width).height;
  // Asked about another width: keep the layout of the width shown.
  if (shown >= 0 && shown != width) _geometry(shown);
  return height;
}

// The height belongs to the width returned with it; a row that has no width yet is measured at
// 600.
QSize CardRow::sizeHint() const {
  const int w = width() > 0 ? width() : 600;
  return QSize(w, heightForWidth(w));
}

QSize CardRow::minimumSizeHint() const {
  return QSize(0, 0);
}

QRect CardRow::item_rect() const {
  return _geometry(width()).item;
}

QRect CardRow::button_rect(int index) const {
  const Geometry& g = _geometry(width());
  return index >= 0 && size_t(index) < g.buttons.size() ? g.buttons[size_t(index)] : QRect();
}

// NO_PART reaches button_rect() as -2 and comes back as an empty rectangle, so callers need no
// special case for it.
QRect CardRow::_part_rect(int part) const {
  return part == ITEM_PART ? item_rect() : button_rect(part);
}

// Buttons are tested before the item, so they win where a very narrow row makes the two overlap.
int CardRow::_part_at(const QPoint& pos) const {
  const Geometry& g = _geometry(width());
  for (size_t k = 0; k < g.buttons.size(); ++k)
    if (g.buttons[k].contains(pos)) return int(k);
  if (g.item.contains(pos)) return ITEM_PART;
  return NO_PART;
}

void CardRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _geometry(width());  // lays the texts out now, not in the paint
}

void CardRow::paintEvent(QPaintEvent*) {
  const Geometry& g = _geometry(width());
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(_card);
  painter.drawRoundedRect(rect(), RADIUS, RADIUS);

  if (!g.item.isEmpty()) {
    painter.setBrush(_frame);
    painter.drawRoundedRect(g.item, ITEM_RADIUS, ITEM_RADIUS);
    if (!_picture.isNull()) {
      // Without smoothing an enlarged picture keeps hard pixel edges.
      painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
      const QRect room = g.item.adjusted(ITEM_MARGIN, ITEM_MARGIN, -ITEM_MARGIN, -ITEM_MARGIN);
      painter.drawImage(fitted(_picture.size(), room), _picture);
    }
  }

  int y = g.column.top();
  const std::pair<const TextBlock*, QColor> lines[] = {
      {&_title, _text}, {&_main, _accent}, {&_muted_line, _muted}};
  for (const auto& [block, color] : lines) {
    if (block->empty()) continue;
    block->draw(painter, QPointF(g.column.left(), y), color);
    // Has to ask for the same column width as _geometry() did, so that the steps between the lines
    // add up to the height reserved there.
    y += const_cast<TextBlock*>(block)->height_for(g.column.width()) + LINE_SPACING;
  }

  for (size_t k = 0; k < g.buttons.size(); ++k) {
    const bool accent = _content.buttons[k].accent;
    const bool down = _pressed == int(k);
    QColor fill = accent ? _accent : Qt::transparent;
    QColor ink = accent ? _on_accent : _muted;
    if (down) {
      fill = accent ? Skins::pressed(_accent) : Skins::with_alpha(_accent, 0.12);
      if (!accent) ink = _accent;
    }
    if (fill.alpha() > 0) {
      painter.setBrush(fill);
      painter.drawRoundedRect(g.buttons[k], BUTTON_RADIUS, BUTTON_RADIUS);
    }
    const QStaticText& text = _button_texts[k];
    const QSizeF size = text.size();
    painter.setFont(_button_fonts[k]);
    painter.setPen(ink);
    // QRect::center() rounds down: for x from 0 and a width of 60 it is 29, as the last pixel is
    // 59. Adding 1 gives the true middle, 30.
    painter.drawStaticText(QPointF(g.buttons[k].center().x() + 1 - size.width() / 2,
                                   g.buttons[k].center().y() + 1 - size.height() / 2),
                           text);
  }
}

// The old rectangle is taken before the change, so both the part let go and the part now pressed
// are repainted. For NO_PART the rectangle is empty and nothing is repainted.
void CardRow::_set_pressed(int part) {
  if (part == _pressed) return;
  const QRect before = _part_rect(_pressed);
  _pressed = part;
  update(before);
  update(_part_rect(_pressed));
}

void CardRow::mousePressEvent(QMouseEvent* event) {
  const int part =
      event->button() == Qt::LeftButton ? _part_at(event->position().toPoint()) : NO_PART;
  if (part == NO_PART) {
    // An ignored event goes on to the parent widget, which can then treat it as its own.
    event->ignore();
    return;
  }
  _press_pos = event->position().toPoint();
  _set_pressed(part);
  event->accept();
}

void CardRow::mouseMoveEvent(QMouseEvent* event) {
  // Once a press is given up the later moves end here and go to the parent; coming back over the
  // part does not press it again.
  if (_pressed == NO_PART) {
    event->ignore();
    return;
  }
  const QPoint pos = event->position().toPoint();
  // A drag scrolls the list: the press is given up.
  if ((pos - _press_pos).manhattanLength() >= QApplication::startDragDistance() ||
      !_part_rect(_pressed).contains(pos))
    _set_pressed(NO_PART);
}

void CardRow::mouseReleaseEvent(QMouseEvent* event) {
  // The part is copied because the next line clears it; the pressed look is gone before any
  // handler runs.
  const int part = _pressed;
  _set_pressed(NO_PART);
  if (part == NO_PART || event->button() != Qt::LeftButton ||
      !_part_rect(part).contains(event->position().toPoint())) {
    event->ignore();
    return;
  }
  event->accept();
  // Last: the handler may refill or delete this row.
  if (part == ITEM_PART)
    emit item_pressed();
  else
    emit button_pressed(part);
}

}  // namespace vorn

/*
 * Draws cards with avatars, wrapped texts, badges and buttons for the rows of a RowList, without a
 * widget per card. CardRows turns a row index into a Card, keeps it until it is told of a change,
 * and passes it to a CardPainter. There height(), parts() and draw() all go through _lay_out(), so
 * measured, pressed and painted places agree. Shaped texts and small drawings are cached, and
 * painters of the same look can share those caches. A head picture or a look that arrives later
 * calls _on_picture, which list() uses to repaint.
 */
#include "kit/card_rows.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "kit/avatar.h"
#include "kit/bidi_text.h"
#include "kit/cache_cost.h"
#include "kit/image_cache.h"
#include "kit/row_list.h"
#include "kit/spoken.h"
#include "kit/widgets.h"
#include "platform/l.h"

namespace vorn {

namespace {

// Used both for measuring in _badge_size() and for drawing in _draw_badge(), so the spaces are
// counted in the badge's width.
QString badge_text(int count) {
  return QStringLiteral(" %1 ").arg(count);
}

// Four bytes for a pixel; widening before the product keeps a large picture from overflowing int.
// A null pixmap counts 0.
qint64 picture_bytes(const QPixmap& pixmap) {
  return qint64(pixmap.width()) * pixmap.height() * 4;
}

// The part's name for a screen reader: what the button does for whom ("Написать Alice"), or
// the button and whom it is for.
QString part_name(const CardButton& button, const CardLine& line) {
  // The most specific wording wins: a ready phrase, then a translated pattern with the subject put
  // in, then the button's text followed by the line's title.
  if (!button.spoken.isEmpty()) return spoken_text(button.spoken);
  if (button.spoken_pattern) {
    QString said = L::t(button.spoken_pattern);
    // The placeholder is replaced by position and not by a formatting call, so a percent sign in a
    // name stays as it is. A pattern without the placeholder is spoken unchanged.
    const qsizetype at = said.indexOf(QLatin1String("%s"));
    if (at >= 0) said.replace(at, 2, visible_name(button.subject));
    return spoken_text(said);
  }
  return spoken_text(line.title.isEmpty() ? button.text
                                          : button.text + QLatin1Char(' ') + line.title);
}

constexpr int HEADLESS_KEPT = 300;

// The smallest rectangle holding every pixel of the image that is not the ground; empty when
// there is none.
QRect inked_part(const QImage& image, QRgb ground) {
  // The alpha byte is forced to full on both sides, so the comparison is about colour alone.
  const QRgb plain = ground | 0xff000000u;
  // The bounds start inverted, so the first differing pixel sets all four; right stays at -1 when
  // there is none. Columns 20 to 39 give a width of 20, since a QRect made from two points
  // includes both.
  int left = image.width(), right = -1, top = image.height(), bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    // Reading a row as QRgb needs a 32-bit image, which _paint_copied() provides with
    // Format_RGB32.
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if ((line[x] | 0xff000000u) == plain) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

// The caches named here are references into _kept, which keeps them alive, so _base and then _kept
// have to be initialised before them. With Keeping::Shared they are common to the painters of the
// same font and colours; otherwise this painter gets a set of its own.
CardPainter::CardPainter(const Skins& skin, std::function<void()> on_picture, Keeping keeping)
    : _text(skin.color("text")),
      _muted(skin.color("muted")),
      _card(skin.color("card")),
      _disc_fill(skin.color("card_alt")),
      _accent(skin.color("accent")),
      _on_accent(skin.color("on_accent")),
      _bg(skin.color("bg")),
      _base(QApplication::font()),
      _kept(keeping == Keeping::Shared ? _kept_for(skin, _base) : std::make_shared<Kept>()),
      _fonts(_kept->fonts),
      _heights(_kept->heights),
      _texts(_kept->texts),
      _strips(_kept->strips),
      _wraps(_kept->wraps),
      _advances(_kept->advances),
      _copies(_kept->copies),
      _discs(_kept->discs),
      _corner_pixmap(_kept->corner_pixmap),
      _grounded_corners(_kept->grounded_corners),
      _on_picture(std::move(on_picture)) {
  // _alive is the connection's context object: when it is destroyed the connection ends, and the
  // captured this is not called through it any more.
  QObject::connect(Avatar::looks(), &AvatarLooks::learned, &_alive, [this] { _looks_learned(); });
}

std::shared_ptr<CardPainter::Kept> CardPainter::_kept_for(const Skins& skin, const QFont& base) {
  // Keyed by every colour a painter draws with, so a skin's changed palette never meets
  // pictures drawn in the old one.
  QString look = base.key();
  for (const char* role : {"text", "muted", "card", "card_alt", "accent", "on_accent", "bg"})
    look += '|' + skin.color(role).name();
  // Weak pointers let the caches go with the last painter using them; the map alone does not keep
  // a look's pictures in memory.
  static QHash<QString, std::weak_ptr<Kept>> shared;
  if (std::shared_ptr<Kept> kept = shared.value(look).lock()) return kept;
  // Looks no painter uses any more are forgotten.
  for (auto it = shared.begin(); it != shared.end();) it = it->expired() ? shared.erase(it) : ++it;
  auto kept = std::make_shared<Kept>();
  shared.insert(look, kept);
  return kept;
}

// Checks the names that _head() found without a look. Those known by now leave the set, and one
// redraw is asked for however many they are; the paint that follows fetches their pictures.
// erase() returns the next entry, so the iterator is advanced by hand only for names that stay.
void CardPainter::_looks_learned() {
  bool any = false;
  for (auto it = _headless.begin(); it != _headless.end();) {
    if (Avatar::look_of(*it).is_null()) {
      ++it;
      continue;
    }
    it = _headless.erase(it);
    any = true;
  }
  if (any && _on_picture) _on_picture();
}

QSize CardPainter::_badge_size(int count) {
  return QSize(_advance(badge_text(count), BADGE_PX) + 2 * BADGE_PADDING,
               _text_height(BADGE_PX) + 2 * BADGE_PADDING);
}

int CardPainter::_button_px(const CardButton& button) {
  return Widgets::visible_length(button.text) <= Widgets::ICON_TEXT_MAX ? ICON_PX
                                                                        : Skins::FONT_SIZE;
}

// The minimum equals the button's height, so a button with a single short glyph comes out square.
int CardPainter::_button_width(const CardButton& button) {
  const int padding = button.accent ? ACCENT_PADDING : FLAT_PADDING;
  return std::max(BUTTON_SIDE, _advance(button.text, _button_px(button)) + 2 * padding);
}

// The texts' room depends on what avatar, buttons and badge leave over, so the line is laid out
// first in an area of no height, where _lay_out() stops after the widths. The tallest of a plain
// row, the avatar with its ring and the wrapped texts is the result.
int CardPainter::_line_height(const CardLine& line, int width) {
  int height = Widgets::ROW_HEIGHT;
  if (!line.avatar.isEmpty()) height = std::max(height, line.avatar_side + Avatar::RING_PX);
  const int room = _lay_out(line, QRect(0, 0, width, 0)).texts.width();
  return std::max(height, _texts_height(line, room));
}

// Counts wrapped lines and multiplies by the line height of their size: two title lines of 30 and
// one muted line of 26 give 86. An empty text takes no height.
int CardPainter::_texts_height(const CardLine& line, int width) {
  const int title = line.title.isEmpty() ? 0
                                         : int(wrapped(line.title, line.title_px, width).size()) *
                                               _text_height(line.title_px);
  const int muted = line.line.isEmpty()
                        ? 0
                        : int(wrapped(line.line, MUTED_PX, width).size()) * _text_height(MUTED_PX);
  return title + muted;
}

int CardPainter::_heading_height(const Card& card) {
  return card.heading.isEmpty() ? 0 : _text_height(card.heading_px);
}

// Must add up the same steps as draw() and parts(), or lines would be painted and pressed outside
// the row's height. The note adds its own height but is no block, so it brings no spacing with it.
int CardPainter::height(const Card& card, int width) {
  const int padding = card.framed ? PADDING : 0;
  int height = 2 * padding;
  if (!card.note.isEmpty())
    height +=
        int(std::ceil(_shaped(card.note, MUTED_PX, width - 2 * padding, true).size().height()));
  int blocks = 0;
  if (!card.heading.isEmpty()) {
    height += _heading_height(card);
    ++blocks;
  }
  for (const CardLine& line : card.lines) {
    height += _line_height(line, width - 2 * padding);
    ++blocks;
  }
  // Spacing goes between blocks: a heading and three lines are four blocks with three gaps. A card
  // with just a note has no block, and without the lower bound it would lose one spacing.
  return height + std::max(0, blocks - 1) * card.spacing;
}

// Takes space from both ends and leaves the rest to the texts: avatar or mark at the left, buttons
// from the last to the first at the right, then the badge. In an area 400 wide starting at 0, a
// button of 90 covers 310 to 399 and whatever comes next ends GAP before 310.
CardPainter::LineGeometry CardPainter::_lay_out(const CardLine& line, const QRect& area) {
  LineGeometry g;
  int left = area.left();
  // QRect::right() is the last column inside the area; one more gives the exclusive edge from
  // which widths can be subtracted.
  int right = area.right() + 1;
  const int middle = area.center().y();
  // An avatar takes the place of the mark: a line that has both shows the avatar.
  if (!line.avatar.isEmpty()) {
    const int side = line.avatar_side + Avatar::RING_PX;
    g.avatar = QRect(left, middle - side / 2, side, side);
    left += side + GAP;
  } else if (line.mark.isValid()) {
    const int width = _advance(QStringLiteral("●"), MARK_PX);
    g.mark = QRect(left, area.top(), width, area.height());
    left += width + GAP;
  }
  g.buttons.resize(line.buttons.size());
  for (int i = int(line.buttons.size()) - 1; i >= 0; --i) {
    const int width = _button_width(line.buttons[size_t(i)]);
    right -= width;
    g.buttons[size_t(i)] = QRect(right, middle - BUTTON_SIDE / 2, width, BUTTON_SIDE);
    right -= GAP;
  }
  if (line.badge > 0) {
    const QSize size = _badge_size(line.badge);
    right -= size.width();
    g.badge = QRect(QPoint(right, middle - size.height() / 2), size);
    right -= GAP;
  }
  // Kept at 1 or more, because buttons and a badge can use up a narrow line and the wrapping below
  // needs a positive width.
  g.texts = QRect(left, area.top(), std::max(1, right - left), area.height());
  if (area.height() == 0) return g;  // measuring only
  const QRect& texts = g.texts;
  // A lone text gets the whole area; with both present, the split depends on whether either of
  // them wraps in this width.
  if (line.title.isEmpty() || line.line.isEmpty()) {
    (line.title.isEmpty() ? g.line : g.title) = texts;
  } else if (wrapped(line.title, line.title_px, texts.width()).size() == 1 &&
             wrapped(line.line, MUTED_PX, texts.width()).size() == 1) {
    // As two labels in a column share it: each text in the middle of its half.
    g.title = QRect(texts.left(), texts.top(), texts.width(), texts.height() / 2);
    g.line =
        QRect(texts.left(), g.title.bottom() + 1, texts.width(), texts.height() - g.title.height());
  } else {
    // Wrapped: the title's lines over the muted ones, together in the middle.
    const int title =
        int(wrapped(line.title, line.title_px, texts.width()).size()) * _text_height(line.title_px);
    // In an area 100 high, a title of 60 and a muted text of 26 make 86, so the title starts 7
    // below the top and the muted lines at 67.
    const int top = texts.top() + (texts.height() - _texts_height(line, texts.width())) / 2;
    g.title = QRect(texts.left(), top, texts.width(), title);
    g.line =
        QRect(texts.left(), top + title, texts.width(), _texts_height(line, texts.width()) - title);
  }
  return g;
}

// Numbers the buttons through the whole card, line after line: after a line with two buttons, the
// first button of the next line is part 2. draw() and tap() count in the same order, so a change
// here has to be made in all three. The rectangles are relative to the row's top left corner.
std::vector<RowPart> CardPainter::parts(const Card& card, const QSize& size) {
  std::vector<RowPart> out;
  const int padding = card.framed ? PADDING : 0;
  int top = padding + _heading_height(card) + (card.heading.isEmpty() ? 0 : card.spacing);
  for (const CardLine& line : card.lines) {
    const int width = size.width() - 2 * padding;
    const QRect area(padding, top, width, _line_height(line, width));
    const LineGeometry g = _lay_out(line, area);
    for (size_t b = 0; b < line.buttons.size(); ++b)
      out.push_back({g.buttons[b], part_name(line.buttons[b], line), line.buttons[b].object_name});
    top += area.height() + card.spacing;
  }
  return out;
}

void CardPainter::prepare(const Card& card, const QSize& size) {
  // The texts shaped (and cut to their room) as measuring and drawing will ask for them, and
  // the avatars' pictures asked for.
  height(card, size.width());
  const int padding = card.framed ? PADDING : 0;
  const int width = size.width() - 2 * padding;
  for (const CardLine& line : card.lines) {
    if (!line.avatar.isEmpty()) _head(line.avatar, line.avatar_side);
    // Laid out at the origin instead of its place in the card, as shaping depends on the widths,
    // and these are the ones draw() will get for a row of this size.
    const LineGeometry g = _lay_out(line, QRect(0, 0, width, _line_height(line, width)));
    const auto shape = [&](const QString& text, int px, const QRect& box) {
      if (text.isEmpty()) return;
      for (const QString& shown : wrapped(text, px, box.width()))
        _shaped(shown, px, box.width(), false);
    };
    shape(line.title, line.title_px, g.title);
    shape(line.line, MUTED_PX, g.line);
  }
}

void CardPainter::paint(QPainter& painter, const QRect& rect, const Card& card, int pressed) {
  // A panel covers all of its row, its corners on the page's colour, unless the drawing is
  // scaled: then its fills may leave a device pixel between them, and the whole row gets the
  // page's colour first.
  if (!card.framed || painter.deviceTransform().isScaling()) painter.fillRect(rect, _bg);
  draw(painter, rect, card, pressed);
}

// The caches are counted by the cost given at insertion, the two corner pictures by their pixels.
// Painters that share their caches report the shared part in full, so adding up several painters
// counts it more than once.
qint64 CardPainter::bytes_kept() const {
  return _texts.totalCost() + _strips.totalCost() + _wraps.totalCost() + _advances.totalCost() +
         _copies.totalCost() + _discs.totalCost() + _heads.totalCost() +
         picture_bytes(_corner_pixmap) + picture_bytes(_grounded_corners);
}

void CardPainter::draw(QPainter& painter, const QRect& rect, const Card& card, int pressed) {
  const int padding = card.framed ? PADDING : 0;
  if (card.framed) _paint_frame(painter, rect);
  const QRect inner = rect.adjusted(padding, padding, -padding, -padding);
  int top = inner.top();
  // The colour behind the lines is handed down because the copies made in _paint_copied() already
  // contain it.
  const QColor& ground = card.framed ? _card : _bg;
  if (!card.note.isEmpty()) {
    painter.setFont(_font(MUTED_PX));
    painter.setPen(_muted);
    painter.drawStaticText(inner.topLeft(), _shaped(card.note, MUTED_PX, inner.width(), true));
  }
  if (!card.heading.isEmpty()) {
    const int height = _heading_height(card);
    _draw_text(painter, QRect(inner.left(), top, inner.width(), height), card.heading,
               card.heading_px, _text);
    top += height + card.spacing;
  }
  int first_part = 0;
  for (const CardLine& line : card.lines) {
    const QRect area(inner.left(), top, inner.width(), _line_height(line, inner.width()));
    const int count = int(line.buttons.size());
    // Turns the card-wide part number into one within this line, or -1 when the pressed part is
    // elsewhere. With two buttons in the first line and part 2 pressed, the first line gets -1 and
    // the second gets 0.
    _paint_line(painter, line, area,
                pressed >= first_part && pressed < first_part + count ? pressed - first_part : -1,
                ground);
    first_part += count;
    top += area.height() + card.spacing;
  }
}

// Works from the same _lay_out() as parts(). Badge and buttons go through _paint_copied(), whose
// key must name whatever changes their look, while the texts are drawn directly.
void CardPainter::_paint_line(QPainter& painter, const CardLine& line, const QRect& area,
                              int pressed, const QColor& ground) {
  const LineGeometry g = _lay_out(line, area);
  if (!g.avatar.isEmpty()) _paint_avatar(painter, line, g.avatar, ground);
  if (!g.mark.isEmpty())
    _draw_text(painter, g.mark, QStringLiteral("●"), MARK_PX, line.mark, Qt::AlignCenter);
  if (!line.title.isEmpty())
    _draw_lines(painter, g.title, line.title, line.title_px, _text, ground);
  if (!line.line.isEmpty()) _draw_lines(painter, g.line, line.line, MUTED_PX, _muted, ground);
  if (line.badge > 0)
    _paint_copied(
        painter, g.badge, {CopyKey::BADGE, quint64(line.badge)}, ground,
        [this, count = line.badge](QPainter& p, const QRect& box) { _draw_badge(p, count, box); });
  for (size_t b = 0; b < line.buttons.size(); ++b) {
    const CardButton& button = line.buttons[b];
    const bool down = int(b) == pressed;
    // The two flags are packed into one number: flat is 0, flat and pressed 1, accent 2, accent
    // and pressed 3. Together with the text they tell the drawings apart.
    _paint_copied(painter, g.buttons[b],
                  {CopyKey::BUTTON, quint64(button.accent) << 1 | quint64(down), button.text},
                  ground,
                  [&](QPainter& p, const QRect& box) { _draw_button(p, button, box, down); });
  }
}

// Covers the size and the ground too, which _paint_copied() fills in just before the lookup.
size_t qHash(const CopyKey& key, size_t seed) {
  return qHashMulti(seed, key.look, key.number, key.text, key.size.width(), key.size.height(),
                    key.ground);
}

void CardPainter::_paint_copied(QPainter& painter, const QRect& rect, CopyKey look,
                                const QColor& ground,
                                const std::function<void(QPainter&, const QRect&)>& draw_it) {
  // Rows repeat the same few buttons, badges and lettered avatars: each is drawn once on the
  // card's colour and then copied, unless the drawing is scaled (the desktop window) or the
  // ground shows through, where a copy would not match.
  if (painter.deviceTransform().type() > QTransform::TxTranslate || ground.alpha() < 255) {
    draw_it(painter, rect);
    return;
  }
  // The ground is part of the key since a copy has it blended into its edges; the same button on a
  // card and on the bare page needs two copies.
  look.size = rect.size();
  look.ground = ground.rgba();
  const Copy* copy = _copies.object(look);
  if (!copy) {
    QImage drawn(rect.size(), QImage::Format_RGB32);
    drawn.fill(ground);
    QPainter p(&drawn);
    // Draws at the image's origin, so draw_it has to place its work by the box it is given and not
    // by the row's rectangle.
    draw_it(p, QRect(QPoint(0, 0), rect.size()));
    p.end();
    // Only the part that differs from the ground is kept and copied: a flat button is its
    // glyph, not a square of the card's colour around it.
    const QRect inked = inked_part(drawn, ground.rgb());
    auto* kept = new Copy{QPixmap::fromImage(drawn.copy(inked)), inked.topLeft()};
    // The cost is capped at COPY_BYTES because QCache deletes at once an object that costs more
    // than its whole budget, and the new copy is still needed below.
    _copies.insert(look, kept, pixmap_cost(kept->pixmap, look.text, COPY_BYTES));
    copy = kept;
  }
  if (!copy->pixmap.isNull()) painter.drawPixmap(rect.topLeft() + copy->at, copy->pixmap);
}

void CardPainter::_draw_badge(QPainter& painter, int count, const QRect& rect) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(_accent);
  // The radius is limited to half the height, so a low badge gets round ends: at a height of 20 it
  // is at most 10.
  const qreal radius = std::min<qreal>(BADGE_RADIUS, rect.height() / 2.0);
  painter.drawRoundedRect(QRectF(rect), radius, radius);
  _draw_text(painter, rect, badge_text(count), BADGE_PX, _on_accent, Qt::AlignCenter);
}

void CardPainter::_draw_button(QPainter& painter, const CardButton& button, const QRect& rect,
                               bool down) {
  // An invalid colour stands for a flat button at rest, which has no face and shows its text
  // alone. The pressed flat face is translucent, so its final shade depends on the ground under
  // it.
  QColor face = button.accent ? (down ? Skins::pressed(_accent) : _accent)
                              : (down ? Skins::with_alpha(_accent, 0.12) : QColor());
  if (face.isValid()) {
    const qreal radius = button.accent ? 18 : 16;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(face);
    painter.drawRoundedRect(QRectF(rect), radius, radius);
  }
  const QColor ink = button.accent ? _on_accent : down ? _accent : _muted;
  _draw_text(painter, rect, button.text, _button_px(button), ink, Qt::AlignCenter);
}

// Keeps one disc from which _paint_frame() cuts its four corners. It is drawn again when the
// device pixel ratio changes, and the version on the page's colour is renewed with it, so the two
// belong to the same ratio.
const QPixmap& CardPainter::_corners(qreal dpr) {
  if (_corner_pixmap.isNull() || _corner_pixmap.devicePixelRatio() != dpr) {
    const int side = 2 * RADIUS;
    // The pixmap is sized in device pixels while drawing stays in logical ones: at a ratio of 2, a
    // side of 2 * RADIUS takes 4 * RADIUS pixels.
    QPixmap disc(QSize(side, side) * dpr);
    disc.setDevicePixelRatio(dpr);
    disc.fill(Qt::transparent);
    QPainter p(&disc);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_card);
    p.drawEllipse(QRectF(0, 0, side, side));
    p.end();
    _corner_pixmap = disc;
    // The same disc laid on the page's colour, as drawing it there gives.
    _grounded_corners = QPixmap(disc.size());
    _grounded_corners.setDevicePixelRatio(dpr);
    _grounded_corners.fill(_bg);
    QPainter on_ground(&_grounded_corners);
    on_ground.drawPixmap(0, 0, disc);
  }
  return _corner_pixmap;
}

void CardPainter::_paint_frame(QPainter& painter, const QRect& rect) {
  const qreal dpr = painter.device()->devicePixelRatioF();
  // Has to come before _grounded_corners is used below, since this call also renews that picture.
  const QPixmap& disc = _corners(dpr);
  // A panel narrower or lower than two radii gets smaller corners, at most half its shorter side,
  // so opposite corners do not overlap.
  const int r = std::min({RADIUS, rect.width() / 2, rect.height() / 2});
  // The panel: its middle as plain fills, the four corners as quarters of one disc, copied
  // already on the page's colour where the painter puts them pixel for pixel.
  painter.fillRect(QRect(rect.left() + r, rect.top(), rect.width() - 2 * r, rect.height()), _card);
  painter.fillRect(QRect(rect.left(), rect.top() + r, r, rect.height() - 2 * r), _card);
  painter.fillRect(QRect(rect.right() + 1 - r, rect.top() + r, r, rect.height() - 2 * r), _card);
  // Source rectangles count the pixmap's own pixels, hence the ratio; the target corners stay in
  // logical units. quarters and corners list the same order: top left, top right, bottom left,
  // bottom right.
  const qreal q = RADIUS * dpr;
  const QRectF quarters[4] = {{0, 0, q, q}, {q, 0, q, q}, {0, q, q, q}, {q, q, q, q}};
  const QPoint corners[4] = {rect.topLeft(), QPoint(rect.right() + 1 - r, rect.top()),
                             QPoint(rect.left(), rect.bottom() + 1 - r),
                             QPoint(rect.right() + 1 - r, rect.bottom() + 1 - r)};
  // The grounded disc fits when the corner has its full radius and the painter at most moves.
  // Otherwise the page's colour is filled in first and the transparent disc is blended over it, as
  // the picture gets resampled.
  const bool grounded = r == RADIUS && painter.deviceTransform().type() <= QTransform::TxTranslate;
  for (int i = 0; i < 4; ++i) {
    const QRectF corner(corners[i], QSizeF(r, r));
    if (!grounded) painter.fillRect(corner, _bg);
    painter.drawPixmap(corner, grounded ? _grounded_corners : disc, quarters[i]);
  }
}

const QPixmap& CardPainter::_disc(int side, const QColor& dot, qreal dpr) {
  // The ratio is in the key because the same disc takes a different number of pixels on another
  // screen. The extent below includes the ring and so matches the avatar square made by
  // _lay_out().
  const QString key = QStringLiteral("%1|%2|%3").arg(side).arg(dot.rgba()).arg(dpr);
  if (const QPixmap* known = _discs.object(key)) return *known;
  const int extent = side + Avatar::RING_PX;
  auto* pixmap = new QPixmap(QSize(extent, extent) * dpr);
  pixmap->setDevicePixelRatio(dpr);
  pixmap->fill(Qt::transparent);
  QPainter p(pixmap);
  Avatar::paint_disc(p, QPointF(0, 0), side, _disc_fill, dot);
  p.end();
  // Kept until the next insert at least, after the caller has drawn it.
  _discs.insert(key, pixmap, pixmap_cost(*pixmap, key, DISC_BYTES));
  return *pixmap;
}

// Returns the head when it is there, and otherwise a null pixmap, for which the caller draws the
// initial. A name without a look is remembered for _looks_learned(); one with a look has its
// picture fetched. The pixmap is returned by value, so it stays usable when the cache drops its
// entry.
QPixmap CardPainter::_head(const QString& name, int side) {
  const Value look = Avatar::look_of(name);
  if (look.is_null()) {
    // Bounded like the names a screen or two of cards shows.
    if (_headless.size() < HEADLESS_KEPT) _headless.insert(name);
    return {};
  }
  const QString path = ImageCache::head_path(look);
  const QString key = path + QLatin1Char('|') + QString::number(side);
  if (const QPixmap* known = _heads.object(key)) return *known;
  // Asked once; a picture that never comes is not asked again while the mark is kept.
  _heads.insert(key, new QPixmap, key_cost(key, HEAD_BYTES));
  // True just during the call to fetch(), which lets the callback tell an answer given at once
  // from a late one. Without it, a picture delivered at once would ask for another repaint from
  // inside the paint.
  _fetching = true;
  ImageCache::fetch(path, &_alive, [this, key, side](const QImage& picture) {
    // Scaled once here and not at each paint; the fast mode keeps the picture's pixels hard-edged.
    auto* head = new QPixmap(QPixmap::fromImage(picture).scaled(
        Avatar::head_rect(side).size(), Qt::KeepAspectRatio, Qt::FastTransformation));
    _heads.insert(key, head, pixmap_cost(*head, key, HEAD_BYTES));
    // Delivered at once from memory, it is drawn by the paint that asked for it; later, the
    // cards drawn without it are drawn again.
    if (!_fetching && _on_picture) _on_picture();
  });
  _fetching = false;
  // Looked up again because a callback run at once has replaced the empty mark with the real head.
  const QPixmap* head = _heads.object(key);
  return head ? *head : QPixmap();
}

void CardPainter::_paint_avatar(QPainter& painter, const CardLine& line, const QRect& square,
                                const QColor& ground) {
  const int side = line.avatar_side;
  const QPixmap head = _head(line.avatar, side);
  if (!head.isNull()) {
    painter.drawPixmap(square.topLeft(),
                       _disc(side, line.dot, painter.device()->devicePixelRatioF()));
    const QRect place = Avatar::head_rect(side).translated(square.topLeft());
    // The scaled head keeps its proportions and can be smaller than its place, so it is centred
    // there. The 1 makes up for QRect::center() rounding down: for a place of 32 at 0 and a head
    // of 32, 15 - 16 + 1 gives 0.
    const QSize size = head.size() / head.devicePixelRatio();
    painter.drawPixmap(QRect(QPoint(place.center().x() - size.width() / 2 + 1,
                                    place.center().y() - size.height() / 2 + 1),
                             size),
                       head);
    return;
  }
  // Without a head, the disc shows the name's initial: many rows share one.
  const QString initial = Avatar::initial_of(line.avatar);
  _paint_copied(painter, square, {CopyKey::AVATAR, line.dot.rgba(), initial}, ground,
                [&](QPainter& p, const QRect& box) {
                  p.drawPixmap(box.topLeft(),
                               _disc(side, line.dot, p.device()->devicePixelRatioF()));
                  // The box includes the ring's extra pixels, but the letter is centred in the
                  // side by side square at its top left.
                  _draw_text(p, QRect(box.topLeft(), QSize(side, side)), initial,
                             int(Avatar::INITIAL_SHARE * side), _muted, Qt::AlignCenter);
                });
}

// Gives the shown texts from top to bottom, one to a line, without those of the buttons.
QString CardPainter::text(const Card& card) {
  QStringList out;
  if (!card.note.isEmpty()) out << card.note;
  if (!card.heading.isEmpty()) out << card.heading;
  for (const CardLine& line : card.lines) {
    if (!line.title.isEmpty()) out << line.title;
    if (!line.line.isEmpty()) out << line.line;
    if (line.badge > 0) out << badge_text(line.badge);
  }
  return out.join(QLatin1Char('\n'));
}

// A line's spoken_of function takes precedence over its fixed spoken text, and the title is used
// when the chosen one is empty. A badge is spoken in words through unread_words() instead of as a
// bare number.
QString CardPainter::spoken(const Card& card) {
  QStringList out{card.note, card.heading};
  for (const CardLine& line : card.lines) {
    const QString said = line.spoken_of ? line.spoken_of() : line.spoken;
    out << (said.isEmpty() ? line.title : said) << line.line;
    if (line.badge > 0) out << unread_words(line.badge);
  }
  return spoken_join(out);
}

CardRows::CardRows(std::shared_ptr<CardPainter> painter, CardOf card_of, OnTap on_tap)
    : _painter(std::move(painter)), _card_of(std::move(card_of)), _on_tap(std::move(on_tap)) {}

RowList* CardRows::list(const Skins& skin, std::function<int()> count, std::function<int(int)> kind,
                        CardOf card_of, OnTap on_tap, int spacing) {
  // One painter serves the whole list, and the row painters share its ownership. Its callback is
  // set after the list is made because it needs the list, and it holds a QPointer since the
  // painter may outlive the widget.
  auto cards = std::make_shared<CardPainter>(skin, nullptr);
  auto* list = new RowList(
      {.count = std::move(count),
       .kind = std::move(kind),
       .make = {},
       .fill = {},
       .painter = [cards, card_of, on_tap](int) { return new CardRows(cards, card_of, on_tap); }},
      spacing);
  QPointer<RowList> alive = list;
  cards->set_on_picture([alive] {
    if (alive) alive->update();
  });
  list->set_fill(skin.color("bg"));
  return list;
}

// Builds a card on first use and keeps it by index. The reference points into the cache, where a
// later insert may push the card out, so it is meant for use within one call.
const Card& CardRows::_card(int index) {
  if (const Card* known = _cards.object(index)) return *known;
  auto* card = new Card(_card_of(index));
  _cards.insert(index, card);
  return *card;
}

void CardRows::prepare(int index, const QSize& size, qreal) {
  _painter->prepare(_card(index), size);
}

// Has to be called when a row's data changes, as height, painting and parts otherwise go on using
// the kept card. A negative index drops the cards of all rows, as needed when indexes shift.
void CardRows::changed(int index) {
  if (index < 0)
    _cards.clear();
  else
    _cards.remove(index);
}

int CardRows::height(int index, int width) {
  return _painter->height(_card(index), width);
}

void CardRows::paint(QPainter& painter, const QRect& rect, int index, int pressed) {
  _painter->paint(painter, rect, _card(index), pressed);
}

std::vector<RowPart> CardRows::parts(int index, const QSize& size) {
  return _painter->parts(_card(index), size);
}

void CardRows::tap(int index, int part) {
  if (part < 0 || !_on_tap) return;
  const Card card = _card_of(index);
  for (int line = 0; line < int(card.lines.size()); ++line) {
    const std::vector<CardButton>& buttons = card.lines[size_t(line)].buttons;
    if (part < int(buttons.size())) {
      _on_tap(index, line, buttons[size_t(part)].id);
      return;
    }
    part -= int(buttons.size());
  }
}

QString CardRows::text(int index) {
  return CardPainter::text(_card(index));
}

QString CardRows::spoken(int index) {
  return CardPainter::spoken(_card(index));
}

QString CardRows::key(int index) {
  // A card is known by its key even when that is empty (a player without a name).
  const QString key = _card(index).key;
  return key.isNull() ? QStringLiteral("") : key;
}

}  // namespace vorn

#pragma once

// The reference the people lists are measured against: the same player and friend cards shown
// by an ordinary Qt model/view list, built the way such a list is built to be fast. The model
// holds one row per player made from the record as it arrives; the view has uniform row
// heights and an opaque viewport that scrolls by moving pixels; the delegate draws a card from
// cached pieces only: the rounded panel from one antialiased corner disc plus opaque fills,
// texts from QStaticText shaped once per (text, size), and avatars, status dots and button
// glyphs from pixmaps cached per (content, size). Every cache is a QCache bounded in bytes.
//
// The bench lays it over a page's list in the real window, so the frame that shows it is the
// app's own frame, painted into the same buffer.

#include <QAbstractListModel>
#include <QCache>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <functional>
#include <vector>

#include "kit/skins.h"
#include "wire/value.h"

namespace vorn::bench {

struct PlainCard {
  QString title;
  QString line;
  QColor dot;
  QString buttons;  // one glyph per button
};

}  // namespace vorn::bench

Q_DECLARE_METATYPE(vorn::bench::PlainCard)

namespace vorn::bench {

// The records as they arrived; a row's card is made from its record when the view asks.
class PlainPeopleModel : public QAbstractListModel {
 public:
  static constexpr int CARD_ROLE = Qt::UserRole + 1;
  using MakeCard = std::function<PlainCard(const Value& record)>;

  explicit PlainPeopleModel(MakeCard make) : _make(std::move(make)) {}

  void set_records(Value::Array records) {
    beginResetModel();
    _records = std::move(records);
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(_records.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= int(_records.size())) return {};
    const Value& record = _records[size_t(index.row())];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
      return QString::fromStdString(record["name"].as_str());
    if (role == CARD_ROLE) return QVariant::fromValue(_make(record));
    return {};
  }

 private:
  MakeCard _make;
  Value::Array _records;
};

class PlainCardDelegate : public QStyledItemDelegate {
 public:
  static constexpr int HEIGHT = 120, SPACING = 14, RADIUS = 22, PADDING = 22, GAP = 14;
  static constexpr int AVATAR = 76, DOT = 24, BUTTON = 84, ICON_PX = 42;
  static constexpr int TITLE_PX = 28, MUTED_PX = 24;
  static constexpr qint64 CACHE_BYTES = 8 << 20;

  PlainCardDelegate(const Skins& skin, const QFont& font, QObject* parent)
      : QStyledItemDelegate(parent),
        _bg(skin.color("bg")),
        _panel(skin.color("card")),
        _text(skin.color("text")),
        _muted(skin.color("muted")),
        _title_font(sized(font, TITLE_PX)),
        _muted_font(sized(font, MUTED_PX)),
        _icon_font(sized(font, ICON_PX)) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), HEIGHT + SPACING};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const QVariant data = index.data(PlainPeopleModel::CARD_ROLE);
    if (!data.isValid()) return;
    const PlainCard* card = static_cast<const PlainCard*>(data.constData());
    const QRect box(option.rect.left(), option.rect.top(), option.rect.width(), HEIGHT);
    p->fillRect(QRect(box.left(), box.bottom() + 1, box.width(), SPACING), _bg);
    _paint_panel(*p, box);
    const QRect avatar(box.left() + PADDING, box.top() + PADDING, AVATAR, AVATAR);
    p->drawPixmap(avatar.topLeft(), _avatar(card->title.left(1), p->device()->devicePixelRatio()));
    if (card->dot.alpha())
      p->drawPixmap(avatar.right() - DOT + 4, avatar.bottom() - DOT + 4,
                    _dot(card->dot, p->device()->devicePixelRatio()));
    int right = box.right() - PADDING;
    for (int i = int(card->buttons.size()) - 1; i >= 0; --i) {
      right -= BUTTON;
      p->drawPixmap(right, box.top() + (HEIGHT - BUTTON) / 2,
                    _glyph(card->buttons.mid(i, 1), p->device()->devicePixelRatio()));
      right -= GAP;
    }
    const int left = avatar.right() + 1 + GAP;
    p->setPen(_text);
    p->setFont(_title_font);
    p->drawStaticText(left, box.top() + 26, _static(card->title, _title_font));
    p->setPen(_muted);
    p->setFont(_muted_font);
    p->drawStaticText(left, box.top() + 66, _static(card->line, _muted_font));
  }

 private:
  static QFont sized(QFont font, int px) {
    font.setPixelSize(px);
    return font;
  }
  template <typename T>
  static void keep(QCache<QString, T>& cache, const QString& key, T* value, qint64 bytes) {
    if (cache.maxCost() != CACHE_BYTES) cache.setMaxCost(CACHE_BYTES);
    cache.insert(key, value, bytes);
  }
  static qint64 bytes_of(const QPixmap& pixmap) {
    return qint64(pixmap.width()) * pixmap.height() * 4;
  }

  void _paint_panel(QPainter& p, const QRect& box) const {
    const QPixmap& disc = _corner_disc(p.device()->devicePixelRatio());
    const int d = 2 * RADIUS;
    p.drawPixmap(box.left(), box.top(), disc, 0, 0, RADIUS, RADIUS);
    p.drawPixmap(box.right() - RADIUS + 1, box.top(), disc, RADIUS, 0, RADIUS, RADIUS);
    p.drawPixmap(box.left(), box.bottom() - RADIUS + 1, disc, 0, RADIUS, RADIUS, RADIUS);
    p.drawPixmap(box.right() - RADIUS + 1, box.bottom() - RADIUS + 1, disc, RADIUS, RADIUS, RADIUS,
                 RADIUS);
    p.fillRect(box.adjusted(RADIUS, 0, -RADIUS, 0), _panel);
    p.fillRect(QRect(box.left(), box.top() + RADIUS, RADIUS, box.height() - d), _panel);
    p.fillRect(QRect(box.right() - RADIUS + 1, box.top() + RADIUS, RADIUS, box.height() - d),
               _panel);
  }
  const QPixmap& _corner_disc(qreal dpr) const {
    if (_disc.isNull() || _disc.devicePixelRatio() != dpr)
      _disc = _drawn(QSize(2 * RADIUS, 2 * RADIUS), dpr, _bg, [&](QPainter& p) {
        p.setBrush(_panel);
        p.drawEllipse(QRect(0, 0, 2 * RADIUS, 2 * RADIUS));
      });
    return _disc;
  }
  QPixmap _avatar(const QString& letter, qreal dpr) const {
    return _cached(_avatars, letter, QSize(AVATAR, AVATAR), dpr, [&](QPainter& p) {
      p.setBrush(_bg);
      p.drawEllipse(QRect(0, 0, AVATAR, AVATAR));
      p.setPen(_text);
      p.setFont(_title_font);
      p.drawText(QRect(0, 0, AVATAR, AVATAR), Qt::AlignCenter, letter);
    });
  }
  QPixmap _dot(const QColor& color, qreal dpr) const {
    return _cached(_dots, color.name(), QSize(DOT, DOT), dpr, [&](QPainter& p) {
      p.setBrush(_panel);
      p.drawEllipse(QRect(0, 0, DOT, DOT));
      p.setBrush(color);
      p.drawEllipse(QRect(3, 3, DOT - 6, DOT - 6));
    });
  }
  QPixmap _glyph(const QString& glyph, qreal dpr) const {
    return _cached(_glyphs, glyph, QSize(BUTTON, BUTTON), dpr, [&](QPainter& p) {
      p.setPen(_muted);
      p.setFont(_icon_font);
      p.drawText(QRect(0, 0, BUTTON, BUTTON), Qt::AlignCenter, glyph);
    });
  }
  template <typename Draw>
  QPixmap _cached(QCache<QString, QPixmap>& cache, const QString& key, const QSize& size, qreal dpr,
                  const Draw& draw) const {
    if (const QPixmap* kept = cache.object(key); kept && kept->devicePixelRatio() == dpr)
      return *kept;
    auto* made = new QPixmap(_drawn(size, dpr, _panel, draw));
    const QPixmap out = *made;
    keep(cache, key, made, bytes_of(out));
    return out;
  }
  template <typename Draw>
  static QPixmap _drawn(const QSize& size, qreal dpr, const QColor& ground, const Draw& draw) {
    QPixmap pixmap(size * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(ground);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::NoPen);
    draw(p);
    return pixmap;
  }
  const QStaticText& _static(const QString& text, const QFont& font) const {
    const QString key = QString::number(font.pixelSize()) + '|' + text;
    if (const QStaticText* kept = _texts.object(key)) return *kept;
    auto* made = new QStaticText(text);
    made->setTextFormat(Qt::PlainText);
    made->setPerformanceHint(QStaticText::AggressiveCaching);
    made->prepare(QTransform(), font);
    keep(_texts, key, made, 64 + qint64(text.size()) * 64);
    return *_texts.object(key);
  }

  QColor _bg, _panel, _text, _muted;
  QFont _title_font, _muted_font, _icon_font;
  mutable QPixmap _disc;
  mutable QCache<QString, QPixmap> _avatars, _dots, _glyphs;
  mutable QCache<QString, QStaticText> _texts;
};

// The view: laid over a page's list, in the page's own colours.
class PlainPeopleList : public QListView {
 public:
  PlainPeopleList(const Skins& skin, PlainPeopleModel::MakeCard make, QWidget* parent)
      : QListView(parent), _model(std::move(make)) {
    setModel(&_model);
    setItemDelegate(new PlainCardDelegate(skin, font(), this));
    setUniformItemSizes(true);
    setVerticalScrollMode(ScrollPerPixel);
    setFrameShape(NoFrame);
    setSelectionMode(NoSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(true);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, skin.color("bg"));
    viewport()->setPalette(palette);
  }
  PlainPeopleModel& cards() { return _model; }

 private:
  PlainPeopleModel _model;
};

}  // namespace vorn::bench

/*
 * Implements a switch that paints itself and a combo box that adds only its own chevron. The
 * switch's text wraps, so its height follows from its width: measuring and painting take the text
 * area from the same _text_rect, and measured heights are kept until the text, font or style
 * changes. Both controls set their state first and connect the callback last.
 */
#include "social/settings_controls.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "kit/drop_down.h"
#include "kit/skins.h"
#include "kit/spoken.h"

namespace vorn {

SettingsSwitch::SettingsSwitch(const Skins& skin, const QString& text, bool on, int font_size,
                               std::function<void(bool)> on_toggled)
    : _text(skin.color("text")),
      _track_on(skin.color("accent")),
      _track_off(skin.color("line")),
      _knob(skin.color("on_accent")) {
  setText(text);
  setCheckable(true);
  setChecked(on);
  // Tab reaches it and Space flips it; a tap does not move the focus.
  setFocusPolicy(Qt::TabFocus);
  // An accessible name is set only where the spoken form differs; otherwise Qt offers the button's
  // text.
  const QString name = spoken_text(text);
  if (name != text) setAccessibleName(name);
  setCursor(Qt::PointingHandCursor);
  QFont f = font();
  f.setPixelSize(font_size);
  setFont(f);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // clicked, not toggled: setting the state in code says nothing.
  if (on_toggled) connect(this, &QAbstractButton::clicked, this, std::move(on_toggled));
}

// The text gets what the track and an 18 pixel gap leave: 400 wide gives 400 - 88 - 18 = 294. The
// height of 10000 is just room to wrap in, and a width under 106 gives an empty width, not a
// negative one.
QRect SettingsSwitch::_text_rect(int width) const {
  return QRect(0, 0, std::max(0, width - TRACK_WIDTH - 18), 10000);
}

int SettingsSwitch::heightForWidth(int width) const {
  // setText is not virtual and sends no change event here, so a new text is noticed by comparing
  // it at the next measurement.
  if (_measured_text != text()) {
    _forget_measures();
    _measured_text = text();
  }
  // A text that fits on one line at its natural width is one line at any wider width.
  if (_natural.isEmpty()) _natural = _text_used(_text_rect(TEXT_UNBOUNDED + TRACK_WIDTH + 18));
  if (_text_rect(width).width() >= _natural.width()) return _height_of(_natural);
  auto it = _height_at.constFind(width);
  if (it != _height_at.constEnd()) return it.value();
  // The size is tested before inserting, so nine widths can be held; the next new one empties the
  // table first. This keeps a window being resized from growing it without end.
  if (_height_at.size() > WIDTHS_KEPT) _height_at.clear();
  return _height_at.insert(width, _height_of(_text_used(_text_rect(width)))).value();
}

QSize SettingsSwitch::_text_used(const QRect& area) const {
  return fontMetrics().boundingRect(area, Qt::TextWordWrap, text()).size();
}

int SettingsSwitch::_height_of(const QSize& text) {
  // Adds 12 pixels of air but never goes below the touch height: a text 34 high gives 72, one 68
  // high gives 80.
  return std::max(MIN_HEIGHT, text.height() + 12);
}

void SettingsSwitch::_forget_measures() const {
  _height_at.clear();
  _natural = QSize();
}

// The measures are dropped before the base class handles the event, so any measuring that follows
// uses the new font.
void SettingsSwitch::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
    _forget_measures();
  QAbstractButton::changeEvent(event);
}

QSize SettingsSwitch::sizeHint() const {
  const int width = std::max(fontMetrics().horizontalAdvance(text()) + TRACK_WIDTH + 18, 200);
  return {width, heightForWidth(width)};
}

QSize SettingsSwitch::minimumSizeHint() const {
  // Leaves the text at least 80 - 18 = 62 pixels; longer texts wrap and grow through
  // heightForWidth.
  return {TRACK_WIDTH + 80, MIN_HEIGHT};
}

void SettingsSwitch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor text_color = _text;
  if (!isEnabled()) text_color.setAlphaF(0.5);
  p.setPen(text_color);
  QRect text_area = _text_rect(width());
  // Replaces the measuring height of 10000, otherwise the text would be centred far below the
  // widget.
  text_area.setHeight(height());
  p.drawText(text_area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text());

  const QRectF track(width() - TRACK_WIDTH, (height() - TRACK_HEIGHT) / 2.0, TRACK_WIDTH,
                     TRACK_HEIGHT);
  QPainterPath track_path;
  track_path.addRoundedRect(track, TRACK_HEIGHT / 2.0, TRACK_HEIGHT / 2.0);
  p.fillPath(track_path, isChecked() ? _track_on : _track_off);
  const double knob = TRACK_HEIGHT - 2.0 * KNOB_INSET;
  // The knob is 48 - 2 * 6 = 36 across, so it starts 6 pixels from the track's left edge when off
  // and 88 - 6 - 36 = 46 when on.
  const double x = isChecked() ? track.right() - KNOB_INSET - knob : track.left() + KNOB_INSET;
  p.setPen(Qt::NoPen);
  p.setBrush(_knob);
  p.drawEllipse(QRectF(x, track.top() + KNOB_INSET, knob, knob));
}

SettingsPicker::SettingsPicker(const QStringList& entries, int current,
                               std::function<void(int)> on_picked) {
  // The entries go in before the index, since an index cannot be selected in an empty list.
  addItems(entries);
  setCurrentIndex(current);
  setMinimumHeight(MIN_HEIGHT);
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // activated, not currentIndexChanged: filling and selecting in code says nothing.
  if (on_picked) connect(this, &QComboBox::activated, this, std::move(on_picked));
}

void SettingsPicker::paintEvent(QPaintEvent* event) {
  // The base class paints the styled face first; the chevron then goes on top, inside the 44
  // pixels the style sheet reserves for the drop-down button.
  QComboBox::paintEvent(event);
  QPainter p(this);
  DropDown::paint_chevron(p, QPointF(width() - 28.0, height() / 2.0 + 5.0), true,
                          palette().color(QPalette::Text));
}

QString SettingsPicker::style_sheet(const Skins& skin) {
  StyleBox face = skin.box("card_alt", 16, 12, "line");
  const QString text = Skins::css_color(skin.color("text"));
  // One arg call fills all four markers in a single pass, so a percent sign inside a substituted
  // value is not taken for a marker.
  return QString(
             "QComboBox { %1 color: %2; font-size: 26px; padding-left: 18px; }"
             "QComboBox::drop-down { border: none; width: 44px; }"
             "QComboBox QAbstractItemView { background: %3; color: %2; font-size: 28px;"
             " selection-background-color: %4; border: none; }")
      .arg(face.css(), text, Skins::css_color(skin.color("card")),
           Skins::css_color(Skins::with_alpha(skin.color("accent"), 0.35)));
}

}  // namespace vorn

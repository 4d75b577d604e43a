/*
 * Builds the app's controls in the colours of the current skin and gives them the names a screen
 * reader speaks. Looks come from theme variations and roles, with a font or style sheet set here
 * where a control needs its own. Larger pieces are assembled from smaller ones: header, legend and
 * count_card all use label. The builders create their outer widgets without a parent, so they have
 * to be placed in a layout or given one. Toast keeps itself in position by watching its parent's
 * resizes.
 */
#include "kit/widgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QTextBoundaryFinder>

#include "kit/avatar.h"
#include "kit/choice_accessible.h"
#include "kit/kit_edit.h"
#include "kit/pull_scroll.h"
#include "kit/shaped_button.h"
#include "kit/spoken.h"
#include "kit/widget_accessible.h"
#include "kit/wrap_label.h"
#include "platform/l.h"

namespace vorn {

namespace {

constexpr int LEGEND_SPACING = 6;
constexpr int HEADER_SPACING = 14;
constexpr int DOT_FONT_SIZE = 30;
constexpr int COUNT_FONT_SIZE = 56;
constexpr int TOAST_FONT_SIZE = 26;
constexpr int SWATCH_RADIUS = 22;
constexpr int SWATCH_MARGIN = 16;

QString font_css(int size) {
  return QStringLiteral("font-size: %1px;").arg(size);
}

QString color_css(const QColor& color) {
  return QStringLiteral("color: %1;").arg(Skins::css_color(color));
}

// The toast as a screen reader sees it: an alert whose name is what it says.
class ToastAccessible : public WidgetAccessible {
 public:
  explicit ToastAccessible(QWidget* toast) : WidgetAccessible(toast, QAccessible::AlertMessage) {}
  QString text(QAccessible::Text t) const override {
    // The cast holds because toast_accessible makes this interface only for a vorn::Toast, which
    // is a QLabel. Reading the label on each query keeps the name in step with setText.
    if (t == QAccessible::Name) return spoken_text(static_cast<QLabel*>(widget())->text());
    return WidgetAccessible::text(t);
  }
};

QAccessibleInterface* toast_accessible(const QString& class_name, QObject* object) {
  // The name must match in full, namespace included. A null answer leaves the object to the other
  // factories.
  if (class_name != QLatin1String("vorn::Toast") || !object || !object->isWidgetType())
    return nullptr;
  return new ToastAccessible(static_cast<QWidget*>(object));
}

}  // namespace

Toast::Toast(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);  // toasts show player names and messages as they are
  setAlignment(Qt::AlignCenter);
  setWordWrap(true);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  StyleBox box;
  box.fill = QColor::fromRgbF(0.08f, 0.08f, 0.1f, 0.92f);
  box.radius = 20;
  box.margin = 20;
  setStyleSheet(box.css() + color_css(Qt::white) + font_css(TOAST_FONT_SIZE));
  hide();
  // A toast made without a parent, as toast() does, gets its filter later, from ParentChange in
  // event().
  if (parent) parent->installEventFilter(this);
  // A static initialiser runs once, so the factory is registered a single time however many toasts
  // are made.
  static const bool factory_installed = [] {
    QAccessible::installFactory(toast_accessible);
    return true;
  }();
  Q_UNUSED(factory_installed);
  renew_accessible(this);
}

void Toast::announce(const QString& text) {
  setText(text);
  show();
  // A toast already on screen gets no new Show event, so the raise in event() would not happen for
  // it.
  raise();
  // Readers speak an alert when it appears; a new text over a shown toast is a name change.
  QAccessibleEvent changed(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&changed);
  QAccessibleEvent alert(this, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}

// Centres a strip WIDTH wide near the host's lower edge: its top lies TOP_FROM_BOTTOM above that
// edge and its bottom BOTTOM_FROM_BOTTOM above it, so the height is the difference of the two. For
// a host 1000 wide, the left side is at 500 - WIDTH / 2.
void Toast::place() {
  QWidget* host = parentWidget();
  if (!host) return;
  const int middle = host->width() / 2;
  const int top = host->height() - TOP_FROM_BOTTOM;
  setGeometry(middle - WIDTH / 2, top, WIDTH, TOP_FROM_BOTTOM - BOTTOM_FROM_BOTTOM);
}

bool Toast::eventFilter(QObject* watched, QEvent* event) {
  // The filter stays installed on a former parent after a move, and the comparison makes its
  // resizes count for nothing. Returning false lets the host handle its own resize.
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return false;
}

bool Toast::event(QEvent* event) {
  // The old parent's size no longer applies, so the toast follows the new one and is placed at
  // once instead of waiting for a resize.
  if (event->type() == QEvent::ParentChange) {
    if (parentWidget()) parentWidget()->installEventFilter(this);
    place();
  } else if (event->type() == QEvent::Show) {
    place();
    raise();
  }
  return QLabel::event(event);
}

QLabel* Widgets::label(const QString& text, const QString& variation, int font_size,
                       const QString& role) const {
  auto* label = new WrapLabel(text);
  label->setWordWrap(true);
  if (!variation.isEmpty()) set_variation(label, variation);
  if (!role.isEmpty()) set_role(label, role);
  // A size of 0 or less leaves the size to the theme. The last argument picks the style sheet
  // route when a variation is set.
  if (font_size > 0) set_font_size(label, font_size, !variation.isEmpty());
  return label;
}

// The styled route replaces the widget's whole style sheet, so it must not be used on a widget
// that carries other rules in its own sheet.
void Widgets::set_font_size(QWidget* widget, int font_size, bool styled_size) {
  if (styled_size) {
    // A variation sets its size in the theme's style sheet, which only a sheet overrides.
    widget->setStyleSheet(font_css(font_size));
    return;
  }
  QFont font;  // only the size: the family stays the theme's
  font.setPixelSize(font_size);
  widget->setFont(font);
}

// Counts characters as a person sees them, not QChars: "e" with a combining accent followed by "x"
// is three QChars but counts as 2. The finder returns -1 past the end, which stops the loop, and
// an empty text gives 0.
int Widgets::visible_length(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int count = 0;
  while (finder.toNextBoundary() > 0) ++count;
  return count;
}

QPushButton* Widgets::button(const QString& text, std::function<void()> action,
                             const QString& variation) const {
  QPushButton* button = ShapedButton::wants(text) ? new ShapedButton(text) : new QPushButton(text);
  button->setMinimumSize(ROW_HEIGHT, ROW_HEIGHT);
  // Tab reaches it; a press does not take the focus from the field being typed in.
  button->setFocusPolicy(Qt::TabFocus);
  const QString name = spoken_caption(text);
  // When the spoken form equals the caption or is empty, no name is set and Qt offers the button's
  // own text.
  if (name != text && !name.isEmpty()) button->setAccessibleName(name);
  if (!variation.isEmpty()) set_variation(button, variation);
  // A caption this short is taken for an icon. The size goes through the font, so a size from the
  // theme's style sheet still wins over it.
  if (visible_length(text) <= ICON_TEXT_MAX) set_font_size(button, ICON_FONT_SIZE, false);
  // Calling an empty std::function throws, so one is never connected. With the button as context,
  // the connection ends when the button is destroyed.
  if (action) QObject::connect(button, &QPushButton::clicked, button, std::move(action));
  return button;
}

QLineEdit* Widgets::edit(const QString& placeholder) const {
  auto* edit = new KitEdit(skin.color("accent"));
  edit->setPlaceholderText(placeholder);
  // A field has no caption of its own, so the placeholder doubles as its spoken name.
  edit->setAccessibleName(spoken_caption(placeholder));
  edit->setMinimumHeight(ROW_HEIGHT);
  return edit;
}

QFrame* Widgets::card(QWidget* content) const {
  auto* card = new QFrame();
  set_variation(card, "Card");
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(0, 0, 0, 0);
  // The layout makes the card the content's parent, so the content is deleted with it.
  if (content) layout->addWidget(content);
  return card;
}

PullScroll* Widgets::pull(QWidget* content, std::function<void()> on_refresh) const {
  auto* list = new PullScroll(content);
  list->set_spin_color(skin.color("accent"));
  // Without a handler a pull would have nothing to start, so pulling is switched off.
  if (on_refresh)
    QObject::connect(list, &PullScroll::refresh, list, std::move(on_refresh));
  else
    list->set_pullable(false);
  return list;
}

QScrollArea* Widgets::scroll(QWidget* content) const {
  auto* area = new QScrollArea();
  // The content is resized with the viewport. As the horizontal bar is off, it has to be able to
  // shrink to the view's width, or its right part is out of reach.
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setFrameShape(QFrame::NoFrame);
  area->setFocusPolicy(Qt::NoFocus);  // Tab goes to the controls inside, which it scrolls to
  area->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  if (content) area->setWidget(content);
  return area;
}

VBox* Widgets::vbox(int spacing) const {
  return new VBox(spacing);
}

HBox* Widgets::hbox(int spacing) const {
  return new HBox(spacing);
}

QLabel* Widgets::logo(int side) const {
  auto* logo = new QLabel();
  logo->setFixedSize(side, side);
  logo->setAlignment(Qt::AlignCenter);
  const QPixmap picture(QString::fromLatin1(LOGO));
  // If the picture cannot be loaded, the label stays an empty square of the same size and still
  // has its spoken name, so the layout around it does not move.
  if (!picture.isNull()) {
    logo->setPixmap(picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  }
  logo->setAccessibleName(QStringLiteral("Vorn"));
  return logo;
}

Header* Widgets::header(const QString& title, const QString& subtitle, QWidget* left,
                        QWidget* right) const {
  auto* header = new Header();
  header->box()->setSpacing(HEADER_SPACING);
  if (left) header->add(left);
  auto* column = new VBox(0);
  column->box()->setAlignment(Qt::AlignVCenter);
  header->title = label(title, "Title");
  header->title->setObjectName("title");
  header->subtitle = label(subtitle, "Muted");
  header->subtitle->setObjectName("subtitle");
  column->add(header->title);
  column->add(header->subtitle);
  // The stretch gives the titles all the spare width, which pushes the right widget to the far
  // edge.
  header->add(column, 1);
  if (right) header->add(right);
  return header;
}

Avatar* Widgets::avatar(const QString& name, int side, const QString& status_role) const {
  // An empty role means no status: the dot's colour is then fully transparent.
  const QColor dot = status_role.isEmpty() ? QColor(0, 0, 0, 0) : skin.color(status_role);
  return new Avatar(name, side, skin.color("card_alt"), dot, skin.color("muted"));
}

QLabel* Widgets::status_dot(const QString& role) const {
  auto* dot = new QLabel(QStringLiteral("●"));
  dot->setAlignment(Qt::AlignCenter);
  dot->setWordWrap(false);
  // A fixed width keeps the dot from taking spare room in a row.
  dot->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  set_role(dot, role);
  set_font_size(dot, DOT_FONT_SIZE, false);
  // The glyph says nothing about its meaning, so the reader gets the status in words.
  dot->setAccessibleName(status_words(role));
  return dot;
}

HBox* Widgets::legend() const {
  auto* row = new HBox(LEGEND_SPACING);
  // label() turns wrapping on, and these short captions turn it off again to stay on one line.
  // Only the last text of the row may wrap, and it takes the width that is left.
  const auto caption = [this](const char* text) {
    QLabel* caption = label(L::t(text), "Muted");
    caption->setWordWrap(false);
    return caption;
  };
  row->add(status_dot("game"));
  row->add(caption("в игре   "));
  row->add(status_dot("app"));
  row->add(caption("в приложении"));
  row->add(label(L::t(" · писать можно всем"), "Muted"), 1);
  return row;
}

// Returns the number's label and not the card, so the caller can change the count later; it starts
// at 0. The label lives inside the card and is deleted with it.
QLabel* Widgets::count_card(HBox* row, const QString& caption, const QString& role) const {
  auto* column = new VBox(0);
  QLabel* number = label(QStringLiteral("0"), {}, COUNT_FONT_SIZE, role);
  column->add(number);
  column->add(label(caption, "Muted"));
  QFrame* frame = card(column);
  if (row) row->add(frame, 1);
  return number;
}

QLabel* Widgets::badge(int count) const {
  auto* badge = new QLabel(QStringLiteral(" %1 ").arg(count));
  badge->setWordWrap(false);
  badge->setAlignment(Qt::AlignCenter);
  badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  set_variation(badge, "Badge");  // accent / 18 / 6, on_accent, size 24: from the theme
  // A bare number does not tell a listener what is counted, so the name is given in words.
  badge->setAccessibleName(unread_words(count));
  return badge;
}

Toast* Widgets::toast() const {
  return new Toast();
}

QString Widgets::status_words(const QString& role) {
  if (role == QLatin1String("game")) return L::t("в игре");
  if (role == QLatin1String("app")) return L::t("в приложении");
  // Any other role, an empty one included, reads as offline.
  return L::t("не в сети");
}

// The shapes use a 24 by 24 view box, so the stroke of 2 and the coordinates are in those units,
// not pixels. HexRgb leaves out the alpha, so a translucent stroke colour comes out opaque. The
// slash is added last and therefore lies over the eye.
QByteArray Widgets::eye_svg(const QColor& stroke, bool slashed) {
  QByteArray svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"44\" height=\"44\" viewBox=\"0 0 24 24\" "
      "fill=\"none\" stroke=\"" +
      stroke.name(QColor::HexRgb).toLatin1() +
      "\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">"
      "<path d=\"M1 12s4-8 11-8 11 8 11 8-4 8-11 8-11-8-11-8z\"/>"
      "<circle cx=\"12\" cy=\"12\" r=\"3\"/>";
  if (slashed) svg += "<line x1=\"2\" y1=\"2\" x2=\"22\" y2=\"22\"/>";
  svg += "</svg>";
  return svg;
}

QIcon Widgets::eye_icon(bool slashed) const {
  QSvgRenderer renderer(eye_svg(skin.color("muted"), slashed));
  if (!renderer.isValid()) return QIcon();
  QImage image(EYE_PX, EYE_PX, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, which would show around the strokes if they were not
  // cleared.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  // Painting has to be finished before the image is turned into a pixmap.
  painter.end();
  return QIcon(QPixmap::fromImage(image));
}

QPushButton* Widgets::skin_swatch(const QString& key, std::function<void()> action) const {
  // A second skin, made for the key, supplies the title and colours, so the swatch shows its own
  // skin whichever one is in use.
  const Skins preview(key);
  auto* swatch = new QPushButton(L::t(preview.title()));
  swatch->setMinimumHeight(SWATCH_HEIGHT);
  swatch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  swatch->setFocusPolicy(Qt::TabFocus);
  const bool active = preview.name == skin.name;
  // The border shows the skin in use; a reader hears it as the checked option.
  set_choice_kind(swatch, ChoiceKind::Option);
  set_chosen(swatch, active);
  StyleBox face = preview.box("bg", SWATCH_RADIUS, SWATCH_MARGIN, active ? "accent" : "line");
  if (active) face.border_width = SWATCH_ACTIVE_BORDER;
  const QString look = face.css() + color_css(preview.color("accent"));
  // QString::arg fills every %1, so one look covers all four states and the swatch does not change
  // when hovered, pressed or focused.
  swatch->setStyleSheet(QStringLiteral("QPushButton { %1 } QPushButton:hover { %1 } "
                                       "QPushButton:pressed { %1 } QPushButton:focus { %1 }")
                            .arg(look));
  if (action) QObject::connect(swatch, &QPushButton::clicked, swatch, std::move(action));
  return swatch;
}

}  // namespace vorn

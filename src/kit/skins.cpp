/*
 * Holds the colour tables of the skins and turns one into a font, a palette and a style sheet. A
 * Skins object points at one table; color() resolves a role name in it, box() gathers roles and
 * sizes into a StyleBox, and css() writes that box as declarations which make_theme() strings
 * together into rules. Where two rules weigh the same the later one wins, so the order in which
 * make_theme() appends them is part of the result. Theme::apply() hands everything to the root
 * widget, and the property setters at the end decide which of the rules a widget matches.
 */
#include "kit/skins.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMap>
#include <QProxyStyle>
#include <QRawFont>
#include <QStyle>
#include <QWidget>
#include <optional>

#include "kit/kit_style.h"

namespace vorn {

namespace {

Skins::Palette make_palette(std::initializer_list<std::pair<const char*, const char*>> rows) {
  Skins::Palette palette;
  for (const auto& [role, value] : rows)
    palette.insert(QString::fromUtf8(role), QString::fromUtf8(value));
  return palette;
}

// Parses exactly six hex digits, and the or with ff000000 makes the colour opaque: "ff7aa8"
// becomes ffff7aa8. Text that does not parse or has another length gives magenta, which stands out
// on screen.
QColor hex_color(const QString& rrggbb) {
  bool ok = false;
  const uint rgb = rrggbb.toUInt(&ok, 16);
  return ok && rrggbb.size() == 6 ? QColor::fromRgb(QRgb(0xff000000u | rgb))
                                  : QColor(0xff, 0, 0xff);
}

QString rule(const QString& selector, const QString& declarations) {
  return selector + QLatin1String(" { ") + declarations + QLatin1String(" }\n");
}

}  // namespace

// The last three symbols lie beyond U+FFFF and take two QChars each, so code that walks this
// string must go by code point.
const QString Skins::SYMBOLS = QString::fromUtf8(
    "\u2709\u2665\u2605\u2606\u27A4\u2039\u203A\u2715\u00D7\u2192\u2193\u2194\u21BB\u25B2\u25BC"
    "\u25CF\u2692\u2699\u2696\u2713\u2212\u263A\U0001F4CD\U0001F4B0\U0001F576");

// Built at the first call and constant afterwards, which lets each Skins keep a bare pointer into
// it. The tables share one set of keys; a role added to one skin must be added to the others, or
// color() gives magenta for it there.
const QHash<QString, Skins::Palette>& Skins::SKINS() {
  static const QHash<QString, Palette> skins = {
      {"dark", make_palette({{"title", "Тёмный"},
                             {"bg", "16181d"},
                             {"card", "22262e"},
                             {"card_alt", "2b303a"},
                             {"field", "1b1e24"},
                             {"text", "eef0f4"},
                             {"muted", "8b93a1"},
                             {"accent", "ff7aa8"},
                             {"on_accent", "1b1418"},
                             {"line", "343a46"},
                             {"game", "5fd068"},
                             {"app", "5aa9f0"},
                             {"off", "7a818d"},
                             {"error", "ff7a6e"},
                             {"mine", "3b6e52"},
                             {"theirs", "2d323c"},
                             {"hp", "ef5a6f"},
                             {"sp", "4f8fea"},
                             {"exp", "f2c14e"}})},
      {"pink", make_palette({{"title", "Розовый"},
                             {"bg", "fff0f5"},
                             {"card", "ffffff"},
                             {"card_alt", "ffe1ec"},
                             {"field", "fff7fa"},
                             {"text", "4a2238"},
                             {"muted", "a77890"},
                             {"accent", "ec4f8c"},
                             {"on_accent", "ffffff"},
                             {"line", "f6c4d8"},
                             {"game", "2fa05a"},
                             {"app", "3d82d6"},
                             {"off", "b39aa6"},
                             {"error", "d6334d"},
                             {"mine", "ffc2da"},
                             {"theirs", "ffffff"},
                             {"hp", "e24868"},
                             {"sp", "4a86dd"},
                             {"exp", "f0a93b"}})},
      {"blue", make_palette({{"title", "Синий"},
                             {"bg", "0f1d33"},
                             {"card", "172a47"},
                             {"card_alt", "1f3659"},
                             {"field", "12233d"},
                             {"text", "e6efff"},
                             {"muted", "8aa2c6"},
                             {"accent", "58b6ff"},
                             {"on_accent", "08182c"},
                             {"line", "2a4570"},
                             {"game", "5fd890"},
                             {"app", "8cc8ff"},
                             {"off", "6f84a6"},
                             {"error", "ff8a80"},
                             {"mine", "235a8c"},
                             {"theirs", "1f3659"},
                             {"hp", "ff6b81"},
                             {"sp", "58b6ff"},
                             {"exp", "ffd166"}})},
      {"white", make_palette({{"title", "Белый"},
                              {"bg", "f3f4f7"},
                              {"card", "ffffff"},
                              {"card_alt", "eef0f4"},
                              {"field", "ffffff"},
                              {"text", "1d2129"},
                              {"muted", "7b8494"},
                              {"accent", "2f6fed"},
                              {"on_accent", "ffffff"},
                              {"line", "dde1e8"},
                              {"game", "1f9d55"},
                              {"app", "2f6fed"},
                              {"off", "9aa1ad"},
                              {"error", "d93838"},
                              {"mine", "d6e4ff"},
                              {"theirs", "ffffff"},
                              {"hp", "e5484d"},
                              {"sp", "2f6fed"},
                              {"exp", "e8a317"}})},
  };
  return skins;
}

// The name member is declared before palette and so is set first, but the lookup relies on more
// than that order: name already holds a key known to exist, so find() cannot return the end.
// DEFAULT must stay a key of the table for this to hold.
Skins::Skins(const QString& key)
    : name(SKINS().contains(key) ? key : QString::fromLatin1(DEFAULT)),
      palette(&SKINS().find(name).value()) {}

QColor Skins::color(const QString& role) const {
  // The title sits in the same table as the roles but is a display name, so it is turned away
  // before it is parsed as a colour.
  if (role == QLatin1String("title")) return QColor(0xff, 0, 0xff);
  const auto it = palette->constFind(role);
  return it == palette->constEnd() ? QColor(0xff, 0, 0xff) : hex_color(it.value());
}

QString Skins::title() const {
  return palette->value("title");
}

// With no border role the box keeps an invalid border colour and a width of 0, and css() then
// writes "border: none".
StyleBox Skins::box(const QString& fill, int radius, int margin, const QString& border) const {
  StyleBox box;
  box.fill = color(fill);
  box.radius = radius;
  box.margin = margin;
  if (!border.isEmpty()) {
    box.border = color(border);
    box.border_width = BORDER_WIDTH;
  }
  return box;
}

QString StyleBox::css() const {
  QString out = QStringLiteral("background-color: %1; border-radius: %2px; padding: %3px; ")
                    .arg(Skins::css_color(fill))
                    .arg(radius)
                    .arg(margin);
  if (border.isValid() && border_width > 0) {
    out += QStringLiteral("border: %1px solid %2;").arg(border_width).arg(Skins::css_color(border));
  } else {
    // Written out rather than omitted, because a rule may need to cancel a border from a more
    // general one: the read-only line edit drops the border of the plain QLineEdit rule this way.
    out += QStringLiteral("border: none;");
  }
  return out;
}

// Moves each channel 6 % of its remaining way to white, so 0.5 becomes 0.53 and 1.0 stays 1.0. No
// channel can leave its range, and a white fill shows no change on hover.
QColor Skins::hovered(const QColor& c) {
  const auto up = [](float v) { return v + (1.0f - v) * 0.06f; };
  return QColor::fromRgbF(up(c.redF()), up(c.greenF()), up(c.blueF()), c.alphaF());
}

// Scales each channel towards black: 0.5 becomes 0.44 and 0 stays 0. Alpha is kept, as in
// hovered().
QColor Skins::pressed(const QColor& c) {
  return QColor::fromRgbF(c.redF() * 0.88f, c.greenF() * 0.88f, c.blueF() * 0.88f, c.alphaF());
}

QColor Skins::with_alpha(const QColor& c, double alpha) {
  QColor out = c;
  out.setAlphaF(float(alpha));
  return out;
}

QString Skins::css_color(const QColor& c) {
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(c.red())
      .arg(c.green())
      .arg(c.blue())
      .arg(c.alpha());
}

// Tries the names in the order of FONT_FAMILIES, ignoring case, and returns the spelling of that
// list. With none installed it falls back to the generic name and leaves the choice to Qt's font
// matching.
QString Skins::default_family() {
  const QStringList installed = QFontDatabase::families();
  for (const char* family : FONT_FAMILIES) {
    if (installed.contains(QString::fromLatin1(family), Qt::CaseInsensitive)) {
      return QString::fromLatin1(family);
    }
  }
  return QStringLiteral("sans-serif");
}

// Covers the symbols greedily: each one the base font lacks takes the first candidate family that
// has it, and that family then serves later symbols too, which keeps the list short. The result
// lives in plain statics with no lock, so calls belong on one thread. A symbol that no family has
// is passed over.
QStringList Skins::symbol_fallbacks(const QFont& base) {
  static bool computed = false;
  static QStringList fallbacks;
  if (computed) return fallbacks;
  computed = true;

  // Families loaded during this computation; nullopt marks one that failed to load.
  QHash<QString, std::optional<QRawFont>> loaded;
  std::vector<QRawFont> chosen;
  const QRawFont base_raw = QRawFont::fromFont(base);
  QStringList candidates = QFontDatabase::families();
  // Symbol and emoji families go to the front so that they are preferred and most others need not
  // be loaded. The stable partition keeps the database's order inside both groups.
  std::stable_partition(candidates.begin(), candidates.end(), [](const QString& family) {
    return family.contains(QLatin1String("Symbol")) || family.contains(QLatin1String("Emoji"));
  });
  // Loads a family at most once, failures included. The returned reference points into the hash,
  // and a later insert may move its entries, so it must be used before the next call; chosen takes
  // a copy for that reason.
  const auto load = [&loaded](const QString& family) -> const std::optional<QRawFont>& {
    auto it = loaded.find(family);
    if (it == loaded.end()) {
      QFont font(family);
      // Merging would let Qt fill missing glyphs from other families, while the question here is
      // what this family has by itself.
      font.setStyleStrategy(QFont::NoFontMerging);
      const QRawFont raw = QRawFont::fromFont(font);
      // Qt quietly substitutes another font when it cannot match a family, so a raw font under a
      // different name counts as a failed load.
      it = loaded.insert(family, raw.isValid() && raw.familyName() == family
                                     ? std::optional<QRawFont>(raw)
                                     : std::nullopt);
    }
    return it.value();
  };

  for (const uint symbol : SYMBOLS.toUcs4()) {
    // If the base font gives no valid raw font, every symbol is looked up among the candidates.
    if (base_raw.isValid() && base_raw.supportsCharacter(symbol)) continue;
    if (std::any_of(chosen.begin(), chosen.end(),
                    [symbol](const QRawFont& f) { return f.supportsCharacter(symbol); })) {
      continue;
    }
    for (const QString& family : candidates) {
      const std::optional<QRawFont>& raw = load(family);
      if (raw && raw->supportsCharacter(symbol)) {
        chosen.push_back(*raw);
        fallbacks.append(family);
        break;
      }
    }
  }
  return fallbacks;
}

Theme Skins::make_theme() const {
  Theme theme;
  theme.font = QFont(default_family());
  theme.font.setPixelSize(FONT_SIZE);
  QStringList families{theme.font.family()};
  families += symbol_fallbacks(theme.font);
  // Qt tries the families in list order for each character, so the base family must come first and
  // the fallbacks serve only what it lacks.
  theme.font.setFamilies(families);

  const QColor text = color("text");
  const QColor muted = color("muted");
  const QColor accent = color("accent");
  QPalette& pal = theme.palette;
  pal.setColor(QPalette::Window, color("bg"));
  pal.setColor(QPalette::WindowText, text);
  pal.setColor(QPalette::Base, color("field"));
  pal.setColor(QPalette::AlternateBase, color("card_alt"));
  pal.setColor(QPalette::Text, text);
  pal.setColor(QPalette::Button, color("card_alt"));
  pal.setColor(QPalette::ButtonText, text);
  pal.setColor(QPalette::BrightText, text);
  pal.setColor(QPalette::PlaceholderText, muted);
  pal.setColor(QPalette::Highlight, with_alpha(accent, 0.35));
  pal.setColor(QPalette::HighlightedText, text);
  pal.setColor(QPalette::Link, accent);
  pal.setColor(QPalette::ToolTipBase, color("card"));
  pal.setColor(QPalette::ToolTipText, text);
  // setColor() without a group writes all the colour groups, so the disabled colours have to be
  // set after the calls above or they would be overwritten.
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    pal.setColor(QPalette::Disabled, role, with_alpha(text, 0.5));
  }

  const QString c_text = css_color(text);
  QString& css = theme.style_sheet;
  css += rule("QLabel, QPushButton, QLineEdit, QTabBar, QTextBrowser, QTextEdit",
              "color: " + c_text + ";");

  // Single-line text fields.
  css += rule("QLineEdit", box("field", 16, 18, "line").css() + " selection-background-color: " +
                               css_color(with_alpha(accent, 0.35)) +
                               "; selection-color: " + c_text + ";");
  // Repeats the size, margin and border width of the plain field and changes only the border's
  // colour, so the text does not move on focus.
  css += rule("QLineEdit:focus", box("field", 16, 18, "accent").css());
  // Weighs the same as the focus rule and follows it, so a read-only field shows no accent border
  // even when focused.
  css += rule("QLineEdit:read-only", box("card_alt", 16, 18).css());

  // Buttons: base, accent and flat.
  css += button_states("QPushButton", "card_alt", "line", text);
  css += button_states("QPushButton[variation=\"AccentButton\"]", "accent", {}, color("on_accent"));
  css += flat_button_states();

  // Panels.
  css += rule(".QFrame", box("card", 22, 22).css());
  css += rule("QFrame[variation=\"Card\"]", box("card", 22, 22).css());

  // Label variations.
  css += rule("QLabel[variation=\"Muted\"]", "color: " + css_color(muted) + "; font-size: 24px;");
  css += rule("QLabel[variation=\"Title\"]", "font-size: 40px;");
  // The character sheet: portrait frame, stat cells and the bars' fill by their colour key.
  css += rule("QFrame[variation=\"Portrait\"]", box("card_alt", 20, 0).css());
  css += rule("QFrame[variation=\"StatCell\"]", box("card_alt", 16, 12).css());
  // Each key is both the value of the widget's "bar" property and the colour role. The attribute
  // makes these selectors outweigh the plain chunk rule further down, so that rule does not
  // repaint them in the accent colour.
  for (const char* key : {"hp", "sp", "exp"})
    css += rule(QStringLiteral("QProgressBar[bar=\"%1\"]::chunk").arg(key), box(key, 10, 0).css());
  // Chat rows: the time stamp and the sender's name, one of each on every line.
  css += rule("QLabel[variation=\"Stamp\"]", "color: " + css_color(muted) + "; font-size: 20px;");
  css += rule("QLabel[variation=\"Nick\"]",
              "color: " + css_color(color("accent")) + "; font-size: 22px;");
  // Names every state so that the button looks like plain text throughout, without the fill,
  // border and padding of the general button rules.
  css += rule(
      "QPushButton[variation=\"NickButton\"], QPushButton[variation=\"NickButton\"]:hover, "
      "QPushButton[variation=\"NickButton\"]:pressed, "
      "QPushButton[variation=\"NickButton\"]:disabled",
      "color: " + css_color(color("accent")) +
          "; font-size: 22px; text-align: left; padding: 0; background: transparent; border: "
          "none;");

  // Colour roles and the badge, chosen by widget properties so that list rows need no style
  // sheet of their own (a widget's own sheet is costly to build). Role rules come after the
  // variations so that a role colours a Muted label too.
  QStringList roles = palette->keys();
  // The title is no colour, and a rule for it would paint labels magenta.
  roles.removeAll(QStringLiteral("title"));
  // A hash gives its keys in no fixed order; sorting makes the same skin give the same sheet text
  // each time.
  roles.sort();
  for (const QString& role : roles) {
    css += rule("QLabel[role=\"" + role + "\"]", "color: " + css_color(color(role)) + ";");
  }
  // Follows the role rules with equal weight, so a badge keeps its on_accent text even if it also
  // has a role.
  css += rule("QLabel[variation=\"Badge\"]", box("accent", 18, 6).css() +
                                                 " color: " + css_color(color("on_accent")) +
                                                 "; font-size: 24px;");

  // Progress bar.
  css += rule("QProgressBar", box("card_alt", 10, 0).css() + " color: " + c_text +
                                  "; font-size: 20px; text-align: center;");
  css += rule("QProgressBar::chunk", box("accent", 10, 0).css());

  // Dialogs: the window frame with its border. Qt does not lay a dialog's content out inside
  // style-sheet padding, so the panel's margin of 28 comes from KitStyle's layout margins.
  StyleBox dialog = box("card", 22, 0, "line");
  css += rule("QDialog, QMessageBox", dialog.css());
  // Two type names weigh less than one attribute selector, so a Badge inside a dialog keeps its
  // accent fill.
  css += rule("QDialog QLabel, QMessageBox QLabel", "background: transparent;");
  css += rule("QLabel[variation=\"DialogTitle\"]", "color: " + c_text + ";");

  // Vertical scroll bar: a rounded grabber on no track.
  const QString grabber = box("line", 6, 0).css();
  css +=
      rule("QScrollBar:vertical", "background: transparent; border: none; width: 12px; margin: 0;");
  // The minimum height keeps the grabber easy to hit when the content is very long.
  css += rule("QScrollBar::handle:vertical", grabber + " min-height: 48px;");
  css += rule("QScrollBar::handle:vertical:hover", grabber);
  css += rule("QScrollBar::handle:vertical:pressed", grabber);
  // Zero height removes the arrow buttons at both ends of the bar.
  css += rule("QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical",
              "height: 0; border: none; background: transparent;");
  css += rule("QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical",
              "background: transparent;");
  css += rule("QScrollArea, QScrollArea > QWidget > QWidget",
              "background: transparent; border: none;");
  return theme;
}

// All states are copies of the normal box with another fill, so radius, padding and border stay
// equal and the label keeps its place. Pressed follows hover because a pressed button is usually
// under the pointer too and both rules then match; disabled comes last.
QString Skins::button_states(const QString& selector, const QString& fill, const QString& border,
                             const QColor& font) const {
  StyleBox normal = box(fill, 18, 16, border);
  StyleBox hover = normal;
  hover.fill = hovered(normal.fill);
  StyleBox down = normal;
  down.fill = pressed(normal.fill);
  StyleBox disabled = normal;
  disabled.fill = with_alpha(normal.fill, 0.5);
  const QString c_font = "color: " + css_color(font) + ";";
  // No focus ring: the focused state looks like the normal one.
  return rule(selector, normal.css() + " outline: none; " + c_font) +
         rule(selector + ":hover", hover.css() + c_font) +
         rule(selector + ":pressed", down.css() + c_font) +
         rule(selector + ":disabled",
              disabled.css() + " color: " + css_color(with_alpha(font, 0.5)) + ";");
}

QString Skins::flat_button_states() const {
  const QString selector = "QPushButton[variation=\"FlatButton\"]";
  StyleBox tint = box("accent", 16, 12);
  tint.fill = with_alpha(tint.fill, PRESSED_TINT);
  StyleBox clear = tint;
  // Only the alpha differs from the tint, so the button has the same padding at rest and under the
  // pointer, and the tint appears without moving the text.
  clear.fill = with_alpha(tint.fill, 0.0);
  const QString muted = css_color(color("muted"));
  // Focus comes first so that hover and pressed still tint a focused button.
  return rule(selector, clear.css() + " outline: none; color: " + muted + ";") +
         rule(selector + ":focus", clear.css() + " color: " + muted + ";") +
         rule(selector + ":hover", tint.css() + " color: " + css_color(color("text")) + ";") +
         rule(selector + ":pressed", tint.css() + " color: " + css_color(color("accent")) + ";") +
         rule(selector + ":disabled",
              clear.css() + " color: " + css_color(with_alpha(color("muted"), 0.5)) + ";");
}

// The root must exist. Qt keeps its own copies of the font, palette and sheet, so the Theme may be
// a temporary. Applying another skin's theme later replaces the sheet, and Qt restyles the widgets
// below the root.
void Theme::apply(QWidget* root) const {
  KitStyle::install();
  // Widgets under a style sheet do not inherit a parent's font, so the font is the
  // application's (it is the same for every skin).
  QApplication::setFont(font);
  root->setFont(font);
  root->setPalette(palette);
  root->setStyleSheet(style_sheet);
}

// Only stores the property. A widget that was already polished keeps its old look until it is
// polished again, so this suits new widgets, and restyle() those on screen.
void set_variation(QWidget* widget, const QString& variation) {
  widget->setProperty("variation", variation);
}

// A property that was never set reads as an empty string, so an empty variation on an untouched
// widget returns early. The property has to change before polish(), which matches the selectors
// against its value at that moment.
void restyle(QWidget* widget, const QString& variation) {
  if (widget->property("variation").toString() == variation) return;
  set_variation(widget, variation);
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  widget->update();
}

// Like set_variation(), this does not polish the widget again. A name that is no role of the
// palette matches no rule, and the label keeps its other colour.
void set_role(QWidget* widget, const QString& role) {
  widget->setProperty("role", role);
}

}  // namespace vorn

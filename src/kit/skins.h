#pragma once

// The colour skins and the theme built from the active one. A skin is a palette of colour
// roles ("bg", "card", "accent" ...) plus its display name; the theme turns it into the Qt
// style sheet, palette and font that the root widget hands down to every widget.
//
// Style variations are chosen with the widget property "variation" (set_variation):
// AccentButton and FlatButton on buttons, Card on panels, Muted, Title and Badge on labels.
// A label's colour role is the property "role" (set_role).

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <array>

class QWidget;

namespace vorn {

// A flat rounded box: fill, the same radius on every corner, the same inner margin on every
// side, and an optional border. Callers may change the fields before turning it into css().
struct StyleBox {
  QColor fill;
  int radius = 0;
  int margin = 0;
  QColor border;  // invalid: no border
  int border_width = 0;

  // Qt style sheet declarations (no selector, no braces).
  QString css() const;
};

// Everything the root widget needs to give the whole tree the skin's look.
struct Theme {
  QFont font;
  QPalette palette;
  QString style_sheet;
  int vbox_spacing = 14;
  int hbox_spacing = 12;

  // Sets font, palette and style sheet on the root; installs the kit's layout spacing and the
  // suppressed focus ring once for the whole application.
  void apply(QWidget* root) const;
};

class Skins {
 public:
  static constexpr std::array<const char*, 4> ORDER = {"dark", "pink", "blue", "white"};
  static constexpr const char* DEFAULT = "dark";
  static constexpr int FONT_SIZE = 30;
  static constexpr int RADIUS = 22;
  static constexpr int BOX_MARGIN = 18;
  static constexpr int BORDER_WIDTH = 2;
  static const QString SYMBOLS;
  static constexpr std::array<const char*, 4> FONT_FAMILIES = {"Roboto", "Noto Sans", "DejaVu Sans",
                                                               "sans-serif"};

  // Role -> "RRGGBB", plus "title" -> the skin's Russian display name.
  using Palette = QHash<QString, QString>;
  static const QHash<QString, Palette>& SKINS();

  // An unknown key gives the DEFAULT skin.
  explicit Skins(const QString& key = DEFAULT);

  QString name;
  const Palette* palette;

  // The role's colour, opaque; magenta (ff00ff) for a role the palette lacks.
  QColor color(const QString& role) const;
  // The skin's display name as stored ("Тёмный"); the caller translates it.
  QString title() const;
  StyleBox box(const QString& fill, int radius = RADIUS, int margin = BOX_MARGIN,
               const QString& border = {}) const;
  Theme make_theme() const;

  // Families of fonts that draw the SYMBOLS the base font lacks. Computed once per process:
  // later calls return the first result and do not look at their base font.
  static QStringList symbol_fallbacks(const QFont& base);

  // Button look helpers (also used by the theme): lightened by 6 %, darkened by 12 %.
  static QColor hovered(const QColor& c);
  static QColor pressed(const QColor& c);
  static QColor with_alpha(const QColor& c, double alpha);
  // The accent's opacity behind a pressed flat button (and a pressed part of a painted row).
  static constexpr double PRESSED_TINT = 0.12;
  // "rgba(r, g, b, a)" for style sheets.
  static QString css_color(const QColor& c);

  // The first installed family of FONT_FAMILIES.
  static QString default_family();

 private:
  // The button state set: normal, hover (+6 %), pressed (-12 %), disabled (alpha 0.5), and no
  // focus ring.
  QString button_states(const QString& selector, const QString& fill, const QString& border,
                        const QColor& font) const;
  QString flat_button_states() const;
};

// Chooses a style variation of the theme for one widget ("AccentButton", "Muted" ...).
void set_variation(QWidget* widget, const QString& variation);
// Moves a shown widget to a variation: variations are style-sheet selectors on a property, so
// it is polished again and the change shows at once. A widget already in that variation keeps
// its polish, and the size its texts were measured at.
void restyle(QWidget* widget, const QString& variation);
// Colours a label in one of the palette's roles through the theme.
void set_role(QWidget* widget, const QString& role);

}  // namespace vorn

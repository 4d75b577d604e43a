#pragma once

// The widget factory every screen builds with, so sizes, spacing and colour roles are the
// same everywhere. It holds the active skin; every operation returns a new widget that the
// caller places. Texts are shown as given: callers pass them through L::t first (only the
// legend's and the swatches' fixed texts are translated here).

#include <QIcon>
#include <QLabel>
#include <QString>
#include <functional>

#include "kit/boxes.h"
#include "kit/skins.h"

class QFrame;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace vorn {

class Avatar;
class PullScroll;

// A screen header: [left] title over subtitle [right]. The labels stay reachable so a screen
// can change the texts later.
class Header : public HBox {
  Q_OBJECT
 public:
  explicit Header(QWidget* parent = nullptr) : HBox(14, parent) {}
  QLabel* title = nullptr;
  QLabel* subtitle = nullptr;
};

// The toast: a label that keeps itself anchored to the bottom middle of its parent.
class Toast : public QLabel {
  Q_OBJECT
 public:
  static constexpr int WIDTH = 640;
  static constexpr int TOP_FROM_BOTTOM = 300;
  static constexpr int BOTTOM_FROM_BOTTOM = 200;
  explicit Toast(QWidget* parent = nullptr);
  // Places it against the current parent's size.
  void place();
  // Shows the text and tells screen readers (an alert, its name changed).
  void announce(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
};

class Widgets {
 public:
  static constexpr int ROW_HEIGHT = 84;
  static constexpr int AVATAR_ROW = 76;
  static constexpr int AVATAR_CHAT = 60;
  static constexpr int ICON_FONT_SIZE = 42;
  static constexpr int ICON_TEXT_MAX = 2;
  static constexpr const char* LOGO = ":/art/icon_foreground.png";
  static constexpr int EYE_PX = 44;
  static constexpr int SWATCH_HEIGHT = 120;
  static constexpr int SWATCH_ACTIVE_BORDER = 6;

  explicit Widgets(const Skins& skin) : skin(skin) {}

  Skins skin;

  // Wraps at word boundaries (a word too long for a line is broken). Size 0 and an empty role
  // leave the theme's size and colour.
  QLabel* label(const QString& text, const QString& variation = {}, int font_size = 0,
                const QString& role = {}) const;
  // At least ROW_HEIGHT square; texts of one or two characters (icons) at size 42. The action
  // runs on the interface thread while the button lives.
  QPushButton* button(const QString& text, std::function<void()> action = {},
                      const QString& variation = {}) const;
  QLineEdit* edit(const QString& placeholder) const;
  QFrame* card(QWidget* content) const;
  // on_refresh runs on the interface thread after each completed pull, while the list lives;
  // without one the list only scrolls, by the wheel or a touch drag.
  PullScroll* pull(QWidget* content, std::function<void()> on_refresh) const;
  QScrollArea* scroll(QWidget* content) const;
  VBox* vbox(int spacing = VBox::SPACING) const;
  HBox* hbox(int spacing = HBox::SPACING) const;
  QLabel* logo(int side) const;
  Header* header(const QString& title, const QString& subtitle, QWidget* left = nullptr,
                 QWidget* right = nullptr) const;
  Avatar* avatar(const QString& name, int side = AVATAR_ROW, const QString& status_role = {}) const;
  QLabel* status_dot(const QString& role) const;
  HBox* legend() const;
  // Appends a counter card to row; returns its number label (text "0").
  QLabel* count_card(HBox* row, const QString& caption, const QString& role) const;
  QLabel* badge(int count) const;
  Toast* toast() const;
  // The password field's show/hide picture; a null icon when it cannot be rendered.
  QIcon eye_icon(bool slashed) const;
  // A preview of skin key, bordered in its accent when it is this factory's skin. The action
  // runs on the interface thread when it is pressed, while the swatch lives.
  QPushButton* skin_swatch(const QString& key, std::function<void()> action) const;

  // A status colour role in words, as a reader says it ("в игре").
  static QString status_words(const QString& role);
  // Number of characters as a reader counts them (an emoji is one).
  static int visible_length(const QString& text);
  // Sets a widget's font size; styled_size: its variation sizes it in the theme.
  static void set_font_size(QWidget* widget, int font_size, bool styled_size);
  // The SVG source of the eye picture in the given colour.
  static QByteArray eye_svg(const QColor& stroke, bool slashed);
};

}  // namespace vorn

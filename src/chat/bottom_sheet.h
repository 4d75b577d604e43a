#pragma once

// The panel that slides over the whole screen from the bottom, over a dimming layer (a press
// on the layer closes it): an optional item icon, a rich text that scrolls when it is long,
// and a row of buttons sharing the width. ChatLinks shows item descriptions, link
// confirmations and the emoji picker in it, and the whole of a message too long for its row
// as plain text that is laid out only where it is scrolled to.
//
// Interface thread only.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "kit/widgets.h"

class QLabel;
class QScrollArea;
class QPushButton;
class QPlainTextEdit;

namespace vorn {

class HBox;
class RichLabel;

struct SheetButton {
  QString caption;
  std::function<void()> action;
  QString variation;  // "AccentButton", "FlatButton" ...
  QString name;       // object name, for tests
};

class BottomSheet : public QWidget {
  Q_OBJECT
 public:
  static constexpr double DIM_ALPHA = 0.55;
  static constexpr int RADIUS = 32;
  static constexpr int MARGIN = 32;
  static constexpr int ROW_SPACING = 20;
  static constexpr int BUTTON_SPACING = 12;
  static constexpr int TEXT_MAX = 760;
  static constexpr int ICON = 96;

  // Covers parent (and follows its size); hidden until shown.
  BottomSheet(const Widgets& w, QWidget* parent);

  // Replaces the buttons, hides the icon, sets the text and shows the sheet over everything.
  void present(const QString& markup, const std::vector<SheetButton>& buttons);
  // Shows text as it is (never markup) in place of the rich text, however long it is.
  void present_plain(const QString& text, const std::vector<SheetButton>& buttons);
  // Lines of the plain text are cut into pieces of at most this many characters, so a text
  // without a line break is laid out a piece at a time.
  static constexpr int PLAIN_PIECE = 2000;
  void set_text(const QString& markup);
  // Shows the icon for a picture path of the web site (only the last one asked lands).
  void show_icon(const QString& path);

  RichLabel* text() const { return text_; }
  QLabel* icon() const { return icon_; }
  QScrollArea* scroll() const { return scroll_; }
  QPlainTextEdit* plain() const { return plain_; }
  QPushButton* button(int index) const;

 signals:
  // The dimming layer was pressed.
  void dismissed();
  // The text changed (the emoji ticker watches it while it holds animations).
  void text_changed(const QString& markup);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // The keys go to the sheet's first link or button; they come back where they were when
  // it closes.
  void _take_focus();
  void _fit_text();
  void _set_buttons(const std::vector<SheetButton>& buttons);
  void _show_over_parent();

  const Widgets w_;
  QWidget* panel_ = nullptr;
  QLabel* icon_ = nullptr;
  RichLabel* text_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QPlainTextEdit* plain_ = nullptr;
  HBox* buttons_ = nullptr;
  QString icon_path_;
  QPointer<QWidget> return_focus_;
};

}  // namespace vorn

#pragma once

// The two controls of the settings screens: a switch (a text with a toggle track on the right,
// full width) and a picker (a drop-down list). Both report only what the user does: their
// state is set before anything listens, so building a screen changes no setting.
//
// Runs on the interface thread.

#include <QAbstractButton>
#include <QColor>
#include <QComboBox>
#include <QHash>
#include <QStringList>
#include <functional>

namespace vorn {

class Skins;

class SettingsSwitch : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int MIN_HEIGHT = 72;
  static constexpr int TRACK_WIDTH = 88;
  static constexpr int TRACK_HEIGHT = 48;
  static constexpr int KNOB_INSET = 6;
  static constexpr int WIDTHS_KEPT = 8;
  // Wider than any screen: a text this wide never wraps.
  static constexpr int TEXT_UNBOUNDED = 100000;

  // on_toggled runs when the user turns it, with the new state, while the switch lives.
  SettingsSwitch(const Skins& skin, const QString& text, bool on, int font_size,
                 std::function<void(bool)> on_toggled);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QRect _text_rect(int width) const;
  QSize _text_used(const QRect& area) const;
  static int _height_of(const QSize& text);
  void _forget_measures() const;

  QColor _text;
  QColor _track_on;
  QColor _track_off;
  QColor _knob;
  // Layouts ask the height for the same width many times; the wrapped text is measured once
  // per width until the text or the font changes.
  mutable QString _measured_text;
  mutable QHash<int, int> _height_at;
  mutable QSize _natural;  // the text on one line; empty: not measured
};

class SettingsPicker : public QComboBox {
  Q_OBJECT
 public:
  static constexpr int MIN_HEIGHT = 72;

  // Shows entries with current selected; on_picked runs with the index the user picks.
  SettingsPicker(const QStringList& entries, int current, std::function<void(int)> on_picked);

  // The look of every picker under a screen: set once on the screen, not per picker.
  static QString style_sheet(const Skins& skin);

 protected:
  // The style sheet leaves the drop-down button empty; a chevron is drawn in it.
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace vorn

#pragma once

// The application style under the skins' style sheets: Fusion with the kit's box spacing
// (vertical 14, horizontal 12), no layout margins unless a box asks for them (dialogs keep
// 28), and no focus ring anywhere. Skin independent, so it is installed once per process.

#include <QProxyStyle>

namespace vorn {

class KitStyle : public QProxyStyle {
  Q_OBJECT
 public:
  static constexpr int VBOX_SPACING = 14;
  static constexpr int HBOX_SPACING = 12;
  // Dialog panels keep their content this far from the frame.
  static constexpr int DIALOG_MARGIN = 28;

  // While set, line edits draw no caret of their own (KitEdit paints an accent one).
  // Interface thread only.
  static void set_caret_hidden(bool hidden) { caret_hidden_ = hidden; }

  KitStyle();
  // Makes it the application style (once; later calls do nothing).
  static void install();

  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  int layoutSpacing(QSizePolicy::ControlType control1, QSizePolicy::ControlType control2,
                    Qt::Orientation orientation, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

 private:
  static bool caret_hidden_;
};

}  // namespace vorn

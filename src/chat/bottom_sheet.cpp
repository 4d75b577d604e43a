/*
 * Builds one panel whose rich text and plain text take turns: each present call hides the one it
 * does not use, swaps the buttons, covers the parent and then moves the key focus. The rich text's
 * height is fitted to its content, while the plain text has a fixed height and its long lines are
 * cut up first. An icon has to be asked for after present, which hides it and forgets its path. A
 * press on the dimming layer is only signalled; the sheet does not hide itself.
 */
#include "chat/bottom_sheet.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "kit/image_cache.h"
#include "kit/key_focus.h"
#include "kit/rich_label.h"
#include "kit/widgets.h"
#include "platform/frame_loop.h"

namespace vorn {

BottomSheet::BottomSheet(const Widgets& w, QWidget* parent) : QWidget(parent), w_(w) {
  setObjectName("bottom_sheet");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The stretch takes the free height and so keeps the panel at the bottom.
  outer->addStretch(1);

  panel_ = new QFrame(this);
  panel_->setObjectName("sheet_panel");
  panel_->setAttribute(Qt::WA_NoMousePropagation);  // presses on the panel never close it
  panel_->setStyleSheet("#sheet_panel {" + w_.skin.box("card", RADIUS, 0).css() + "}");
  auto* column = new QVBoxLayout(panel_);
  column->setContentsMargins(MARGIN, MARGIN, MARGIN, MARGIN);
  column->setSpacing(ROW_SPACING);

  icon_ = new QLabel(panel_);
  icon_->setObjectName("sheet_icon");
  icon_->setFixedSize(ICON, ICON);
  icon_->setAlignment(Qt::AlignCenter);
  column->addWidget(icon_, 0, Qt::AlignLeft);

  text_ = new RichLabel();
  text_->setObjectName("sheet_text");
  text_->set_font_size(26);
  text_->set_text_color(w_.skin.color("text"));
  text_->set_link_color(w_.skin.color("text"));
  scroll_ = w_.scroll(text_);
  scroll_->setObjectName("sheet_scroll");
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  column->addWidget(scroll_);

  plain_ = new QPlainTextEdit(panel_);
  plain_->setObjectName("sheet_plain");
  plain_->setReadOnly(true);
  plain_->setFrameShape(QFrame::NoFrame);
  plain_->setFixedHeight(TEXT_MAX);
  plain_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  plain_->setStyleSheet(QString("QPlainTextEdit { background: transparent; color: %1; "
                                "font-size: 26px; }")
                            .arg(Skins::css_color(w_.skin.color("text"))));
  plain_->hide();
  column->addWidget(plain_);

  buttons_ = w_.hbox(BUTTON_SPACING);
  column->addWidget(buttons_);
  outer->addWidget(panel_);

  if (parent) {
    parent->installEventFilter(this);
    setGeometry(parent->rect());
  }
  hide();
}

void BottomSheet::_set_buttons(const std::vector<SheetButton>& buttons) {
  QLayoutItem* item = nullptr;
  // takeAt hands over the layout item but not its widget, so both are disposed of here.
  while ((item = buttons_->box()->takeAt(0)) != nullptr) {
    if (QWidget* old = item->widget()) {
      old->hide();
      old->setParent(nullptr);
      old->deleteLater();  // the press that led here may come from this very button
    }
    delete item;
  }
  for (const SheetButton& wanted : buttons) {
    QPushButton* button = w_.button(wanted.caption, wanted.action, wanted.variation);
    if (!wanted.name.isEmpty()) button->setObjectName(wanted.name);
    buttons_->add(button, 1);
  }
}

void BottomSheet::_show_over_parent() {
  icon_->hide();
  // With the path forgotten, a picture still on its way for the previous content fails the check
  // in show_icon.
  icon_path_.clear();
  if (parentWidget()) setGeometry(parentWidget()->rect());
  show();
  raise();
}

void BottomSheet::present(const QString& markup, const std::vector<SheetButton>& buttons) {
  _set_buttons(buttons);
  plain_->hide();
  plain_->clear();
  scroll_->show();
  _show_over_parent();
  set_text(markup);
  _take_focus();
}

void BottomSheet::present_plain(const QString& text, const std::vector<SheetButton>& buttons) {
  _set_buttons(buttons);
  scroll_->hide();
  text_->set_markup(QString());
  QString pieces;
  pieces.reserve(text.size() + text.size() / PLAIN_PIECE + 1);
  int run = 0;
  for (const QChar c : text) {
    const bool breaks = c == QLatin1Char('\n');
    // With 4500 characters and no break the pieces are 2000, 2000 and 500 long. A real break after
    // exactly 2000 characters adds no second one, and a cut does not part a surrogate pair, so it
    // may come one character later.
    if (!breaks && run >= PLAIN_PIECE && !c.isLowSurrogate()) {
      pieces += QLatin1Char('\n');
      run = 0;
    }
    pieces += c;
    run = breaks ? 0 : run + 1;
  }
  plain_->setPlainText(pieces);
  plain_->verticalScrollBar()->setValue(0);
  plain_->show();
  _show_over_parent();
  // The empty markup tells listeners that the rich text they watched is gone.
  emit text_changed(QString());
  _take_focus();
}

void BottomSheet::_take_focus() {
  QWidget* had = window()->focusWidget();
  // Presenting again while the focus is inside the sheet keeps the widget remembered the first
  // time.
  if (had && !isAncestorOf(had)) return_focus_ = had;
  KeyFocus::focus_screen(this);
}

void BottomSheet::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  QWidget* focused = window()->focusWidget();
  // Focus that has meanwhile moved outside the sheet is left alone, and the pointer is null if the
  // remembered widget was destroyed.
  if ((!focused || isAncestorOf(focused)) && return_focus_ && return_focus_->isVisible())
    return_focus_->setFocus(Qt::OtherFocusReason);
  return_focus_.clear();
}

QPushButton* BottomSheet::button(int index) const {
  QLayoutItem* item = buttons_->box()->itemAt(index);
  return item ? qobject_cast<QPushButton*>(item->widget()) : nullptr;
}

void BottomSheet::set_text(const QString& markup) {
  text_->set_markup(markup);
  scroll_->verticalScrollBar()->setValue(0);
  emit text_changed(markup);
  _fit_text();
  // The width the text gets is known once the layout has run: fit again a frame later.
  FrameTimer::single_shot(0.0, this, [this] { _fit_text(); });
}

void BottomSheet::_fit_text() {
  const int width = std::max(1, scroll_->viewport()->width());
  // A text 300 high gets 300; one of 1200 gets 760 and scrolls.
  scroll_->setFixedHeight(std::min(TEXT_MAX, text_->heightForWidth(width)));
}

void BottomSheet::show_icon(const QString& path) {
  icon_path_ = path;
  icon_->clear();
  icon_->show();
  QPointer<QLabel> target(icon_);
  ImageCache::fetch(path, icon_, [this, target, path](const QImage& picture) {
    // If B is asked for before A arrives, icon_path_ already holds B and A's picture is dropped.
    if (!target || path != icon_path_) return;
    target->setPixmap(QPixmap::fromImage(
        picture.scaled(ICON, ICON, Qt::KeepAspectRatio, Qt::FastTransformation)));
  });
}

void BottomSheet::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // 255 * 0.55 cut to a whole number is an alpha of 140.
  painter.fillRect(rect(), QColor(0, 0, 0, int(255 * DIM_ALPHA)));
}

void BottomSheet::mousePressEvent(QMouseEvent* event) {
  event->accept();
  emit dismissed();
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed: the parent still handles its own resize.
  if (watched == parentWidget() && event->type() == QEvent::Resize)
    setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

}  // namespace vorn

#include "kit/rich_label.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextOption>
#include <cmath>

#include "kit/bbcode.h"
#include "kit/rich_images.h"

namespace vorn {

// Pictures come only from RichImages, asked again at every paint so animations move; nothing
// is cached in the document and nothing is read from files.
class RichDocument : public QTextDocument {
 public:
  using QTextDocument::QTextDocument;

 protected:
  QVariant loadResource(int type, const QUrl& name) override {
    if (type != QTextDocument::ImageResource) return QVariant();
    const QPixmap pixmap = RichImages::pixmap(BBCode::image_name(name));
    return pixmap.isNull() ? QVariant() : QVariant(pixmap);
  }
};

RichLabel::RichLabel(QWidget* parent) : QLabel(parent), doc_(new RichDocument(this)) {
  setTextFormat(Qt::PlainText);  // QLabel's own text stays empty; the document draws
  setMouseTracking(true);
  doc_->setDocumentMargin(0);
  doc_->setUndoRedoEnabled(false);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  doc_->setDefaultTextOption(option);
  doc_->setDefaultStyleSheet("a { text-decoration: none; }");
  text_color_ = palette().color(QPalette::WindowText);
  link_color_ = text_color_;
  _apply_font();
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

RichLabel::~RichLabel() = default;

void RichLabel::set_markup(const QString& markup) {
  if (markup == markup_ && !doc_->isEmpty()) return;
  markup_ = markup;
  doc_->setHtml(BBCode::to_html(markup));
  _invalidate();
}

void RichLabel::set_font_size(int pixels) {
  font_px_ = std::max(1, pixels);
  _apply_font();
}

void RichLabel::set_text_color(const QColor& color) {
  text_color_ = color;
  update();
}

void RichLabel::set_link_color(const QColor& color) {
  link_color_ = color;
  update();
}

void RichLabel::_apply_font() {
  QFont f = font();
  f.setPixelSize(font_px_);
  doc_->setDefaultFont(f);
  _invalidate();
}

void RichLabel::_invalidate() {
  for (Fit& fit : fits_) fit = Fit{};
  natural_ = -1;
  pictures_width_ = -1;
  updateGeometry();
  update();
}

QString RichLabel::shown_text() const {
  return doc_->toPlainText();
}

QSize RichLabel::_chrome() const {
  const QMargins m = contentsMargins();
  const int frame = 2 * frameWidth() + 2 * margin();
  return QSize(m.left() + m.right() + frame, m.top() + m.bottom() + frame);
}

QRect RichLabel::_text_rect() const {
  QRect area = contentsRect();
  return area.adjusted(margin(), margin(), -margin(), -margin());
}

int RichLabel::_height_at(int content_width) const {
  content_width = std::max(1, content_width);
  for (const Fit& fit : fits_)
    if (fit.width == content_width) return fit.height;
  if (doc_->textWidth() != content_width) doc_->setTextWidth(content_width);
  const int height = int(std::ceil(doc_->size().height()));
  fits_[next_fit_] = Fit{content_width, height};
  next_fit_ = (next_fit_ + 1) % CACHE_SLOTS;
  return height;
}

int RichLabel::_natural_width() const {
  if (natural_ < 0) {
    const qreal width = doc_->textWidth();
    doc_->setTextWidth(-1);
    natural_ = int(std::ceil(doc_->idealWidth()));
    doc_->setTextWidth(width);
  }
  return natural_;
}

int RichLabel::heightForWidth(int width) const {
  const QSize chrome = _chrome();
  return _height_at(width - chrome.width()) + chrome.height();
}

QSize RichLabel::sizeHint() const {
  const QSize chrome = _chrome();
  const QFontMetrics metrics(doc_->defaultFont());
  int width = std::min(metrics.averageCharWidth() * 80, maximumWidth() - chrome.width());
  width = std::max(1, std::min(width, _natural_width()));
  return QSize(width + chrome.width(), _height_at(width) + chrome.height());
}

QSize RichLabel::minimumSizeHint() const {
  const QSize chrome = _chrome();
  const QFontMetrics metrics(doc_->defaultFont());
  const int width = std::max(1, std::min(metrics.averageCharWidth(), _natural_width()));
  return QSize(width + chrome.width(), metrics.height() + chrome.height());
}

void RichLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  const QRect area = _text_rect();
  _height_at(area.width());
  if (doc_->textWidth() != std::max(1, area.width())) doc_->setTextWidth(std::max(1, area.width()));
  painter.translate(area.topLeft());
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette = palette();
  context.palette.setColor(QPalette::Text, text_color_);
  context.palette.setColor(QPalette::Link, link_color_);
  context.clip = QRectF(0, 0, area.width(), area.height());
  painter.setClipRect(context.clip);
  doc_->documentLayout()->draw(&painter, context);
}

QString RichLabel::anchor_at(const QPoint& point) const {
  const QRect area = _text_rect();
  if (doc_->textWidth() != std::max(1, area.width())) doc_->setTextWidth(std::max(1, area.width()));
  return doc_->documentLayout()->anchorAt(QPointF(point - area.topLeft()));
}

void RichLabel::_for_fragments(const FragmentVisit& visit) const {
  const QRect area = _text_rect();
  const int width = std::max(1, area.width());
  if (doc_->textWidth() != width) doc_->setTextWidth(width);
  for (QTextBlock block = doc_->begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const int at = fragment.position() - block.position();
      const QTextLine line = layout->lineForTextPosition(at);
      if (!line.isValid()) continue;
      // The part of the fragment on its first line.
      const qreal x = line.cursorToX(at);
      const qreal end =
          line.cursorToX(std::min(at + fragment.length(), line.textStart() + line.textLength()));
      const QPointF origin = layout->position();
      const QRect rect =
          QRectF(origin.x() + x, origin.y() + line.y(), std::max<qreal>(1, end - x), line.height())
              .toAlignedRect()
              .translated(area.topLeft());
      if (!visit(fragment, rect)) return;
    }
  }
}

QRect RichLabel::anchor_rect(const QString& target) const {
  QRect found;
  _for_fragments([&](const QTextFragment& fragment, const QRect& rect) {
    if (!fragment.charFormat().isAnchor() || fragment.charFormat().anchorHref() != target)
      return true;
    found = rect;
    return false;
  });
  return found;
}

const std::vector<QRect>& RichLabel::_picture_rects() const {
  const int width = std::max(1, _text_rect().width());
  if (pictures_width_ == width) return picture_rects_;
  picture_rects_.clear();
  pictures_width_ = width;
  _for_fragments([this](const QTextFragment& fragment, const QRect& rect) {
    const QTextImageFormat image = fragment.charFormat().toImageFormat();
    if (image.isValid() && RichImages::animated(BBCode::image_name(QUrl(image.name()))))
      picture_rects_.push_back(rect);
    return true;
  });
  return picture_rects_;
}

int RichLabel::animated_pictures() const {
  return int(_picture_rects().size());
}

void RichLabel::update_pictures() {
  for (const QRect& rect : _picture_rects()) update(rect);
}

void RichLabel::mousePressEvent(QMouseEvent* event) {
  pressed_anchor_ =
      event->button() == Qt::LeftButton ? anchor_at(event->position().toPoint()) : QString();
  if (pressed_anchor_.isEmpty()) event->ignore();
}

void RichLabel::mouseMoveEvent(QMouseEvent* event) {
  const bool over = !anchor_at(event->position().toPoint()).isEmpty();
  setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (pressed_anchor_.isEmpty()) event->ignore();
}

void RichLabel::mouseReleaseEvent(QMouseEvent* event) {
  const QString pressed = pressed_anchor_;
  pressed_anchor_.clear();
  if (pressed.isEmpty() || event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  if (anchor_at(event->position().toPoint()) == pressed) emit link_activated(pressed);
}

void RichLabel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) _apply_font();
  QLabel::changeEvent(event);
}

}  // namespace vorn

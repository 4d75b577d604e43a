/*
 * Turns markup into HTML held by one text document, then measures, draws and queries that document
 * at whatever width the caller passes. The const calls share and re-wrap the same document, so
 * each query about positions goes through _lay_out first. Heights, the natural width and the
 * animated picture rectangles are remembered until new markup or a font change clears them through
 * _invalidate. Links and pictures are both found by one walk over the text fragments.
 */
#include "kit/rich_text.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextOption>
#include <cmath>

#include "kit/bbcode.h"
#include "kit/rich_images.h"

namespace vorn {

namespace {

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

}  // namespace

RichText::RichText() : doc_(std::make_unique<RichDocument>()) {
  doc_->setDocumentMargin(0);
  doc_->setUndoRedoEnabled(false);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  doc_->setDefaultTextOption(option);
  // Qt applies a default style sheet only to HTML set afterwards, so this has to precede the first
  // setHtml.
  doc_->setDefaultStyleSheet("a { text-decoration: none; }");
}

RichText::~RichText() = default;

void RichText::set_markup(const QString& markup) {
  // Markup that yields an empty document is converted again on each call; the shortcut serves only
  // a document with content.
  if (markup == markup_ && !doc_->isEmpty()) return;
  markup_ = markup;
  doc_->setHtml(BBCode::to_html(markup));
  _invalidate();
}

void RichText::set_font(const QFont& font) {
  font_ = font;
  doc_->setDefaultFont(font);
  _invalidate();
}

void RichText::_invalidate() {
  // A width of -1 matches no request, since callers' widths are raised to at least 1 before the
  // lookup. picture_rects_ keeps its old contents, guarded by pictures_width_.
  for (Fit& fit : fits_) fit = Fit{};
  natural_ = -1;
  pictures_width_ = -1;
}

void RichText::_lay_out(int width) const {
  // A negative text width would tell Qt not to wrap at all.
  width = std::max(1, width);
  if (doc_->textWidth() != width) doc_->setTextWidth(width);
  // The document lays out lazily, and its lines are read right after (links, pictures): this
  // finishes the layout, and costs nothing once it is finished.
  doc_->size();
}

int RichText::height_at(int width) const {
  width = std::max(1, width);
  for (const Fit& fit : fits_)
    if (fit.width == width) return fit.height;
  _lay_out(width);
  const int height = int(std::ceil(doc_->size().height()));
  // The slots are overwritten in turn, regardless of use: after 300, 400 and 500, a height for 600
  // replaces the one for 300. Fractions round up, so 40.2 gives 41 and the last line is not cut.
  fits_[next_fit_] = Fit{width, height};
  next_fit_ = (next_fit_ + 1) % CACHE_SLOTS;
  return height;
}

int RichText::natural_width() const {
  if (natural_ < 0) {
    const qreal width = doc_->textWidth();
    // With -1 nothing wraps, so idealWidth is that of the longest unwrapped line; the previous
    // width is put back afterwards.
    doc_->setTextWidth(-1);
    natural_ = int(std::ceil(doc_->idealWidth()));
    doc_->setTextWidth(width);
  }
  return natural_;
}

QString RichText::shown_text() const {
  return doc_->toPlainText();
}

void RichText::draw(QPainter& painter, const QPoint& origin, int width, const QColor& text,
                    const QColor& link, const QRect& clip) const {
  _lay_out(width);
  painter.save();
  painter.translate(origin);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette.setColor(QPalette::Text, text);
  context.palette.setColor(QPalette::Link, link);
  // The painter is already translated, so the clip is in text coordinates. height_at uses the
  // width just laid out and leaves the layout as it is.
  context.clip = clip.isEmpty() ? QRectF(0, 0, std::max(1, width), height_at(width)) : clip;
  // Intersecting keeps the clip the caller had set, such as a list's repaint area.
  painter.setClipRect(context.clip, Qt::IntersectClip);
  doc_->documentLayout()->draw(&painter, context);
  painter.restore();
}

QString RichText::anchor_at(const QPoint& point, int width) const {
  _lay_out(width);
  return doc_->documentLayout()->anchorAt(QPointF(point));
}

void RichText::_for_fragments(int width, const FragmentVisit& visit) const {
  _lay_out(width);
  for (QTextBlock block = doc_->begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      // Fragment positions count from the start of the document, while line lookups count from the
      // start of the block.
      const int at = fragment.position() - block.position();
      const QTextLine line = layout->lineForTextPosition(at);
      if (!line.isValid()) continue;
      // The part of the fragment on its first line.
      const qreal x = line.cursorToX(at);
      // For a fragment at 10 of length 30 on a line covering 0 to 25, the end is 25, so the
      // wrapped remainder is left out.
      const qreal end =
          line.cursorToX(std::min(at + fragment.length(), line.textStart() + line.textLength()));
      const QPointF origin = layout->position();
      // At least one pixel wide and rounded outwards, so a visited fragment has a rectangle that
      // covers its fractional edges.
      const QRect rect =
          QRectF(origin.x() + x, origin.y() + line.y(), std::max<qreal>(1, end - x), line.height())
              .toAlignedRect();
      if (!visit(fragment, rect)) return;
    }
  }
}

QRect RichText::anchor_rect(const QString& target, int width) const {
  QRect found;
  _for_fragments(width, [&](const QTextFragment& fragment, const QRect& rect) {
    if (!fragment.charFormat().isAnchor() || fragment.charFormat().anchorHref() != target)
      return true;
    found = rect;
    return false;
  });
  return found;
}

// Only the last entry is compared, so links to A, B and A give three entries. A merged link keeps
// the rectangle of its first fragment.
std::vector<RichText::Anchor> RichText::anchors(int width) const {
  std::vector<Anchor> out;
  _for_fragments(width, [&out](const QTextFragment& fragment, const QRect& rect) {
    const QTextCharFormat format = fragment.charFormat();
    if (!format.isAnchor()) return true;
    // A link split into fragments (a picture inside it) is one link.
    if (!out.empty() && out.back().target == format.anchorHref())
      out.back().text += fragment.text();
    else
      out.push_back({format.anchorHref(), fragment.text(), rect});
    return true;
  });
  return out;
}

// The returned reference is to the shared member, so a call with another width changes what an
// earlier caller holds.
const std::vector<QRect>& RichText::picture_rects(int width) const {
  width = std::max(1, width);
  if (pictures_width_ == width) return picture_rects_;
  picture_rects_.clear();
  pictures_width_ = width;
  _for_fragments(width, [this](const QTextFragment& fragment, const QRect& rect) {
    const QTextImageFormat image = fragment.charFormat().toImageFormat();
    if (image.isValid() && RichImages::animated(BBCode::image_name(QUrl(image.name()))))
      picture_rects_.push_back(rect);
    return true;
  });
  return picture_rects_;
}

}  // namespace vorn

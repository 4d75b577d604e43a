/*
 * Turns message markup into HTML in one pass from left to right. run() hands the inside of each
 * bracket pair to _tag(), which either writes HTML and leaves the place to resume in next_, or
 * returns false, and then the bracket goes out as text. Tags that need closing wait on the stack
 * open_, so the HTML nests properly even if the markup leaves some open. The static helpers escape
 * outside text and carry picture names through URLs.
 */
#include "kit/bbcode.h"

#include <QRegularExpression>
#include <vector>

namespace vorn {

namespace {

struct Open {
  QString name;     // tag name as written in its closing tag
  QString close;    // HTML that closes it
  int columns = 0;  // tables: cells per row
  int cells = 0;    // tables: cells opened so far
};

void append_html(QString& out, QChar c) {
  switch (c.unicode()) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    case '\'':
      out += "&#39;";
      break;
    default:
      out += c;
  }
}

bool valid_color(const QString& value) {
  static const QRegularExpression re("^#([0-9a-fA-F]{3}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$");
  return re.match(value).hasMatch();
}

// "#aarrggbb" of the markup reads "rgba()" in Qt's CSS, which has no eight-digit form.
QString css_color(const QString& value) {
  // Nine characters are the "#" and eight digits, already checked by valid_color(). "#80ff0000"
  // becomes rgba(255,0,0,0.502).
  if (value.size() != 9) return value;
  bool ok = false;
  const uint argb = value.mid(1).toUInt(&ok, 16);
  return QString("rgba(%1,%2,%3,%4)")
      .arg((argb >> 16) & 0xff)
      .arg((argb >> 8) & 0xff)
      .arg(argb & 0xff)
      .arg(QString::number(((argb >> 24) & 0xff) / 255.0, 'f', 3));
}

// A whole number in [low, high]; -1 when the text is not one.
int bounded_int(const QString& text, int low, int high) {
  // At most six digits, leading zeros included, so toInt() cannot overflow.
  if (text.isEmpty() || text.size() > 6) return -1;
  for (QChar c : text)
    if (c < '0' || c > '9') return -1;
  const int value = text.toInt();
  return value >= low && value <= high ? value : -1;
}

class Converter {
 public:
  explicit Converter(const QString& markup) : in_(markup) {}

  QString run() {
    out_.reserve(in_.size() + in_.size() / 2 + 32);
    int i = 0;
    while (i < in_.size()) {
      const QChar c = in_[i];
      if (c == '[') {
        const int end = in_.indexOf(']', i + 1);
        // When the tag is refused, only its "[" becomes text and reading goes on at the next
        // character. In "[x[b]" the body "x[b" is refused, yet the "[b]" inside is still found.
        if (end > i && _tag(in_.mid(i + 1, end - i - 1), end)) {
          i = next_;
          continue;
        }
      }
      _text(c);
      ++i;
    }
    while (!open_.empty()) _close_top();
    return out_;
  }

 private:
  // Dropping the carriage return makes a CR LF pair one line break.
  void _text(QChar c) {
    if (c == '\n')
      out_ += "<br/>";
    else if (c != '\r')
      append_html(out_, c);
  }

  // Handles the tag whose inside is body and whose "]" is at end; false: show it as text.
  bool _tag(const QString& body, int end) {
    // The default place to resume, just past the bracket; _image() moves it further.
    next_ = end + 1;
    if (body == "lb") return _literal('[');
    if (body == "rb") return _literal(']');
    if (body.startsWith('/')) return _close(body.mid(1));
    const int eq = body.indexOf('=');
    const QString name = eq < 0 ? body : body.left(eq);
    const QString value = eq < 0 ? QString() : body.mid(eq + 1);
    // Tags without a value compare the whole body, so "b=1" is not bold but text.
    if (body == "b") return _open("b", "<b>", "</b>");
    if (body == "u") return _open("u", "<u>", "</u>");
    if (body == "right") return _open("right", "<div align=\"right\">", "</div>");
    if (body == "center") return _open("center", "<div align=\"center\">", "</div>");
    if (name == "color" && valid_color(value))
      return _open("color", "<span style=\"color:" + css_color(value) + "\">", "</span>");
    if (name == "font_size") {
      const int px = bounded_int(value, 1, BBCode::FONT_SIZE_MAX);
      if (px < 0) return false;
      return _open("font_size", QString("<span style=\"font-size:%1px\">").arg(px), "</span>");
    }
    // The target lands inside a quoted attribute, where a bare quote would end it early.
    if (name == "url" && !value.isEmpty())
      return _open("url", "<a href=\"" + BBCode::escape_html(value) + "\">", "</a>");
    if (name == "table") return _table(value);
    if (body == "cell" || body == "cell expand=1") return _cell(body != "cell");
    if (name == "img") return _image(eq < 0 ? QString() : value);
    return false;
  }

  bool _literal(QChar c) {
    _text(c);
    return true;
  }

  bool _open(const QString& name, const QString& html, const QString& close) {
    out_ += html;
    open_.push_back(Open{name, close});
    return true;
  }

  // Also closes what was opened after the named tag. With b and then u open, closing b ends u
  // first and then b; a later closing u matches nothing and shows as text.
  bool _close(const QString& name) {
    int at = int(open_.size()) - 1;
    while (at >= 0 && open_[at].name != name) --at;
    if (at < 0) return false;
    while (int(open_.size()) > at) _close_top();
    return true;
  }

  void _close_top() {
    Open& top = open_.back();
    // _cell() opens rows without putting them on the stack, so the last row is closed here. A
    // table without cells has none.
    if (top.name == "table" && top.cells > 0) out_ += "</tr>";
    out_ += top.close;
    open_.pop_back();
  }

  bool _table(const QString& value) {
    const int columns = bounded_int(value, 1, BBCode::TABLE_COLUMNS_MAX);
    if (columns < 0) return false;
    out_ += "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"4\">";
    open_.push_back(Open{"table", "</table>", columns, 0});
    return true;
  }

  bool _cell(bool expand) {
    // A cell must sit directly in a table. While the previous cell is still open it is the top of
    // the stack, so a new cell tag shows as text.
    if (open_.empty() || open_.back().name != "table") return false;
    Open& table = open_.back();
    // With 2 columns, cell 0 opens a row, cell 1 joins it, and cell 2 closes that row and opens
    // the next. The count is at least 1, as _table() refuses less.
    if (table.cells % table.columns == 0) out_ += table.cells > 0 ? "</tr><tr>" : "<tr>";
    ++table.cells;
    QString td = "<td";
    if (expand) td += QString(" width=\"%1%\"").arg(100 / table.columns);
    out_ += td + ">";
    open_.push_back(Open{"cell", "</td>"});
    return true;
  }

  // [img]name[/img] or [img=WxH]name[/img]; the name runs to the closing tag.
  bool _image(const QString& size) {
    int width = 0;
    int height = 0;
    // Null means no size was given, and width and height stay 0 and are left out. A size that is
    // given must parse in full, as "32x16" does, or the tag is text.
    if (!size.isNull()) {
      const int x = size.indexOf('x');
      if (x < 0) return false;
      width = bounded_int(size.left(x), 1, BBCode::IMAGE_SIDE_MAX);
      height = bounded_int(size.mid(x + 1), 1, BBCode::IMAGE_SIDE_MAX);
      if (width < 0 || height < 0) return false;
    }
    const int close = in_.indexOf("[/img]", next_);
    if (close < 0) return false;
    const QString name = in_.mid(next_, close - next_);
    // Refusing "[" keeps an unclosed picture tag from swallowing a later one together with the
    // text between them.
    if (name.isEmpty() || name.contains('[') || name.contains('\n')) return false;
    out_ += "<img src=\"" + BBCode::image_url(name) + "\"";
    if (width > 0) out_ += QString(" width=\"%1\" height=\"%2\"").arg(width).arg(height);
    out_ += " style=\"vertical-align: middle\"/>";
    next_ = close + 6;
    return true;
  }

  // Only a reference, so the markup must outlive the converter; to_html() uses it up within one
  // expression.
  const QString& in_;
  QString out_;
  std::vector<Open> open_;
  int next_ = 0;
};

}  // namespace

QString BBCode::to_html(const QString& markup) {
  return Converter(markup).run();
}

QString BBCode::escape_html(const QString& text) {
  QString out;
  out.reserve(text.size() + 16);
  for (QChar c : text) append_html(out, c);
  return out;
}

QString BBCode::image_url(const QString& name) {
  // The encoded form is plain ASCII, so Latin-1 loses nothing: ":/a b" travels as "%3A%2Fa%20b".
  return "rich:" + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QString BBCode::image_name(const QUrl& url) {
  if (url.scheme() != QLatin1String("rich")) return QString();
  // The fully encoded path keeps the escapes as written, so they are decoded exactly once. A name
  // holding "%20" travels as "%2520" and comes back unchanged.
  return QUrl::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

QString BBCode::escape(const QString& text) {
  QString out = text;
  // A lone "]" needs no escape, because run() looks for one only after a "[".
  return out.replace('[', "[lb]");
}

}  // namespace vorn

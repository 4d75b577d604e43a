#pragma once

// The message markup ("[b]", "[url=...]", "[img=WxH]...[/img]" ...) turned into the subset of
// HTML that Qt's rich text reads. The markup is the only way formatting reaches the screen, so
// every piece of text between tags is HTML-escaped here, and a tag the converter does not know
// (or one that is malformed or closes nothing) shows as the text it is.
//
// Known tags: [b] [u] [color=#rgb|#rrggbb|#aarrggbb] [font_size=N] [url=target] [right]
// [center] [table=N] [cell] / [cell expand=1] [img]name[/img] / [img=WxH]name[/img], and
// [lb] / [rb] for literal square brackets. A line break of the markup is a line break.
//
// Pure functions, callable from any thread.

#include <QString>
#include <QUrl>

namespace vorn {

class BBCode {
 public:
  static constexpr int FONT_SIZE_MAX = 400;
  static constexpr int TABLE_COLUMNS_MAX = 64;
  static constexpr int IMAGE_SIDE_MAX = 4096;

  // Qt rich text for the markup.
  static QString to_html(const QString& markup);
  // &, <, >, " and ' as HTML entities, so outside text never becomes HTML.
  static QString escape_html(const QString& text);
  // Every "[" as "[lb]", so outside text never becomes markup.
  static QString escape(const QString& text);
  // Picture names (":/art/emoji/ky_smile.anim") are no valid URLs by themselves: the HTML
  // carries them percent-encoded under the scheme "rich".
  static QString image_url(const QString& name);
  // The picture name of such a URL; empty for any other URL.
  static QString image_name(const QUrl& url);
};

}  // namespace vorn

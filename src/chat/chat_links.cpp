#include "chat/chat_links.h"

#include <QRegularExpression>

namespace vorn {

QString ChatLinks::plain(const QString& text) {
  static const QRegularExpression tag(R"(\[/?[a-zA-Z_]+(=[^\]]*)?\])");
  QString out = text;
  out.remove(tag);
  return out;
}

bool ChatLinks::hide_sheet() {
  const bool was_open = _sheet_open;
  _sheet_open = false;
  return was_open;
}

}  // namespace vorn

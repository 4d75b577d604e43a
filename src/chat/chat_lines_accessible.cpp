/*
 * Presents the painted chat list to assistive technology as a tree of list, rows and pressable
 * parts. The factory builds the list's object, which makes row objects on demand and keeps their
 * registered ids in a hash keyed by layout pointer. Rows and parts store no position: they look up
 * their current index through ChatLines at each question, so they keep to their line while others
 * come and go. ChatLines reports through changed() and focused(), which do nothing while
 * accessibility is inactive. changed() tells renames, removes objects of vanished lines and
 * announces new rows in view.
 */
#include "chat/chat_lines_accessible.h"

#include <QPointer>
#include <QScrollBar>
#include <QWindow>
#include <memory>

#include "chat/chat_line.h"
#include "chat/chat_lines.h"
#include "kit/item_accessible.h"
#include "kit/part_accessible.h"

namespace vorn {

namespace {

// Row objects kept at most; past that the ones whose line left the list go first.
constexpr int KEPT_ROWS = 800;

// The kind comes first as a number so that role() can read it from the prefix. The part's position
// is left out on purpose: a part keeps its key when another appears before it.
QString part_key(const ChatLines::Pressable& part) {
  return QString::number(int(part.part)) + QLatin1Char('|') + part.target + QLatin1Char('|') +
         part.name;
}

class LineAccessible;

// A part of a row, known by its row and by what it is (its kind, target and name).
class LinePartAccessible : public PartAccessible {
 public:
  LinePartAccessible(ChatLines* lines, LineAccessible* row, QString key);

  // The separator belongs to the compared prefix; without it a kind 1 would also match a key
  // beginning with 10.
  QAccessible::Role role() const override {
    return _key.startsWith(QString::number(int(LinePart::Link)) + QLatin1Char('|'))
               ? QAccessible::Link
               : QAccessible::Button;
  }

 protected:
  bool present() const override { return _number() >= 0; }
  QString name() const override { return _now().name; }
  QString description() const override;
  QRect on_screen() const override { return global_rect(lines()->viewport(), _now().rect); }
  void press() override { lines()->press(_now()); }
  bool focused() const override;

 private:
  ChatLines* lines() const { return static_cast<ChatLines*>(list()); }
  int _number() const;
  ChatLines::Pressable _now() const;

  const LineAccessible* _row;  // owns this part
  QString _key;
};

// A row, known by its record's layout, held weakly: valid while its line is in the list.
class LineAccessible : public ItemAccessible {
 public:
  LineAccessible(ChatLines* lines, const std::shared_ptr<PaintedLine>& line)
      : ItemAccessible(lines), _line(line) {}

  // Searched anew at each call, since rows shift. The lock keeps the layout alive during the
  // search, and list() is tested before lines() is used. The result is -1 once the layout is gone
  // or its line is outside the shown range.
  int index() const {
    const std::shared_ptr<PaintedLine> line = _line.lock();
    return list() && line ? lines()->index_of(line.get()) : -1;
  }
  std::vector<ChatLines::Pressable> parts() const {
    const int at = index();
    return at < 0 ? std::vector<ChatLines::Pressable>{} : lines()->pressables_of(at);
  }
  using ItemAccessible::part_number;

 protected:
  bool present() const override { return index() >= 0; }
  QString name() const override { return lines()->spoken(index()); }
  QRect on_screen() const override {
    return global_rect(lines()->viewport(), lines()->row_rect(index()));
  }
  bool in_view() const override {
    return lines()->row_rect(index()).intersects(lines()->viewport()->rect());
  }
  // Keys stand in the same order as parts(), because LinePartAccessible::_now() uses a key's
  // number as an index into that vector.
  QStringList part_keys() const override {
    QStringList keys;
    for (const ChatLines::Pressable& part : parts()) keys << part_key(part);
    return keys;
  }
  QAccessibleInterface* make_part(const QString& key) const override {
    return new LinePartAccessible(lines(), const_cast<LineAccessible*>(this), key);
  }
  // Returns -2 when the focus is elsewhere; otherwise the part's number, where -1 means the row
  // itself.
  int focus() const override {
    if (!lines()->hasFocus() || lines()->focus_row() != index()) return -2;
    return lines()->focus_part();
  }
  // The number is checked against freshly read parts, as the row may have changed since the reader
  // was told of them.
  void press_part(int part) override {
    const std::vector<ChatLines::Pressable> now = parts();
    if (part >= 0 && part < int(now.size())) lines()->press(now[size_t(part)]);
  }
  // The row is set last: gaining focus can make focusInEvent choose the newest row in view, and
  // this choice must win over that one.
  void take_focus() override {
    lines()->activateWindow();
    lines()->setFocus(Qt::OtherFocusReason);
    lines()->set_focus_row(index());
  }

 private:
  ChatLines* lines() const { return static_cast<ChatLines*>(list()); }

  std::weak_ptr<PaintedLine> _line;
};

LinePartAccessible::LinePartAccessible(ChatLines* lines, LineAccessible* row, QString key)
    : PartAccessible(lines, row), _row(row), _key(std::move(key)) {}

int LinePartAccessible::_number() const {
  return _row->index() < 0 ? -1 : _row->part_number(_key);
}

// Gives an empty Pressable when the row or the part is gone, so callers need no check of their own
// before reading a field.
ChatLines::Pressable LinePartAccessible::_now() const {
  const std::vector<ChatLines::Pressable> parts = _row->parts();
  const int at = _number();
  return at >= 0 && at < int(parts.size()) ? parts[size_t(at)] : ChatLines::Pressable{};
}

// Reads out the whole row, so that a button met on its own still tells which message it belongs
// to.
QString LinePartAccessible::description() const {
  const int at = _row->index();
  return at < 0 ? QString() : lines()->spoken(at);
}

bool LinePartAccessible::focused() const {
  return lines()->hasFocus() && lines()->focus_row() == _row->index() &&
         lines()->focus_part() == _number();
}

// Qt asks with the object's class name and then with those of its base classes; matching the exact
// name answers just the first of these. A null result lets Qt try its other factories.
QAccessibleInterface* make_interface(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String("vorn::ChatLines"))
    if (auto* lines = qobject_cast<ChatLines*>(object)) return new ChatLinesAccessible(lines);
  return nullptr;
}

// The active check spares building interfaces nobody listens to. The cast counts on install()
// having run before the list is first queried, so that Qt's object for it is ours.
ChatLinesAccessible* interface_of(ChatLines* lines) {
  if (!QAccessible::isActive()) return nullptr;
  return static_cast<ChatLinesAccessible*>(QAccessible::queryAccessibleInterface(lines));
}

}  // namespace

ChatLinesAccessible::ChatLinesAccessible(ChatLines* lines)
    : WidgetAccessible(lines, QAccessible::List) {}

// Registered row objects belong to Qt's accessibility cache, not to this object, so they have to
// be deleted by id here.
ChatLinesAccessible::~ChatLinesAccessible() {
  for (QAccessible::Id id : std::as_const(_rows)) QAccessible::deleteAccessibleInterface(id);
}

void ChatLinesAccessible::install() {
  // A static initialiser runs once, so each list may call install() without adding the factory
  // again.
  static const bool installed = [] {
    QAccessible::installFactory(make_interface);
    return true;
  }();
  (void)installed;
}

void ChatLinesAccessible::changed(ChatLines* lines) {
  if (ChatLinesAccessible* iface = interface_of(lines)) iface->_update();
}

void ChatLinesAccessible::focused(ChatLines* lines, int index) {
  ChatLinesAccessible* iface = interface_of(lines);
  if (iface) ItemAccessible::tell_focus(iface->row(index), lines->focus_part());
}

void ChatLinesAccessible::_update() {
  // Asking the list for its rows may lay it out, which tells of a change again.
  if (_updating) return;
  _updating = true;
  for (auto it = _rows.begin(); it != _rows.end();) {
    auto* row = static_cast<LineAccessible*>(QAccessible::accessibleInterface(it.value()));
    if (row && row->isValid()) {
      if (row->renamed()) ItemAccessible::tell(row, QAccessible::NameChanged);
      ++it;
      continue;
    }
    // The line left the list: its object goes.
    ItemAccessible::tell(row, QAccessible::ObjectDestroyed);
    QAccessible::deleteAccessibleInterface(it.value());
    it = _rows.erase(it);
  }
  // row() stores the object it makes, so a row is announced once. With rows 10 to 14 in view and
  // just 14 lacking an object, 14 alone is told; a row scrolled away and back stays silent while
  // its object is kept.
  for (int index : _lines()->on_screen())
    if (!_rows.contains(_lines()->identity(index).get()))
      ItemAccessible::tell(row(index), QAccessible::ObjectCreated);
  _updating = false;
}

void ChatLinesAccessible::_drop(const PaintedLine* key) {
  const QAccessible::Id id = _rows.take(key);
  if (id) QAccessible::deleteAccessibleInterface(id);
}

ChatLines* ChatLinesAccessible::_lines() const {
  return static_cast<ChatLines*>(widget());
}

// Returns the stored object when there is one, so a line keeps one identity for the reader. The
// limit is soft: at 800 entries those whose line left the list are dropped, but rows still listed
// stay even beyond it. keys() returns a copy, which lets _drop() change the hash inside the loop.
QAccessibleInterface* ChatLinesAccessible::row(int index) const {
  const std::shared_ptr<PaintedLine> line = _lines()->identity(index);
  if (!line) return nullptr;
  if (const QAccessible::Id id = _rows.value(line.get(), 0))
    return QAccessible::accessibleInterface(id);
  if (_rows.size() >= KEPT_ROWS)
    for (const PaintedLine* kept : _rows.keys())
      if (_lines()->index_of(kept) < 0) const_cast<ChatLinesAccessible*>(this)->_drop(kept);
  auto* made = new LineAccessible(_lines(), line);
  made->renamed();  // what it says now, against which later changes are told
  _rows.insert(line.get(), QAccessible::registerAccessibleInterface(made));
  return made;
}

int ChatLinesAccessible::childCount() const {
  return WidgetAccessible::childCount() + int(_lines()->on_screen().size());
}

// Child widgets are numbered first, then the rows in view. With 2 widgets and rows 40 to 45 shown
// there are 8 children, and child 3 is row 41. indexOfChild() counts the same way and must stay in
// step.
QAccessibleInterface* ChatLinesAccessible::child(int index) const {
  const int widgets = WidgetAccessible::childCount();
  if (index < widgets) return WidgetAccessible::child(index);
  const std::vector<int> shown = _lines()->on_screen();
  if (index - widgets >= int(shown.size())) return nullptr;
  return row(shown[size_t(index - widgets)]);
}

int ChatLinesAccessible::indexOfChild(const QAccessibleInterface* child) const {
  const int widgets = WidgetAccessible::childCount();
  const std::vector<int> shown = _lines()->on_screen();
  for (int i = 0; i < int(shown.size()); ++i)
    if (row(shown[size_t(i)]) == child) return widgets + i;
  return WidgetAccessible::indexOfChild(child);
}

QAccessibleInterface* ChatLinesAccessible::childAt(int x, int y) const {
  const QPoint local = _lines()->viewport()->mapFromGlobal(QPoint(x, y));
  for (int index : _lines()->on_screen())
    if (_lines()->row_rect(index).contains(local)) return row(index);
  return WidgetAccessible::childAt(x, y);
}

// Goes down to the focused part if there is one, else stops at the row; without a focused row the
// widget's own answer stands.
QAccessibleInterface* ChatLinesAccessible::focusChild() const {
  const int index = _lines()->hasFocus() ? _lines()->focus_row() : -1;
  QAccessibleInterface* focused = index >= 0 ? row(index) : nullptr;
  if (!focused) return WidgetAccessible::focusChild();
  const int part = _lines()->focus_part();
  QAccessibleInterface* inner = part >= 0 ? focused->child(part) : nullptr;
  return inner ? inner : focused;
}

}  // namespace vorn

#include "chat/chat_lines_accessible.h"

#include <QPointer>
#include <QScrollBar>
#include <QWindow>
#include <memory>

#include "chat/chat_line.h"
#include "chat/chat_lines.h"
#include "kit/part_accessible.h"

namespace vorn {

namespace {

// Row objects kept at most; past that the ones whose line left the list go first.
constexpr int KEPT_ROWS = 800;

QString part_key(const ChatLines::Pressable& part) {
  return QString::number(int(part.part)) + QLatin1Char('|') + part.target + QLatin1Char('|') +
         part.name;
}

QRect global(const ChatLines* lines, const QRect& local) {
  return local.isEmpty() ? QRect()
                         : QRect(lines->viewport()->mapToGlobal(local.topLeft()), local.size());
}

class LineAccessible;

// A part of a row, known by its row and by what it is (its kind, target and name).
class LinePartAccessible : public PartAccessible {
 public:
  LinePartAccessible(ChatLines* lines, const LineAccessible* row, QString key)
      : PartAccessible(lines), _row(row), _key(std::move(key)) {}

  QAccessibleInterface* parent() const override;
  QAccessible::Role role() const override {
    return _key.startsWith(QString::number(int(LinePart::Link)) + QLatin1Char('|'))
               ? QAccessible::Link
               : QAccessible::Button;
  }

 protected:
  bool present() const override { return _found(nullptr); }
  QString name() const override { return _now().name; }
  QString description() const override;
  QRect on_screen() const override { return global(lines(), _now().rect); }
  void press() override { lines()->press(_now()); }
  bool focused() const override;

 private:
  ChatLines* lines() const { return static_cast<ChatLines*>(list()); }
  bool _found(ChatLines::Pressable* out, int* number = nullptr) const;
  ChatLines::Pressable _now() const {
    ChatLines::Pressable part;
    _found(&part);
    return part;
  }

  const LineAccessible* _row;  // owns this part
  QString _key;
};

// A row: a list item named with what it says, its parts as children, pressed as its first.
class LineAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  LineAccessible(ChatLines* lines, const std::shared_ptr<PaintedLine>& line)
      : _lines(lines), _line(line) {
    _said = text(QAccessible::Name);
  }
  ~LineAccessible() override {
    for (QAccessible::Id id : std::as_const(_parts)) QAccessible::deleteAccessibleInterface(id);
  }

  int index() const {
    const std::shared_ptr<PaintedLine> line = _line.lock();
    return _lines && line ? _lines->index_of(line.get()) : -1;
  }
  ChatLines* lines() const { return _lines; }
  bool renamed() {
    const QString now = text(QAccessible::Name);
    if (now == _said) return false;
    _said = now;
    return true;
  }
  std::vector<ChatLines::Pressable> parts() const {
    const int at = index();
    return at < 0 ? std::vector<ChatLines::Pressable>{} : _lines->pressables_of(at);
  }

  bool isValid() const override { return index() >= 0; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return _lines ? _lines->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return _lines ? QAccessible::queryAccessibleInterface(_lines.data()) : nullptr;
  }
  int childCount() const override { return int(parts().size()); }
  QAccessibleInterface* child(int i) const override {
    const std::vector<ChatLines::Pressable> now = parts();
    if (i < 0 || i >= int(now.size())) return nullptr;
    const QString key = part_key(now[size_t(i)]);
    if (const QAccessible::Id id = _parts.value(key, 0))
      return QAccessible::accessibleInterface(id);
    auto* made = new LinePartAccessible(_lines, this, key);
    _parts.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (int i = 0; i < childCount(); ++i)
      if (this->child(i) == child) return i;
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int i = 0; i < childCount(); ++i)
      if (QAccessibleInterface* part = child(i); part && part->rect().contains(x, y)) return part;
    return nullptr;
  }
  QString text(QAccessible::Text t) const override {
    const int at = index();
    return t == QAccessible::Name && at >= 0 ? _lines->spoken(at) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    const int at = index();
    return at < 0 ? QRect() : global(_lines, _lines->row_rect(at));
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State state;
    const int at = index();
    state.invalid = at < 0;
    if (state.invalid) return state;
    state.focusable = true;
    state.selectable = true;
    const bool focused = _lines->hasFocus() && _lines->focus_row() == at;
    state.focused = focused && _lines->focus_part() < 0;
    state.selected = focused;
    const QRect row = _lines->row_rect(at);
    state.offscreen = !row.intersects(_lines->viewport()->rect());
    return state;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
  }
  QStringList actionNames() const override {
    if (!isValid()) return {};
    // A reader may move the keyboard's focus to the row (AT-SPI's GrabFocus).
    return parts().empty() ? QStringList{setFocusAction()}
                           : QStringList{pressAction(), setFocusAction()};
  }
  void doAction(const QString& name) override {
    const int at = index();
    if (at < 0) return;
    if (name == setFocusAction()) {
      _lines->activateWindow();
      _lines->setFocus(Qt::OtherFocusReason);
      _lines->set_focus_row(at);
      return;
    }
    const std::vector<ChatLines::Pressable> now = parts();
    if (name == pressAction() && !now.empty()) _lines->press(now.front());
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<ChatLines> _lines;
  std::weak_ptr<PaintedLine> _line;
  QString _said;
  mutable QHash<QString, QAccessible::Id> _parts;
};

QAccessibleInterface* LinePartAccessible::parent() const {
  return const_cast<LineAccessible*>(_row);
}

QString LinePartAccessible::description() const {
  const int at = _row->index();
  return at < 0 ? QString() : lines()->spoken(at);
}

bool LinePartAccessible::_found(ChatLines::Pressable* out, int* number) const {
  const std::vector<ChatLines::Pressable> parts = _row->parts();
  for (int i = 0; i < int(parts.size()); ++i)
    if (part_key(parts[size_t(i)]) == _key) {
      if (out) *out = parts[size_t(i)];
      if (number) *number = i;
      return true;
    }
  return false;
}

bool LinePartAccessible::focused() const {
  int number = -1;
  return lines()->hasFocus() && _found(nullptr, &number) && lines()->focus_row() == _row->index() &&
         lines()->focus_part() == number;
}

QAccessibleInterface* make_interface(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String("vorn::ChatLines"))
    if (auto* lines = qobject_cast<ChatLines*>(object)) return new ChatLinesAccessible(lines);
  return nullptr;
}

ChatLinesAccessible* interface_of(ChatLines* lines) {
  if (!QAccessible::isActive()) return nullptr;
  return static_cast<ChatLinesAccessible*>(QAccessible::queryAccessibleInterface(lines));
}

void send(QAccessibleInterface* iface, QAccessible::Event type) {
  if (!iface) return;
  QAccessibleEvent event(iface, type);
  QAccessible::updateAccessibility(&event);
}

}  // namespace

ChatLinesAccessible::ChatLinesAccessible(ChatLines* lines)
    : QAccessibleWidget(lines, QAccessible::List) {}

ChatLinesAccessible::~ChatLinesAccessible() {
  for (QAccessible::Id id : std::as_const(_rows)) QAccessible::deleteAccessibleInterface(id);
}

void ChatLinesAccessible::install() {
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
  QAccessibleInterface* row = iface ? iface->row(index) : nullptr;
  if (!row) return;
  const int part = lines->focus_part();
  QAccessibleInterface* focus = part >= 0 ? row->child(part) : nullptr;
  send(focus ? focus : row, QAccessible::Focus);
}

void ChatLinesAccessible::_update() {
  // Asking the list for its rows may lay it out, which tells of a change again.
  if (_updating) return;
  _updating = true;
  for (auto it = _rows.begin(); it != _rows.end();) {
    auto* row = static_cast<LineAccessible*>(QAccessible::accessibleInterface(it.value()));
    if (row && row->isValid()) {
      if (row->renamed()) send(row, QAccessible::NameChanged);
      ++it;
      continue;
    }
    // The line left the list: its object goes.
    send(row, QAccessible::ObjectDestroyed);
    QAccessible::deleteAccessibleInterface(it.value());
    it = _rows.erase(it);
  }
  for (int index : _lines()->on_screen())
    if (!_rows.contains(_lines()->identity(index).get()))
      send(row(index), QAccessible::ObjectCreated);
  _updating = false;
}

void ChatLinesAccessible::_drop(const PaintedLine* key) {
  const QAccessible::Id id = _rows.take(key);
  if (id) QAccessible::deleteAccessibleInterface(id);
}

ChatLines* ChatLinesAccessible::_lines() const {
  return static_cast<ChatLines*>(widget());
}

QAccessibleInterface* ChatLinesAccessible::row(int index) const {
  const std::shared_ptr<PaintedLine> line = _lines()->identity(index);
  if (!line) return nullptr;
  if (const QAccessible::Id id = _rows.value(line.get(), 0))
    return QAccessible::accessibleInterface(id);
  if (_rows.size() >= KEPT_ROWS)
    for (const PaintedLine* kept : _rows.keys())
      if (_lines()->index_of(kept) < 0) const_cast<ChatLinesAccessible*>(this)->_drop(kept);
  auto* made = new LineAccessible(_lines(), line);
  _rows.insert(line.get(), QAccessible::registerAccessibleInterface(made));
  return made;
}

int ChatLinesAccessible::childCount() const {
  return QAccessibleWidget::childCount() + int(_lines()->on_screen().size());
}

QAccessibleInterface* ChatLinesAccessible::child(int index) const {
  const int widgets = QAccessibleWidget::childCount();
  if (index < widgets) return QAccessibleWidget::child(index);
  const std::vector<int> shown = _lines()->on_screen();
  if (index - widgets >= int(shown.size())) return nullptr;
  return row(shown[size_t(index - widgets)]);
}

int ChatLinesAccessible::indexOfChild(const QAccessibleInterface* child) const {
  const int widgets = QAccessibleWidget::childCount();
  const std::vector<int> shown = _lines()->on_screen();
  for (int i = 0; i < int(shown.size()); ++i)
    if (row(shown[size_t(i)]) == child) return widgets + i;
  return QAccessibleWidget::indexOfChild(child);
}

QAccessibleInterface* ChatLinesAccessible::childAt(int x, int y) const {
  const QPoint local = _lines()->viewport()->mapFromGlobal(QPoint(x, y));
  for (int index : _lines()->on_screen())
    if (_lines()->row_rect(index).contains(local)) return row(index);
  return QAccessibleWidget::childAt(x, y);
}

QAccessibleInterface* ChatLinesAccessible::focusChild() const {
  const int index = _lines()->hasFocus() ? _lines()->focus_row() : -1;
  QAccessibleInterface* focused = index >= 0 ? row(index) : nullptr;
  if (!focused) return QAccessibleWidget::focusChild();
  const int part = _lines()->focus_part();
  QAccessibleInterface* inner = part >= 0 ? focused->child(part) : nullptr;
  return inner ? inner : focused;
}

}  // namespace vorn

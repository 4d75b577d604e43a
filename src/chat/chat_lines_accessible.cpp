#include "chat/chat_lines_accessible.h"

#include <QPointer>

#include "chat/chat_lines.h"

namespace vorn {

namespace {

// Parts kept for a reader at most; older ones are dropped first.
constexpr size_t KEPT_PARTS = 200;

class LinePartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  LinePartAccessible(ChatLines* lines, ChatLines::Pressable part)
      : _lines(lines), _part(std::move(part)) {}

  bool isValid() const override { return bool(_lines); }
  QObject* object() const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return _lines ? QAccessible::queryAccessibleInterface(_lines.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    if (!_lines) return {};
    if (t == QAccessible::Name) return _part.name;
    if (t == QAccessible::Description) return _lines->spoken(_part.index);
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!_lines) return {};
    return QRect(_lines->viewport()->mapToGlobal(_part.rect.topLeft()), _part.rect.size());
  }
  QAccessible::Role role() const override {
    return _part.part == LinePart::Link ? QAccessible::Link : QAccessible::Button;
  }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.invalid = !_lines;
    return state;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction() && _lines) _lines->press(_part);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<ChatLines> _lines;
  ChatLines::Pressable _part;
};

QAccessibleInterface* make_interface(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String("vorn::ChatLines"))
    if (auto* lines = qobject_cast<ChatLines*>(object)) return new ChatLinesAccessible(lines);
  return nullptr;
}

}  // namespace

ChatLinesAccessible::ChatLinesAccessible(ChatLines* lines)
    : QAccessibleWidget(lines, QAccessible::List) {}

ChatLinesAccessible::~ChatLinesAccessible() {
  for (QAccessible::Id id : _made) QAccessible::deleteAccessibleInterface(id);
}

void ChatLinesAccessible::install() {
  static const bool installed = [] {
    QAccessible::installFactory(make_interface);
    return true;
  }();
  (void)installed;
}

ChatLines* ChatLinesAccessible::_lines() const {
  return static_cast<ChatLines*>(widget());
}

int ChatLinesAccessible::childCount() const {
  return QAccessibleWidget::childCount() + int(_lines()->pressables().size());
}

QAccessibleInterface* ChatLinesAccessible::child(int index) const {
  const int widgets = QAccessibleWidget::childCount();
  if (index < widgets) return QAccessibleWidget::child(index);
  const std::vector<ChatLines::Pressable> parts = _lines()->pressables();
  if (index - widgets >= int(parts.size())) return nullptr;
  if (_made.size() >= KEPT_PARTS) {
    QAccessible::deleteAccessibleInterface(_made.front());
    _made.erase(_made.begin());
  }
  auto* made = new LinePartAccessible(_lines(), parts[size_t(index - widgets)]);
  _made.push_back(QAccessible::registerAccessibleInterface(made));
  return made;
}

int ChatLinesAccessible::indexOfChild(const QAccessibleInterface* child) const {
  const int widgets = QAccessibleWidget::childCount();
  const std::vector<ChatLines::Pressable> parts = _lines()->pressables();
  const QString name = child ? child->text(QAccessible::Name) : QString();
  const QRect rect = child ? child->rect() : QRect();
  for (int i = 0; i < int(parts.size()); ++i) {
    const QRect at(_lines()->viewport()->mapToGlobal(parts[size_t(i)].rect.topLeft()),
                   parts[size_t(i)].rect.size());
    if (parts[size_t(i)].name == name && at == rect) return widgets + i;
  }
  return QAccessibleWidget::indexOfChild(child);
}

}  // namespace vorn

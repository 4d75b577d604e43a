#include "chat/chat_lines_accessible.h"

#include "chat/chat_lines.h"
#include "kit/part_accessible.h"

namespace vorn {

namespace {

// Parts kept for a reader at most; older ones are dropped first.
constexpr size_t KEPT_PARTS = 200;

class LinePartAccessible : public PartAccessible {
 public:
  LinePartAccessible(ChatLines* lines, ChatLines::Pressable part)
      : PartAccessible(lines), _part(std::move(part)) {}

  QAccessible::Role role() const override {
    return _part.part == LinePart::Link ? QAccessible::Link : QAccessible::Button;
  }

 protected:
  QString name() const override { return _part.name; }
  QString description() const override { return lines()->spoken(_part.index); }
  QRect on_screen() const override {
    return QRect(lines()->viewport()->mapToGlobal(_part.rect.topLeft()), _part.rect.size());
  }
  void press() override { lines()->press(_part); }

 private:
  ChatLines* lines() const { return static_cast<ChatLines*>(list()); }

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

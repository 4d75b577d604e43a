/*
 * Finds the name tag before the caret and offers buttons that complete it. A text change runs
 * refresh(), which takes the prefix by tag_start and the names by matches, and rebuilds the row
 * when they differ from _names. A tap runs pick(), which looks the tag up again and writes the
 * name into the field, so refresh() runs once more.
 */
#include "chat/mention_bar.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "kit/bidi_text.h"
#include "kit/spoken.h"
#include "kit/widgets.h"
#include "platform/l.h"
#include "shell/app.h"
#include "social/ignore_list.h"

namespace vorn {

namespace {

QString str(const Value& v) {
  return QString::fromStdString(v.as_str());
}

// The digit run starting at i, without leading zeros; i moves past it.
QStringView digit_run(const QString& text, qsizetype& i) {
  const qsizetype start = i;
  while (i < text.size() && text[i].isDigit()) ++i;
  // A view into text, which must outlive it. The last digit is kept even when it is zero: "007"
  // gives "7" and "000" gives "0".
  QStringView run = QStringView(text).mid(start, i - start);
  while (run.size() > 1 && run.front() == QLatin1Char('0')) run = run.mid(1);
  return run;
}

// -1, 0 or 1 in natural order ignoring case.
int natural_compare(const QString& a, const QString& b) {
  qsizetype i = 0;
  qsizetype j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].isDigit() && b[j].isDigit()) {
      const QStringView x = digit_run(a, i);
      const QStringView y = digit_run(b, j);
      // Without leading zeros the longer run is the larger number, so nothing is converted and
      // long runs cannot overflow: "2" against "10" is decided by length 1 against 2.
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      const int c = x.compare(y);
      if (c != 0) return c < 0 ? -1 : 1;
      continue;
    }
    const QChar x = a[i++].toCaseFolded();
    const QChar y = b[j++].toCaseFolded();
    if (x != y) return x < y ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

MentionBar::MentionBar(App& app, QLineEdit* field, QWidget* parent)
    : QWidget(parent), _app(app), _field(field) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  _row = _app.w->hbox(BUTTON_SPACING);
  _row->add_stretch();
  QScrollArea* scroll = _app.w->scroll(_row);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  scroll->setFixedHeight(Widgets::ROW_HEIGHT + 8);
  column->addWidget(scroll);
  hide();
  if (field) connect(field, &QLineEdit::textChanged, this, &MentionBar::refresh);
}

int MentionBar::tag_start(const QString& text, int caret) {
  caret = std::clamp(caret, 0, int(text.size()));
  // lastIndexOf counts a start of -1 from the end of the text, so a caret at 0 must leave first.
  if (caret == 0) return -1;
  const int at = int(text.lastIndexOf(QLatin1Char('@'), caret - 1));
  // In "hi @An" with the caret at 6 the "@" is at 3 and the prefix has 6 - 3 - 1 = 2 characters. A
  // space does not end a prefix; only its length is limited.
  if (at < 0 || caret - at - 1 > PREFIX_MAX) return -1;
  if (at > 0 && text[at - 1] != QLatin1Char(' ')) return -1;
  return at;
}

bool MentionBar::natural_less(const QString& a, const QString& b) {
  // Names equal in natural order, such as "Ann2" and "ann02", fall back to plain comparison, which
  // keeps the sorted order fixed.
  const int c = natural_compare(a, b);
  return c != 0 ? c < 0 : a < b;
}

QStringList MentionBar::matches(const Value::Array& players, const QString& prefix,
                                const QString& own, const IgnoreList* ignored) {
  QStringList game;
  QStringList app;
  for (const Value& player : players) {
    const QString name = str(player["name"]);
    if (unknown_name(name) || name == own) continue;
    if (!name.startsWith(prefix, Qt::CaseInsensitive)) continue;
    if (ignored && ignored->contains(name)) continue;
    (player["app"].as_bool() ? app : game) << name;
  }
  std::sort(game.begin(), game.end(), natural_less);
  std::sort(app.begin(), app.end(), natural_less);
  // Cut after joining, so players in the app get the places left: six in the game and five in the
  // app give six and two.
  QStringList out = game + app;
  if (out.size() > MAX_NAMES) out = out.mid(0, MAX_NAMES);
  return out;
}

void MentionBar::refresh() {
  QStringList names;
  if (_field) {
    const QString text = _field->text();
    const int caret = _field->cursorPosition();
    const int at = tag_start(text, caret);
    if (at >= 0) {
      const QString prefix = text.mid(at + 1, caret - at - 1);
      names = matches(Value(_app.online)["players"].as_array(), prefix, str(Value(_app.me)["name"]),
                      _app.ignored.get());
      if (names.size() == 1 && names[0].compare(prefix, Qt::CaseInsensitive) == 0) names.clear();
    }
  }
  if (names != _names) _show_names(names);
  setVisible(!_names.isEmpty());
}

void MentionBar::_show_names(const QStringList& names) {
  _names = names;
  App::clear_layout(_row->box());
  for (const QString& name : names) {
    QPushButton* button = _app.w->button(
        "@" + visible_name(name).replace('&', "&&"), [this, name] { pick(name); }, "FlatButton");
    button->setObjectName("mention_" + name);
    button->setAccessibleName(App::fill(L::t("Упомянуть %s"), {spoken_text(visible_name(name))}));
    _row->add(button);
  }
  _row->add_stretch();
}

void MentionBar::pick(const QString& name) {
  if (!_field) return;
  const QString text = _field->text();
  const int caret = _field->cursorPosition();
  const int at = tag_start(text, caret);
  if (at < 0) return;
  // Spaces after the caret give way to the tag's own one: picking Anna in "@An  hi" with the caret
  // at 3 gives "@Anna hi".
  int rest = caret;
  while (rest < text.size() && text[rest] == QLatin1Char(' ')) ++rest;
  const QString tag = "@" + name + " ";
  const QString result = text.left(at) + tag + text.mid(rest);
  // setText would silently cut a longer text, so it is refused while the field is still unchanged.
  if (_field->maxLength() > 0 && result.size() > _field->maxLength()) {
    _app.toast(L::t("Сообщение слишком длинное"));
    return;
  }
  _field->setText(result);
  _field->setCursorPosition(at + int(tag.size()));
  _field->setFocus();
  // setText already ran refresh, but with the caret at the end of the text; this run sees it right
  // behind the tag.
  refresh();
}

}  // namespace vorn

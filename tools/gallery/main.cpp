// Renders every widget of the factory in each of the four skins, for looking at them:
// <out>/kit_<skin>.png. Usage: QT_QPA_PLATFORM=offscreen vorn-gallery <out directory>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>

#include "kit/avatar.h"
#include "kit/image_cache.h"
#include "kit/net_spinner.h"
#include "kit/pull_scroll.h"
#include "kit/skins.h"
#include "kit/status_mark.h"
#include "kit/widgets.h"
#include "platform/data_dir.h"
#include "platform/l.h"

namespace vorn {
namespace {

// Drives the widget factory through one fixed page and saves it as one PNG per skin. main first
// redirects the app's data directory to a temporary one, sets the language and plants a head
// picture, because the page built afterwards relies on all three. It then calls render_skin once
// for each key in Skins::ORDER. Each call builds the page in a root widget of its own, grabs it,
// grabs a dialog separately and paints both onto one sheet.
constexpr int WIDTH = 1080;
// Serves both as the key of the cached file and as the look remembered for the name, so the two
// cannot drift apart.
const Value HEAD_LOOK = Value::array({1, 2, 3});

// A small pixel-art head so the avatar with a known look has a picture to show.
void plant_head_picture() {
  QImage head(16, 16, QImage::Format_ARGB32);
  // A new QImage holds uninitialised pixels, so it is cleared before the few rectangles are
  // painted.
  head.fill(Qt::transparent);
  QPainter p(&head);
  p.fillRect(4, 2, 8, 9, QColor(0xf1, 0xc2, 0x9a));
  p.fillRect(3, 1, 10, 3, QColor(0x6b, 0x3f, 0x2a));
  p.fillRect(6, 6, 1, 1, Qt::black);
  p.fillRect(9, 6, 1, 1, Qt::black);
  // Painting has to end before the image is saved.
  p.end();
  // QImage::save does not create missing folders, and the data directory starts out empty.
  QDir().mkpath(ImageCache::directory());
  head.save(ImageCache::file_of(ImageCache::head_path(HEAD_LOOK)), "PNG");
  // Ties the look to this exact name; avatars on the page that should show the head must spell it
  // the same way.
  Avatar::remember("Ариэль", HEAD_LOOK);
}

// Puts the caption straight into the page and returns that same page, not a new container. A
// section's widgets are therefore added to the page after this call, in display order.
QWidget* section(const Widgets& w, VBox* page, const char* caption) {
  page->add(w.label(QString::fromUtf8(caption), "Muted"));
  return page;
}

// The trailing stretch takes the spare width, keeping the children together on the left. Rows in
// which a child has to grow are built by hand with a stretch factor instead.
HBox* row_of(const Widgets& w, std::initializer_list<QWidget*> children) {
  HBox* row = w.hbox();
  for (QWidget* child : children) row->add(child);
  row->add_stretch();
  return row;
}

QWidget* build_page(const Widgets& w) {
  auto* page = new VBox();
  // Leaves room for the 24 px left and right margins that render_skin sets: 1080 - 48 = 1032.
  // Change the two together.
  page->setFixedWidth(WIDTH - 48);

  section(w, page, "header · logo · title / subtitle · icon button");
  page->add(w.header("Ариэль", "Жрица · Lv 42 · в приложении", w.logo(84), w.button("⚙")));

  section(w, page, "labels: plain · Title · Muted · size 56 in game · error");
  page->add(
      w.label("Обычный текст переносится по словам, если не помещается в одну строку "
              "целиком, как этот длинный абзац."));
  page->add(w.label("Заголовок", "Title"));
  page->add(w.label("Второстепенный текст", "Muted"));
  page->add(row_of(w, {w.label("12", {}, 56, "game"), w.label("Ошибка входа", {}, 0, "error")}));

  section(w, page, "buttons: base · AccentButton · FlatButton · disabled");
  QPushButton* off = w.button("Недоступна");
  off->setEnabled(false);
  QPushButton* off_accent = w.button("Нельзя", {}, "AccentButton");
  off_accent->setEnabled(false);
  page->add(row_of(w, {w.button("Обычная"), w.button("Войти", {}, "AccentButton"),
                       w.button("Плоская", {}, "FlatButton"), off, off_accent}));
  page->add(row_of(w, {w.button("✉"), w.button("✕", {}, "FlatButton"), w.button("+"),
                       w.button("‹", {}, "FlatButton"), w.button("➤", {}, "AccentButton"),
                       w.button("🕶"), w.button("💰"), w.button("📍")}));

  section(w, page, "fields: placeholder · text · read-only · eye");
  QLineEdit* login = w.edit("Логин или почта");
  QLineEdit* password = w.edit("Пароль");
  password->setText("секрет");
  password->setEchoMode(QLineEdit::Password);
  QPushButton* eye = w.button("", {}, "FlatButton");
  eye->setIcon(w.eye_icon(false));
  eye->setIconSize(QSize(Widgets::EYE_PX, Widgets::EYE_PX));
  QPushButton* eye_off = w.button("", {}, "FlatButton");
  eye_off->setIcon(w.eye_icon(true));
  eye_off->setIconSize(QSize(Widgets::EYE_PX, Widgets::EYE_PX));
  QLineEdit* read_only = w.edit("");
  read_only->setText("Только чтение");
  read_only->setReadOnly(true);
  page->add(login);
  HBox* secret = w.hbox();
  // Stretch 1 gives the field the spare width and leaves the two eye buttons at its right.
  secret->add(password, 1);
  secret->add(eye);
  secret->add(eye_off);
  page->add(secret);
  page->add(read_only);

  section(w, page, "card with a friend row: avatar + dot, labels, badge, flat buttons");
  HBox* friend_row = w.hbox();
  friend_row->add(w.avatar("Ариэль", Widgets::AVATAR_ROW, "game"));
  VBox* names = w.vbox(0);
  names->add(w.label("Ариэль"));
  names->add(w.label("Пронтера · в игре", "Muted"));
  friend_row->add(names, 1);
  friend_row->add(w.badge(7));
  friend_row->add(w.button("✉", {}, "FlatButton"));
  friend_row->add(w.button("✕", {}, "FlatButton"));
  page->add(w.card(friend_row));

  section(w, page, "legend · count cards");
  page->add(w.legend());
  HBox* counts = w.hbox();
  // count_card receives the row itself, so the card is not added here; the call only fills in the
  // number on what it returns.
  w.count_card(counts, "в игре", "game")->setText("128");
  w.count_card(counts, "в приложении", "app")->setText("17");
  page->add(counts);

  section(w, page, "avatars (row 76, chat 60): initial · game · app · off · head · badges · dots");
  page->add(row_of(w, {w.avatar("мира"), w.avatar("Кай", Widgets::AVATAR_ROW, "game"),
                       w.avatar("Zed", Widgets::AVATAR_ROW, "app"),
                       w.avatar("Ольга", Widgets::AVATAR_CHAT, "off"),
                       w.avatar("Ариэль", Widgets::AVATAR_CHAT), w.badge(3), w.badge(128),
                       w.status_dot("game"), w.status_dot("app"), w.status_dot("off")}));

  section(w, page, "status marks (clock, tick) · spinners · progress bar");
  auto* spinner = new NetSpinner();
  spinner->normal_color = w.skin.color("muted");
  spinner->start();
  auto* long_spinner = new NetSpinner();
  long_spinner->long_color = w.skin.color("error");
  // Both colors are set to the same value, so the picture does not depend on which one the spinner
  // is using when it is grabbed.
  long_spinner->normal_color = w.skin.color("error");
  long_spinner->start();
  auto* bar = new QProgressBar();
  bar->setRange(0, 100);
  bar->setValue(62);
  bar->setMinimumWidth(400);
  page->add(
      row_of(w, {new StatusMark("clock", w.skin.color("muted")),
                 new StatusMark("check", w.skin.color("muted")), spinner, long_spinner, bar}));

  section(w, page, "pull list: hint and spinner showing");
  VBox* rows = w.vbox();
  for (const char* name : {"Ариэль", "Кай", "Ольга"}) {
    HBox* row = w.hbox();
    row->add(w.avatar(name, Widgets::AVATAR_ROW, "app"));
    row->add(w.label(name), 1);
    rows->add(w.card(row));
  }
  PullScroll* pull = w.pull(rows, {});
  // Nobody pulls the list here, so the hint's text, height and visibility and the spinner are all
  // set by hand.
  pull->hint()->setText(L::t("↓ Потяните, чтобы обновить"));
  pull->hint()->setFixedHeight(60);
  pull->hint()->show();
  pull->spin();
  pull->setFixedHeight(560);
  page->add(pull);

  section(w, page, "skin swatches (the active one has the wide accent border)");
  HBox* swatches = w.hbox();
  for (const char* key : Skins::ORDER) swatches->add(w.skin_swatch(key, {}), 1);
  page->add(swatches);
  return page;
}

// The dialog frame rendered on its own (dialogs are separate windows).
QImage dialog_picture(const Widgets& w, QWidget* themed_parent) {
  auto* dialog = new QDialog(themed_parent);
  auto* column = new QVBoxLayout(dialog);
  column->addWidget(w.label("Удалить из друзей", "Title"));
  column->addWidget(
      w.label("Удалить Ариэль из друзей? Он пропадёт и из ваших друзей, и вы — "
              "из его."));
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(w.button("Отмена", {}, "FlatButton"));
  buttons->addWidget(w.button("Удалить", {}, "AccentButton"));
  column->addLayout(buttons);
  // The width is fixed before adjustSize, so the height is worked out for text wrapped at 640 px.
  dialog->setFixedWidth(640);
  dialog->adjustSize();
  const QImage picture = dialog->grab().toImage();
  // The grabbed image is independent of the dialog. Without this delete the dialog would live on
  // as a child of the root until render_skin returns.
  delete dialog;
  return picture;
}

// Returns false only when the PNG cannot be written. The skin, the factory and the root are
// declared in that order, so the root and its child widgets are destroyed before the objects they
// were made from.
bool render_skin(const QString& key, const QDir& out) {
  const Skins skin(key);
  const Widgets w(skin);
  QWidget root;
  root.setAutoFillBackground(true);
  skin.make_theme().apply(&root);
  auto* frame = new QVBoxLayout(&root);
  frame->setContentsMargins(24, 24, 24, 24);
  frame->addWidget(build_page(w));
  Toast* toast = w.toast();
  // Parented to the root but not added to its layout, so the toast floats over the page instead of
  // taking a row in it.
  toast->setParent(&root);
  toast->setText("Ариэль: привет!");
  root.setFixedWidth(WIDTH);
  root.adjustSize();
  // Adds 320 px to the height adjustSize arrived at: 3000 would become 3320.
  root.resize(WIDTH, root.height() + 320);
  root.show();
  toast->show();
  // Lets pending show, layout and paint events run before the grab.
  QApplication::processEvents();

  const QImage page = root.grab().toImage();
  const QImage dialog = dialog_picture(w, &root);
  // The extra 48 px are a 24 px gap above the dialog and another below it.
  QImage sheet(WIDTH, page.height() + dialog.height() + 48, QImage::Format_ARGB32);
  // Neither picture covers the strips around the dialog, and a new image is uninitialised, so the
  // sheet is filled first.
  sheet.fill(skin.color("bg"));
  QPainter p(&sheet);
  p.drawImage(0, 0, page);
  // Centred: a 640 px dialog starts at (1080 - 640) / 2 = 220.
  p.drawImage((WIDTH - dialog.width()) / 2, page.height() + 24, dialog);
  p.end();
  const QString path = out.filePath(QStringLiteral("kit_%1.png").arg(key));
  if (!sheet.save(path, "PNG")) {
    std::fprintf(stderr, "vorn-gallery: cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

}  // namespace
}  // namespace vorn

// Exits with 2 when the directory argument is missing, 1 when at least one sheet could not be
// saved, and 0 otherwise.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Checked after QApplication is built, since it removes the options Qt recognises from argv and
  // lowers argc.
  if (argc < 2) {
    std::fprintf(stderr, "usage: vorn-gallery <out directory>\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  QDir().mkpath(out.path());
  // Deleted with its contents when main returns, so it has to outlive the whole rendering loop.
  QTemporaryDir data;
  vorn::DataDir::set_override(data.path());
  vorn::L::set_language("ru");
  vorn::plant_head_picture();
  bool ok = true;
  // &= does not short-circuit, so the remaining skins are still rendered after one fails.
  for (const char* key : vorn::Skins::ORDER) ok &= vorn::render_skin(key, out);
  const QStringList fallbacks = vorn::Skins::symbol_fallbacks(QFont());
  std::printf("font %s, symbol fallbacks: %s\n", qPrintable(vorn::Skins::default_family()),
              qPrintable(fallbacks.isEmpty() ? QStringLiteral("none") : fallbacks.join(", ")));
  return ok ? 0 : 1;
}

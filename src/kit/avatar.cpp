/*
 * Keeps one table of player looks for the whole process and draws round avatars from it. Packets
 * go through learn(), which stores looks by name; LearnBatch then emits learned() at most once,
 * when the outermost call ends. Living avatars answer that signal with _fetch_head(), which asks
 * ImageCache for the picture, and _show_head() lays it over the disc in place of the initial. The
 * table and the batch pointer are plain statics without a lock, so this must stay on one thread.
 */
#include "kit/avatar.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

#include "kit/bidi_text.h"
#include "kit/image_cache.h"

namespace vorn {

namespace {

QHash<QString, Value>& known() {
  static QHash<QString, Value> looks;
  return looks;
}

QString text_of(const Value& v) {
  return v.is_str() ? QString::fromStdString(v.as_str()) : QString();
}

// While a packet is read, its looks are stored and learned() is emitted once at the end.
struct LearnBatch {
  // Points at the flag of the outermost open batch, null while none is open.
  static bool*& changed() {
    static bool* current = nullptr;
    return current;
  }
  LearnBatch() : outer(changed()) {
    // Only the outermost batch publishes its flag. When learn() calls learn_rows() and that calls
    // remember(), the inner batches stay passive and the change is noted in the flag of learn().
    if (!outer) changed() = &any;
  }
  // The pointer is cleared before the signal goes out, so a slot that stores looks itself opens a
  // fresh batch instead of writing to this dying one.
  ~LearnBatch() {
    if (outer) return;
    changed() = nullptr;
    if (any) emit Avatar::looks()->learned();
  }
  LearnBatch(const LearnBatch&) = delete;
  LearnBatch& operator=(const LearnBatch&) = delete;
  bool* outer;
  bool any = false;
};

}  // namespace

QString Avatar::initial_of(const QString& name) {
  // A name that starts with a hidden character shows its mark, never an empty disc.
  const QString shown = with_hidden_marked(name);
  if (shown.isEmpty()) return QString();
  // A character outside the basic plane takes two QChars, and taking one would leave half a
  // surrogate pair.
  const int length = shown.at(0).isHighSurrogate() && shown.size() > 1 ? 2 : 1;
  return shown.left(length).toUpper();
}

QRect Avatar::head_rect(int side) {
  const int fill = int(FILL * side);
  const double inset = (1.0 - FILL) / 2.0 * side;
  // For side 40 the fill is 38, the inset 1 and the drop 0.8, so the square starts at (1, 2).
  return QRect(qRound(inset), qRound(inset + HEAD_DROP * side), fill, fill);
}

void Avatar::paint_disc(QPainter& painter, const QPointF& origin, int side, const QColor& disc,
                        const QColor& dot) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const double half = side / 2.0;
  painter.setBrush(disc);
  painter.drawEllipse(origin + QPointF(half, half), half, half);
  if (dot.alpha() == 0) return;
  const double r = DOT_SHARE * side;
  const QPointF centre = origin + QPointF(side - r, side - r);
  const QColor ring = QColor::fromRgbF(disc.redF() * RING_DARKEN, disc.greenF() * RING_DARKEN,
                                       disc.blueF() * RING_DARKEN, disc.alphaF());
  // The ring is a larger filled circle under the dot; only its outer RING_PX stay visible once the
  // dot is painted over it.
  painter.setBrush(ring);
  painter.drawEllipse(centre, r + RING_PX, r + RING_PX);
  painter.setBrush(dot);
  painter.drawEllipse(centre, r, r);
}

AvatarInitial::AvatarInitial(const QString& text, const QColor& color, int font_px, QWidget* parent)
    : QWidget(parent), text_(text), color_(color) {
  QFont letter_font;  // only the size is set: the family comes from the theme
  // QFont needs a pixel size above 0, while a side of 2 would give int(0.9), which is 0.
  letter_font.setPixelSize(std::max(1, font_px));
  setFont(letter_font);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AvatarInitial::set_text(const QString& text) {
  if (text == text_) return;
  text_ = text;
  update();
}

void AvatarInitial::paintEvent(QPaintEvent*) {
  if (text_.isEmpty()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(color_);
  painter.drawText(rect(), Qt::AlignCenter, text_);
}

Avatar::Avatar(const QString& name, int side, const QColor& disc, const QColor& dot,
               const QColor& letter, QWidget* parent)
    : QWidget(parent),
      name_(name),
      side_(side),
      disc_(disc),
      dot_(dot),
      initial_(new AvatarInitial(initial_of(name), letter, int(INITIAL_SHARE * side), this)) {
  // The dot's ring reaches RING_PX past the square at the bottom right; the widget keeps room
  // for it so it is not clipped.
  setMinimumSize(side + RING_PX, side + RING_PX);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);

  // Covers the disc's square and not the extra RING_PX, so the letter is centred on the disc.
  initial_->setGeometry(0, 0, side, side);
  connect(looks(), &AvatarLooks::learned, this, &Avatar::_fetch_head);
  _fetch_head();
}

void Avatar::show_player(const QString& name, const QColor& dot) {
  if (dot != dot_) {
    dot_ = dot;
    update();
  }
  if (name != name_) {
    name_ = name;
    // With the path cleared, a picture still loading for the previous player fails the comparison
    // in the callback of _fetch_head().
    head_path_.clear();
    initial_->set_text(initial_of(name));
    initial_->show();
    if (head_) head_->hide();
  }
  _fetch_head();
}

// Runs on each learned(), also when the news is about other players, so it returns early if the
// path is unchanged. When a look changes, the old head stays up until the new picture arrives.
void Avatar::_fetch_head() {
  const Value look = look_of(name_);
  if (look.is_null()) return;
  const QString path = ImageCache::head_path(look);
  if (path == head_path_) return;  // asked already, or shown
  // Set before the request, so the callback compares against the newest path even if it were to
  // run during fetch().
  head_path_ = path;
  ImageCache::fetch(path, this, [this, path](const QImage& picture) {
    if (path == head_path_) _show_head(picture);
  });
}

QSize Avatar::sizeHint() const {
  return QSize(side_, side_);
}

AvatarLooks* Avatar::looks() {
  static AvatarLooks* notifier = new AvatarLooks(qApp);
  return notifier;
}

// A malformed look leaves the stored one in place. An equal look returns false, so a packet that
// repeats known looks does not wake the avatars.
bool Avatar::_store(const QString& name, const Value& look) {
  if (name.isEmpty() || !look.is_array() || look.size() != 3) return false;
  auto it = known().find(name);
  if (it != known().end() && it.value() == look) return false;
  known().insert(name, look);
  return true;
}

void Avatar::remember(const QString& name, const Value& look) {
  LearnBatch batch;
  if (_store(name, look)) *LearnBatch::changed() = true;
}

Value Avatar::look_of(const QString& name) {
  return known().value(name);
}

// Emits nothing, so heads already on screen stay as they are.
void Avatar::forget_looks() {
  known().clear();
}

void Avatar::learn_rows(const Value& rows) {
  if (!rows.is_array()) return;
  LearnBatch batch;
  for (const Value& row : rows.as_array()) {
    if (row.is_map()) remember(text_of(row["name"]), row["look"]);
  }
}

void Avatar::learn(const QString& action, const Value::Array& payload) {
  LearnBatch batch;
  const Value& first = payload.empty() ? Value::null_value() : payload[0];
  if (action == QLatin1String("CompanionEnter")) {
    if (first.is_map()) remember(text_of(first["name"]), first["look"]);
  } else if (action == QLatin1String("OnlineList")) {
    if (first.is_map()) learn_rows(first["players"]);
  } else if (action == QLatin1String("FriendList")) {
    if (first.is_map()) {
      for (const char* key : {"friends", "requests", "sent"}) learn_rows(first[key]);
    }
  } else if (action == QLatin1String("ChannelHistory")) {
    if (first.is_map()) learn_rows(first["members"]);
  } else if (action == QLatin1String("WhisperHistory")) {
    // Here the looks come as a map from peer name to look, not as rows, so learn_rows() cannot
    // read them.
    if (payload.size() >= 3 && payload[2].is_map()) {
      for (const auto& [peer, look] : payload[2].as_map()) remember(text_of(peer), look);
    }
  } else if (action == QLatin1String("WorldChat")) {
    if (payload.size() >= 5) remember(text_of(payload[1]), payload[4]);
  } else if (action == QLatin1String("WorldChatHistory")) {
    if (payload.size() >= 2) learn_rows(payload[1]);
  }
}

void Avatar::_show_head(const QImage& picture) {
  const QRect place = head_rect(side_);
  const QPixmap scaled =
      QPixmap::fromImage(picture).scaled(place.size(), Qt::KeepAspectRatio, Qt::FastTransformation);
  // The label is made with the first picture and reused afterwards; show_player() only hides it.
  if (!head_) {
    head_ = new QLabel(this);
    head_->setAlignment(Qt::AlignCenter);
    head_->setAttribute(Qt::WA_TransparentForMouseEvents);
    head_->setStyleSheet(QStringLiteral("background: transparent;"));
  }
  head_->setGeometry(place);
  head_->setPixmap(scaled);
  head_->show();
  head_->raise();
  // The letter would otherwise show through transparent parts of the head. show_player() brings it
  // back for a new name.
  initial_->hide();
}

void Avatar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Paints only the disc and the dot; the letter and the head are child widgets drawn on top.
  paint_disc(painter, QPointF(0, 0), side_, disc_, dot_);
}

}  // namespace vorn

#pragma once

// A player's round avatar: a disc with the initial, replaced by the character's head picture
// once the app knows the player's look, and optionally a status dot in the bottom-right
// corner. Looks are learned from packets that carry them anyway (learn), keyed by name, for
// the life of the process; an avatar looks its player up when it is made and again whenever
// looks are learned (AvatarLooks::learned), so one made before its look came still gets it.

#include <QColor>
#include <QHash>
#include <QString>
#include <QWidget>

#include "wire/value.h"

class QLabel;
class QPainter;

namespace vorn {

// The initial letter over the disc. Painted directly (no style sheet), as lists build many.
class AvatarInitial : public QWidget {
  Q_OBJECT
 public:
  AvatarInitial(const QString& text, const QColor& color, int font_px, QWidget* parent);
  QString text() const { return text_; }
  QColor color() const { return color_; }
  void set_text(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QColor color_;
};

// Says when learned looks changed: a name got a look or another one. Interface thread.
class AvatarLooks : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
 signals:
  void learned();
};

class Avatar : public QWidget {
  Q_OBJECT
 public:
  static constexpr double FILL = 0.95;
  static constexpr double HEAD_DROP = 0.02;  // the head sits this share of the side lower
  static constexpr double INITIAL_SHARE = 0.45;
  static constexpr double DOT_SHARE = 0.14;
  static constexpr int RING_PX = 3;
  static constexpr double RING_DARKEN = 0.65;

  Avatar(const QString& name, int side, const QColor& disc, const QColor& dot = QColor(0, 0, 0, 0),
         const QColor& letter = QColor(Qt::white), QWidget* parent = nullptr);

  // Stores the look when it is an array of exactly three values and the name is not empty.
  static void remember(const QString& name, const Value& look);
  // Reads the names and looks that an incoming packet carries. Interface thread.
  static void learn(const QString& action, const Value::Array& payload);
  // Reads the looks of player records (maps with "name" and "look"), as lists of people keep
  // them (a saved snapshot's friends and players).
  static void learn_rows(const Value& rows);
  // Emits learned() once per packet or call that changed a look.
  static AvatarLooks* looks();
  // The learned look, null when none.
  static Value look_of(const QString& name);
  // Forgets every look: what a new process starts with (tests restart the app in one).
  static void forget_looks();

  // The drawing every avatar shares, for painted list rows too: the disc of side at origin
  // with the status dot (transparent: none), the initial shown on the disc, and the square the
  // head picture fills.
  static void paint_disc(QPainter& painter, const QPointF& origin, int side, const QColor& disc,
                         const QColor& dot);
  static QString initial_of(const QString& name);
  static QRect head_rect(int side);

  // Shows another player, for a list row that is reused: the initial, the dot (transparent:
  // none) and the head once it arrives; a head still on its way for the previous player is
  // dropped.
  void show_player(const QString& name, const QColor& dot);
  QString name() const { return name_; }

  int side() const { return side_; }
  AvatarInitial* initial() const { return initial_; }
  // The head picture, null until it arrived.
  QLabel* head() const { return head_; }
  bool has_dot() const { return dot_.alpha() != 0; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _fetch_head();
  void _show_head(const QImage& picture);
  // Stores a look; true when it is new or another than the name had.
  static bool _store(const QString& name, const Value& look);

  QString name_;
  int side_;
  QColor disc_;
  QColor dot_;
  AvatarInitial* initial_;
  QLabel* head_ = nullptr;
  QString head_path_;  // the picture asked for or shown, empty: none
};

}  // namespace vorn

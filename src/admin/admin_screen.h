#pragma once

// The administration screen for staff accounts: its "⚒" button sits in the home header and
// counts the market requests that wait for a decision. Three tabs (market, server, accounts)
// ask the server for their view with "AppAdmin" and draw the answer; the server decides what
// each account may do. It listens to the connection's packets itself, after App.
//
// The frame lives here; each tab is drawn by its own unit (admin_market, admin_server,
// admin_accounts) through the card and field helpers below.
//
// Runs on the interface thread.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "admin/admin_state.h"
#include "kit/item_cards.h"
#include "wire/value.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vorn {

class AdminConfirm;
class App;
class HBox;
class PullScroll;
class RowList;
class RowPainter;
class VBox;

class AdminScreen : public QWidget {
  Q_OBJECT
 public:
  // previous: the screen this one replaces when the app rebuilds its widgets; its state
  // (tab, answers, typed texts) carries over.
  explicit AdminScreen(App& app, const AdminScreen* previous = nullptr);

  // The right-hand group of the home header: "⚒" then the settings button.
  QWidget* header_buttons(QPushButton* settings);
  // Shows the screen and asks for the current tab, for staff only.
  void open();
  // An open account returns to the account list; otherwise home.
  void back();
  void show_tab(const QString& tab);
  void refresh();
  // Drops the keyboard focus and sends "AppAdmin" with the payload. The fields named in drafts
  // are given up once the server takes the operation. While offline nothing is sent, the
  // error line says so and every field keeps its text; returns false then.
  bool send(const Value::Array& payload, const QStringList& drafts = {});
  // Asks the user first, saying what will happen; "button" confirms and sends.
  void ask(const QString& text, const QString& button, const Value::Array& payload,
           const QStringList& drafts = {});
  // A refusal of the screen's own (a mistyped number): shown in the error line, nothing sent.
  void refuse(const QString& text);

  App& app() const { return _app; }
  AdminState& state() { return _state; }
  const AdminState& state() const { return _state; }

  // --- the card layout the tabs draw with
  struct Card {
    QFrame* frame = nullptr;
    VBox* body = nullptr;  // the column of lines, then rows of controls (spacing 8)
  };
  // Title (28 px), main line (24 px, accent) and muted line; empty lines are left out. right:
  // a button at the card's right.
  Card card(const QString& title, const QString& main, const QString& muted,
            QWidget* right = nullptr) const;
  QLabel* heading(const QString& text, int font_size = 30) const;
  // A text field that keeps what is typed under key (its object name too); fallback fills it
  // while nothing is typed. max_length 0: no limit.
  QLineEdit* field(const QString& key, const QString& placeholder, const QString& fallback = {},
                   int max_length = 0);
  // The same with the numeric keyboard.
  QLineEdit* number_field(const QString& key, const QString& placeholder,
                          const QString& fallback = {});
  // A multi-line field that wraps long lines and keeps what is typed the same way.
  QPlainTextEdit* text_area(const QString& key, const QString& fallback, int min_height);
  QPushButton* button(const QString& name, const QString& text, const QString& variation,
                      std::function<void()> action) const;
  HBox* row() const;
  // A style sheet that gives other kinds of field (multi-line, drop-down) the look the theme
  // gives single-line ones.
  QString field_sheet(const QString& selector) const;
  // Adds to the list being drawn: a widget made now (a card of controls), kept until the next
  // drawing and shown when it scrolls into view.
  void add(QWidget* widget);
  // A row of controls made only while it is on screen (long lists of cards with fields): the
  // maker runs each time the row comes into view and must draw from the state.
  void add_lazy(std::function<QWidget*()> make);
  // A painted card (title, main line, muted line) with an optional button at its right; no
  // widget exists for it. press: what the button does; spoken: the button's name for a screen
  // reader; key: what the card shows ("account:7"; null: known by its texts).
  void add_card(const QString& title, const QString& main, const QString& muted,
                const QString& button = {}, std::function<void()> press = {},
                const QString& spoken = {}, const QString& key = {});
  // A painted heading or muted line.
  void add_heading(const QString& text);
  void add_line(const QString& text);

  // The list's spinner, the error line and the confirmation (tests look at them).
  PullScroll* pull() const { return _pull; }
  RowList* list() const { return _list; }
  QLabel* error_line() const { return _error; }
  AdminConfirm* confirm() const { return _confirm; }

 private:
  void _on_packet(const std::string& action, const Value::Array& payloads);
  void _on_entered(const Value& record);
  void _on_answer(const Value& answer);
  void _set_pending(int count);
  void _show_error(const QString& text);
  void _highlight_tab();
  void _render();
  void _render_tab();
  void _show_question();
  // The list's rows: widgets placed in reused holders, or painted.
  struct Row {
    enum Kind { Widget = 0, Card = 1, Heading = 2, Line = 3 };
    Kind kind = Widget;
    QPointer<QWidget> widget;        // made when drawn
    std::function<QWidget*()> make;  // or made when shown
    ItemCards::Content card;         // Card
    std::function<void()> press;     // Card: its button
    QString text;                    // Heading, Line
  };
  QWidget* _make_holder();
  void _fill_holder(QWidget* holder, int index);
  RowPainter* _painter(int kind);
  void _drop_rows();

  App& _app;
  AdminState _state;
  QPointer<QPushButton> _button;
  QHash<QString, QPushButton*> _tabs;
  QLabel* _error = nullptr;
  PullScroll* _pull = nullptr;
  RowList* _list = nullptr;
  std::vector<Row> _rows;
  std::vector<std::function<void()>> _forget_layouts;
  AdminConfirm* _confirm = nullptr;
};

}  // namespace vorn

#pragma once

// The notification rules: for each event from the server (a whisper, a friend coming online, a
// mention ...) whether it is announced, with which sound and whether the phone vibrates; the
// quiet hours; the friends whose comings and goings are muted; and the hold that silences
// everything while the server replays what the app missed. The caller shows the toast when
// fire() or notice() says yes; the sound and the vibration are played here. The same choices go
// to the server for push notifications (Push listens to changed()).
//
// fire() and notice() run once per packet: they read only memory (no settings file), and the
// event and fragment tables are built once per process.
//
// Runs on the interface thread.

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>

#include "wire/value.h"

class QSoundEffect;

namespace vorn {

class Notify : public QObject {
  Q_OBJECT
 public:
  // One notification event with its defaults; the order is that of the settings screen and of
  // the push channel list.
  struct Event {
    const char* name;
    const char* title;  // Russian, through L::t where shown
    bool on;
    const char* sound;  // a key of SOUNDS, "" for none
    bool vibrate;
  };
  static constexpr int EVENT_COUNT = 11;
  static constexpr std::array<Event, EVENT_COUNT> DEFAULTS{{
      {"message", "Личные сообщения", true, "ui_button", true},
      {"friend_game", "Друг зашёл в игру", true, "poring_move", false},
      {"friend_request", "Запрос в друзья", true, "se_equip_item_01", true},
      {"friend_app", "Друг зашёл в приложение", false, "", false},
      {"party_mention", "Группа: зовут по имени", true, "ui_button", true},
      {"party", "Группа: все сообщения", false, "", false},
      {"world_mention", "Общий чат: зовут @имя", true, "ui_button", true},
      {"guild_mention", "Гильдия: зовут @имя", true, "ui_button", true},
      {"guild", "Гильдия: все сообщения", false, "", false},
      {"auction_sale", "Аукцион: продано, срок вышел", true, "se_equip_item_01", false},
      {"auction_watch", "Аукцион: появилась нужная вещь", true, "poring_attack", true},
  }};

  // Sound key -> display name (through L::t), in the order of the sound pickers.
  struct Sound {
    const char* key;
    const char* name;
  };
  static constexpr std::array<Sound, 6> SOUNDS{{
      {"", "Без звука"},
      {"ui_button", "Личка в игре"},
      {"poring_attack", "Поринг"},
      {"poring_move", "Прыжок Поринга"},
      {"se_equip_item_01", "Звяк"},
      {"levelup", "Новый уровень"},
  }};
  // The packaged file of a sound key.
  static constexpr const char* SOUND_PATH = ":/sounds/%1.wav";

  // The server's friend notices are recognised by these fragments, arrivals before departures.
  struct Fragment {
    QString text;
    int event;  // index into DEFAULTS
    bool arrival;
  };
  static const std::array<Fragment, 8>& NOTICE_FRAGMENTS();
  static constexpr std::array<const char*, 2> NOTICE_PREFIXES{"Друг ", "Friend "};

  static constexpr int VIBRATE_MS = 250;
  // A burst of packets of one event sounds and vibrates once in this time; toasts still show.
  static constexpr double SOUND_GAP_SEC = 2.0;
  static constexpr const char* SECTION = "notify";
  static constexpr const char* QUIET_KEY = "quiet";
  static constexpr const char* MUTE_KEY = "mute";

  struct Setting {
    bool on = false;
    QString sound;
    bool vibrate = false;
  };
  struct Quiet {
    bool on = false;
    int from = 23;
    int to = 8;
  };

  // Loads the settings from app.cfg.
  explicit Notify(QObject* parent = nullptr);
  ~Notify() override;

  // Index of the event in DEFAULTS, -1 for a name not in the table.
  static int event_index(QStringView name);
  static bool is_sound(QStringView key);

  // Per event, in the order of DEFAULTS.
  std::array<Setting, EVENT_COUNT> settings;
  Quiet quiet;
  // Lower-case friend names, without duplicates.
  QStringList muted;
  // True while notifications are held back (the catch-up after entering).
  bool held = false;
  // The phone's local hour; tests replace it.
  int (*hour_now)() = &local_hour;
  static int local_hour();

  void load_settings();
  // Writes every event, the quiet hours and the mute list into the section, then changed().
  void save();
  // key: "on", "sound" or "vibrate". A value of the wrong kind, or a sound not in SOUNDS, is
  // refused (logged). Choosing a sound plays it once as a preview.
  void set_value(const QString& event, const QString& key, const Value& value);
  // key: "on" (boolean), "from" or "to" (hour 0-23).
  void set_quiet(const QString& key, const Value& value);
  bool friend_on(const QString& name) const;
  void set_friend(const QString& name, bool on);
  // hour -1: the phone's current local hour.
  bool is_quiet(int hour = -1) const;

  // Whether the event is announced now (the caller then shows its toast). Plays the sound and
  // vibrates unless in quiet hours. name and text say what it is about (the sender and the
  // message, the friend and the notice ...) for the desktop's system notification; where: the
  // channel a mention was made in, when the event alone does not say it ("world", "trade").
  bool fire(const QString& event, const QString& name = {}, const QString& text = {},
            const QString& where = {});
  // Whether a friend notice text is shown as a toast; arrivals of unmuted friends fire their
  // event, departures never sound.
  bool notice(const QString& text);
  // The friend's name in a notice text, given the fragment found in it; "" when none.
  static QString notice_name(const QString& text, const QString& fragment);
  // Plays the packaged sound on the one player (cutting off a sound still playing).
  void play(const QString& key);

 signals:
  // After every save.
  void changed();
  // An event was announced (fire said yes).
  void announced(const QString& event, const QString& name, const QString& text,
                 const QString& where);

 private:
  bool _fire(int index, const QString& name, const QString& text, const QString& where = {});
  bool _muted(const QString& name) const;
  void _vibrate();
  double _now() const;

  std::array<double, EVENT_COUNT> _last_sound;
  QSoundEffect* _player = nullptr;
  bool _no_output_logged = false;
};

}  // namespace vorn

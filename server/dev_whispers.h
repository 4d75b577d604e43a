#pragma once

// The server side of whispers: "Whisper" between characters of any two connections and to
// the simulated players (who answer after a moment), the "WhisperResult" of every send, a
// mailbox for characters that are offline (delivered at their next entry), and
// "WhisperHistory", full or as the rows above a message id, with the look of each peer.
// Friends start with a short demo conversation.
//
//   POST /dev/whisper/refuse {"character": id or name, "on": true}   nobody may whisper it (3)
//   POST /dev/whisper/block  {"character": ..., "sender": ..., "on": true}   that sender may not
//   (2) GET  /dev/whispers        every stored message and what still waits in the mailbox
//
// Runs on the main thread.

#include <QString>
#include <QTimer>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "dev_feature.h"

namespace vorn {

class DevWhispers : public DevFeature {
 public:
  // "WhisperResult" codes.
  static constexpr int DELIVERED = 0;
  static constexpr int OFFLINE = 1;  // nobody of that name, or the offline mailbox is full
  static constexpr int BLOCKED = 2;  // the peer does not take whispers from this sender
  static constexpr int REFUSING = 3;
  static constexpr int SELF = 4;
  static constexpr int QUEUED = 5;
  static constexpr int NOT_DELIVERED = 6;  // empty or too long

  static constexpr int MAX_TEXT = 255;
  static constexpr int HISTORY_PER_PEER = 200;
  static constexpr int MAILBOX_PER_SENDER = 20;
  static constexpr int ANSWER_MS = 1500;
  static constexpr int DEMO_MESSAGES = 48;  // first friend of each character; others get a few

  struct Message {
    int64_t id = 0;
    int64_t from = 0;
    int64_t to = 0;
    QString text;
    int64_t at = 0;        // unix seconds
    bool waiting = false;  // in the offline mailbox, not yet delivered
  };

  explicit DevWhispers(DevServer& server);

  void entered(DevSession& session) override;
  void tick() override;

  // The result code a whisper from one character to a name gets, without sending it.
  int code_for(int64_t from, const QString& to_name, const QString& text) const;
  // Stores a delivered message (for demos and tests); returns its id.
  int64_t store(int64_t from, int64_t to, const QString& text, int64_t at);
  void set_refusing(int64_t character, bool on);
  void set_blocked(int64_t character, int64_t sender, bool on);
  const std::vector<Message>& messages() const { return messages_; }
  Value state() const;

  // The "WhisperHistory" payload for a character: every peer, or only rows above after_id.
  Value::Array history(int64_t character, std::optional<int64_t> after_id) const;

 private:
  void _on_whisper(DevSession& session, const Value::Array& payloads);
  void _on_history(DevSession& session, const Value::Array& payloads);
  // Live "Whisper" packets to every connection of the message's addressee.
  void _deliver(const Message& message);
  // A simulated player read a whisper: its answer comes after a moment (at once on tick()).
  void _plan_answer(int64_t simulated, int64_t to);
  void _answer_due();
  // Friends get a demo conversation once the world is loaded (at the first entry).
  void _seed_demo();
  bool _present(int64_t id) const;
  int _waiting_from(int64_t from, int64_t to) const;

  std::vector<Message> messages_;
  int64_t next_id_ = 1;
  bool seeded_ = false;
  std::set<int64_t> refusing_;
  std::set<std::pair<int64_t, int64_t>> blocked_;     // (character, sender)
  std::vector<std::pair<int64_t, int64_t>> answers_;  // (simulated player, to whom)
  int answered_ = 0;                                  // picks the next answer text
  QTimer answer_timer_;
};

}  // namespace vorn

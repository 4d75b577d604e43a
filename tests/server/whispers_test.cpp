// Whispers on the development server: between connections, to simulated players, every
// result code, the offline mailbox, and the history in full and as a delta.
#include "dev_whispers.h"
#include "server_test_base.h"

namespace vorn {

namespace {

// Builds the two payloads of an outgoing "Whisper": the peer's name, then the text. The text
// passes through dev_value() because the tests write it as a QString while payloads hold Value.
Value::Array whisper(const char* to, const QString& text) {
  return {Value(to), dev_value(text)};
}

// The code is the third payload of a "WhisperResult", after the peer's name and the text. An
// answer with two payloads or fewer, or with a third one that is no number, gives -1, so a
// malformed answer fails the comparison instead of reading past the end.
int result_code(const DecodedPacket& p) {
  return int(p.payloads.size() > 2 ? p.payloads[2].as_int(-1) : -1);
}

// Texts of the history rows with that peer, oldest first, "+" for own rows.
std::vector<std::string> rows_with(const DecodedPacket& history, const char* peer) {
  std::vector<std::string> out;
  // The first payload maps a peer's name to its rows. A packet without payloads is read as a null
  // value, so the caller compares against an empty list. In a row, index 0 is the "own" flag and
  // index 1 the text: an own row with "hi" comes out as "+hi".
  const Value& rows = history.payloads.empty() ? Value::null_value() : history.payloads[0][peer];
  for (const Value& row : rows.as_array())
    out.push_back((row[0].as_bool() ? "+" : "") + row[1].as_str(""));
  return out;
}

}  // namespace

class WhispersTest : public ServerTest {
 protected:
  DevWhispers& whispers() { return *fx.server().feature<DevWhispers>(); }
};

TEST_F(WhispersTest, WhispersGoBetweenTwoConnections) {
  TestClient& aria = entered("Aria");
  TestClient& kestrel = entered("Kestrel", "twofa", "twofa");
  // The name is sent in lower case on purpose: the peer must still be found, and the result below
  // must carry "Kestrel".
  aria.send("Whisper", whisper("kestrel", "привет, Kestrel"));
  const DecodedPacket& result = aria.next("WhisperResult");
  EXPECT_EQ(result.payloads[0].as_str(), "Kestrel") << "the answer spells the name as the server";
  EXPECT_EQ(result.payloads[1].as_str(), "привет, Kestrel");
  EXPECT_EQ(result_code(result), DevWhispers::DELIVERED);
  const DecodedPacket& got = kestrel.nth("Whisper", 0);  // may come before the result
  EXPECT_EQ(got.payloads[0].as_str(), "Aria");
  EXPECT_EQ(got.payloads[1].as_str(), "привет, Kestrel");

  kestrel.send("WhisperHistory");
  const DecodedPacket& history = kestrel.next("WhisperHistory");
  EXPECT_EQ(rows_with(history, "Aria"), (std::vector<std::string>{"привет, Kestrel"}));
  // The default is the opposite of the expected value, so a history without its delta flag fails
  // here too.
  EXPECT_FALSE(history.payloads[1].as_bool(true));
  EXPECT_EQ(history.payloads[2]["Aria"], Value::array({1, 4, 2})) << "the look of each peer";
}

TEST_F(WhispersTest, EveryResultCode) {
  TestClient& aria = entered("Aria");
  // Both settings go in before the first whisper, since the table below counts on them. In
  // set_blocked() the first id is the one who blocks and the second the one who is blocked.
  whispers().set_refusing(fx.character_id("Sova"), true);
  whispers().set_blocked(fx.character_id("Alice"), fx.character_id("Aria"), true);
  struct Case {
    const char* to;
    QString text;
    int code;
  };
  // The last two rows mark the length limit from both sides: 255 characters are delivered, 256 are
  // not. The blank text and the overlong one go to Tarn, who is in the game, so their refusal
  // comes from the text and not from the peer.
  const std::vector<Case> cases = {
      {"Tarn", "hi", DevWhispers::DELIVERED},       // in the game
      {"Eska", "hi", DevWhispers::DELIVERED},       // incognito, but a friend
      {"Rhea", "hi", DevWhispers::QUEUED},          // offline
      {"Nobody", "hi", DevWhispers::OFFLINE},       // no such player
      {"Alice", "hi", DevWhispers::BLOCKED},        // blocked Aria
      {"Nox", "hi", DevWhispers::BLOCKED},          // incognito stranger
      {"Sova", "hi", DevWhispers::REFUSING},        // takes no whispers now
      {"aria", "hi", DevWhispers::SELF},            // any letter case
      {"Tarn", "   ", DevWhispers::NOT_DELIVERED},  // nothing to send
      {"Tarn", QString(256, 'x'), DevWhispers::NOT_DELIVERED},
      {"Tarn", QString(255, 'x'), DevWhispers::DELIVERED},
  };
  // Each result is taken before the next whisper goes out, so a code can't be matched with the
  // wrong row of the table.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    aria.send("Whisper", whisper(c.to, c.text));
    EXPECT_EQ(result_code(aria.next("WhisperResult")), c.code);
  }
  // Alice answered BLOCKED in the table; lifting the block must work for the very next whisper of
  // the same connection.
  whispers().set_blocked(fx.character_id("Alice"), fx.character_id("Aria"), false);
  aria.send("Whisper", whisper("Alice", "hi again"));
  EXPECT_EQ(result_code(aria.next("WhisperResult")), DevWhispers::DELIVERED);
  // A whisper without a peer name has nobody to answer about.
  aria.send("Whisper", {Value(5), Value("hi")});
  EXPECT_TRUE(aria.stays_without("WhisperResult"));
}

TEST_F(WhispersTest, AnOfflinePeerGetsItsMailboxAtTheNextEntry) {
  TestClient& aria = entered("Aria");
  // Fills Aria's share of Kestrel's mailbox to the last place. Letters are numbered from 0, so the
  // last one carries the limit minus one.
  for (int i = 0; i < DevWhispers::MAILBOX_PER_SENDER; ++i) {
    aria.send("Whisper", whisper("Kestrel", QString("letter %1").arg(i)));
    EXPECT_EQ(result_code(aria.next("WhisperResult")), DevWhispers::QUEUED);
  }
  aria.send("Whisper", whisper("Kestrel", "one too many"));
  // A full mailbox gives the same code as a player who does not exist, not QUEUED.
  EXPECT_EQ(result_code(aria.next("WhisperResult")), DevWhispers::OFFLINE);

  TestClient& kestrel = entered("Kestrel", "twofa", "twofa");
  ASSERT_TRUE(kestrel.wait_count("Whisper", DevWhispers::MAILBOX_PER_SENDER));
  EXPECT_EQ(kestrel.nth("Whisper", 0).payloads[1].as_str(), "letter 0");
  // The fixed 19 needs MAILBOX_PER_SENDER to be at least 20; with a smaller limit this index has
  // no letter.
  EXPECT_EQ(kestrel.nth("Whisper", 19).payloads[1].as_str(), "letter 19");
  kestrel.send("WhisperHistory");
  // The refused "one too many" must be missing from the history as well, so the size equals the
  // limit and not the limit plus one.
  EXPECT_EQ(rows_with(kestrel.next("WhisperHistory", 5000), "Aria").size(),
            size_t(DevWhispers::MAILBOX_PER_SENDER));

  // Delivered once: the next entry brings nothing more.
  kestrel.send("Logout");
  TestClient& again = entered("Kestrel", "twofa", "twofa");
  EXPECT_TRUE(again.stays_without("Whisper"));
}

TEST_F(WhispersTest, SimulatedPlayersAnswerAfterAMoment) {
  TestClient& aria = entered("Aria");
  aria.send("Whisper", whisper("Tarn", "как дела?"));
  EXPECT_EQ(result_code(aria.next("WhisperResult")), DevWhispers::DELIVERED);
  // The reply is held back until the server ticks, so before fx.tick() nothing may arrive.
  EXPECT_TRUE(aria.stays_without("Whisper"));
  fx.tick();
  const DecodedPacket& answer = aria.next("Whisper");
  EXPECT_EQ(answer.payloads[0].as_str(), "Tarn");
  EXPECT_FALSE(answer.payloads[1].as_str().empty());

  // An offline one reads its mailbox when it comes online, and answers then.
  aria.send("Whisper", whisper("Rhea", "загляни"));
  EXPECT_EQ(result_code(aria.next("WhisperResult")), DevWhispers::QUEUED);
  fx.server().world().set_in_game(fx.character_id("Rhea"), true);
  // Tarn's reply is already in this count, so the wait below needs one more whisper than before
  // and can't be met by the old one.
  const int before = aria.count("Whisper");
  fx.tick();
  ASSERT_TRUE(aria.wait_count("Whisper", before + 1));
  EXPECT_EQ(aria.last("Whisper").payloads[0].as_str(), "Rhea");
}

TEST_F(WhispersTest, HistoryIsFullOrTheRowsAboveAnId) {
  TestClient& aria = entered("Aria");
  aria.send("WhisperHistory");
  const DecodedPacket full = aria.next("WhisperHistory");
  const std::vector<std::string> borin = rows_with(full, "Borin");
  ASSERT_EQ(borin.size(), size_t(DevWhispers::DEMO_MESSAGES)) << "friends start with a chat";
  EXPECT_EQ(borin.front().front(), '+');
  EXPECT_EQ(rows_with(full, "Alice").size(), 4u);
  for (const char* peer : {"Borin", "Alice", "Mirek", "Sova", "Eska"})
    EXPECT_EQ(full.payloads[2][peer].size(), 3u) << peer;
  // Row index 3 is the id. The highest one is taken over the rows of all peers, because a single
  // number is sent back for the whole history: with 8 as Alice's highest and 12 as Borin's, 12 is
  // sent.
  int64_t last_id = 0;
  for (const auto& [peer, rows] : full.payloads[0].as_map())
    for (const Value& row : rows.as_array()) last_id = std::max(last_id, row[3].as_int());

  aria.send("Whisper", whisper("Tarn", "новое"));
  aria.next("WhisperResult");
  // An id as payload turns the request into one for a delta; the same request without payloads, as
  // above, returns the full history.
  aria.send("WhisperHistory", {Value(last_id)});
  const DecodedPacket& delta = aria.next("WhisperHistory");
  EXPECT_TRUE(delta.payloads[1].as_bool(false));
  EXPECT_EQ(delta.payloads[0].size(), 1u) << "only peers with newer rows";
  EXPECT_EQ(rows_with(delta, "Tarn"), (std::vector<std::string>{"+новое"}));
  EXPECT_GT(delta.payloads[0]["Tarn"][0][3].as_int(), last_id);
  // The looks are cut down like the rows: the one peer with something new is described, not the
  // whole list.
  EXPECT_EQ(delta.payloads[2].size(), 1u);

  // At most 200 rows per peer, the newest.
  for (int i = 0; i < 210; ++i) whispers().store(fx.character_id("Tarn"), 1001, "spam", i);
  aria.send("WhisperHistory");
  // Tarn's chat holds the 210 stored rows and the earlier "новое", so the limit has to cut it.
  EXPECT_EQ(rows_with(aria.next("WhisperHistory"), "Tarn").size(),
            size_t(DevWhispers::HISTORY_PER_PEER));
}

}  // namespace vorn

// The whisper store: its record life, the reconciling of local messages with history rows,
// the friends' order, and its file (coalesced, atomic, a damaged one kept aside).

#include "chat/chat_store.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/frame_loop.h"
#include "platform/logging.h"
#include "support/file_probe.h"
#include "support/temp_data_dir.h"

namespace vorn {
namespace {

// Runs ChatStore through the life of a conversation. Local messages enter by add and server rows
// by merge, which replaces a peer's stored history, or append, which adds to it; settle, pending
// and retry then move the state of own messages. The file tests write through one store and read
// the result back through a second one or as raw JSON. Records are shared objects, so tests hold
// on to them to check identity and change their times or ids to reach a limit without waiting.
constexpr qint64 OWNER = 1001;

// A server row is positional: mine, text, time in seconds, then the id. Leaving the id out gives
// an unnumbered row, which the store can judge only by its time.
Value row(bool mine, const char* text, qint64 at, std::optional<qint64> id = std::nullopt) {
  Value::Array r{Value(mine), Value(text), Value(at)};
  if (id) r.push_back(Value(*id));
  return Value(std::move(r));
}

// An empty row list still names the peer, and merge treats that differently from a peer missing
// from the map: the first clears the stored history, the second leaves it untouched.
Value::Map peer_rows(const char* peer, Value::Array rows) {
  return Value::Map{{Value(peer), Value(std::move(rows))}};
}

// Whole seconds, so checks against a stamp the store made allow a difference of 1 in case the
// second turns in between.
qint64 now_sec() {
  return QDateTime::currentSecsSinceEpoch();
}

// "text/state" for every record of the peer, oldest first.
std::vector<std::string> shape(const ChatStore& store, const QString& peer) {
  std::vector<std::string> out;
  for (const ChatRecord& r : store.messages(peer))
    out.push_back((r->text + "/" + r->state).toStdString());
  return out;
}

// The flags are independent: online means in the game, app means in the app. With both set, as for
// Bert, the friend sorts with those in the game.
Value friend_record(const char* name, bool online, bool app) {
  return Value::map({{"name", name}, {"online", online}, {"app", app}});
}

// The members outlive every store a test creates in its body. The manual loop moves only on
// loop.step, so a test decides when an end-of-frame write happens.
class ChatStoreTest : public ::testing::Test {
 protected:
  // Bytes that do not parse give an empty object, so the lookups built on this yield 0 or an empty
  // value.
  QJsonObject file_json() const {
    return QJsonDocument::fromJson(test::file_bytes(path())).object();
  }
  // Records of the peer in the file.
  qsizetype file_count(const char* peer) const {
    return file_json().value("history").toObject().value(peer).toArray().size();
  }
  // The owner's id is part of the name, and it must be the name the store itself uses for OWNER.
  QString path() const { return data.file(QString("chats_%1.json").arg(OWNER)); }
  // The file is closed when this returns, so a store created next reads all the bytes.
  void write_file(const QByteArray& bytes) const {
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  test::TempDataDir data;
  FrameLoop loop{FrameLoop::Mode::Manual};
};

TEST_F(ChatStoreTest, AddTrimsToTheNewest200AndCountsOnlyIncomingAsUnread) {
  ChatStore store;
  // Even numbers are mine. Of m0 to m200 only m0 is trimmed, and the odd ones from 1 to 199 make
  // the 100 unread.
  for (int i = 0; i < 201; ++i)
    store.add("Alice", "Aria", QString("m%1").arg(i), i % 2 == 0, i % 2 == 0 ? "sending" : "");
  const ChatList& list = store.messages("Alice");
  ASSERT_EQ(list.size(), 200u);
  EXPECT_EQ(list.front()->text, "m1");
  EXPECT_EQ(list.back()->text, "m200");
  EXPECT_EQ(store.unread_of("Alice"), 100);
  EXPECT_LE(now_sec() - list.back()->at, 1);
  store.mark_read("Alice");
  EXPECT_EQ(store.unread_of("Alice"), 0);
  EXPECT_TRUE(store.messages("Nobody").empty());
}

TEST_F(ChatStoreTest, MergeKeepsWaitingRecordsAfterTheServerRowsAndMarksQueuedTexts) {
  ChatStore store;
  // One own record for each state, with queued twice; the empty state is a message already
  // delivered.
  for (const char* state : {"sending", "", "queued", "failed", "queued"})
    store.add("Alice", "Aria", QString("x-") + state, true, state);
  store.add("Alice", "Aria", "hi", true, "queued");
  store.add("Alice", "Aria", "hi", true, "queued");
  ChatRecord sending = store.messages("Alice")[0];
  store.add("Sova", "Sova", "untouched", false);
  const int unread_before = store.unread_of("Sova");

  store.merge(
      peer_rows("Alice", {row(true, "hi", 10, 1), row(false, "hi", 11, 2), row(true, "hi", 12, 3),
                          row(true, "hi", 13, 4), row(true, "x-queued", 14, 9)}),
      "Aria");
  // The two queued "hi" mark the first two own "hi" rows, at 10 and 12; the third, at 13, finds
  // none left and stays plain. The incoming "hi" at 11 takes no mark. One of the two "x-queued"
  // has no row and is dropped, as is the delivered "x-". The sending and failed records follow the
  // rows.
  EXPECT_EQ(shape(store, "Alice"),
            (std::vector<std::string>{"hi/queued", "hi/", "hi/queued", "hi/", "x-queued/queued",
                                      "x-sending/sending", "x-failed/failed"}));
  EXPECT_EQ(store.messages("Alice")[5], sending) << "waiting records stay the same objects";
  // A row carries no sender name: an incoming one gets the peer's, an own one the name passed to
  // merge.
  EXPECT_EQ(store.messages("Alice")[1]->from, "Alice");
  EXPECT_EQ(store.messages("Alice")[0]->from, "Aria");
  EXPECT_EQ(store.last_id(), 9);
  EXPECT_EQ(shape(store, "Sova"), (std::vector<std::string>{"untouched/"}));
  EXPECT_EQ(store.unread_of("Sova"), unread_before);
  // A value that is not a row list is ignored and must not be taken for an empty one, which would
  // clear the conversation.
  store.merge(Value::Map{{Value("Sova"), Value("not rows")}}, "Aria");
  EXPECT_EQ(shape(store, "Sova"), (std::vector<std::string>{"untouched/"}));

  // An empty row list leaves only what is still on its way; last_id never falls.
  store.merge(peer_rows("Alice", {}), "Aria");
  EXPECT_EQ(shape(store, "Alice"),
            (std::vector<std::string>{"x-sending/sending", "x-failed/failed"}));
  store.merge(peer_rows("Alice", {row(true, "old", 1, 3)}), "Aria");
  EXPECT_EQ(store.last_id(), 9);
}

TEST_F(ChatStoreTest, MergeNumbersASendingMessageTheServerTookButNotAnEarlierOneOfItsText) {
  ChatStore store;
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  // The row will say just "ok": a leading part in parentheses followed by a space is ignored when
  // a local text is compared with a row.
  ChatRecord sending = store.add("Alice", "Aria", "(to Alice) ok", true, "sending");
  store.add("Alice", "Aria", "ok", true, "failed");
  store.merge(peer_rows("Alice", {row(true, "ok", now - 3600, 1), row(true, "ok", now + 2, 2)}),
              "Aria");
  // The hour-old row is an earlier "ok"; the new one is the sending copy, which stays the same
  // object so a resend queued for it sees it arrived. A refused message is never the server's.
  EXPECT_EQ(shape(store, "Alice"),
            (std::vector<std::string>{"ok/", "(to Alice) ok/", "ok/failed"}));
  EXPECT_EQ(store.messages("Alice")[1], sending);
  EXPECT_EQ(sending->id, 2);
}

// The phone's clock may run up to CLOCK_SKEW_SEC ahead of the server's: a row stamped that much
// before the phone wrote the message is still that message, stored once and not sent again.
TEST_F(ChatStoreTest, MergeAllowsThePhonesClockToRunAhead) {
  // The last value is the limit itself, which still counts as the same message.
  for (const qint64 behind : {qint64(1), qint64(200), ChatStore::CLOCK_SKEW_SEC}) {
    SCOPED_TRACE(behind);
    ChatStore store;
    ChatRecord sending = store.add("Alice", "Aria", "ok", true, "sending");
    store.merge(peer_rows("Alice", {row(true, "ok", sending->at - behind, 1)}), "Aria");
    EXPECT_EQ(shape(store, "Alice"), (std::vector<std::string>{"ok/"}));
    EXPECT_EQ(sending->id, 1);
    EXPECT_TRUE(store.pending().empty());
  }
  ChatStore store;
  ChatRecord sending = store.add("Alice", "Aria", "ok", true, "sending");
  // One second past the limit the row is taken for an earlier message: it is stored on its own and
  // the local copy keeps waiting to be sent.
  store.merge(peer_rows("Alice", {row(true, "ok", sending->at - ChatStore::CLOCK_SKEW_SEC - 1, 1)}),
              "Aria");
  EXPECT_EQ(shape(store, "Alice"), (std::vector<std::string>{"ok/", "ok/sending"}));
}

TEST_F(ChatStoreTest, AppendClaimsLocalCopiesByTextAndByParenthesisedPrefix) {
  // Each case adds the local records, appends the rows and compares the outcome by position. A
  // nullopt in ids marks a record that must stay unnumbered.
  struct Case {
    const char* what;
    std::vector<std::tuple<const char*, bool, const char*>> local;  // text, mine, state
    std::vector<Value> rows;
    std::vector<std::string> expected;
    std::vector<std::optional<qint64>> ids;
  };
  // A row claims at most one copy and a copy is claimed at most once: with one "ok" and rows 7 and
  // 8, the copy takes 7 and row 8 becomes a new record. Claiming clears the sending state but
  // leaves queued as it is.
  const std::vector<Case> cases = {
      {"same text claims, keeping time and sender; a sending copy is now stored",
       {{"hi", true, "sending"}},
       {row(true, "hi", 5, 7)},
       {"hi/"},
       {7}},
      {"a queued copy stays queued",
       {{"hi", true, "queued"}},
       {row(true, "hi", 5, 7)},
       {"hi/queued"},
       {7}},
      {"a prefix in parentheses claims",
       {{"(Aria) hi", true, ""}},
       {row(true, "hi", 5, 7)},
       {"(Aria) hi/"},
       {7}},
      {"the direction must match",
       {{"hi", false, ""}},
       {row(true, "hi", 5, 7)},
       {"hi/", "hi/"},
       {std::nullopt, 7}},
      {"two rows, one copy: the second is new",
       {{"ok", true, "sending"}},
       {row(true, "ok", 5, 7), row(true, "ok", 6, 8)},
       {"ok/", "ok/"},
       {7, 8}},
      {"a prefix is followed by a space",
       {{"(Aria)hi", true, ""}},
       {row(true, "hi", 5, 7)},
       {"(Aria)hi/", "hi/"},
       {std::nullopt, 7}},
      {"of two copies of the text the newest is the row",
       {{"hi", true, "queued"}, {"hi", true, "queued"}},
       {row(true, "hi", 5, 7)},
       {"hi/queued", "hi/queued"},
       {std::nullopt, 7}},
      {"a prefix must be closed and start the text",
       {{"(hi", true, ""}, {"x) hi", true, ""}},
       {row(true, "hi", 5, 7)},
       {"(hi/", "x) hi/", "hi/"},
       {std::nullopt, std::nullopt, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChatStore store;
    for (const auto& [text, mine, state] : c.local) store.add("Alice", "Aria", text, mine, state);
    // Taken before append because the rows carry times such as 5: a claimed record must keep its
    // local time and not take the row's.
    const qint64 first_at = store.messages("Alice")[0]->at;
    store.append(peer_rows("Alice", Value::Array(c.rows.begin(), c.rows.end())), "Aria");
    EXPECT_EQ(shape(store, "Alice"), c.expected);
    const ChatList& list = store.messages("Alice");
    // A wrong length is already reported by the shape check, so the loop is bounded by both sizes
    // to stay inside the list.
    for (size_t i = 0; i < c.ids.size() && i < list.size(); ++i) EXPECT_EQ(list[i]->id, c.ids[i]);
    EXPECT_EQ(list[0]->at, first_at);
    EXPECT_TRUE(store.pending().empty()) << "nothing claimed is sent again";
  }
}

TEST_F(ChatStoreTest, AppendClaimsAWaitingCopyBeforeNewerRowsButNeverARefusedOne) {
  ChatStore store;
  // Written offline; the entry's delta then brings the peer's newer row, stored after it.
  ChatRecord offline = store.add("Alice", "Aria", "X", true, "sending");
  store.append(peer_rows("Alice", {row(false, "how are you?", 5, 165)}), "Aria");
  // settle returns the index of the record it changed; the empty state means delivered. X has no
  // id yet, so a later row can still claim it.
  ASSERT_EQ(store.settle("Alice", "X", ""), 0);  // sent at that entry and delivered
  // The next entry's delta numbers it after the peer's row.
  store.append(peer_rows("Alice", {row(true, "X", 20, 166)}), "Aria");
  // Claiming numbers a record without moving it: X stays first although its 166 is above the 165
  // of the row after it.
  EXPECT_EQ(shape(store, "Alice"), (std::vector<std::string>{"X/", "how are you?/"}));
  EXPECT_EQ(offline->id, 166);
  EXPECT_EQ(store.last_id(), 166);
  EXPECT_EQ(store.unread_of("Alice"), 0) << "history rows never count as unread";

  // A message the server refused is not the server's copy of a later one of the same text.
  store.add("Alice", "Aria", "ok", true, "failed");
  store.append(peer_rows("Alice", {row(false, "?", 30, 167)}), "Aria");
  store.append(peer_rows("Alice", {row(true, "ok", 31, 168)}), "Aria");
  EXPECT_EQ(shape(store, "Alice"),
            (std::vector<std::string>{"X/", "how are you?/", "ok/failed", "?/", "ok/"}));
  EXPECT_FALSE(store.messages("Alice")[2]->id);
  EXPECT_EQ(offline->id, 166) << "a numbered record is never claimed again";

  // A row the delta brings earlier in the same answer does not hide a later local copy.
  store.add("Alice", "Aria", "later", true, "sending");
  // "ping" is stored behind the local "later" before the own row is looked at, so the search for a
  // copy has to go back past it. That leaves "later" at index 5 and "ping" last.
  store.append(peer_rows("Alice", {row(false, "ping", 40, 169), row(true, "later", 41, 170)}),
               "Aria");
  EXPECT_EQ(shape(store, "Alice").back(), "ping/");
  EXPECT_EQ(store.messages("Alice")[5]->text, "later");
  EXPECT_EQ(store.messages("Alice")[5]->id, 170);
}

TEST_F(ChatStoreTest, PendingResendsSendingWithinAnHourAndFailsOlderOnes) {
  ChatStore store;
  store.add("Alice", "Aria", "fresh", true, "sending");
  store.add("Alice", "Aria", "hour", true, "sending");
  store.add("Alice", "Aria", "older", true, "sending");
  store.add("Sova", "Aria", "numbered", true, "sending");
  store.add("Sova", "Sova", "incoming", false);
  // The list holds the store's own records, so setting at through it ages them for pending().
  const ChatList& list = store.messages("Alice");
  // Stamps move back so that now - at is 3600 and 3601 whatever second the test runs in.
  list[1]->at = now_sec() - ChatStore::PENDING_MAX_SEC + 1;
  list[2]->at = now_sec() - ChatStore::PENDING_MAX_SEC - 1;
  // An id on a record still marked sending: the server has it, so it must not go out again.
  store.messages("Sova")[0]->id = 42;

  // pending() also updates states while it collects: a record past the limit turns failed and a
  // numbered one turns delivered, and neither is returned. The rest come out in the order they
  // were written.
  const std::vector<PendingWhisper> out = store.pending();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].peer, "Alice");
  EXPECT_EQ(out[0].text, "fresh");
  EXPECT_EQ(out[1].text, "hour");
  EXPECT_EQ(list[2]->state, "failed");
  EXPECT_EQ(store.messages("Sova")[0]->state, "") << "a numbered record reached the server";
}

TEST_F(ChatStoreTest, SettleAndRetryMoveOneRecord) {
  ChatStore store;
  store.add("Alice", "Aria", "hi", true, "sending");
  store.add("Alice", "Aria", "hi", true, "sending");
  store.add("Alice", "Alice", "hi", false);
  // The oldest own sending record with exactly this text is taken: first 0, then 1. The third call
  // finds only the incoming "hi" and gives -1, and "Hi" fails on its case.
  EXPECT_EQ(store.settle("Alice", "hi", "failed"), 0);
  EXPECT_EQ(store.settle("Alice", "hi", "queued"), 1);
  EXPECT_EQ(store.settle("Alice", "hi", ""), -1);
  EXPECT_EQ(store.settle("Alice", "Hi", ""), -1);
  EXPECT_EQ(shape(store, "Alice"), (std::vector<std::string>{"hi/failed", "hi/queued", "hi/"}));

  store.messages("Alice")[0]->at = 5;
  // Only a failed own record can be retried: 1 is queued, 2 is incoming, 3 is past the end and -1
  // before the start.
  for (int index : {1, 2, 3, -1}) EXPECT_FALSE(store.retry("Alice", index)) << index;
  EXPECT_FALSE(store.retry("Nobody", 0));
  // Retrying also renews the time, set to 5 above; with the old one the next pending() would fail
  // the message again at once.
  EXPECT_TRUE(store.retry("Alice", 0));
  EXPECT_EQ(store.messages("Alice")[0]->state, "sending");
  EXPECT_LE(now_sec() - store.messages("Alice")[0]->at, 1);
}

TEST_F(ChatStoreTest, LastIncomingIsTheNewestRecordNotMine) {
  ChatStore store;
  EXPECT_EQ(store.last_incoming("Alice"), 0);
  // The newest row, at 300, is mine and is passed over, which leaves 200.
  store.append(
      peer_rows("Alice", {row(false, "a", 100), row(false, "b", 200), row(true, "c", 300)}),
      "Aria");
  EXPECT_EQ(store.last_incoming("Alice"), 200);
}

TEST_F(ChatStoreTest, OrderSortsFriendsInFiveGroups) {
  ChatStore store;
  // History rows never count as unread, so add supplies the unread message. It stamps the current
  // time, which is set back to at to keep the order predictable.
  auto incoming = [&](const char* peer, qint64 at) {
    store.append(peer_rows(peer, {row(false, "x", at)}), "Aria");
    store.add(peer, peer, "unread", false);
    store.messages(peer).back()->at = at;
  };
  incoming("Mirek", 500);  // unread, not in the game
  incoming("sova", 700);   // unread, in the game
  incoming("Alice", 900);  // unread, in the game, newer
  incoming("Bert", 700);   // unread, in the game, same time as sova: by lower-case name
  incoming("Zed", 100);    // unread, in the app
  const Value::Array friends{
      friend_record("Nox", false, false),  friend_record("Eska", false, true),
      friend_record("Tarn", true, false),  friend_record("Mirek", false, false),
      friend_record("sova", true, false),  friend_record("Alice", true, false),
      friend_record("Bert", true, true),   friend_record("Zed", false, true),
      friend_record("anna", false, false), friend_record("Lumi", true, false),
  };
  std::vector<std::string> names;
  for (const Value& f : store.order(friends)) names.push_back(f["name"].as_str());
  // The groups are unread in the game, other unread, in the game, in the app, and the rest. Unread
  // ones go newest first, so Mirek at 500 precedes Zed at 100 although Zed is in the app. The
  // others go by lower-case name, which puts anna before Nox.
  EXPECT_EQ(names, (std::vector<std::string>{"Alice", "Bert", "sova", "Mirek", "Zed", "Lumi",
                                             "Tarn", "Eska", "anna", "Nox"}));
  EXPECT_EQ(friends[0]["name"].as_str(), "Nox") << "the friend list itself is not sorted";
}

TEST_F(ChatStoreTest, TenChangesInOneFrameWriteOnceAtItsEnd) {
  ChatStore store(OWNER);
  for (int i = 0; i < 10; ++i) store.add("Alice", "Alice", QString("m%1").arg(i), false);
  EXPECT_TRUE(store.write_pending());
  EXPECT_FALSE(QFile::exists(path()));
  // The end of the frame does the single write; until then the changes are only marked as owed.
  loop.step(0.016);
  EXPECT_FALSE(store.write_pending());
  EXPECT_EQ(file_count("Alice"), 10);
  EXPECT_EQ(file_json().value("unread").toObject().value("Alice").toInt(), 10);
  // The default of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(file_json().value("last_id").toInt(-1), 0);

  // The next frame has nothing to write: the file is left alone.
  QFile::remove(path());
  loop.step(0.016);
  EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(ChatStoreTest, AStoreWithoutOwnerNeverTouchesAFile) {
  {
    // Owner 0 means no owner. The inner block ends the store before the check, so the write on
    // destruction is covered as well as the one at the end of a frame.
    ChatStore store(0);
    store.add("Alice", "Alice", "hi", false);
    EXPECT_FALSE(store.write_pending());
    loop.step(0.016);
  }
  EXPECT_TRUE(QDir(data.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ChatStoreTest, ARecordRoundTripsThroughTheFile) {
  {
    ChatStore store(OWNER);
    // The id is 2^53 + 1, which a double cannot hold and would round to an even neighbour, so it
    // has to pass through the file as an integer. The text mixes quotes, a backslash, control
    // characters and an emoji to test the escaping.
    store.append(
        peer_rows("Alice", {row(false, "hi\n\"there\" \\ \t \x01 ü 😀", 100, 9007199254740993)}),
        "Aria");
    store.add("Alice", "Aria", "on its way", true, "sending");
    store.add("Ömer", "Ömer", "merhaba", false);
  }  // dropping the store writes what was scheduled
  ChatStore again(OWNER);
  const ChatList& list = again.messages("Alice");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->text, "hi\n\"there\" \\ \t \x01 ü 😀");
  EXPECT_EQ(list[0]->from, "Alice");
  EXPECT_EQ(list[0]->at, 100);
  EXPECT_EQ(list[0]->id, 9007199254740993);
  // The sending state has to survive a restart, or the message would never be sent again.
  EXPECT_EQ(list[1]->state, "sending");
  EXPECT_TRUE(list[1]->mine);
  EXPECT_FALSE(list[1]->id);
  EXPECT_EQ(again.last_id(), 9007199254740993);
  EXPECT_EQ(again.unread_of("Ömer"), 1);
}

TEST_F(ChatStoreTest, AForgottenConversationTakesOnlyRowsNewerThanWhatItHeld) {
  {
    ChatStore store(OWNER);
    store.append(
        peer_rows("Alice", {row(false, "old", 100, 10), row(true, "older reply", 150, 11)}),
        "Aria");
    // last_id is shared by all peers: this row lifts it to 20, above Alice's own 10 and 11.
    store.append(peer_rows("Borin", {row(false, "elsewhere", 120, 20)}), "Aria");
    // This record is stamped with the current time, so the forgotten conversation reaches up to
    // now. That is why the unnumbered "later" row below needs now_sec() + 5 to come in.
    store.add("Alice", "Alice", "unread", false);
    store.forget("Alice");
    EXPECT_TRUE(store.messages("Alice").empty());
    EXPECT_EQ(store.unread_of("Alice"), 0);
    EXPECT_EQ(store.history().size(), 1);
  }
  // The mark outlives a restart: a full history of what was deleted brings nothing back.
  ChatStore store(OWNER);
  const qint64 newest = store.last_id();
  EXPECT_EQ(newest, 20);
  store.merge(peer_rows("Alice", {row(false, "old", 100, 10), row(true, "older reply", 150, 11),
                                  row(false, "unnumbered but old", 150)}),
              "Aria");
  EXPECT_TRUE(store.messages("Alice").empty());
  // Rows numbered after the deletion, or unnumbered and later than all it held, come in.
  store.append(peer_rows("Alice", {row(false, "old", 100, 10), row(false, "new", 90, 21),
                                   row(false, "later", now_sec() + 5)}),
               "Aria");
  // For a numbered row the id decides and not the time: 21 comes in although its time, 90, is
  // older than everything that was deleted.
  EXPECT_EQ(shape(store, "Alice"), (std::vector<std::string>{"new/", "later/"}));
  EXPECT_EQ(store.last_id(), 21);
}

TEST_F(ChatStoreTest, LenientLoad) {
  struct Case {
    const char* what;
    QByteArray file;
    size_t alice;
    int unread;
    qint64 last_id;
  };
  // All of these parse as JSON objects, so a field of the wrong kind reads as empty or 0 on its
  // own and the others are still used: the first case loses its history but keeps 3 unread.
  const std::vector<Case> cases = {
      {"history a list, unread an object", R"({"history":[1,2],"unread":{"Alice":3},"last_id":4})",
       0, 3, 4},
      {"numbers with a fraction",
       R"({"history":{"Alice":[{"text":"a","at":5.0,"id":7.0}]},"unread":{"Alice":2.0},"last_id":7.0})",
       1, 2, 7},
      {"records that are not objects are skipped",
       R"({"history":{"Alice":[{"text":"a"},"junk",3]},"unread":[],"last_id":"x"})", 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(c.file);
    ChatStore store(OWNER);
    EXPECT_EQ(store.messages("Alice").size(), c.alice);
    EXPECT_EQ(store.unread_of("Alice"), c.unread);
    EXPECT_EQ(store.last_id(), c.last_id);
    // Odd content inside a valid object does not count as damage, so the file is not set aside.
    EXPECT_FALSE(QFile::exists(path() + ChatStore::DAMAGED_SUFFIX));
  }
}

TEST_F(ChatStoreTest, ASendingRecordWithoutTimeGetsTheLoadTimeAndExpires) {
  // The record has no "at". Read as 0 it would be far past the sending limit and fail on the first
  // pending() call.
  write_file(
      R"({"history":{"Alice":[{"from":"Aria","text":"hi","mine":true,"state":"sending"}]}})");
  ChatStore store(OWNER);
  ASSERT_EQ(store.messages("Alice").size(), 1u);
  EXPECT_LE(now_sec() - store.messages("Alice")[0]->at, 1);
  EXPECT_EQ(store.pending().size(), 1u);
  store.messages("Alice")[0]->at -= ChatStore::PENDING_MAX_SEC + 2;
  EXPECT_TRUE(store.pending().empty());
  EXPECT_EQ(store.messages("Alice")[0]->state, "failed");
}

TEST_F(ChatStoreTest, ADamagedFileIsKeptAsideAndNeverOverwritten) {
  // The first is cut off in the middle; the second is valid JSON but not an object, which counts
  // as damaged too.
  for (const QByteArray& damaged : {QByteArray(R"({"history":{"Alice":[)"), QByteArray("[1,2]")}) {
    SCOPED_TRACE(damaged.toStdString());
    write_file(damaged);
    // The capture must exist before the store, because the file is read and the complaint logged
    // during construction.
    AppLogCapture log;
    ChatStore store(OWNER);
    EXPECT_TRUE(store.messages("Alice").empty());
    EXPECT_TRUE(log.contains("could not be read"));
    // The damaged file is moved and not copied, so the next write starts a new file under the
    // usual name.
    EXPECT_FALSE(QFile::exists(path()));
    store.add("Alice", "Alice", "new", false);
    store.flush();
    EXPECT_EQ(file_count("Alice"), 1);
  }
  // Both damaged files are still there, each under its own name.
  EXPECT_EQ(test::file_bytes(path() + ChatStore::DAMAGED_SUFFIX), R"({"history":{"Alice":[)");
  EXPECT_EQ(test::file_bytes(path() + ChatStore::DAMAGED_SUFFIX + "2"), "[1,2]");
}

TEST_F(ChatStoreTest, AFailedWriteStaysOwedAndIsLoggedOnce) {
  ChatStore store(OWNER);
  ASSERT_TRUE(QDir().mkpath(path()));  // a directory where the file goes: every write fails
  AppLogCapture log;
  store.add("Alice", "Alice", "one", false);
  loop.step(0.016);
  store.add("Alice", "Alice", "two", false);
  loop.step(0.016);
  // The third failed attempt after two frames: the write stays owed each time, but only the first
  // failure is logged.
  store.flush();
  EXPECT_TRUE(store.write_pending());
  EXPECT_EQ(log.count("ChatStore: could not write"), 1u);

  ASSERT_TRUE(QDir().rmdir(path()));
  // With the path free again the owed write goes through with no new change needed, and it holds
  // both messages.
  store.flush();
  EXPECT_FALSE(store.write_pending());
  EXPECT_EQ(file_count("Alice"), 2);
}

TEST_F(ChatStoreTest, TheEndOfFrameWriteOfAReplacedStoreIsSkipped) {
  auto old_store = std::make_unique<ChatStore>(OWNER);
  // A folder where the file goes: the write fails and the store stays dirty, with its
  // end-of-frame write still asked for when it is dropped.
  ASSERT_TRUE(QDir().mkpath(path()));
  old_store->add("Alice", "Alice", "before", false);
  old_store->flush();  // what App does before it drops a store
  ASSERT_TRUE(old_store->write_pending());
  // Dropping a store writes what it still owes, so the folder has to be in the way until after
  // this; removed earlier, it would let the file appear here.
  old_store.reset();
  ASSERT_TRUE(QDir(path()).removeRecursively());
  // It has the same owner and therefore the same path, but nothing to write itself, so a file
  // after the step could only come from the old store.
  ChatStore replacement(OWNER);
  loop.step(0.016);  // the gone store's call must not run: nothing of it reaches the disk
  EXPECT_FALSE(QFile::exists(path()));
  EXPECT_TRUE(replacement.messages("Alice").empty());
}

}  // namespace
}  // namespace vorn

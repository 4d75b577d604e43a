/*
 * Checks how packets are named, framed, split and read back. A Packet becomes bytes through
 * to_bytes(); split_frame() cuts a received message into pieces by their lengths alone, and
 * from_bytes() then reads each piece and judges its version, action and payload. Because of that
 * split, a packet that cannot be read costs only itself, while a cut-off length ends the message.
 * Hand-built packets stand in where to_bytes() would not produce the header a test needs. Failures
 * show in two ways, an empty result or action and one exact log line, and the tests check both.
 */
#include "wire/packet.h"

#include <gtest/gtest.h>

#include <bit>
#include <regex>
#include <set>

#include "hex.h"
#include "wire/error_log.h"
#include "wire/msgpack.h"

namespace vorn {
namespace {

using test::concat;
using test::hex;
using test::to_hex;

// The action list as the game's other clients publish it, typed separately from the table in
// the code so a slip in either shows up here.
constexpr const char* PUBLISHED_ACTIONS = R"(
1 Chat 2 Character 3 Create 4 Delete 5 Deny 6 Login 7 Logout 8 ModelData 9 ModelDelta 10 Ok
11 Play 12 Register 13 Target 14 UserCharacters 16 ModelDelete 18 NpcInteract 19 NpcDialog
20 NpcDialogChoice 21 NpcWarp 22 Attack 23 ExpGain 24 Respawn 25 InventoryData
26 InventoryDelta 27 UseItem 28 EquipItem 29 UnequipItem 30 LootGain 31 ShopOpen 32 ShopBuy
33 ShopSell 34 GoogleLogin 35 SetPassword 36 AuthConfig 37 AllocateStat 38 PickupItem
39 SetAutoLoot 40 LearnSkill 41 UseSkill 42 SkillCatalog 43 TradeRequest 44 TradeRespond
45 TradeOpen 46 TradeAddItem 47 TradeSetZeny 48 TradeUpdate 49 TradeLock 50 TradeConfirm
51 TradeCancel 52 TradeComplete 53 Emotion 54 SetHotkey 55 Hotkeys 56 CardTargets
57 InsertCard 58 Effect 59 IdentifyList 60 Identify 61 Sit 62 QuestLog 63 StorageData
64 StoragePut 65 StorageTake 66 StorageClose 67 PartyInfo 68 PartyCreate 69 PartyInvite
70 PartyInvited 71 PartyReply 72 PartyLeave 73 PartyKick 74 PartyOptions 75 PartyLeader
76 PartyChat 77 PartyNotice 78 ChatRoomCreate 79 ChatRoomJoin 80 ChatRoomLeave 81 ChatRoomKick
82 ChatRoomOwner 83 ChatRoomSettings 84 ChatRoomInfo 85 ChatRoomMessage 86 DropItem
87 PetCatchStart 88 PetCatch 89 PetCatchResult 90 PetEggList 91 PetHatch 92 PetInfo
93 PetReturn 94 PetFeed 95 PetRename 96 PetNotice 97 PetUnequip 98 PetPerformance 99 PetTalk
100 Whisper 101 WhisperResult 102 WhisperIgnore 103 PartyPositions 104 PetAttack
105 NpcDialogInput 106 CartData 107 CartPut 108 CartTake 109 CartRemove 110 CartToStorage
111 CartFromStorage 112 ArrowCraftList 113 CraftArrow 114 Memo 115 MercenaryInfo
116 MercenaryNotice 117 MercenaryCommand 118 ItemSkill 119 TwoFactor 120 TwoFactorCode
121 MailBox 122 MailRead 123 MailLetter 124 MailSend 125 MailResult 126 MailTake 127 MailDelete
128 MailReturn 129 MailClose 130 MailNew 131 FriendList 132 FriendAdd 133 FriendRequest
134 FriendReply 135 FriendRemove 136 FriendHideMap 137 FriendNotice 138 GiftBox 139 GiftOpen
140 GiftSend 141 ItemDestroy 142 Follow 143 ClockSkins 144 CodeRedeem 145 QuestAccept
146 ItemLink 147 AuctionOpen 148 AuctionSearch 149 AuctionList 150 AuctionBuy 151 AuctionResult
152 AuctionConsign 153 AuctionMine 154 AuctionWithdraw 155 AuctionClaim 156 AuctionClose
157 AuctionNotice 158 VendOpen 159 VendStart 160 Resume 161 ResumeToken 162 BossMapInfo
163 CompanionEnter 164 OnlineList 165 CompanionCharacter 166 AppLogin 167 CompanionPing
168 AppLink 169 RepairList 170 RepairItem 171 ProduceList 172 Produce 173 AppPush
174 WhisperHistory 175 AuctionWatch 176 ChannelHistory 177 FriendInvisible 178 MonsterInfo
179 SetIncognito 180 MapLoaded 181 Dismount 182 QuestAbandon 183 SkillDelay 184 TitleList
185 SetTitle 186 AchievementList 187 AchievementRequest 188 WorldChat 189 RareDrop
190 ShopBuyList 191 ShopSellList 192 AutospellList 193 Autospell 194 Ranking 195 FamePoint
200 HomunculusInfo 201 HomunculusNotice 202 HomunculusCommand 203 HomunculusRename
204 HomunculusSkillUp 205 HomunculusSkill 206 AuctionOrder 207 BotCheck 208 BotCheckAnswer
209 ClientReport 210 WorldChatHistory 211 GuildInfo 212 GuildInvite 213 GuildInvited
214 GuildReply 215 GuildLeave 216 GuildKick 217 GuildMaster 218 GuildDisband 219 GuildChat
220 GuildStorageRight 221 GuildNotice 222 GuildStorageLog 223 Broadcast 224 ClientUpdate
225 Look 226 BlackMarketList 227 BlackMarketRequest 228 BlackMarketCancel 229 BlackMarketBuy
230 BlackMarketClose 231 BlackMarketData 232 AppAdmin 233 FriendCancel 234 GuildPositionSet
235 GuildPositionEdit 236 GuildNoticeSet 237 GuildSkillUp 238 GuildRelation 239 GuildLog
240 GuildExpelClear 241 GuildEmblem 242 FriendBotInfo 243 FriendBotNotice 244 FriendBotCommand
245 LogoutDenied 246 ModelRequest 247 MemoList 248 RoyalHunt 249 PlayerCard 252 PartyBoard
253 PartyJoin 254 Ping 255 StylistData 256 StylistApply 257 NpcViewpoint 258 GuildEmblemUpload
259 GuildEmblemImage 260 StarPlace 261 DoriDori 262 HumanCheck 263 HumanCheckAnswer
264 SetAttackDistance 265 GiftDiscard 266 GuildHome 267 SetLanguage
)";

// Reads the list as pairs of a number, one space and a name, keeping their order. A pair has to
// stay on one line, since a line break between number and name would not match.
std::vector<std::pair<int, std::string>> published_actions() {
  std::vector<std::pair<int, std::string>> out;
  const std::string text = PUBLISHED_ACTIONS;
  const std::regex pair_re(R"((\d+) (\w+))");
  // The iterator keeps pointing into the text and the expression, so both are named variables that
  // live until the loop ends.
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pair_re);
       it != std::sregex_iterator(); ++it)
    out.emplace_back(std::stoi((*it)[1]), (*it)[2]);
  return out;
}

// Goes the way a received message goes. A piece that cannot be read still yields an entry, with an
// empty action, so positions in the result match positions in the message.
std::vector<DecodedPacket> read_message(ByteView message) {
  std::vector<DecodedPacket> out;
  for (const Bytes& piece : split_frame(message)) out.push_back(from_bytes(piece));
  return out;
}

// Lets one comparison check the count, order and names of the packets; "" marks one that was
// dropped.
std::vector<std::string> action_names(const std::vector<DecodedPacket>& packets) {
  std::vector<std::string> out;
  for (const auto& p : packets) out.push_back(p.action);
  return out;
}

// A Chat packet whose payload ([bytes]) is exactly payload_size bytes long.
Packet chat_with_payload_size(size_t payload_size) {
  // The payload is one byte of array header, then the header of the byte block (2, 3 or 5 bytes
  // depending on its length), then the data. For 65534 the block header takes 3, which leaves
  // 65530 bytes of data, and 1 + 3 + 65530 = 65534.
  size_t bin_header = payload_size - 1 >= 65536 + 5 ? 5 : payload_size - 1 >= 256 + 3 ? 3 : 2;
  return Packet("Chat", {Value(Bytes(payload_size - 1 - bin_header, 0x5A))});
}

// Writes the short header by hand, low byte first, without checking version or id, so tests can
// send ones that to_bytes() would not. The payload must stay below 65535 bytes, because a length
// of FF FF announces the extended header.
Bytes raw_packet(int version, int id, const Bytes& payload) {
  Bytes out{static_cast<uint8_t>(version), static_cast<uint8_t>(id & 0xFF),
            static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(payload.size() & 0xFF),
            static_cast<uint8_t>(payload.size() >> 8)};
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// Lowest byte first, unlike the reals inside MessagePack: 1.5f is 0x3FC00000 and goes out as 00 00
// C0 3F.
Bytes le_float(float f) {
  const uint32_t n = std::bit_cast<uint32_t>(f);
  return {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
          static_cast<uint8_t>(n >> 24)};
}

TEST(ActionTable, MatchesThePublishedList) {
  const auto expected = published_actions();
  // Guards the parsing of the text too: the ids 1 to 267 less the eight gaps below make 259, so a
  // pair the expression missed would show here.
  ASSERT_EQ(expected.size(), 259u);
  const auto& table = action_table();
  // Must stop the test on a mismatch, since the loop below indexes the table by position in the
  // list.
  ASSERT_EQ(table.size(), expected.size());
  std::set<int> ids;
  for (size_t i = 0; i < expected.size(); ++i) {
    const auto& [id, name] = expected[i];
    SCOPED_TRACE(name);
    // The table has to hold the same order as the list, not only the same pairs; after that the
    // lookups in both directions and the array indexed by id must agree with it.
    EXPECT_EQ(table[i].first, id);
    EXPECT_EQ(table[i].second, name);
    EXPECT_EQ(action_id(name), id);
    EXPECT_EQ(action_name(id), name);
    EXPECT_EQ(ID_TO_ACTION[static_cast<size_t>(id)], name);
    ids.insert(id);
  }
  std::vector<int> gaps;
  // Runs from 0 to 270 to cover the ids just outside both ends of the list as well as the gaps
  // inside it.
  for (int id = 0; id <= 270; ++id)
    if (!ids.count(id)) {
      EXPECT_EQ(action_name(id), "") << id;
      if (id >= 1 && id <= 267) gaps.push_back(id);
    }
  // Id 15 has no name in the table, yet from_bytes() accepts it as a position update and reports
  // it as ModelDelta, as TargetAndPositionLayouts shows.
  EXPECT_EQ(gaps, (std::vector<int>{15, 17, 196, 197, 198, 199, 250, 251}));
  EXPECT_EQ(action_name(-1), "");
  // Unknown names give -1, and the match is exact: "chat" is not "Chat".
  EXPECT_EQ(action_id("Nope"), -1);
  EXPECT_EQ(action_id(""), -1);
  EXPECT_EQ(action_id("chat"), -1);
}

TEST(PacketSend, ExactBytes) {
  struct Case {
    Packet packet;
    const char* bytes;
  };
  // The header is the version, the id and the payload length, the last two in two bytes with the
  // low one first: 267 is 0x010B, so 0B 01. Target is the exception to the MessagePack payload:
  // two raw floats, then one byte if a third value is given. The fourth value, 9, is not sent.
  const Case cases[] = {
      {Packet("CompanionPing"), "01 A7 00 01 00 90"},
      {Packet("Whisper", {"Bob", "hi"}), "01 64 00 08 00 92 A3 42 6F 62 A2 68 69"},
      {Packet("SetLanguage", {"en"}), "01 0B 01 04 00 91 A2 65 6E"},
      {Packet("Target", {1.5, -2.0}), "01 0D 00 08 00 00 00 C0 3F 00 00 00 C0"},
      {Packet("Target", {1, 2, 7, 9}), "01 0D 00 09 00 00 00 80 3F 00 00 00 40 07"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.packet.action);
    EXPECT_EQ(to_hex(c.packet.to_bytes()), to_hex(hex(c.bytes)));
  }
}

TEST(PacketSend, ShortAndExtendedLength) {
  struct Case {
    size_t payload_size;
    const char* header;
  };
  // 65534 is the largest length the short header can carry. At 65535 the two bytes would be FF FF,
  // which is the mark for the extended header, so that size already goes out with the mark and a
  // four-byte length after it.
  for (const Case& c : {Case{65534, "01 01 00 FE FF"}, Case{65535, "01 01 00 FF FF FF FF 00 00"}}) {
    SCOPED_TRACE(c.payload_size);
    const Packet sent = chat_with_payload_size(c.payload_size);
    const Bytes bytes = sent.to_bytes();
    const size_t header_size = hex(c.header).size();
    ASSERT_EQ(bytes.size(), header_size + c.payload_size);
    EXPECT_EQ(to_hex(ByteView(bytes).first(header_size)), c.header);
    // The Ok behind the large packet is found only if the length was read correctly, so it tests
    // where the first packet ends.
    const auto packets = read_message(concat({bytes, Packet("Ok").to_bytes()}));
    ASSERT_EQ(action_names(packets), (std::vector<std::string>{"Chat", "Ok"}));
    EXPECT_EQ(Value(packets[0].payloads), Value(sent.payloads));
  }
}

TEST(PacketSend, Refusals) {
  {
    LogCapture log;
    // The limit is 2^24 bytes of payload and is itself allowed. The nine extra bytes are the
    // extended header, whose length reads 00 00 00 01 with the low byte first.
    const Bytes limit = chat_with_payload_size(16777216).to_bytes();
    EXPECT_EQ(limit.size(), 9u + 16777216);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(to_hex(ByteView(limit).first(9)), "01 01 00 FF FF 00 00 00 01");
  }
  {
    LogCapture log;
    // One byte over the limit gives an empty result and a log line; nothing is shortened to fit.
    // An unknown action below is refused in the same way.
    EXPECT_TRUE(chat_with_payload_size(16777217).to_bytes().empty());
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"Packet: payload too large (16777217 bytes) for Chat"});
  }
  {
    LogCapture log;
    EXPECT_TRUE(Packet("NoSuchAction", {1}).to_bytes().empty());
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Packet: unknown action NoSuchAction"});
  }
}

TEST(PacketReceive, RoundTripKeepsOrder) {
  const Packet sent[] = {
      Packet("Whisper", {"Иван", "привет", 1700000000}),
      Packet("OnlineList", {Value::map({{"name", "Ann"}, {"level", 99}})}),
      Packet("CompanionPing"),
  };
  Bytes message;
  // The packets are joined without any separator, so only the lengths in their headers tell where
  // each one begins.
  for (const auto& p : sent) message = concat({message, p.to_bytes()});
  LogCapture log;
  const auto received = read_message(message);
  ASSERT_EQ(received.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(received[i].action, sent[i].action);
    // Wrapped in a Value so that the payloads are compared as one array, nested maps included.
    EXPECT_EQ(Value(received[i].payloads), Value(sent[i].payloads));
  }
  EXPECT_TRUE(log.lines().empty());
}

TEST(PacketReceive, TargetAndPositionLayouts) {
  const auto two = from_bytes(raw_packet(1, 13, concat({le_float(1.5f), le_float(-3.25f)})));
  EXPECT_EQ(two.action, "Target");
  EXPECT_EQ(Value(two.payloads), Value::array({1.5, -3.25}));

  // The optional last byte is unsigned and comes back as an integer: FE is 254, not -2.
  const auto three = from_bytes(raw_packet(1, 13, concat({le_float(0), le_float(2), hex("FE")})));
  EXPECT_EQ(Value(three.payloads), Value::array({0.0, 2.0, 254}));

  // A position update is twelve raw bytes: a four-byte id, then x and y as floats. The id 2A 00 00
  // 80 is 0x8000002A with the low byte first; read as unsigned it is 2147483690, while a signed
  // read would make it negative. The reader wraps the three numbers in nested maps.
  const auto delta =
      from_bytes(raw_packet(1, 15, concat({hex("2A 00 00 80"), le_float(10.5f), le_float(-7)})));
  EXPECT_EQ(delta.action, "ModelDelta");
  const Value expected = Value::array(
      {Value::map({{"id", 2147483690ll},
                   {"model_type", "Actor"},
                   {"instanced_entity",
                    Value::map({{"model_type", "InstancedEntity"}, {"x", 10.5}, {"y", -7.0}})}})});
  EXPECT_EQ(Value(delta.payloads), expected);
  // Pins the kinds as well as the values: the id has to be an integer and the coordinate a real.
  EXPECT_TRUE(delta.payloads[0]["id"].is_int());
  EXPECT_TRUE(delta.payloads[0]["instanced_entity"]["x"].is_real());
}

// The line is the single log entry the packet must cause; the name only labels the trace.
struct DropCase {
  const char* name;
  Bytes packet;
  const char* line;
};

// A packet that cannot be read is dropped with one line; the next one in the message is read.
TEST(PacketReceive, DroppedPacketsDoNotDisturbTheNext) {
  // The ids cover a gap (17, 250) and both ends (0, 268). The short payloads have a correct length
  // in the header, so splitting succeeds and it is the reading of the layout that fails: Target
  // needs 8 bytes and a position update 12.
  const DropCase cases[] = {
      {"version 2", raw_packet(2, 100, hex("90")), "Packet: unsupported protocol version 2"},
      {"version 0", raw_packet(0, 100, hex("90")), "Packet: unsupported protocol version 0"},
      {"id 17", raw_packet(1, 17, hex("90")), "Packet: unknown action id 17"},
      {"id 250", raw_packet(1, 250, hex("90")), "Packet: unknown action id 250"},
      {"id 0", raw_packet(1, 0, hex("90")), "Packet: unknown action id 0"},
      {"id 268", raw_packet(1, 268, hex("90")), "Packet: unknown action id 268"},
      {"short Target", raw_packet(1, 13, hex("00 00 80")),
       "Packet: short Target payload (3 bytes)"},
      {"short position", raw_packet(1, 15, hex("01 00 00 00 00 00 00 00")),
       "Packet: short position update (8 bytes)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    const auto packets = read_message(concat({c.packet, Packet("Ok", {5}).to_bytes()}));
    // The broken packet keeps its place as an entry with no action, so a caller has to skip empty
    // actions and cannot count on each entry being usable.
    ASSERT_EQ(action_names(packets), (std::vector<std::string>{"", "Ok"}));
    EXPECT_TRUE(packets[0].payloads.empty());
    EXPECT_EQ(Value(packets[1].payloads), Value::array({5}));
    EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
  }
}

TEST(PacketReceive, PayloadThatIsNotAnArray) {
  struct Case {
    Bytes payload;
    std::vector<std::string> lines;
  };
  // An integer and a map are valid MessagePack, so they pass without a line and the packet simply
  // has no payloads. Only the empty payload is logged, and that line comes from the decoder. The
  // action is known in all three cases, as it stands in the header.
  const Case cases[] = {
      {{}, {"MsgPack: empty input"}},
      {hex("2A"), {}},
      {hex("81 01 02"), {}},
  };
  for (const auto& c : cases) {
    LogCapture log;
    const auto p = from_bytes(raw_packet(1, 100, c.payload));
    EXPECT_EQ(p.action, "Whisper");
    EXPECT_TRUE(p.payloads.empty());
    EXPECT_EQ(log.lines(), c.lines);
  }
}

TEST(PacketReceive, FromBytesOnBrokenPieces) {
  // These pieces go straight to from_bytes(), which therefore has to check lengths itself. The
  // extended mark FF FF asks for nine header bytes where seven are present. In the last case the
  // header and its length make 5 + 3 = 8, and the piece has 7.
  const DropCase cases[] = {
      {"empty", {}, "Packet: truncated header"},
      {"four bytes", hex("01 64 00 00"), "Packet: truncated header"},
      {"extended header cut", hex("01 64 00 FF FF 00 00"), "Packet: truncated header"},
      {"payload short", hex("01 64 00 03 00 91 01"),
       "Packet: truncated payload at 0: needs 8, frame is 7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_EQ(from_bytes(c.packet).action, "");
    EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
  }
}

TEST(PayloadBounds, ShortAndExtended) {
  const Bytes bytes =
      concat({hex("00 00"), hex("01 64 00 FF FF 10 00 00 00"), hex("01 64 00 03 00")});
  // The extended header at offset 2 takes nine bytes, so the payload starts at 11, and its length
  // 0x10 puts the end at 27. The buffer holds only 16 bytes: the end is worked out from the header
  // and not checked against the data, so a caller has to compare it with the size.
  EXPECT_EQ(payload_bounds(bytes, 2), (std::pair<int64_t, int64_t>{11, 27}));
  EXPECT_EQ(payload_bounds(bytes, 11), (std::pair<int64_t, int64_t>{16, 19}));
  // Ten bytes leave eight for a nine-byte header, and a header that is not complete gives -1 for
  // both bounds.
  EXPECT_EQ(payload_bounds(ByteView(bytes).first(10), 2), (std::pair<int64_t, int64_t>{-1, -1}));
}

// Cutting a message at every byte of its last packet keeps the packets before it and logs one
// line naming where the cut is.
TEST(SplitFrame, TruncationAtEveryByte) {
  const Bytes first = Packet("Ok", {1}).to_bytes();
  const Bytes small = Packet("Whisper", {"Ann", "привет"}).to_bytes();
  const Bytes big = chat_with_payload_size(70000).to_bytes();
  for (const Bytes* last : {&small, &big}) {
    const Bytes message = concat({first, *last});
    // 70000 bytes do not fit the short length, so the big packet has the longer header, and a cut
    // inside it must still count as a cut in the header.
    const size_t header = last == &big ? EXTENDED_HEADER_SIZE : HEADER_SIZE;
    // Every header byte and every payload byte of the small packet; a spread for the big one.
    for (size_t cut = 0; cut < last->size(); cut += (last == &big && cut > 20) ? 997 : 1) {
      const size_t size = first.size() + cut;
      SCOPED_TRACE(size);
      LogCapture log;
      const auto pieces = split_frame(ByteView(message).first(size));
      ASSERT_EQ(pieces.size(), 1u);
      EXPECT_EQ(pieces[0], first);
      // With nothing of the last packet present, the message ends exactly where the first one
      // does, which is a normal end and logs nothing.
      if (cut == 0) {
        EXPECT_TRUE(log.lines().empty());
        continue;
      }
      // The first packet is 7 bytes and the small one 23. A cut of 3 gives "truncated header at 7
      // of 10". A cut of 5 leaves the header whole, so the full size is known: "truncated payload
      // at 7: needs 30, frame is 12".
      const std::string expected =
          cut < header
              ? "Packet: truncated header at " + std::to_string(first.size()) + " of " +
                    std::to_string(size)
              : "Packet: truncated payload at " + std::to_string(first.size()) + ": needs " +
                    std::to_string(message.size()) + ", frame is " + std::to_string(size);
      EXPECT_EQ(log.lines(), std::vector<std::string>{expected});
    }
  }
}

TEST(SplitFrame, MessageShapes) {
  {
    LogCapture log;
    // Four bytes are one short of the smallest header, even though the version and id can already
    // be read.
    EXPECT_TRUE(split_frame(hex("01 A7 00 01")).empty());
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Packet: truncated header at 0 of 4"});
  }
  {
    LogCapture log;
    // An empty message is valid and has no packets. from_bytes() differs here, since an empty
    // piece is logged as a truncated header.
    EXPECT_TRUE(split_frame({}).empty());
    EXPECT_TRUE(log.lines().empty());
  }
  {
    // Three packets, the third cut off: the first two arrive in order.
    const Bytes a = Packet("Whisper", {"a"}).to_bytes();
    const Bytes b = Packet("CompanionPing").to_bytes();
    const Bytes c = Packet("WorldChat", {"long enough text"}).to_bytes();
    const Bytes message = concat({a, b, c});
    LogCapture log;
    EXPECT_EQ(split_frame(message), (std::vector<Bytes>{a, b, c}));
    // Losing the last three bytes drops the third packet whole; no partial piece is handed on.
    const auto cut = split_frame(ByteView(message).first(message.size() - 3));
    EXPECT_EQ(cut, (std::vector<Bytes>{a, b}));
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"Packet: truncated payload at " +
                                       std::to_string(a.size() + b.size()) + ": needs " +
                                       std::to_string(message.size()) + ", frame is " +
                                       std::to_string(message.size() - 3)});
  }
  {
    // Splitting reads only the lengths: a zero-length packet with a bad version is still a piece.
    LogCapture log;
    // Version 7 is not objected to at this stage; from_bytes() is what logs an unsupported
    // version.
    const Bytes message = concat({hex("07 00 00 00 00"), Packet("Ok").to_bytes()});
    EXPECT_EQ(split_frame(message).size(), 2u);
    EXPECT_TRUE(log.lines().empty());
  }
}

}  // namespace
}  // namespace vorn

/*
 * Turns an action name and payload array into framed bytes and back. Outgoing packets get a
 * version byte, a two-byte id and a length, the numbers little-endian, in front of a MessagePack
 * array. An incoming message goes through split_frame, which cuts it into pieces, and then
 * from_bytes, which checks and decodes one piece. Two ids carry raw fixed-layout payloads instead:
 * Target in both directions, and the position update, which is only read here and comes out as an
 * ordinary ModelDelta. Name and id lookups use tables computed at compile time from ACTION_LIST.
 */
#include "wire/packet.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "wire/error_log.h"
#include "wire/msgpack.h"

namespace vorn {

namespace {

// The table shared with the game's other clients; ids are wire values.
// clang-format off
constexpr std::pair<int, std::string_view> ACTION_LIST[] = {
    {1, "Chat"}, {2, "Character"}, {3, "Create"}, {4, "Delete"}, {5, "Deny"}, {6, "Login"},
    {7, "Logout"}, {8, "ModelData"}, {9, "ModelDelta"}, {10, "Ok"}, {11, "Play"}, {12, "Register"},
    {13, "Target"}, {14, "UserCharacters"}, {16, "ModelDelete"}, {18, "NpcInteract"},
    {19, "NpcDialog"}, {20, "NpcDialogChoice"}, {21, "NpcWarp"}, {22, "Attack"}, {23, "ExpGain"},
    {24, "Respawn"}, {25, "InventoryData"}, {26, "InventoryDelta"}, {27, "UseItem"},
    {28, "EquipItem"}, {29, "UnequipItem"}, {30, "LootGain"}, {31, "ShopOpen"}, {32, "ShopBuy"},
    {33, "ShopSell"}, {34, "GoogleLogin"}, {35, "SetPassword"}, {36, "AuthConfig"},
    {37, "AllocateStat"}, {38, "PickupItem"}, {39, "SetAutoLoot"}, {40, "LearnSkill"},
    {41, "UseSkill"}, {42, "SkillCatalog"}, {43, "TradeRequest"}, {44, "TradeRespond"},
    {45, "TradeOpen"}, {46, "TradeAddItem"}, {47, "TradeSetZeny"}, {48, "TradeUpdate"},
    {49, "TradeLock"}, {50, "TradeConfirm"}, {51, "TradeCancel"}, {52, "TradeComplete"},
    {53, "Emotion"}, {54, "SetHotkey"}, {55, "Hotkeys"}, {56, "CardTargets"}, {57, "InsertCard"},
    {58, "Effect"}, {59, "IdentifyList"}, {60, "Identify"}, {61, "Sit"}, {62, "QuestLog"},
    {63, "StorageData"}, {64, "StoragePut"}, {65, "StorageTake"}, {66, "StorageClose"},
    {67, "PartyInfo"}, {68, "PartyCreate"}, {69, "PartyInvite"}, {70, "PartyInvited"},
    {71, "PartyReply"}, {72, "PartyLeave"}, {73, "PartyKick"}, {74, "PartyOptions"},
    {75, "PartyLeader"}, {76, "PartyChat"}, {77, "PartyNotice"}, {78, "ChatRoomCreate"},
    {79, "ChatRoomJoin"}, {80, "ChatRoomLeave"}, {81, "ChatRoomKick"}, {82, "ChatRoomOwner"},
    {83, "ChatRoomSettings"}, {84, "ChatRoomInfo"}, {85, "ChatRoomMessage"}, {86, "DropItem"},
    {87, "PetCatchStart"}, {88, "PetCatch"}, {89, "PetCatchResult"}, {90, "PetEggList"},
    {91, "PetHatch"}, {92, "PetInfo"}, {93, "PetReturn"}, {94, "PetFeed"}, {95, "PetRename"},
    {96, "PetNotice"}, {97, "PetUnequip"}, {98, "PetPerformance"}, {99, "PetTalk"},
    {100, "Whisper"}, {101, "WhisperResult"}, {102, "WhisperIgnore"}, {103, "PartyPositions"},
    {104, "PetAttack"}, {105, "NpcDialogInput"}, {106, "CartData"}, {107, "CartPut"},
    {108, "CartTake"}, {109, "CartRemove"}, {110, "CartToStorage"}, {111, "CartFromStorage"},
    {112, "ArrowCraftList"}, {113, "CraftArrow"}, {114, "Memo"}, {115, "MercenaryInfo"},
    {116, "MercenaryNotice"}, {117, "MercenaryCommand"}, {118, "ItemSkill"}, {119, "TwoFactor"},
    {120, "TwoFactorCode"}, {121, "MailBox"}, {122, "MailRead"}, {123, "MailLetter"},
    {124, "MailSend"}, {125, "MailResult"}, {126, "MailTake"}, {127, "MailDelete"},
    {128, "MailReturn"}, {129, "MailClose"}, {130, "MailNew"}, {131, "FriendList"},
    {132, "FriendAdd"}, {133, "FriendRequest"}, {134, "FriendReply"}, {135, "FriendRemove"},
    {136, "FriendHideMap"}, {137, "FriendNotice"}, {138, "GiftBox"}, {139, "GiftOpen"},
    {140, "GiftSend"}, {141, "ItemDestroy"}, {142, "Follow"}, {143, "ClockSkins"},
    {144, "CodeRedeem"}, {145, "QuestAccept"}, {146, "ItemLink"}, {147, "AuctionOpen"},
    {148, "AuctionSearch"}, {149, "AuctionList"}, {150, "AuctionBuy"}, {151, "AuctionResult"},
    {152, "AuctionConsign"}, {153, "AuctionMine"}, {154, "AuctionWithdraw"}, {155, "AuctionClaim"},
    {156, "AuctionClose"}, {157, "AuctionNotice"}, {158, "VendOpen"}, {159, "VendStart"},
    {160, "Resume"}, {161, "ResumeToken"}, {162, "BossMapInfo"}, {163, "CompanionEnter"},
    {164, "OnlineList"}, {165, "CompanionCharacter"}, {166, "AppLogin"}, {167, "CompanionPing"},
    {168, "AppLink"}, {169, "RepairList"}, {170, "RepairItem"}, {171, "ProduceList"},
    {172, "Produce"}, {173, "AppPush"}, {174, "WhisperHistory"}, {175, "AuctionWatch"},
    {176, "ChannelHistory"}, {177, "FriendInvisible"}, {178, "MonsterInfo"}, {179, "SetIncognito"},
    {180, "MapLoaded"}, {181, "Dismount"}, {182, "QuestAbandon"}, {183, "SkillDelay"},
    {184, "TitleList"}, {185, "SetTitle"}, {186, "AchievementList"}, {187, "AchievementRequest"},
    {188, "WorldChat"}, {189, "RareDrop"}, {190, "ShopBuyList"}, {191, "ShopSellList"},
    {192, "AutospellList"}, {193, "Autospell"}, {194, "Ranking"}, {195, "FamePoint"},
    {200, "HomunculusInfo"}, {201, "HomunculusNotice"}, {202, "HomunculusCommand"},
    {203, "HomunculusRename"}, {204, "HomunculusSkillUp"}, {205, "HomunculusSkill"},
    {206, "AuctionOrder"}, {207, "BotCheck"}, {208, "BotCheckAnswer"}, {209, "ClientReport"},
    {210, "WorldChatHistory"}, {211, "GuildInfo"}, {212, "GuildInvite"}, {213, "GuildInvited"},
    {214, "GuildReply"}, {215, "GuildLeave"}, {216, "GuildKick"}, {217, "GuildMaster"},
    {218, "GuildDisband"}, {219, "GuildChat"}, {220, "GuildStorageRight"}, {221, "GuildNotice"},
    {222, "GuildStorageLog"}, {223, "Broadcast"}, {224, "ClientUpdate"}, {225, "Look"},
    {226, "BlackMarketList"}, {227, "BlackMarketRequest"}, {228, "BlackMarketCancel"},
    {229, "BlackMarketBuy"}, {230, "BlackMarketClose"}, {231, "BlackMarketData"}, {232, "AppAdmin"},
    {233, "FriendCancel"}, {234, "GuildPositionSet"}, {235, "GuildPositionEdit"},
    {236, "GuildNoticeSet"}, {237, "GuildSkillUp"}, {238, "GuildRelation"}, {239, "GuildLog"},
    {240, "GuildExpelClear"}, {241, "GuildEmblem"}, {242, "FriendBotInfo"},
    {243, "FriendBotNotice"}, {244, "FriendBotCommand"}, {245, "LogoutDenied"},
    {246, "ModelRequest"}, {247, "MemoList"}, {248, "RoyalHunt"}, {249, "PlayerCard"},
    {252, "PartyBoard"}, {253, "PartyJoin"}, {254, "Ping"}, {255, "StylistData"},
    {256, "StylistApply"}, {257, "NpcViewpoint"}, {258, "GuildEmblemUpload"},
    {259, "GuildEmblemImage"}, {260, "StarPlace"}, {261, "DoriDori"}, {262, "HumanCheck"},
    {263, "HumanCheckAnswer"}, {264, "SetAttackDistance"}, {265, "GiftDiscard"}, {266, "GuildHome"},
    {267, "SetLanguage"},
};
// clang-format on

constexpr size_t ACTION_COUNT = std::size(ACTION_LIST);

// Ids missing from the list, such as 0, 15 and 17, keep the empty view that action_name() hands
// back for them. An id above MAX_ACTION_ID would index past the array, which stops the compile
// because the table is a constant expression.
constexpr auto build_id_to_action() {
  std::array<std::string_view, MAX_ACTION_ID + 1> table{};
  for (const auto& [id, name] : ACTION_LIST) table[static_cast<size_t>(id)] = name;
  return table;
}

// Flips each pair to (name, id) and sorts, since the binary search in action_id() needs the
// entries ordered by name.
constexpr auto build_action_to_id() {
  std::array<std::pair<std::string_view, int>, ACTION_COUNT> table{};
  for (size_t i = 0; i < ACTION_COUNT; ++i)
    table[i] = {ACTION_LIST[i].second, ACTION_LIST[i].first};
  std::sort(table.begin(), table.end());
  return table;
}

// Raw "Target": x and y as singles, then an optional unsigned byte.
constexpr size_t TARGET_SIZE = 8;
// Raw position update: entity id, x, y.
constexpr size_t POSITION_SIZE = 12;

// Writes the low size bytes of n, lowest first: 0x0102 with size 2 becomes 02 01. Higher bits are
// dropped, and size must not exceed 4, because shifting a 32-bit value by 32 or more is undefined.
void put_le(Bytes& out, uint32_t n, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
}

uint32_t get_le16(ByteView bytes, size_t at) {
  return bytes[at] | (bytes[at + 1] << 8);
}

// Each byte is widened to unsigned before its shift; a byte of 0x80 or more moved up 24 bits would
// not fit the signed int it is otherwise promoted to. The caller must have checked that four bytes
// are there.
uint32_t get_le32(ByteView bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<uint32_t>(bytes[at + 2]) << 16) |
         (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

double get_le_float(ByteView bytes, size_t at) {
  return static_cast<double>(std::bit_cast<float>(get_le32(bytes, at)));
}

// Lays out the raw form that read_target() reads back. A missing coordinate goes out as 0, so the
// result is 8 bytes, or 9 when a third item is present.
Bytes target_payload(const Value::Array& payloads) {
  Bytes raw;
  raw.reserve(TARGET_SIZE + 1);
  for (size_t i = 0; i < 2; ++i) {
    const float coordinate = static_cast<float>(i < payloads.size() ? payloads[i].as_real() : 0.0);
    put_le(raw, std::bit_cast<uint32_t>(coordinate), 4);
  }
  // Only the low eight bits travel: 300 would arrive as 44.
  if (payloads.size() > 2) raw.push_back(static_cast<uint8_t>(payloads[2].as_int()));
  return raw;
}

// A short length of 65535 is the marker for the long form, so the five-byte header covers payloads
// up to 65534 bytes, and one of exactly 65535 already takes the nine-byte header. payload_bounds()
// reads by the same rule.
void put_header(Bytes& out, int id, size_t payload_size) {
  out.push_back(static_cast<uint8_t>(PROTOCOL_VERSION));
  put_le(out, static_cast<uint32_t>(id), 2);
  if (payload_size < static_cast<size_t>(EXTENDED_LENGTH)) {
    put_le(out, static_cast<uint32_t>(payload_size), 2);
  } else {
    put_le(out, EXTENDED_LENGTH, 2);
    put_le(out, static_cast<uint32_t>(payload_size), 4);
  }
}

// The optional byte is recognised by length alone: 8 bytes give two items, 9 or more give three,
// and anything past the ninth is ignored.
DecodedPacket read_target(ByteView payload) {
  if (payload.size() < TARGET_SIZE) {
    log_errorf("Packet: short Target payload (%zu bytes)", payload.size());
    return {};
  }
  Value::Array items{Value(get_le_float(payload, 0)), Value(get_le_float(payload, 4))};
  if (payload.size() > TARGET_SIZE) items.emplace_back(static_cast<int64_t>(payload[8]));
  return {"Target", std::move(items)};
}

// Expands the raw bytes into a one-item payload array: an Actor map with x and y nested under
// instanced_entity. The result carries the name ModelDelta, as id 15 has no name of its own in the
// table.
DecodedPacket read_position(ByteView payload) {
  if (payload.size() < POSITION_SIZE) {
    log_errorf("Packet: short position update (%zu bytes)", payload.size());
    return {};
  }
  Value::Map entity{{"model_type", "InstancedEntity"},
                    {"x", get_le_float(payload, 4)},
                    {"y", get_le_float(payload, 8)}};
  Value::Map delta{{"id", static_cast<int64_t>(get_le32(payload, 0))},
                   {"model_type", "Actor"},
                   {"instanced_entity", Value(std::move(entity))}};
  return {"ModelDelta", Value::Array{Value(std::move(delta))}};
}

}  // namespace

constexpr std::array<std::string_view, MAX_ACTION_ID + 1> ID_TO_ACTION = build_id_to_action();
constexpr std::array<std::pair<std::string_view, int>, ACTION_TABLE_SIZE> ACTION_TO_ID =
    build_action_to_id();
// A new entry in ACTION_LIST needs ACTION_TABLE_SIZE raised with it, and MAX_ACTION_ID as well
// when its id is the new highest.
static_assert(ACTION_COUNT == ACTION_TABLE_SIZE);

// For an unknown name lower_bound stops at the next larger entry or at the end, hence both checks
// before the id is used.
int action_id(std::string_view action) {
  auto it =
      std::lower_bound(ACTION_TO_ID.begin(), ACTION_TO_ID.end(), action,
                       [](const auto& entry, std::string_view name) { return entry.first < name; });
  return it != ACTION_TO_ID.end() && it->first == action ? it->second : -1;
}

// The range check matters because from_bytes() passes ids straight off the wire, where two bytes
// reach 65535 while the table ends at 267.
std::string_view action_name(int id) {
  if (id < 0 || id > MAX_ACTION_ID) return {};
  return ID_TO_ACTION[static_cast<size_t>(id)];
}

const std::vector<std::pair<int, std::string_view>>& action_table() {
  static const std::vector<std::pair<int, std::string_view>> table(std::begin(ACTION_LIST),
                                                                   std::end(ACTION_LIST));
  return table;
}

Bytes Packet::to_bytes() const {
  // Target leaves before the table lookup and the size limit: its payload is raw, not MessagePack,
  // and is never longer than 9 bytes.
  if (action == "Target") {
    const Bytes raw = target_payload(payloads);
    Bytes out;
    out.reserve(HEADER_SIZE + raw.size());
    put_header(out, ACTION_ID_TARGET, raw.size());
    out.insert(out.end(), raw.begin(), raw.end());
    return out;
  }
  const int id = action_id(action);
  if (id < 0) {
    log_errorf("Packet: unknown action %s", action.c_str());
    return {};
  }
  // The payload is encoded once, behind room for the long header; a short header then takes
  // the last five bytes of that room.
  Bytes out(EXTENDED_HEADER_SIZE);
  msgpack::encode_array_to(payloads, out);
  const size_t payload_size = out.size() - EXTENDED_HEADER_SIZE;
  if (payload_size > static_cast<size_t>(MAX_PAYLOAD_SIZE)) {
    log_errorf("Packet: payload too large (%zu bytes) for %s", payload_size, action.c_str());
    return {};
  }
  // The header is built apart because its length depends on the payload size. A 100-byte payload
  // gives a five-byte header and a skip of 4: the header lands in out[4] to out[8], right against
  // the payload at out[9], and the four unused bytes in front are erased. A long header gives a
  // skip of 0 and nothing moves.
  Bytes header;
  header.reserve(EXTENDED_HEADER_SIZE);
  put_header(header, id, payload_size);
  const size_t skip = EXTENDED_HEADER_SIZE - header.size();
  std::copy(header.begin(), header.end(), out.begin() + static_cast<ptrdiff_t>(skip));
  if (skip) out.erase(out.begin(), out.begin() + static_cast<ptrdiff_t>(skip));
  return out;
}

// At offset 0, a short length of 10 gives (5, 15), and the marker followed by a long length of
// 70000 gives (9, 70009). The end may lie beyond the view; split_frame() and from_bytes() compare
// it with the size themselves. The signed 64-bit type leaves room for -1 and for the largest
// 32-bit length.
std::pair<int64_t, int64_t> payload_bounds(ByteView bytes, size_t offset) {
  const uint32_t short_length = get_le16(bytes, offset + 3);
  if (short_length != static_cast<uint32_t>(EXTENDED_LENGTH)) {
    const int64_t start = static_cast<int64_t>(offset) + HEADER_SIZE;
    return {start, start + short_length};
  }
  if (bytes.size() < offset + EXTENDED_HEADER_SIZE) return {-1, -1};
  const int64_t start = static_cast<int64_t>(offset) + EXTENDED_HEADER_SIZE;
  return {start, start + get_le32(bytes, offset + 5)};
}

// Each round moves offset to the end of the packet just cut, at least five bytes on, so the loop
// finishes even when payloads are empty. Packets cut before a truncation are still returned.
std::vector<Bytes> split_frame(ByteView message) {
  std::vector<Bytes> packets;
  const size_t size = message.size();
  size_t offset = 0;
  while (offset < size) {
    // A tail shorter than five bytes must not reach payload_bounds(), which reads the length field
    // unchecked, so it is given the same -1 result here.
    const auto [start, end] = size - offset < static_cast<size_t>(HEADER_SIZE)
                                  ? std::pair<int64_t, int64_t>{-1, -1}
                                  : payload_bounds(message, offset);
    if (start < 0) {
      log_errorf("Packet: truncated header at %zu of %zu", offset, size);
      break;
    }
    if (end > static_cast<int64_t>(size)) {
      log_errorf("Packet: truncated payload at %zu: needs %lld, frame is %zu", offset,
                 static_cast<long long>(end), size);
      break;
    }
    packets.emplace_back(message.begin() + offset, message.begin() + end);
    offset = static_cast<size_t>(end);
  }
  return packets;
}

DecodedPacket from_bytes(ByteView packet) {
  if (packet.empty()) {
    log_error("Packet: truncated header");
    return {};
  }
  // The version is judged before the full header length, so a short packet of another version is
  // reported as a version mismatch rather than as truncated.
  if (packet[0] != PROTOCOL_VERSION) {
    log_errorf("Packet: unsupported protocol version %d", packet[0]);
    return {};
  }
  if (packet.size() < static_cast<size_t>(HEADER_SIZE)) {
    log_error("Packet: truncated header");
    return {};
  }
  const int id = static_cast<int>(get_le16(packet, 1));
  const auto [start, end] = payload_bounds(packet, 0);
  if (start < 0) {
    log_error("Packet: truncated header");
    return {};
  }
  // Pieces from split_frame always hold their whole payload; a shorter one is not a packet.
  if (end > static_cast<int64_t>(packet.size())) {
    log_errorf("Packet: truncated payload at 0: needs %lld, frame is %zu",
               static_cast<long long>(end), packet.size());
    return {};
  }
  const ByteView payload =
      packet.subspan(static_cast<size_t>(start), static_cast<size_t>(end - start));
  // The raw ids have to branch off before the general path: id 15 would be dropped there as
  // unknown, and Target's bytes would be decoded as MessagePack.
  if (id == ACTION_ID_MODELDELTA_POS) return read_position(payload);
  if (id == ACTION_ID_TARGET) return read_target(payload);
  const std::string_view name = action_name(id);
  if (name.empty()) {
    log_errorf("Packet: unknown action id %d", id);
    return {};
  }
  Value decoded = msgpack::decode(payload);
  DecodedPacket result{std::string(name), {}};
  // A payload that is not an array leaves payloads empty but keeps the action name, so the packet
  // is not dropped.
  if (decoded.is_array()) result.payloads = std::move(decoded.mut_array());
  return result;
}

}  // namespace vorn

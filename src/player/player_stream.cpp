/*
 * Turns a character's state into a message of typed values and back, driven by one table of 46
 * rows. WriteStream captures the fields whose rows are present and encodes them in table order;
 * ReadStream decodes the whole message before it stores anything. Both sides work out a
 * conditional row's presence from earlier rows of the same message and from two mode flags, so
 * they need the same table and the same flags, or the reader falls out of step with the values.
 */
#include "player/player_stream.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "match/game_manager.h"
#include "match/game_mode.h"
#include "platform/core/engine_context.h"
#include "platform/net/packed_values.h"
#include "player/bones_data.h"
#include "player/player.h"

namespace tess {

namespace {

using Kind = StreamPresence::Kind;

constexpr StreamPresence Always() {
    return {};
}
constexpr StreamPresence IfTrue(int row, StreamModeSwitch mode = StreamModeSwitch::None) {
    return {Kind::IfTrue, row, mode, nullptr};
}
constexpr StreamPresence IfFalse(int row) {
    return {Kind::IfFalse, row, StreamModeSwitch::None, nullptr};
}
// `ownerHas` runs only on the sending side; a reader finds either a value or a none in the message
// and does not call it.
constexpr StreamPresence Marked(bool (*ownerHas)(const Player&)) {
    return {Kind::Marked, 0, StreamModeSwitch::None, ownerHas};
}

// Rows of the on-foot group, the parachute flags and the aim group share their condition.
constexpr int kGrounded = 1;
// These are 1-based row numbers, not array indexes, so inserting a row in the table means
// renumbering them. A condition row has to stand before the rows that depend on it, because
// presence is decided while the values are still being filled in order.
constexpr int kInVehicle = 2;
constexpr int kAiming = 5;
constexpr int kMasterPlayer = 12;
constexpr int kInTurret = 17;
constexpr int kSendRotInfo = 18;
// Row 36 is itself marked: when it goes out as none, row 37 finds no bool there and is absent too.
constexpr int kRagdolled = 36;
// Serves the range check of row 4 and not presence, which is why it may name a later row.
constexpr int kSlotList = 11;

// clang-format off
#define TESS_FIELD(member) [](Player& p) -> auto& { return p.member; }
// clang-format on

const std::array<StreamRow, kCharacterStreamRows> kLayout = {{
    {1, "IsGrounded", TESS_FIELD(IsGrounded), Always()},
    {2, "InVehicle", TESS_FIELD(InVehicle), Always()},
    {3, "WhichSeat", TESS_FIELD(WhichSeat), Always(), StreamBound::Seat},
    {4, "ActiveItem", TESS_FIELD(ActiveItem), Always(), StreamBound::ItemSlot},
    {5, "IsAiming", TESS_FIELD(IsAiming), Always()},
    {6, "IsAction", TESS_FIELD(IsAction), Always()},
    {7, "HealthAmount", TESS_FIELD(HealthAmount), Always()},
    {8, "ShieldAmount", TESS_FIELD(ShieldAmount), Always()},
    {9, "IsThrow", TESS_FIELD(IsThrow), Always()},
    {10, "WhichReload", TESS_FIELD(WhichReload), Always()},
    {11, "ActiveItemName", TESS_FIELD(ActiveItemName), Always()},
    {12, "IsMasterPlayer", TESS_FIELD(IsMasterPlayer), Always()},
    {13, "HitType", TESS_FIELD(HitType), Always(), StreamBound::HitType},
    {14, "OnPhone", TESS_FIELD(OnPhone), Always()},
    {15, "OnCall", TESS_FIELD(OnCall), Always()},
    {16, "ActionTimestamp", TESS_FIELD(ActionTimestamp), Always()},
    {17, "InTurrent", TESS_FIELD(InTurrent), Always()},
    {18, "SendRotInfo", TESS_FIELD(SendRotInfo), Always()},
    {19, "CamRot", TESS_FIELD(CamRot), IfTrue(kSendRotInfo, StreamModeSwitch::CanSpectate)},
    {20, "_ParachutePart.IsParachute", TESS_FIELD(_ParachutePart.IsParachute), IfFalse(kGrounded)},
    {21, "_ParachutePart.IsGliding", TESS_FIELD(_ParachutePart.IsGliding), IfFalse(kGrounded)},
    {22, "_ParachutePart.IsLaunched", TESS_FIELD(_ParachutePart.IsLaunched), IfFalse(kGrounded)},
    {23, "ActiveVehicleName", TESS_FIELD(ActiveVehicleName), IfTrue(kInVehicle)},
    {24, "_SwimPart.InWater", TESS_FIELD(_SwimPart.InWater), IfFalse(kInVehicle)},
    {25, "_SwimPart.WaterLevel", TESS_FIELD(_SwimPart.WaterLevel), IfFalse(kInVehicle)},
    {26, "_SwimPart.IsWaddle", TESS_FIELD(_SwimPart.IsWaddle), IfFalse(kInVehicle)},
    {27, "_NetworkTrans.Pos", TESS_FIELD(_NetworkTrans.Pos), IfFalse(kInVehicle)},
    {28, "_NetworkTrans.Rot", TESS_FIELD(_NetworkTrans.Rot), IfFalse(kInVehicle)},
    {29, "CombatTimestamp", TESS_FIELD(CombatTimestamp), IfFalse(kInVehicle)},
    {30, "ReactionTimestamp", TESS_FIELD(ReactionTimestamp), IfFalse(kInVehicle)},
    {31, "ActiveEmote", TESS_FIELD(ActiveEmote), IfFalse(kInVehicle)},
    {32, "IsCrouch", TESS_FIELD(IsCrouch), IfFalse(kInVehicle)},
    {33, "Turrent_Id", TESS_FIELD(Turrent_Id), IfTrue(kInTurret)},
    {34, "WhichReaction", TESS_FIELD(WhichReaction),
     Marked([](const Player& p) { return p.ReactionTimestamp > 0.0f; })},
    {35, "WhichCombat", TESS_FIELD(WhichCombat),
     Marked([](const Player& p) { return p.CombatTimestamp > 0.0f; })},
    {36, "IsRagdolled", TESS_FIELD(IsRagdolled),
     Marked([](const Player& p) { return p.CanRagdoll; })},
    {37, "BonesData", TESS_FIELD(BonesData), IfTrue(kRagdolled), StreamBound::BonesData},
    {38, "FromRagdolledSetup", TESS_FIELD(FromRagdolledSetup),
     Marked([](const Player& p) { return p.CanRagdoll; })},
    {39, "AimWeaponRot", TESS_FIELD(AimWeaponRot), IfTrue(kAiming)},
    {40, "SplineRot", TESS_FIELD(SplineRot), IfTrue(kAiming)},
    {41, "TheRot", TESS_FIELD(TheRot), IfTrue(kAiming)},
    {42, "HitPos", TESS_FIELD(HitPos), IfTrue(kAiming)},
    {43, "HitNormal", TESS_FIELD(HitNormal), IfTrue(kAiming)},
    // The owner's own value 12 decides, as it does for the reader, so the two agree even in
    // the frame in which the master client changes hands.
    {44, "MatchTime", TESS_FIELD(MatchTime), IfTrue(kMasterPlayer, StreamModeSwitch::UseMatchTime)},
    {45, "IsGameStarted", TESS_FIELD(IsGameStarted), IfTrue(kMasterPlayer)},
    {46, "IsGameOver", TESS_FIELD(IsGameOver), IfTrue(kMasterPlayer)},
}};

#undef TESS_FIELD

// Row 12 is values[11]. Row 0, the default of a presence without a condition, must not reach this,
// as it would index far out of range.
const NetValue& RowValue(const CharacterStreamValues& values, int row) {
    return values[static_cast<std::size_t>(row - 1)];
}

bool ModeAllows(StreamModeSwitch mode, const StreamModeFlags& flags) {
    switch (mode) {
        case StreamModeSwitch::None:
            return true;
        case StreamModeSwitch::CanSpectate:
            return flags.CanSpectate;
        case StreamModeSwitch::UseMatchTime:
            return flags.UseMatchTime;
    }
    return false;
}

// Presence of a row that is not marked, from the rows before it in the same message.
bool RowPresent(const StreamPresence& presence, const CharacterStreamValues& values,
                const StreamModeFlags& flags) {
    // The mode is an extra condition: with CanSpectate off, row 19 is absent even when SendRotInfo
    // is true.
    if (!ModeAllows(presence.mode, flags)) return false;
    switch (presence.kind) {
        case Kind::Always:
            return true;
        case Kind::IfTrue:
        case Kind::IfFalse: {
            // A row that was left out holds none, so get_if gives null and the dependent row is
            // absent for IfTrue and IfFalse alike. An absent bool does not count as false.
            const bool* flag = std::get_if<bool>(&RowValue(values, presence.row));
            return flag && *flag == (presence.kind == Kind::IfTrue);
        }
        case Kind::Marked:
            return false;
    }
    return false;
}

// Derives the wire type from the accessor's return type by wrapping a default value of it. declval
// stands only inside decltype, so the accessor is not called and no Player is needed.
NetValueType FieldType(const StreamField& field) {
    return std::visit(
        [](auto access) {
            using T = std::remove_reference_t<decltype(access(std::declval<Player&>()))>;
            return TypeOf(NetValue(T{}));
        },
        field);
}

NetValue ReadField(Player& player, const StreamField& field) {
    return std::visit([&](auto access) { return NetValue(access(player)); }, field);
}

// A value of another type than the field's leaves the field as it was.
void StoreField(Player& player, const StreamField& field, const NetValue& value) {
    std::visit(
        [&](auto access) {
            using T = std::remove_reference_t<decltype(access(player))>;
            if (const T* v = std::get_if<T>(&value)) access(player) = *v;
        },
        field);
}

// The next value as the row's type; a text may also arrive as none.
bool ReadRowValue(StreamReader& stream, NetValueType type, NetValue& out) {
    if (!stream.Next(out)) return false;
    if (type == NetValueType::String && TypeOf(out) == NetValueType::None) out = std::string();
    return TypeOf(out) == type;
}

// The end is exclusive, so seats run from 0 to 31, and the hit type check passes kMaxHitType + 1
// to accept 0 to 5.
bool InRange(std::int32_t value, std::int32_t end) {
    return value >= 0 && value < end;
}

// Expects a value of the row's own type, since std::get throws on another; StreamValueAcceptable
// checks that first.
bool MeetsBound(StreamBound bound, const NetValue& value, const CharacterStreamValues& values) {
    switch (bound) {
        case StreamBound::None:
            return true;
        case StreamBound::Seat:
            return InRange(std::get<std::int32_t>(value), kMaxStreamSeats);
        case StreamBound::ItemSlot: {
            const std::int32_t slot = std::get<std::int32_t>(value);
            // The list is row 11 and the slot row 4, so this rule needs a fully decoded message.
            // With "Gun,,Bat," the count is 3 and slots 0 to 2 pass; with an empty or absent list
            // only slot 0 does.
            const std::string* slots = std::get_if<std::string>(&RowValue(values, kSlotList));
            const std::size_t count = slots ? SlotCount(*slots) : 0;
            return slot == 0 ||
                   (slot > 0 && static_cast<std::size_t>(slot) < std::max<std::size_t>(count, 1));
        }
        case StreamBound::HitType:
            return InRange(std::get<std::int32_t>(value), kMaxHitType + 1);
        case StreamBound::BonesData:
            return ParseBonesData(std::get<std::string>(value)).has_value();
    }
    return false;
}

}  // namespace

std::span<const StreamRow, kCharacterStreamRows> CharacterStreamLayout() {
    return kLayout;
}

// Prefers the hub the character refers to and falls back to the context's instance. Without a hub
// or an active mode both flags are off, which leaves rows 19 and 44 out of the layout.
StreamModeFlags StreamModeFlagsOf(const Player& player) {
    const GameManager* hub = player.TheMan.Get();
    if (!hub) hub = GameManager::Instance(player.Context());
    const GameMode* mode = hub ? hub->ActiveMode.Get() : nullptr;
    if (!mode) return {};
    return {mode->CanSpectate, mode->UseMatchTime};
}

// Counts commas, so a slot counts only once it is closed by one: "Gun,Bat" has one.
std::size_t SlotCount(std::string_view slotList) {
    return static_cast<std::size_t>(std::count(slotList.begin(), slotList.end(), ','));
}

// Conditions are tested against the values captured so far, not against the player. The reader
// holds the same values at the same row, so it reaches the same answer.
CharacterStreamValues CaptureCharacterStream(Player& player, const StreamModeFlags& mode) {
    CharacterStreamValues values;
    for (std::size_t i = 0; i < kLayout.size(); ++i) {
        const StreamRow& row = kLayout[i];
        const bool present = row.presence.kind == Kind::Marked
                                 ? row.presence.ownerHas(player)
                                 : RowPresent(row.presence, values, mode);
        if (present) values[i] = ReadField(player, row.field);
    }
    return values;
}

void EncodeCharacterStream(const CharacterStreamValues& values, StreamWriter& stream) {
    for (std::size_t i = 0; i < kLayout.size(); ++i) {
        const bool marked = kLayout[i].presence.kind == Kind::Marked;
        // A none in an unmarked row writes nothing, while a marked row writes its none as a
        // placeholder. With IsGrounded true and InVehicle, InTurrent, IsAiming, IsRagdolled,
        // IsMasterPlayer and SendRotInfo false, 31 values go out: rows 1 to 18, 24 to 32, and the
        // marked 34, 35, 36 and 38.
        if (marked || TypeOf(values[i]) != NetValueType::None) stream.Write(values[i]);
    }
}

std::optional<CharacterStreamValues> DecodeCharacterStream(StreamReader& stream,
                                                           const StreamModeFlags& mode) {
    CharacterStreamValues values;
    for (std::size_t i = 0; i < kLayout.size(); ++i) {
        const StreamRow& row = kLayout[i];
        if (row.presence.kind == Kind::Marked) {
            // Peeking leaves a real value in the stream for ReadRowValue. A none still has to be
            // consumed, or the next row would take it for its own.
            if (stream.PeekType() == NetValueType::None) {
                if (!stream.ReadNone()) return std::nullopt;
                continue;
            }
        } else if (!RowPresent(row.presence, values, mode)) {
            continue;
        }
        if (!ReadRowValue(stream, FieldType(row.field), values[i])) return std::nullopt;
    }
    // With values left over the message does not fit the layout, so even rows that read well may
    // hold another row's value.
    if (stream.Remaining() != 0) return std::nullopt;
    return values;
}

bool StreamValueAcceptable(const StreamRow& row, const NetValue& value,
                           const CharacterStreamValues& values) {
    if (TypeOf(value) != FieldType(row.field) || !IsFiniteValue(value)) return false;
    return MeetsBound(row.bound, value, values);
}

// Each row is judged alone: one that fails its check is skipped and the others are still stored.
// An absent row leaves its field at the last value, so HitPos stays when aiming stops.
void ApplyCharacterStream(Player& player, const CharacterStreamValues& values) {
    for (std::size_t i = 0; i < kLayout.size(); ++i) {
        const NetValue& value = values[i];
        if (TypeOf(value) == NetValueType::None) continue;
        if (StreamValueAcceptable(kLayout[i], value, values))
            StoreField(player, kLayout[i].field, value);
    }
}

// ---- The character's side of its view's stream --------------------------------------------

void Player::WriteStream(StreamWriter& stream) {
    if (OnLobby) return;
    EncodeCharacterStream(CaptureCharacterStream(*this, StreamModeFlagsOf(*this)), stream);
}

void Player::ReadStream(StreamReader& stream, const RpcInfo& /*info*/) {
    if (OnLobby) return;
    // Decoding ends before the first field is written, so a message that breaks off halfway cannot
    // leave the character half updated.
    const std::optional<CharacterStreamValues> values =
        DecodeCharacterStream(stream, StreamModeFlagsOf(*this));
    if (!values) {
        // A copy survives a message it cannot read; saying so once is enough.
        if (!loggedBadStream_) Context().GetLog().Info("Unreadable character stream ignored");
        loggedBadStream_ = true;
        return;
    }
    ApplyCharacterStream(*this, *values);
}

}  // namespace tess

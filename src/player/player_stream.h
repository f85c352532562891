#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/core/math.h"
#include "platform/net/net_value.h"

namespace tess {

class Player;
class StreamReader;
class StreamWriter;

// The character's serialization stream, declared once as a table of rows. The owner writes
// the rows that are present, in table order; a reader decides each row's presence from the
// rows it has just read in the same message, so encoding, decoding and the checks all follow
// from the table.

// Where a row's value lives on the character.
using StreamField =
    std::variant<bool& (*)(Player&), std::int32_t& (*)(Player&), float& (*)(Player&),
                 Vector3& (*)(Player&), std::string& (*)(Player&)>;

// A switch of the room's mode that a row also depends on.
enum class StreamModeSwitch { None, CanSpectate, UseMatchTime };

struct StreamPresence {
    enum class Kind {
        Always,
        // Present when the bool of row `row` was present in this message and true / false.
        IfTrue,
        IfFalse,
        // Always takes its place in the message: the value when the owner's `ownerHas` holds,
        // otherwise the none value, so a reader sees presence in the message itself.
        Marked,
    };
    Kind kind = Kind::Always;
    int row = 0;
    StreamModeSwitch mode = StreamModeSwitch::None;
    bool (*ownerHas)(const Player&) = nullptr;
};

// Range rules a received value must meet, beyond being finite; a value that breaks its rule
// is ignored and the copy keeps what it had.
enum class StreamBound {
    None,
    Seat,       // a seat index: 0 up to kMaxStreamSeats
    ItemSlot,   // a slot of the message's slot list (slot 0 always)
    HitType,    // a BulletHit.Type value
    BonesData,  // a pose string of at most kMaxBoneEntries body parts
};

inline constexpr std::int32_t kMaxStreamSeats = 32;
inline constexpr std::int32_t kMaxHitType = 5;

struct StreamRow {
    int number;  // 1-based, the row's place in the message
    std::string_view name;
    StreamField field;
    StreamPresence presence;
    StreamBound bound = StreamBound::None;
};

inline constexpr std::size_t kCharacterStreamRows = 46;

std::span<const StreamRow, kCharacterStreamRows> CharacterStreamLayout();

// The switches of the room's mode that presence depends on; every member plays the same mode.
struct StreamModeFlags {
    bool CanSpectate = false;
    bool UseMatchTime = false;
};
StreamModeFlags StreamModeFlagsOf(const Player& player);

// One message by row; none where the row was not in the message.
using CharacterStreamValues = std::array<NetValue, kCharacterStreamRows>;

// The owner's values of the rows that go into its next message.
CharacterStreamValues CaptureCharacterStream(Player& player, const StreamModeFlags& mode);
void EncodeCharacterStream(const CharacterStreamValues& values, StreamWriter& stream);
// None when the message does not follow the layout (a wrong type, a missing or an extra
// value); then nothing of it may be applied.
std::optional<CharacterStreamValues> DecodeCharacterStream(StreamReader& stream,
                                                           const StreamModeFlags& mode);
// Whether a received value meets its row's rules; `values` is the rest of its message.
bool StreamValueAcceptable(const StreamRow& row, const NetValue& value,
                           const CharacterStreamValues& values);
// Stores every present, acceptable value into the copy's field of its row.
void ApplyCharacterStream(Player& player, const CharacterStreamValues& values);

// Number of slots in a slot list string ("Gun,,Bat," has three).
std::size_t SlotCount(std::string_view slotList);

}  // namespace tess

/*
 * Three tables each take two macros as arguments, one for a whole entry and one for a field, and
 * are expanded again and again with different pairs. The passes yield the kind enum, the structs,
 * the VisitFields overloads and the two message variants, so one table line feeds them all.
 * Records are expanded before messages because messages hold them as fields. A field's bound is a
 * small constexpr object: its type says which sort of limit applies, its members give the numbers.
 * Client requests travel in ToServerMessage and answers in ToClientMessage, the same pair that
 * OfflineRoom::Handle takes and fills.
 */
#pragma once

// The wire protocol between clients and tessmara-server, declared once.
//
// Every message kind is one line of the tables below: its name, its kind
// byte, its channel and its fields. Each field names its C++ type and its
// bound (how long a text, how many entries, which range). The structs, the
// encoder, the decoder and every bounds check are generated from these
// tables (protocol_codec.h); nobody writes the parsing of a message by hand.
// docs/protocol.md describes the same tables for readers of the wire.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/math.h"
#include "platform/net/net_types.h"
#include "platform/net/net_value.h"
#include "platform/net/packed_values.h"

namespace tess::net {

// "TESS" in the first four bytes of every Hello.
inline constexpr std::uint32_t kProtocolMagic = 0x53534554u;
// Raised whenever any table below changes. Hello and Refused keep their kind
// byte and their leading fields in every version, so that a client of any
// version learns why it was refused.
inline constexpr std::uint16_t kProtocolVersion = 3;

// The data word of a client's own disconnect; a disconnect without it is a
// connection the transport gave up on.
inline constexpr std::uint32_t kClientGoodbye = 1;

// The tables write the bare enumerator in their third column and TESS_NET_DECLARE_MESSAGE puts
// Channel:: in front, so a misspelt channel fails to compile. Stream and StreamFrom are the
// unreliable kinds: a lost update is replaced by the next one, while a lost join or RPC would not
// be.
enum class Channel : std::uint8_t { Reliable = 0, Unreliable = 1 };
// Kept by hand: it has to equal the number of Channel enumerators, whose values run from 0 without
// gaps.
inline constexpr int kChannelCount = 2;

// ---- field bounds -------------------------------------------------------

enum class TextRule : std::uint8_t {
    Utf8,          // any valid UTF-8
    // An empty text has no control characters, so this rule by itself does not demand a name; a
    // message that needs one must have that tested apart from the bound.
    Printable,     // valid UTF-8 without control characters (safe to show and log)
    // Requires at least one character, so a property key or an RPC method can never be the empty
    // string.
    Identifier,    // one or more of [A-Za-z0-9_]
    // Dots are allowed inside a segment but not as the whole of it: "props/crate.v2" fits the
    // rule, "props/../crate" does not, so a path cannot climb out of the folder it is resolved in.
    ResourcePath,  // relative path of [A-Za-z0-9 _.()-] segments; no "." or ".." segment
    // Zero characters are allowed, which lets a client send an empty region to mean the server's
    // default.
    Token,         // zero or more of [A-Za-z0-9]
};

// Puts no range on integers. View ids and actor numbers use it, so 0, negative and unowned ids get
// past the bound and must be tested by whoever handles the message, for instance with
// IsValidActorNumber.
struct Scalar {};  // any value of the type (floats: finite)
// Carries no numbers, since the nested struct has its own VisitFields and each field there brings
// its own bound.
struct Record {};  // a nested record, bounded by its own fields
// Only an upper limit is kept, so the C++ enum behind the field must start at 0 and have no gaps;
// a skipped number would pass as valid. The fields themselves are std::uint8_t and need a cast to
// the enum after the check.
struct Enum {
    std::uint32_t max;
};  // 0..max
// Signed on both ends, because kSceneRange starts below zero.
struct Range {
    std::int32_t min, max;
};
// The length counts bytes, not characters. With 64 bytes a text holds 64 ASCII letters, but only
// 16 characters that take four bytes each in UTF-8, so an input field that counts characters can
// still produce a text that is too long.
struct Text {
    std::uint32_t max_bytes;
    TextRule rule;
};
// Limits the number of entries in a vector field and says nothing about the entries. Records bring
// the bounds of their own fields; the plain integers in view_ids have none, so their actor block
// and any duplicates are a matter for the handler.
struct Count {
    std::uint32_t max;
};
// Bounds a PackedValues field, which stays in wire form. Both limits hold at once: 16 floats at 5
// bytes each take 80 bytes, while a single string of 1024 bytes needs 1 tag byte and 2 length
// bytes more and so breaks a 1024 byte limit. DecodePackedValues takes a count but no byte limit,
// so a max_bytes below kMaxValueListBytes needs its own check.
struct Values {
    std::uint32_t max_count;
    std::uint32_t max_bytes;
};
// Bounds one decoded NetValue. Only strings need a limit, passed as the last argument of
// DecodeValue; the largest other value is a quaternion with 1 tag byte and 16 bytes of floats.
struct Value {
    std::uint32_t max_string_bytes;
};

// One shared object for each bound without numbers, so that the third column of the tables always
// holds an expression that can be passed to a visitor.
inline constexpr Scalar kScalar{};
// Used where a message holds a single record, such as CreateRoom.options. A vector of records
// takes a Count instead, because the field has room for one bound only.
inline constexpr Record kRecord{};

// Shared by Hello, SetNickname, MemberRecord and MemberNickname. Keeping one constant matters: a
// nickname accepted from its owner must also fit the messages that tell the other members about
// it.
inline constexpr Text kNicknameText{64, TextRule::Printable};
// Rooms only mix equal versions, so this text is compared as well as shown; a client version
// longer than 32 bytes does not fit into Hello.
inline constexpr Text kAppVersionText{32, TextRule::Printable};
// Sent by the client in Hello and by the server in Welcome under the same limit.
inline constexpr Text kRegionText{16, TextRule::Token};
// The same bound serves JoinLobby and its answer LobbyJoined, so a name that was accepted can be
// sent back whole.
inline constexpr Text kLobbyNameText{64, TextRule::Printable};
// Also bounds JoinRandomRoom.create_name, the name for the room made when nothing matches, so a
// room has the same name limit whichever request creates it.
inline constexpr Text kRoomNameText{64, TextRule::Printable};
// Instantiate and Instantiated share it, so a path taken from one client fits the message that
// goes out to the others.
inline constexpr Text kResourceText{128, TextRule::ResourcePath};
// The method travels as text in each Rpc and RpcFrom rather than as a number, so a long method
// name costs its bytes on every call.
inline constexpr Text kMethodText{64, TextRule::Identifier};
// Properties and filters use the same key rule, so any key that a room can carry can also be named
// in a JoinRandomRoom filter.
inline constexpr Text kPropertyKeyText{32, TextRule::Identifier};
// Explains a Refused, RequestFailed, Kicked or SignInFailed to a person. Program logic should
// branch on the numeric code that travels beside it, not on this text.
inline constexpr Text kMessageText{256, TextRule::Printable};
inline constexpr Text kServerVersionText{32, TextRule::Printable};
// The id handed out in GuestCreated comes back in GuestSignIn, so both directions need this one
// limit.
inline constexpr Text kPlayerIdText{64, TextRule::Token};
// Issued in GuestCreated and presented again in GuestSignIn. Lowering the limit would leave
// clients holding longer stored secrets that no longer fit the message.
inline constexpr Text kSecretText{128, TextRule::Token};
// Bounds the type_id of each identity listed in PlayerInfo.
inline constexpr Text kIdentityText{32, TextRule::Printable};

// One more than the largest max_players of 255, so the member list of a room at that limit fits
// into one RoomJoined. At 64 bytes each, 256 nicknames alone come to 16384 bytes, which is what a
// larger count would add to.
inline constexpr Count kMembersCount{256};
// Applies to one message. In RoomJoined it covers the whole property set, in SetRoomProperties and
// RoomPropertiesChanged just the changes, so several small changes could add up to more keys than
// a RoomJoined can list unless the room's total is limited too.
inline constexpr Count kPropertiesCount{32};
// All filters must hold for a room to match, so each one added narrows the search.
inline constexpr Count kFiltersCount{8};
// Views of one networked object. The first id stands for the object, which is why Destroyed and
// InstantiateRefused carry a single view_id; a prefab with more than 8 views cannot be sent.
inline constexpr Count kViewIdsCount{8};
// One entry per view update. An owner with 150 views to send needs three messages, of 64, 64 and
// 22 entries.
inline constexpr Count kStreamEntriesCount{64};
// Limits the list in PlayerInfo, the one message that carries IdentityRecord.
inline constexpr Count kIdentitiesCount{16};

// Instantiation data is replayed to every late joiner, so it is kept small.
inline constexpr Values kInstantiationData{16, 1024};
// Whichever limit is met first applies. 32 quaternions take 32 * 17 = 544 bytes, far below the
// 8192 allowed, but two strings of the longest length take 2 * (1 + 2 + 4096) = 8198 bytes and do
// not fit together.
inline constexpr Values kRpcArgs{32, kMaxValueListBytes};
// Holds for one view's entry, not for the whole Stream. 64 quaternions make 64 * 17 = 1088 bytes,
// so the count is reached long before the bytes unless an update carries strings.
inline constexpr Values kStreamValues{64, kMaxValueListBytes};
// Much lower than kMaxValueStringBytes, since every joiner receives the full property set in
// RoomJoined. 32 properties with 32 byte keys and 256 byte strings already make 32 * 288 = 9216
// bytes of text.
inline constexpr Value kPropertyValue{256};

// Zero is a meaning, not a size: in room options it asks for the server's limit, and in
// JoinRandomRoom.expected_max_players it matches rooms of any size. Code that compares a member
// count with max_players must treat 0 apart, or such a room would look full.
inline constexpr Range kMaxPlayersRange{0, 255};
// -1 is the scene_index of a room whose master has not loaded a networked scene yet, so RoomJoined
// needs it inside the range. Test for it before using the number as a build index.
inline constexpr Range kSceneRange{-1, 1023};

// The maximum is the last enumerator, here 1. A new enumerator placed after it has to replace it
// in this line too, or the new value stays out of bounds; the same goes for the enums below.
inline constexpr Enum kLobbyKindEnum{static_cast<std::uint32_t>(LobbyKind::Sql)};
inline constexpr Enum kMatchingEnum{static_cast<std::uint32_t>(MatchmakingMode::Random)};
// Bounds the option in Instantiate, DeclareSceneView and Instantiated, so scene views and spawned
// objects accept the same three choices, 0 to 2.
inline constexpr Enum kOwnershipEnum{static_cast<std::uint32_t>(OwnershipOption::Request)};
// Only the client's Rpc has a target. RpcFrom names the sender but not the target, so a receiver
// cannot tell whether a call went to all or to the master alone.
inline constexpr Enum kRpcTargetEnum{static_cast<std::uint32_t>(RpcTarget::MasterClient)};
// FilterOp runs from 0 to 5 in order, so every byte up to 5 is an operator and 6 is the first one
// refused.
inline constexpr Enum kFilterOpEnum{static_cast<std::uint32_t>(FilterOp::GreaterEqual)};
// RequestFailed uses it to say which request it answers. The value is a RequestOperation, not a
// MessageKind: a failed JoinRoom is 2 here, while the JoinRoom message has kind 5.
inline constexpr Enum kOperationEnum{static_cast<std::uint32_t>(RequestOperation::Account)};

// clang-format off
// ---- records: REC(Name, fields) -----------------------------------------

#define TESS_NET_RECORDS(REC, F)                                                                \
    REC(MemberRecord,                                                                           \
        F(std::int32_t, actor, kScalar)                                                         \
        F(std::string, nickname, kNicknameText))                                                \
    REC(PropertyRecord,                                                                         \
        F(std::string, key, kPropertyKeyText)                                                   \
        F(NetValue, value, kPropertyValue))                                                     \
    REC(FilterRecord,                                                                           \
        F(std::string, key, kPropertyKeyText)                                                   \
        F(std::uint8_t, op, kFilterOpEnum)                                                      \
        F(NetValue, value, kPropertyValue))                                                     \
    REC(RoomOptionsRecord,                                                                      \
        F(std::int32_t, max_players, kMaxPlayersRange)                                          \
        F(bool, is_open, kScalar)                                                               \
        F(bool, is_visible, kScalar)                                                            \
        F(std::vector<PropertyRecord>, properties, kPropertiesCount))                           \
    REC(StreamRecord,                                                                           \
        F(std::int32_t, view_id, kScalar)                                                       \
        F(PackedValues, values, kStreamValues))                                                 \
    REC(IdentityRecord,                                                                         \
        F(std::string, type_id, kIdentityText))

// ---- client to server: MSG(Name, kind byte, channel, fields) -------------

#define TESS_NET_TO_SERVER(MSG, F)                                                              \
    MSG(Hello, 1, Reliable,                                                                     \
        F(std::uint32_t, magic, kScalar)                                                        \
        F(std::uint16_t, protocol, kScalar)                                                     \
        F(std::string, app_version, kAppVersionText)                                            \
        F(std::string, nickname, kNicknameText)                                                 \
        F(std::string, region, kRegionText))                                                    \
    MSG(JoinLobby, 2, Reliable,                                                                 \
        F(std::string, name, kLobbyNameText)                                                    \
        F(std::uint8_t, kind, kLobbyKindEnum))                                                  \
    MSG(LeaveLobby, 3, Reliable, )                                                              \
    MSG(CreateRoom, 4, Reliable,                                                                \
        F(std::string, name, kRoomNameText)                                                     \
        F(RoomOptionsRecord, options, kRecord)                                                  \
        F(bool, join_if_exists, kScalar))                                                       \
    MSG(JoinRoom, 5, Reliable,                                                                  \
        F(std::string, name, kRoomNameText))                                                    \
    MSG(JoinRandomRoom, 6, Reliable,                                                            \
        F(std::int32_t, expected_max_players, kMaxPlayersRange)                                 \
        F(std::uint8_t, matching, kMatchingEnum)                                                \
        F(std::vector<FilterRecord>, filters, kFiltersCount)                                    \
        F(bool, create_if_none, kScalar)                                                        \
        F(std::string, create_name, kRoomNameText)                                              \
        F(RoomOptionsRecord, create_options, kRecord))                                          \
    MSG(LeaveRoom, 7, Reliable, )                                                               \
    MSG(SetRoomFlags, 8, Reliable,                                                              \
        F(bool, is_open, kScalar)                                                               \
        F(bool, is_visible, kScalar)                                                            \
        F(std::int32_t, max_players, kMaxPlayersRange))                                         \
    MSG(SetRoomProperties, 9, Reliable,                                                         \
        F(std::vector<PropertyRecord>, properties, kPropertiesCount))                           \
    MSG(SetNickname, 10, Reliable,                                                              \
        F(std::string, nickname, kNicknameText))                                                \
    MSG(SetMaster, 11, Reliable,                                                                \
        F(std::int32_t, actor, kScalar))                                                        \
    MSG(Instantiate, 12, Reliable,                                                              \
        F(std::vector<std::int32_t>, view_ids, kViewIdsCount)                                   \
        F(std::string, resource, kResourceText)                                                 \
        F(Vector3, position, kScalar)                                                           \
        F(Quaternion, rotation, kScalar)                                                        \
        F(std::uint8_t, group, kScalar)                                                         \
        F(bool, room_object, kScalar)                                                           \
        F(std::uint8_t, ownership, kOwnershipEnum)                                              \
        F(PackedValues, data, kInstantiationData))                                              \
    MSG(Destroy, 13, Reliable,                                                                  \
        F(std::int32_t, view_id, kScalar))                                                      \
    MSG(RequestOwnership, 14, Reliable,                                                         \
        F(std::int32_t, view_id, kScalar))                                                      \
    MSG(TransferOwnership, 15, Reliable,                                                        \
        F(std::int32_t, view_id, kScalar)                                                       \
        F(std::int32_t, actor, kScalar))                                                        \
    MSG(DeclareSceneView, 16, Reliable,                                                         \
        F(std::int32_t, view_id, kScalar)                                                       \
        F(std::uint8_t, ownership, kOwnershipEnum))                                             \
    MSG(Stream, 17, Unreliable,                                                                 \
        F(std::vector<StreamRecord>, entries, kStreamEntriesCount))                             \
    MSG(Rpc, 18, Reliable,                                                                      \
        F(std::int32_t, view_id, kScalar)                                                       \
        F(std::uint8_t, target, kRpcTargetEnum)                                                 \
        F(std::string, method, kMethodText)                                                     \
        F(PackedValues, args, kRpcArgs))                                                        \
    MSG(LoadScene, 19, Reliable,                                                                \
        F(std::int32_t, build_index, kSceneRange))                                              \
    MSG(GuestCreate, 20, Reliable, )                                                            \
    MSG(GuestSignIn, 21, Reliable,                                                              \
        F(std::string, player_id, kPlayerIdText)                                                \
        F(std::string, secret, kSecretText))                                                    \
    MSG(AccountSignOut, 22, Reliable, )                                                         \
    MSG(PlayerInfoRequest, 23, Reliable, )

// ---- server to client ----------------------------------------------------

#define TESS_NET_TO_CLIENT(MSG, F)                                                              \
    MSG(Refused, 64, Reliable,                                                                  \
        F(std::uint16_t, code, kScalar)                                                         \
        F(std::string, reason, kMessageText))                                                   \
    MSG(Welcome, 65, Reliable,                                                                  \
        F(std::uint16_t, protocol, kScalar)                                                     \
        F(std::string, server_version, kServerVersionText)                                      \
        F(std::string, region, kRegionText)                                                     \
        F(std::uint32_t, server_time_ms, kScalar))                                              \
    MSG(LobbyJoined, 66, Reliable,                                                              \
        F(std::string, name, kLobbyNameText)                                                    \
        F(std::uint8_t, kind, kLobbyKindEnum))                                                  \
    MSG(LobbyLeft, 67, Reliable, )                                                              \
    MSG(RoomJoined, 68, Reliable,                                                               \
        F(std::string, name, kRoomNameText)                                                     \
        F(bool, created, kScalar)                                                               \
        F(std::int32_t, local_actor, kScalar)                                                   \
        F(std::int32_t, master_actor, kScalar)                                                  \
        F(std::int32_t, max_players, kMaxPlayersRange)                                          \
        F(bool, is_open, kScalar)                                                               \
        F(bool, is_visible, kScalar)                                                            \
        F(std::int32_t, scene_index, kSceneRange)                                               \
        F(std::vector<PropertyRecord>, properties, kPropertiesCount)                            \
        F(std::vector<MemberRecord>, members, kMembersCount))                                   \
    MSG(RoomLeft, 69, Reliable, )                                                               \
    MSG(RequestFailed, 70, Reliable,                                                            \
        F(std::uint8_t, operation, kOperationEnum)                                              \
        F(std::uint16_t, code, kScalar)                                                         \
        F(std::string, message, kMessageText))                                                  \
    MSG(MemberJoined, 71, Reliable,                                                             \
        F(MemberRecord, member, kRecord))                                                       \
    MSG(MemberLeft, 72, Reliable,                                                               \
        F(std::int32_t, actor, kScalar))                                                        \
    MSG(MasterChanged, 73, Reliable,                                                            \
        F(std::int32_t, actor, kScalar))                                                        \
    MSG(MemberNickname, 74, Reliable,                                                           \
        F(std::int32_t, actor, kScalar)                                                         \
        F(std::string, nickname, kNicknameText))                                                \
    MSG(RoomFlags, 75, Reliable,                                                                \
        F(bool, is_open, kScalar)                                                               \
        F(bool, is_visible, kScalar)                                                            \
        F(std::int32_t, max_players, kMaxPlayersRange))                                         \
    MSG(RoomPropertiesChanged, 76, Reliable,                                                    \
        F(std::vector<PropertyRecord>, changes, kPropertiesCount))                              \
    MSG(Instantiated, 77, Reliable,                                                             \
        F(std::int32_t, creator, kScalar)                                                       \
        F(std::int32_t, owner, kScalar)                                                         \
        F(std::vector<std::int32_t>, view_ids, kViewIdsCount)                                   \
        F(std::string, resource, kResourceText)                                                 \
        F(Vector3, position, kScalar)                                                           \
        F(Quaternion, rotation, kScalar)                                                        \
        F(std::uint8_t, group, kScalar)                                                         \
        F(bool, room_object, kScalar)                                                           \
        F(std::uint8_t, ownership, kOwnershipEnum)                                              \
        F(PackedValues, data, kInstantiationData))                                              \
    MSG(InstantiateRefused, 78, Reliable,                                                       \
        F(std::int32_t, view_id, kScalar)                                                       \
        F(std::uint16_t, code, kScalar))                                                        \
    MSG(Destroyed, 79, Reliable,                                                                \
        F(std::int32_t, view_id, kScalar))                                                      \
    MSG(OwnerChanged, 80, Reliable,                                                             \
        F(std::int32_t, view_id, kScalar)                                                       \
        F(std::int32_t, owner, kScalar))                                                        \
    MSG(OwnershipRequested, 81, Reliable,                                                       \
        F(std::int32_t, view_id, kScalar)                                                       \
        F(std::int32_t, requester, kScalar))                                                    \
    MSG(StreamFrom, 82, Unreliable,                                                             \
        F(std::int32_t, sender, kScalar)                                                        \
        F(std::uint32_t, server_time_ms, kScalar)                                               \
        F(std::vector<StreamRecord>, entries, kStreamEntriesCount))                             \
    MSG(RpcFrom, 83, Reliable,                                                                  \
        F(std::int32_t, sender, kScalar)                                                        \
        F(std::int32_t, view_id, kScalar)                                                       \
        F(std::string, method, kMethodText)                                                     \
        F(PackedValues, args, kRpcArgs))                                                        \
    MSG(SceneChanged, 84, Reliable,                                                             \
        F(std::int32_t, build_index, kSceneRange))                                              \
    MSG(Kicked, 85, Reliable,                                                                   \
        F(std::uint16_t, code, kScalar)                                                         \
        F(std::string, reason, kMessageText))                                                   \
    MSG(GuestCreated, 86, Reliable,                                                             \
        F(std::string, player_id, kPlayerIdText)                                                \
        F(std::string, secret, kSecretText))                                                    \
    MSG(SignedIn, 87, Reliable,                                                                 \
        F(std::string, player_id, kPlayerIdText))                                               \
    MSG(SignInFailed, 88, Reliable,                                                             \
        F(std::uint16_t, code, kScalar)                                                         \
        F(std::string, message, kMessageText))                                                  \
    MSG(SignedOut, 89, Reliable, )                                                              \
    MSG(PlayerInfo, 90, Reliable,                                                               \
        F(std::string, player_id, kPlayerIdText)                                                \
        F(std::int64_t, created_at, kScalar)                                                    \
        F(std::int64_t, last_sign_in, kScalar)                                                  \
        F(std::vector<IdentityRecord>, identities, kIdentitiesCount))

// clang-format on

// ---- generated declarations ----------------------------------------------

#define TESS_NET_IGNORE_FIELD(type, name, bound)
// The braces zero numbers and make every bool false. This differs from RoomOptions, where is_open
// and is_visible start out true: a RoomOptionsRecord made with {} is closed and hidden until both
// flags are copied over. A type with a bare comma, such as a map, would be split into two macro
// arguments, so it needs an alias.
#define TESS_NET_FIELD_MEMBER(type, name, bound) type name{};
// Works only inside VisitFields, whose parameters must be called m and visit. The bound's type
// lets the visitor pick an overload. The visitor's result is dropped and the remaining fields are
// still visited, so a decoder has to remember a failure itself and do nothing harmful on later
// calls.
#define TESS_NET_FIELD_VISIT(type, name, bound) visit(m.name, bound, #name);

// Turns a table line into one enumerator: MSG(Stream, 17, Unreliable, ...) becomes Stream = 17.
// The trailing comma separates the entries and is legal after the last one.
#define TESS_NET_KIND_ENUM(Name, id, channel, fields) Name = id,
// Both directions share one byte, with 1 to 23 for the server and 64 to 90 for the client. C++
// accepts two enumerators of equal value, so a reused id is not reported here. Names must differ
// across both tables, because each also becomes a struct in this namespace. Use kKind rather than
// a variant's index: Refused has index 1 in ToClientMessage but kind 64.
enum class MessageKind : std::uint8_t {
    // Field lists play no part in this pass, so TESS_NET_IGNORE_FIELD expands each field to
    // nothing.
    TESS_NET_TO_SERVER(TESS_NET_KIND_ENUM, TESS_NET_IGNORE_FIELD)
        TESS_NET_TO_CLIENT(TESS_NET_KIND_ENUM, TESS_NET_IGNORE_FIELD)
};
#undef TESS_NET_KIND_ENUM

// The field list already ends in a semicolon, so the comparison can follow it directly, even when
// the list is empty. The structs stay aggregates: positional initialisers follow the table order,
// and swapping two fields of equal type changes their meaning without a compile error. Records get
// no kKind or kChannel because they only travel inside a message.
#define TESS_NET_DECLARE_RECORD(Name, fields)                \
    struct Name {                                            \
        fields bool operator==(const Name&) const = default; \
    };
// Must come before the message structs, and within its table a record must follow the records it
// uses: RoomOptionsRecord holds a vector of PropertyRecord, so PropertyRecord stands above it.
TESS_NET_RECORDS(TESS_NET_DECLARE_RECORD, TESS_NET_FIELD_MEMBER)
#undef TESS_NET_DECLARE_RECORD

#define TESS_NET_DECLARE_MESSAGE(Name, id, channel, fields)     \
    struct Name {                                               \
        static constexpr MessageKind kKind = MessageKind::Name; \
        static constexpr Channel kChannel = Channel::channel;   \
        fields bool operator==(const Name&) const = default;    \
    };
TESS_NET_TO_SERVER(TESS_NET_DECLARE_MESSAGE, TESS_NET_FIELD_MEMBER)
TESS_NET_TO_CLIENT(TESS_NET_DECLARE_MESSAGE, TESS_NET_FIELD_MEMBER)
#undef TESS_NET_DECLARE_MESSAGE

// VisitFields(record, visit) calls visit(field, bound, "name") for each field
// in wire order.
#define TESS_NET_DEFINE_VISIT(Name, fields)      \
    template <class V>                           \
    void VisitFields(Name& m, V&& visit) {       \
        (void)m;                                 \
        (void)visit;                             \
        fields                                   \
    }                                            \
    template <class V>                           \
    void VisitFields(const Name& m, V&& visit) { \
        (void)m;                                 \
        (void)visit;                             \
        fields                                   \
    }
#define TESS_NET_DEFINE_MESSAGE_VISIT(Name, id, channel, fields) TESS_NET_DEFINE_VISIT(Name, fields)
TESS_NET_RECORDS(TESS_NET_DEFINE_VISIT, TESS_NET_FIELD_VISIT)
TESS_NET_TO_SERVER(TESS_NET_DEFINE_MESSAGE_VISIT, TESS_NET_FIELD_VISIT)
TESS_NET_TO_CLIENT(TESS_NET_DEFINE_MESSAGE_VISIT, TESS_NET_FIELD_VISIT)
#undef TESS_NET_DEFINE_MESSAGE_VISIT

#define TESS_NET_VARIANT_ENTRY(Name, id, channel, fields) , Name
// index 0 (std::monostate) is "no message".
using ToServerMessage =
    std::variant<std::monostate TESS_NET_TO_SERVER(TESS_NET_VARIANT_ENTRY, TESS_NET_IGNORE_FIELD)>;
using ToClientMessage =
    std::variant<std::monostate TESS_NET_TO_CLIENT(TESS_NET_VARIANT_ENTRY, TESS_NET_IGNORE_FIELD)>;
#undef TESS_NET_VARIANT_ENTRY

// Returns a view that does not own its text, so the characters behind it have to outlive the
// caller's use.
std::string_view MessageKindName(MessageKind kind);
// Takes the raw byte instead of a MessageKind, so a byte just read can be tested before it is
// cast.
bool IsToServerKind(std::uint8_t kind);
// In the tables 82 is a client kind and 17 is not, while 0, 24 to 63 and everything above 90
// belong to neither direction. Failing one of these two tests therefore does not mean that the
// other one holds.
bool IsToClientKind(std::uint8_t kind);

}  // namespace tess::net

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/net/net_value.h"

namespace tess {

// The port tessmara-server listens on unless told otherwise.
inline constexpr std::uint16_t kDefaultServerPort = 28650;

// View ids: each actor owns the block [actor * kViewIdBlock + 1, actor *
// kViewIdBlock + kViewIdBlock - 1]. Block 0 belongs to the room: ids below
// kFirstRoomObjectViewId are views placed in a scene, the rest are room
// objects that the master client instantiates.
inline constexpr std::int32_t kViewIdBlock = 10000;
inline constexpr std::int32_t kFirstRoomObjectViewId = 5000;
inline constexpr std::int32_t kMaxActorNumber = INT32_MAX / kViewIdBlock - 1;
// Members are numbered from 1; 0 is the room itself.
constexpr bool IsValidActorNumber(std::int32_t actor) {
    return actor >= 1 && actor <= kMaxActorNumber;
}

enum class LobbyKind : std::uint8_t { Default = 0, Sql = 1 };
enum class MatchmakingMode : std::uint8_t { FillRoom = 0, Random = 1 };
// Who may take a view over: nobody, anyone at once, or the owner on request.
enum class OwnershipOption : std::uint8_t { Fixed = 0, Takeover = 1, Request = 2 };
// All: every member, the sender at once. Others: everyone but the sender.
// MasterClient: the master only (the sender itself when it is the master).
enum class RpcTarget : std::uint8_t { All = 0, Others = 1, MasterClient = 2 };
enum class FilterOp : std::uint8_t {
    Equal = 0,
    NotEqual = 1,
    Less = 2,
    LessEqual = 3,
    Greater = 4,
    GreaterEqual = 5
};

// Which request a RequestFailed answers.
enum class RequestOperation : std::uint8_t {
    JoinLobby = 0,
    CreateRoom = 1,
    JoinRoom = 2,
    JoinRandomRoom = 3,
    Account = 4,
};

// Short codes carried by failures, refusals and kicks.
enum class ErrorCode : std::uint16_t {
    Ok = 0,
    InvalidRequest = 1,
    NotAllowed = 2,
    RoomNotFound = 3,
    RoomFull = 4,
    RoomClosed = 5,
    RoomNameTaken = 6,
    NoMatchFound = 7,
    ServerFull = 8,
    AlreadyInRoom = 9,
    ProtocolMismatch = 10,
    BadHello = 11,
    MalformedMessage = 12,
    RateExceeded = 13,
    Timeout = 14,
    ServerShutdown = 15,
    WrongCredentials = 16,
    NotSignedIn = 17,
    AccountsUnavailable = 18,
    LimitReached = 19,
    ViewIdInvalid = 20,
    NotInRoom = 21,
};

std::string_view ErrorCodeName(ErrorCode code);

// Why a connection ended.
enum class DisconnectCause : std::uint8_t {
    None = 0,
    ClientDisconnect = 1,  // this client asked for it
    ConnectFailed = 2,     // no answer, or the address does not resolve
    Refused = 3,           // the server turned the Hello down (version, nickname, ...)
    Kicked = 4,            // the server dropped this client; the reason says why
    ConnectionLost = 5,    // timeout or a disconnect without a reason
    ProtocolError = 6,     // the server sent something this client cannot read
};

std::string_view DisconnectCauseName(DisconnectCause cause);

struct Member {
    std::int32_t actor = 0;
    std::string nickname;
    bool is_local = false;
};

struct RoomProperty {
    std::string key;
    NetValue value;
};

struct RoomOptions {
    std::int32_t max_players = 0;  // 0: the server's limit
    bool is_open = true;
    bool is_visible = true;
    std::vector<RoomProperty> properties;
};

struct RoomInfo {
    std::string name;
    std::int32_t max_players = 0;  // 0: no limit of its own
    bool is_open = true;
    bool is_visible = true;
    std::int32_t scene_index = -1;  // the master's last networked scene load
    std::vector<RoomProperty> properties;
};

const NetValue* FindProperty(const std::vector<RoomProperty>& properties, std::string_view key);

struct RoomFilter {
    std::string key;
    FilterOp op = FilterOp::Equal;
    NetValue value;
};

struct MatchFilter {
    std::int32_t expected_max_players = 0;  // 0: any
    MatchmakingMode mode = MatchmakingMode::FillRoom;
    // All must hold; a room without the property never matches.
    std::vector<RoomFilter> filters;
};

struct InstantiateRequest {
    std::string resource;
    Vector3 position;
    Quaternion rotation;
    std::uint8_t group = 0;
    bool room_object = false;
    int view_count = 1;
    OwnershipOption ownership = OwnershipOption::Fixed;
    std::vector<NetValue> data;
};

// One networked object. Its first view id is its id; ownership is per object.
struct InstantiateInfo {
    std::vector<std::int32_t> view_ids;
    std::int32_t creator = 0;  // 0 for room objects
    std::int32_t owner = 0;    // the actor that owns it now
    std::string resource;
    Vector3 position;
    Quaternion rotation;
    std::uint8_t group = 0;
    bool room_object = false;
    bool scene_view = false;
    OwnershipOption ownership = OwnershipOption::Fixed;
    std::vector<NetValue> data;
};

}  // namespace tess

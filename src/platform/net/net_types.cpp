/*
 * Turns error codes and disconnect causes into short fixed texts and finds a room property by its
 * key. The functions keep no state and don't depend on each other. The texts are string literals,
 * so the returned views stay valid for the whole run, whereas a found property is a pointer into
 * the caller's own vector.
 */
#include "platform/net/net_types.h"

namespace tess {

std::string_view ErrorCodeName(ErrorCode code) {
    switch (code) {
        case ErrorCode::Ok:
            return "ok";
        case ErrorCode::InvalidRequest:
            return "invalid request";
        case ErrorCode::NotAllowed:
            return "not allowed";
        case ErrorCode::RoomNotFound:
            return "room not found";
        case ErrorCode::RoomFull:
            return "room full";
        case ErrorCode::RoomClosed:
            return "room closed";
        case ErrorCode::RoomNameTaken:
            return "room name taken";
        case ErrorCode::NoMatchFound:
            return "no match found";
        case ErrorCode::ServerFull:
            return "server full";
        case ErrorCode::AlreadyInRoom:
            return "already in a room";
        case ErrorCode::ProtocolMismatch:
            return "protocol mismatch";
        case ErrorCode::BadHello:
            return "bad hello";
        case ErrorCode::MalformedMessage:
            return "malformed message";
        case ErrorCode::RateExceeded:
            return "rate exceeded";
        case ErrorCode::Timeout:
            return "timeout";
        case ErrorCode::ServerShutdown:
            return "server shutdown";
        case ErrorCode::WrongCredentials:
            return "wrong credentials";
        case ErrorCode::NotSignedIn:
            return "not signed in";
        case ErrorCode::AccountsUnavailable:
            return "accounts unavailable";
        case ErrorCode::LimitReached:
            return "limit reached";
        case ErrorCode::ViewIdInvalid:
            return "view id invalid";
        case ErrorCode::NotInRoom:
            return "not in a room";
    }
    // Reached only by a number outside the enum, such as 22 cast to ErrorCode. The switch has no
    // default, so a compiler can warn when a new code lacks a text.
    return "unknown";
}

// Scans in order with an exact, case-sensitive comparison; with duplicate keys the first wins. A
// property holding none is still found, so null means the key is absent. Changing the vector can
// invalidate the pointer.
const NetValue* FindProperty(const std::vector<RoomProperty>& properties, std::string_view key) {
    for (const RoomProperty& p : properties) {
        if (p.key == key) return &p.value;
    }
    return nullptr;
}

std::string_view DisconnectCauseName(DisconnectCause cause) {
    switch (cause) {
        case DisconnectCause::None:
            return "none";
        case DisconnectCause::ClientDisconnect:
            return "client disconnect";
        case DisconnectCause::ConnectFailed:
            return "connect failed";
        case DisconnectCause::Refused:
            return "refused";
        case DisconnectCause::Kicked:
            return "kicked";
        case DisconnectCause::ConnectionLost:
            return "connection lost";
        case DisconnectCause::ProtocolError:
            return "protocol error";
    }
    // Covers values beyond the named causes, for example 7.
    return "unknown";
}

}  // namespace tess

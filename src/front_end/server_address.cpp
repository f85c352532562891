/*
 * Parses, formats, reads and stores the server address setting. Reading and storing both go
 * through ParseServerAddress, so one set of rules decides what is accepted.
 */
#include "front_end/server_address.h"

#include <algorithm>

#include "platform/core/format.h"
#include "platform/net/net_types.h"
#include "platform/storage/prefs.h"

namespace tess {

namespace {

constexpr std::size_t kMaxHostLength = 253;

bool IsHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

}  // namespace

bool ParseServerAddress(std::string_view text, ServerAddress& out) {
    const std::size_t colon = text.rfind(':');
    // Without a colon the position is npos, so the host is the whole text. With several, as in
    // "a:b:80", the host "a:b" still holds a colon and is refused below.
    const std::string_view host = text.substr(0, colon);
    if (host.empty() || host.size() > kMaxHostLength) return false;
    if (!std::all_of(host.begin(), host.end(), IsHostCharacter)) return false;
    int port = kDefaultServerPort;
    if (colon != std::string_view::npos) {
        const std::string_view digits = text.substr(colon + 1);
        const bool plain = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
            return c >= '0' && c <= '9';
        });
        // The digit test rules out signs, spaces and an empty port as in "host:" before the number
        // is parsed.
        if (!plain || !ParseInt(digits, port) || port < 1 || port > 65535) return false;
    }
    out.host = std::string(host);
    out.port = static_cast<std::uint16_t>(port);
    return true;
}

std::string FormatServerAddress(const ServerAddress& address) {
    return address.host + ":" + std::to_string(address.port);
}

ServerAddress ReadServerAddress(const Prefs& prefs) {
    ServerAddress address;
    address.port = kDefaultServerPort;
    // The result can be ignored: a failed parse leaves the defaults set above in place.
    ParseServerAddress(prefs.GetString(kServerAddressKey, ""), address);
    return address;
}

bool StoreServerAddress(Prefs& prefs, std::string_view text) {
    ServerAddress address;
    if (!ParseServerAddress(text, address)) return false;
    // The formatted form is stored, so a bare host gets its port written out.
    prefs.SetString(kServerAddressKey, FormatServerAddress(address));
    return true;
}

}  // namespace tess

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tess {

class Prefs;

// The room and account server the game talks to: a host name or IPv4 address and a port.
struct ServerAddress {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;  // filled with the server's default port when read
    bool operator==(const ServerAddress&) const = default;
};

// Preference key of the server address setting ("host" or "host:port").
inline constexpr std::string_view kServerAddressKey = "ServerAddress";

// "host" or "host:port": a host of letters, digits, '.', '-' and '_' (at most 253 of
// them, no empty part) and a port of 1..65535; the default port when none is given. A host
// whose last part is a number must be an IPv4 address of four numbers 0..255 without
// leading zeros, so that "256.256.256.256" or "1.2.3" never reaches the resolver. False (and
// `out` untouched, the reason in `error`) for anything else.
bool ParseServerAddress(std::string_view text, ServerAddress& out, std::string* error = nullptr);
std::string FormatServerAddress(const ServerAddress& address);

// The stored setting, or 127.0.0.1 on the default port when none or a malformed one is stored.
ServerAddress ReadServerAddress(const Prefs& prefs);
// Stores a well-formed address; false (nothing stored) otherwise.
bool StoreServerAddress(Prefs& prefs, std::string_view text);

}  // namespace tess

#include "front_end/server_address.h"

#include <algorithm>
#include <vector>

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

bool IsDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "0x7f": the resolver's address parser reads hexadecimal parts too.
bool IsHexNumber(std::string_view text) {
    return text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
           std::all_of(text.begin() + 2, text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

std::vector<std::string_view> Labels(std::string_view host) {
    std::vector<std::string_view> labels;
    std::size_t start = 0;
    for (std::size_t dot = host.find('.'); dot != std::string_view::npos;
         dot = host.find('.', start)) {
        labels.push_back(host.substr(start, dot - start));
        start = dot + 1;
    }
    labels.push_back(host.substr(start));
    return labels;
}

// Exactly four decimal numbers 0..255 without leading zeros: the one form every resolver
// reads the same ("010" is octal to some, "1.2.3" is 1.2.0.3 to others).
bool IsStrictIpv4(const std::vector<std::string_view>& labels) {
    if (labels.size() != 4) return false;
    return std::all_of(labels.begin(), labels.end(), [](std::string_view part) {
        int value = 0;
        return IsDigits(part) && part.size() <= 3 && (part.size() == 1 || part[0] != '0') &&
               ParseInt(part, value) && value <= 255;
    });
}

bool Refuse(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

// A host name, or an IPv4 address in its strict form. A host whose last part is a number
// is an address to a resolver, never a name, so it must be a well-formed one: otherwise
// "256.256.256.256" or "1.2.3" would go out to be looked up.
bool CheckHost(std::string_view host, std::string* error) {
    if (host.empty()) return Refuse(error, "no host");
    if (host.size() > kMaxHostLength)
        return Refuse(error, "the host is longer than 253 characters");
    if (!std::all_of(host.begin(), host.end(), IsHostCharacter))
        return Refuse(error, "a host is letters, digits, '.', '-' and '_'");
    std::vector<std::string_view> labels = Labels(host);
    // One final dot ends a fully qualified name.
    if (labels.size() > 1 && labels.back().empty()) labels.pop_back();
    if (std::any_of(labels.begin(), labels.end(), [](std::string_view l) { return l.empty(); }))
        return Refuse(error, "the host has an empty part");
    const std::string_view last = labels.back();
    if (!IsDigits(last) && !IsHexNumber(last)) return true;
    if (labels.size() == 4 && host.back() != '.' && IsStrictIpv4(labels)) return true;
    return Refuse(error, "not an IPv4 address (four numbers 0..255, without leading zeros)");
}

}  // namespace

bool ParseServerAddress(std::string_view text, ServerAddress& out, std::string* error) {
    const std::size_t colon = text.rfind(':');
    const std::string_view host = text.substr(0, colon);
    if (!CheckHost(host, error)) return false;
    int port = kDefaultServerPort;
    if (colon != std::string_view::npos) {
        const std::string_view digits = text.substr(colon + 1);
        if (!IsDigits(digits) || !ParseInt(digits, port) || port < 1 || port > 65535)
            return Refuse(error, "the port is a number 1..65535");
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

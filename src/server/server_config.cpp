/*
 * Builds the server's configuration from defaults, an optional JSON file and the command line, and
 * refuses values out of range. ParseServerArgs drives it: one pass over the arguments loads the
 * file, a second lets the options overwrite what it set, and a last check runs on the result. The
 * numeric limits sit in one table of keys, member pointers and ranges, which serves the JSON
 * reader, the range check and the error texts alike. A failure returns a message, and the config
 * may be partly changed by then, so it must not be used.
 */
#include "server/server_config.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <type_traits>
#include <variant>

#include "platform/core/file_read.h"
#include "platform/net/protocol_codec.h"

namespace tess::server {

namespace {

// ENet addresses at most 4095 peers per host.
constexpr int kMaxPeersLimit = 4095;
constexpr int kMaxSendRate = 1000;
constexpr long long kMaxReceiveBuffer = 1LL << 30;
// Receive buffer per peer when it is sized for the peer limit: the kernel charges
// about a kilobyte per small datagram, and a peer may send a few between two
// turns of the server's loop.
constexpr std::size_t kReceiveBufferPerPeer = 4 * 1024;

// Accepts a decimal number that fills the whole text: from_chars skips no leading spaces, and the
// `end` test refuses trailing characters, so "30x" fails although from_chars alone would yield 30.
// Empty text and overflow show up in `ec`. `out` is written on success only.
bool ParseUint(std::string_view text, long long max, long long& out) {
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < 0 || v > max) return false;
    out = v;
    return true;
}

// A numeric setting of the limits and the range it must lie in, checked on the number
// as read, before it is converted to the field's type.
struct NumberSetting {
    const char* key;
    // The alternative held here gives the field's type, which also decides whether the setting
    // must be whole.
    std::variant<int ServerLimits::*, double ServerLimits::*, std::size_t ServerLimits::*> field;
    double min;
    double max;
    bool above_min = false;  // `min` itself is out of range
};

// Below the 2147483647 that a 32-bit int holds, so an int setting with this bound cannot overflow
// in Store.
constexpr double kMany = 1e9;
constexpr double kKiB = 1024;
constexpr double kMiB = 1024 * kKiB;
constexpr double kGiB = 1024 * kMiB;
// 3153600000 seconds, more than a 32-bit int holds, so this bound is for a double field.
constexpr double kLongestExpirySeconds = 100 * 365 * 24 * 3600.0;

// A new number in ServerLimits needs a row here: without one, ReadLimits refuses its key as
// unknown and CheckLimits does not test it. The table is static, so the returned span stays valid
// after the call.
std::span<const NumberSetting> LimitSettings() {
    using L = ServerLimits;
    // A trailing `true` excludes the lower bound itself: messages_per_second may be 0.5 but not 0,
    // while max_sign_ins_per_connection may be 0.
    static const NumberSetting kSettings[] = {
        {"max_room_members", &L::max_room_members, 1, double(net::kMembersCount.max)},
        {"max_objects_per_member", &L::max_objects_per_member, 1, double(kViewIdBlock)},
        {"max_room_objects", &L::max_room_objects, 1,
         double(kViewIdBlock - kFirstRoomObjectViewId)},
        {"max_rooms", &L::max_rooms, 1, 1e6},
        {"messages_per_second", &L::messages_per_second, 0, kMany, true},
        {"message_burst", &L::message_burst, 1, kMany},
        {"instantiations_per_second", &L::instantiations_per_second, 0, kMany, true},
        {"instantiation_burst", &L::instantiation_burst, 1, kMany},
        {"hello_timeout_seconds", &L::hello_timeout_seconds, 0, 3600, true},
        {"max_guest_creations_per_connection", &L::max_guest_creations_per_connection, 0, 1e6},
        {"max_sign_ins_per_connection", &L::max_sign_ins_per_connection, 0, 1e6},
        {"sign_in_failure_burst", &L::sign_in_failure_burst, 1, kMany},
        {"sign_in_failures_per_minute", &L::sign_in_failures_per_minute, 0, kMany, true},
        {"guest_creation_burst", &L::guest_creation_burst, 1, kMany},
        {"guest_creations_per_hour", &L::guest_creations_per_hour, 0, kMany, true},
        {"max_limited_addresses", &L::max_limited_addresses, 1, 1e8},
        {"max_unused_guests", &L::max_unused_guests, 1, kMany},
        {"unused_guest_expiry_seconds", &L::unused_guest_expiry_seconds, 1, kLongestExpirySeconds},
        {"account_log_lines", &L::account_log_lines, 1, 1e6},
        {"account_log_interval_seconds", &L::account_log_interval_seconds, 0, 24 * 3600.0, true},
        {"max_packet_bytes", &L::max_packet_bytes, kKiB, kMiB},
        {"max_peer_queued_bytes", &L::max_peer_queued_bytes, 64 * kKiB, kGiB},
        {"max_peer_queued_packets", &L::max_peer_queued_packets, 64, kMiB},
        {"max_total_queued_bytes", &L::max_total_queued_bytes, 64 * kKiB, 64 * kGiB},
        {"replay_window_bytes", &L::replay_window_bytes, kKiB, kGiB},
        {"unacknowledged_timeout_seconds", &L::unacknowledged_timeout_seconds, 1, 600},
        {"joins_per_second", &L::joins_per_second, 0, kMany, true},
        {"join_burst", &L::join_burst, 1, kMany},
        {"property_changes_per_second", &L::property_changes_per_second, 0, kMany, true},
        {"property_change_burst", &L::property_change_burst, 1, kMany},
        {"actor_reuse_grace_seconds", &L::actor_reuse_grace_seconds, 0, 3600},
    };
    return kSettings;
}

// Prints bounds without padding zeros: 1e9 becomes "1000000000", where std::to_string would give
// "1000000000.000000".
std::string FormatNumber(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", v);
    return text;
}

bool IsWholeSetting(const NumberSetting& setting) {
    return !std::holds_alternative<double ServerLimits::*>(setting.field);
}

// False, with an error naming the key and its range, when `v` is outside it.
bool InRange(const NumberSetting& setting, const std::string& name, double v, std::string& error) {
    const bool whole = IsWholeSetting(setting);
    const bool low_ok = setting.above_min ? v > setting.min : v >= setting.min;
    // For max_rooms, 2.5 fails the floor test and the error reads "limits.max_rooms must be a
    // whole number 1..1000000"; an excluded minimum reads "above 0 and at most 1000000000"
    // instead.
    if (std::isfinite(v) && low_ok && v <= setting.max && (!whole || v == std::floor(v)))
        return true;
    error = name + " must be " + (whole ? "a whole number " : "") +
            (setting.above_min ? "above " + FormatNumber(setting.min) + " and at most "
                               : FormatNumber(setting.min) + "..") +
            FormatNumber(setting.max);
    return false;
}

// Brings the three field types to double so that one range check serves them all. Whole values up
// to the 64 GiB bound are far below 2^53 and convert exactly.
double ValueOf(const NumberSetting& setting, const ServerLimits& l) {
    return std::visit([&](auto field) { return static_cast<double>(l.*field); }, setting.field);
}

// Call it only after InRange has passed `v`: the cast would silently cut a fraction off for an int
// or size_t field, and is undefined for a value the type cannot hold.
void Store(const NumberSetting& setting, double v, ServerLimits& l) {
    std::visit(
        [&](auto field) {
            using T = std::remove_reference_t<decltype(l.*field)>;
            l.*field = static_cast<T>(v);
        },
        setting.field);
}

// Tests every row of the table, not just the keys a file named, so defaults are covered too. The
// rules between two limits come last because they need both final values.
bool CheckLimits(const ServerLimits& l, std::string& error) {
    for (const NumberSetting& setting : LimitSettings()) {
        if (!InRange(setting, std::string("limits.") + setting.key, ValueOf(setting, l), error))
            return false;
    }
    // One peer within its own bound must not exceed the total by itself. Raising
    // max_peer_queued_bytes to 512 MiB therefore means raising the default total of 256 MiB as
    // well.
    if (l.max_total_queued_bytes < l.max_peer_queued_bytes) {
        error = "limits.max_total_queued_bytes must be at least limits.max_peer_queued_bytes";
        return false;
    }
    // A replay is fed while less than the window is queued, so a window above the peer bound could
    // fill the queue to the point where the peer is dropped. Lowering max_peer_queued_bytes to
    // 65536 also requires lowering the default window of 131072.
    if (l.replay_window_bytes > l.max_peer_queued_bytes) {
        error = "limits.replay_window_bytes must be at most limits.max_peer_queued_bytes";
        return false;
    }
    return true;
}

// Runs after each file and again on the final result, so its messages name settings without the
// leading dashes of an option. `bind`, `port` and `db` are not tested here.
bool CheckConfig(const ServerConfig& c, std::string& error) {
    if (c.max_peers < 1 || c.max_peers > kMaxPeersLimit) {
        error = "max-peers must be 1.." + std::to_string(kMaxPeersLimit);
        return false;
    }
    if (c.send_rate < 0 || c.send_rate > kMaxSendRate) {
        error = "send-rate must be 0.." + std::to_string(kMaxSendRate);
        return false;
    }
    // The field is unsigned, so only the upper bound needs a test.
    if (c.receive_buffer_bytes > static_cast<std::size_t>(kMaxReceiveBuffer)) {
        error = "receive-buffer must be 0.." + std::to_string(kMaxReceiveBuffer);
        return false;
    }
    // The region stands in when a client names none, so it must not be empty itself.
    if (!net::CheckText(c.region, net::kRegionText) || c.region.empty()) {
        error = "region must be 1-16 letters or digits";
        return false;
    }
    return CheckLimits(c.limits, error);
}

bool ReadSetting(const nlohmann::json& j, const NumberSetting& setting, const std::string& name,
                 ServerLimits& l, std::string& error) {
    if (!j.is_number()) {
        error = name + " must be a number";
        return false;
    }
    // Reading as double lets InRange see the number as written: 2.5 for an int setting is refused
    // rather than cut to 2.
    const double v = j.get<double>();
    if (!InRange(setting, name, v, error)) return false;
    Store(setting, v, l);
    return true;
}

// Reads a whole number for a field outside the limits table. The range is tested on the double
// before the cast, so an oversized value cannot wrap into `T`; 30.0 is accepted as 30, and 30.5 is
// refused.
template <class T>
bool ReadWhole(const nlohmann::json& j, const std::string& key, long long min, long long max,
               T& out, std::string& error) {
    // get<double>() throws on a non-number, so 0 takes its place until the is_number test below
    // refuses it.
    const double v = j.is_number() ? j.get<double>() : 0;
    if (!j.is_number() || !(v >= static_cast<double>(min) && v <= static_cast<double>(max)) ||
        v != std::floor(v)) {
        error = key + " must be a whole number " + std::to_string(min) + ".." + std::to_string(max);
        return false;
    }
    out = static_cast<T>(v);
    return true;
}

// Checks each value against its own range only; rules between limits wait for CheckLimits, so the
// order of keys in the file does not matter. Values read before a failing key stay stored in `l`.
bool ReadLimits(const nlohmann::json& j, ServerLimits& l, std::string& error) {
    if (!j.is_object()) {
        error = "limits must be an object";
        return false;
    }
    const auto settings = LimitSettings();
    for (const auto& item : j.items()) {
        const std::string& key = item.key();
        const auto it = std::find_if(settings.begin(), settings.end(),
                                     [&](const NumberSetting& s) { return key == s.key; });
        if (it == settings.end()) {
            error = "unknown limit: " + key;
            return false;
        }
        if (!ReadSetting(item.value(), *it, "limits." + key, l, error)) return false;
    }
    return true;
}

}  // namespace

// With the default 4000 peers and a setting of 0 this gives 4000 * 4096 = 16384000 bytes.
std::size_t ReceiveBufferFor(const ServerConfig& config) {
    if (config.receive_buffer_bytes != 0) return config.receive_buffer_bytes;
    return static_cast<std::size_t>(config.max_peers) * kReceiveBufferPerPeer;
}

// The bounds and the port come from constants, but the other defaults, such as 4000 and 30, are
// written out and must be changed along with ServerConfig.
std::string ServerUsage() {
    return "usage: tessmara-server [--bind ADDR] [--port P] [--db FILE] [--max-peers N]\n"
           "                       [--send-rate N] [--receive-buffer BYTES] [--config FILE]\n"
           "  --bind ADDR     IPv4 address to listen on (default 0.0.0.0)\n"
           "  --port P        UDP port (default " +
           std::to_string(kDefaultServerPort) +
           "; 0 lets the system pick)\n"
           "  --db FILE       SQLite file of the guest accounts (default\n"
           "                  $XDG_DATA_HOME/tessmara-server/accounts.db)\n"
           "  --max-peers N   simultaneous connections, 1.." +
           std::to_string(kMaxPeersLimit) +
           " (default 4000)\n"
           "  --send-rate N   send ticks per second, 0.." +
           std::to_string(kMaxSendRate) +
           " (default 30; 0 sends after\n"
           "                  every poll)\n"
           "  --receive-buffer BYTES  the UDP receive buffer (default 0: 4 KiB per peer)\n"
           "  --config FILE   JSON settings; the options above override it\n"
           "  --help          this text\n";
}

// Overwrites only the settings the file names, so whatever `config` held before remains for the
// rest. Stops at the first bad key.
bool LoadServerConfigFile(const std::filesystem::path& file, ServerConfig& config,
                          std::string& error) {
    std::string text;
    if (!ReadFileBounded(file, kDefaultFileReadLimit, text, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    // The false turns exceptions off: malformed JSON comes back as a discarded value, which the
    // next test catches.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = file.string() + " is not a JSON object";
        return false;
    }
    for (const auto& [key, value] : j.items()) {
        bool ok = true;
        if (key == "bind" || key == "db" || key == "region") {
            if (!value.is_string()) {
                error = key + " must be a string";
                return false;
            }
            (key == "bind" ? config.bind
             : key == "db" ? config.db
                           : config.region) = value.get<std::string>();
        } else if (key == "port") {
            // Only a non-negative integer counts as unsigned, so -1, 80.5 and even 80.0 are
            // refused before the narrowing cast.
            ok = value.is_number_unsigned() && value.get<unsigned long long>() <= 65535;
            if (!ok)
                error = "port must be 0..65535";
            else
                config.port = static_cast<std::uint16_t>(value.get<unsigned long long>());
        } else if (key == "max_peers") {
            ok = ReadWhole(value, key, 1, kMaxPeersLimit, config.max_peers, error);
        } else if (key == "send_rate") {
            ok = ReadWhole(value, key, 0, kMaxSendRate, config.send_rate, error);
        } else if (key == "receive_buffer_bytes") {
            ok = ReadWhole(value, key, 0, kMaxReceiveBuffer, config.receive_buffer_bytes, error);
        } else if (key == "log_to_stderr") {
            ok = value.is_boolean();
            if (ok)
                config.log_to_stderr = value.get<bool>();
            else
                error = "log_to_stderr must be true or false";
        } else if (key == "limits") {
            ok = ReadLimits(value, config.limits, error);
        } else {
            error = "unknown setting: " + key;
            ok = false;
        }
        if (!ok) return false;
    }
    // Checked once all keys are in, since some rules compare two settings.
    return CheckConfig(config, error);
}

// A file has to be valid by itself: max_peers of 5000 in it is an error even when --max-peers 100
// follows on the command line. With several --config options the files load in order, and a later
// one wins for the keys it names.
ParseResult ParseServerArgs(std::span<const std::string_view> args) {
    ParseResult result;
    auto fail = [&](std::string message) {
        result.outcome = ParseOutcome::Error;
        result.message = std::move(message);
        return result;
    };
    // The file first, so that the command line wins over it.
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Help ends the parse at once, before any later --config is read and before unknown
        // options are reported.
        if (args[i] == "--help" || args[i] == "-h") {
            result.outcome = ParseOutcome::Help;
            result.message = ServerUsage();
            return result;
        }
        if (args[i] == "--config") {
            if (i + 1 >= args.size()) return fail("--config needs a file");
            std::string error;
            if (!LoadServerConfigFile(std::string(args[i + 1]), result.config, error))
                return fail(error);
        }
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view option = args[i];
        if (option == "--config") {
            // The file was loaded in the first pass, which also made sure this value exists; step
            // over it so that it is not taken for an option.
            ++i;
            continue;
        }
        // Names are checked before values, so a mistyped last option is reported as unknown and
        // not as lacking a value. A new option must be added here as well as to the chain below.
        if (option != "--bind" && option != "--port" && option != "--db" &&
            option != "--max-peers" && option != "--send-rate" && option != "--receive-buffer")
            return fail("unknown option: " + std::string(option) + "\n" + ServerUsage());
        if (i + 1 >= args.size()) return fail(std::string(option) + " needs a value");
        const std::string_view value = args[++i];
        long long number = 0;
        if (option == "--bind") {
            result.config.bind = std::string(value);
        } else if (option == "--db") {
            if (value.empty()) return fail("--db needs a file");
            result.config.db = std::string(value);
        } else if (option == "--port") {
            if (!ParseUint(value, 65535, number)) return fail("--port must be 0..65535");
            result.config.port = static_cast<std::uint16_t>(number);
        } else if (option == "--send-rate") {
            if (!ParseUint(value, kMaxSendRate, number))
                return fail("--send-rate must be 0.." + std::to_string(kMaxSendRate));
            result.config.send_rate = static_cast<int>(number);
        } else if (option == "--receive-buffer") {
            if (!ParseUint(value, kMaxReceiveBuffer, number))
                return fail("--receive-buffer must be 0.." + std::to_string(kMaxReceiveBuffer));
            result.config.receive_buffer_bytes = static_cast<std::size_t>(number);
        } else {
            // Only --max-peers can reach this branch. ParseUint lets 0 through, and CheckConfig
            // below refuses it.
            if (!ParseUint(value, kMaxPeersLimit, number))
                return fail("--max-peers must be 1..4095");
            result.config.max_peers = static_cast<int>(number);
        }
    }
    std::string error;
    // Needed even when a file was loaded, because the options have changed the config since its
    // check.
    if (!CheckConfig(result.config, error)) return fail(error);
    return result;
}

}  // namespace tess::server

#include "server/server_config.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "platform/core/file_read.h"
#include "platform/net/protocol_codec.h"

namespace tess::server {

namespace {

// ENet addresses at most 4095 peers per host.
constexpr int kMaxPeersLimit = 4095;

bool ParseUint(std::string_view text, long long max, long long& out) {
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < 0 || v > max) return false;
    out = v;
    return true;
}

bool CheckAccountLimits(const ServerLimits& l) {
    constexpr double kLongestExpiry = 100 * 365 * 24 * 3600.0;
    return l.sign_in_failure_burst >= 1 && l.sign_in_failures_per_minute > 0 &&
           l.guest_creation_burst >= 1 && l.guest_creations_per_hour > 0 &&
           l.max_limited_addresses >= 1 && l.max_unused_guests >= 1 &&
           l.unused_guest_expiry_seconds >= 1 && l.unused_guest_expiry_seconds <= kLongestExpiry &&
           l.account_log_lines >= 1 && l.account_log_interval_seconds > 0;
}

bool CheckTrafficLimits(const ServerLimits& l) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    return l.max_peer_queued_bytes >= 64 * 1024 && l.max_peer_queued_bytes <= 1024 * kMiB &&
           l.max_peer_queued_packets >= 64 && l.max_peer_queued_packets <= kMiB &&
           l.max_total_queued_bytes >= l.max_peer_queued_bytes &&
           l.max_total_queued_bytes <= 64 * 1024 * kMiB && l.replay_window_bytes >= 1024 &&
           l.replay_window_bytes <= l.max_peer_queued_bytes &&
           l.unacknowledged_timeout_seconds >= 1 && l.unacknowledged_timeout_seconds <= 600 &&
           l.joins_per_second > 0 && l.join_burst >= 1 && l.property_changes_per_second > 0 &&
           l.property_change_burst >= 1 && l.actor_reuse_grace_seconds >= 0 &&
           l.actor_reuse_grace_seconds <= 3600;
}

bool CheckConfig(const ServerConfig& c, std::string& error) {
    if (c.max_peers < 1 || c.max_peers > kMaxPeersLimit) {
        error = "max-peers must be 1.." + std::to_string(kMaxPeersLimit);
        return false;
    }
    if (!net::CheckText(c.region, net::kRegionText) || c.region.empty()) {
        error = "region must be 1-16 letters or digits";
        return false;
    }
    const ServerLimits& l = c.limits;
    if (l.max_room_members < 1 || l.max_room_members > static_cast<int>(net::kMembersCount.max) ||
        l.max_objects_per_member < 1 || l.max_room_objects < 1 ||
        l.max_room_objects > kViewIdBlock - kFirstRoomObjectViewId || l.max_rooms < 1 ||
        !(l.messages_per_second > 0) || !(l.message_burst >= 1) ||
        !(l.instantiations_per_second > 0) || !(l.instantiation_burst >= 1) ||
        !(l.hello_timeout_seconds > 0) || l.max_packet_bytes < 1024 ||
        l.max_packet_bytes > (1u << 20) || !CheckAccountLimits(l) || !CheckTrafficLimits(l)) {
        error = "a limit is out of range";
        return false;
    }
    return true;
}

template <class T>
bool ReadNumber(const nlohmann::json& j, T& out, std::string& error, const std::string& key) {
    if (!j.is_number()) {
        error = key + " must be a number";
        return false;
    }
    out = j.get<T>();
    return true;
}

bool ReadLimits(const nlohmann::json& j, ServerLimits& l, std::string& error) {
    if (!j.is_object()) {
        error = "limits must be an object";
        return false;
    }
    for (const auto& [key, value] : j.items()) {
        bool ok = false;
        if (key == "max_room_members")
            ok = ReadNumber(value, l.max_room_members, error, key);
        else if (key == "max_objects_per_member")
            ok = ReadNumber(value, l.max_objects_per_member, error, key);
        else if (key == "max_room_objects")
            ok = ReadNumber(value, l.max_room_objects, error, key);
        else if (key == "max_rooms")
            ok = ReadNumber(value, l.max_rooms, error, key);
        else if (key == "messages_per_second")
            ok = ReadNumber(value, l.messages_per_second, error, key);
        else if (key == "message_burst")
            ok = ReadNumber(value, l.message_burst, error, key);
        else if (key == "instantiations_per_second")
            ok = ReadNumber(value, l.instantiations_per_second, error, key);
        else if (key == "instantiation_burst")
            ok = ReadNumber(value, l.instantiation_burst, error, key);
        else if (key == "hello_timeout_seconds")
            ok = ReadNumber(value, l.hello_timeout_seconds, error, key);
        else if (key == "max_guest_creations_per_connection")
            ok = ReadNumber(value, l.max_guest_creations_per_connection, error, key);
        else if (key == "max_sign_ins_per_connection")
            ok = ReadNumber(value, l.max_sign_ins_per_connection, error, key);
        else if (key == "max_packet_bytes")
            ok = ReadNumber(value, l.max_packet_bytes, error, key);
        else if (key == "sign_in_failure_burst")
            ok = ReadNumber(value, l.sign_in_failure_burst, error, key);
        else if (key == "sign_in_failures_per_minute")
            ok = ReadNumber(value, l.sign_in_failures_per_minute, error, key);
        else if (key == "guest_creation_burst")
            ok = ReadNumber(value, l.guest_creation_burst, error, key);
        else if (key == "guest_creations_per_hour")
            ok = ReadNumber(value, l.guest_creations_per_hour, error, key);
        else if (key == "max_limited_addresses")
            ok = ReadNumber(value, l.max_limited_addresses, error, key);
        else if (key == "max_unused_guests")
            ok = ReadNumber(value, l.max_unused_guests, error, key);
        else if (key == "unused_guest_expiry_seconds")
            ok = ReadNumber(value, l.unused_guest_expiry_seconds, error, key);
        else if (key == "account_log_lines")
            ok = ReadNumber(value, l.account_log_lines, error, key);
        else if (key == "account_log_interval_seconds")
            ok = ReadNumber(value, l.account_log_interval_seconds, error, key);
        else if (key == "max_peer_queued_bytes")
            ok = ReadNumber(value, l.max_peer_queued_bytes, error, key);
        else if (key == "max_peer_queued_packets")
            ok = ReadNumber(value, l.max_peer_queued_packets, error, key);
        else if (key == "max_total_queued_bytes")
            ok = ReadNumber(value, l.max_total_queued_bytes, error, key);
        else if (key == "replay_window_bytes")
            ok = ReadNumber(value, l.replay_window_bytes, error, key);
        else if (key == "unacknowledged_timeout_seconds")
            ok = ReadNumber(value, l.unacknowledged_timeout_seconds, error, key);
        else if (key == "joins_per_second")
            ok = ReadNumber(value, l.joins_per_second, error, key);
        else if (key == "join_burst")
            ok = ReadNumber(value, l.join_burst, error, key);
        else if (key == "property_changes_per_second")
            ok = ReadNumber(value, l.property_changes_per_second, error, key);
        else if (key == "property_change_burst")
            ok = ReadNumber(value, l.property_change_burst, error, key);
        else if (key == "actor_reuse_grace_seconds")
            ok = ReadNumber(value, l.actor_reuse_grace_seconds, error, key);
        else
            error = "unknown limit: " + key;
        if (!ok) return false;
    }
    return true;
}

}  // namespace

std::string ServerUsage() {
    return "usage: tessmara-server [--bind ADDR] [--port P] [--db FILE] [--max-peers N] "
           "[--config FILE]\n"
           "  --bind ADDR     IPv4 address to listen on (default 0.0.0.0)\n"
           "  --port P        UDP port (default " +
           std::to_string(kDefaultServerPort) +
           "; 0 lets the system pick)\n"
           "  --db FILE       SQLite file of the guest accounts (default tessmara-accounts.db)\n"
           "  --max-peers N   simultaneous connections, 1.." +
           std::to_string(kMaxPeersLimit) +
           " (default 4000)\n"
           "  --config FILE   JSON settings; the options above override it\n"
           "  --help          this text\n";
}

bool LoadServerConfigFile(const std::filesystem::path& file, ServerConfig& config,
                          std::string& error) {
    std::string text;
    if (!ReadFileBounded(file, kDefaultFileReadLimit, text, error)) {
        error = file.string() + ": " + error;
        return false;
    }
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
            ok = value.is_number_unsigned() && value.get<unsigned long long>() <= 65535;
            if (!ok)
                error = "port must be 0..65535";
            else
                config.port = static_cast<std::uint16_t>(value.get<unsigned long long>());
        } else if (key == "max_peers") {
            ok = ReadNumber(value, config.max_peers, error, key);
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
    return CheckConfig(config, error);
}

ParseResult ParseServerArgs(std::span<const std::string_view> args) {
    ParseResult result;
    auto fail = [&](std::string message) {
        result.outcome = ParseOutcome::Error;
        result.message = std::move(message);
        return result;
    };
    // The file first, so that the command line wins over it.
    for (std::size_t i = 0; i < args.size(); ++i) {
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
            ++i;
            continue;
        }
        if (option != "--bind" && option != "--port" && option != "--db" && option != "--max-peers")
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
        } else {
            if (!ParseUint(value, kMaxPeersLimit, number))
                return fail("--max-peers must be 1..4095");
            result.config.max_peers = static_cast<int>(number);
        }
    }
    std::string error;
    if (!CheckConfig(result.config, error)) return fail(error);
    return result;
}

}  // namespace tess::server

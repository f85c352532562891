#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "server/bots/bot.h"

namespace tess::bots {

struct SwarmOptions {
    BotOptions bot;
    int bots = 8;
    double seconds = 10;
    int threads = 0;                 // 0: one per core, at most 8
    double stagger_seconds = 0.002;  // between two bots' starts
    double frame_seconds = 1.0 / 60.0;
};

struct SwarmFigures {
    int bots = 0;
    int signed_in = 0;
    int sign_in_failed = 0;
    int reached_room = 0;
    int in_room_at_end = 0;
    int dropped = 0;
    std::size_t rooms = 0;
    std::uint64_t messages_sent = 0;
    std::uint64_t messages_received = 0;
    std::uint64_t stream_updates_sent = 0;
    std::uint64_t stream_updates_received = 0;
    std::uint64_t bad_stream_updates = 0;
    std::uint64_t rpcs_sent = 0;
    std::uint64_t rpcs_received = 0;
    std::uint64_t bytes_received = 0;
    std::uint64_t datagrams_received = 0;
    double seconds = 0;
    std::vector<std::string> drop_reasons;  // the first few
};

// Runs the bots on a few threads (each bot lives on one thread) for the
// given time or until `stop` is set, then disconnects them all.
SwarmFigures RunSwarm(const SwarmOptions& options, const std::atomic<bool>& stop);
std::string FormatFigures(const SwarmFigures& figures);

}  // namespace tess::bots

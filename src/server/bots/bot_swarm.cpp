#include "server/bots/bot_swarm.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <thread>

#include "platform/core/log.h"

namespace tess::bots {

namespace {

using Clock = std::chrono::steady_clock;

// Each worker writes to its own element and RunSwarm() reads it after the join, so no lock is
// needed.
struct ThreadResult {
    std::vector<BotFigures> figures;
};

void RunThread(const SwarmOptions& options, const std::vector<int>& indices, Clock::time_point t0,
               const std::atomic<bool>& stop, ThreadResult& result) {
    // One log per worker, shared by the bots of that thread only.
    Log log;
    log.SetCapacity(200);
    auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - t0).count(); };
    std::vector<std::unique_ptr<Bot>> bots;
    for (int index : indices) {
        // The delay follows the index across the whole swarm, not the place in this thread's list:
        // at 0.002 s, bot 100 starts at 0.2 s on whichever thread it is.
        bots.push_back(
            std::make_unique<Bot>(index, options.bot, log, index * options.stagger_seconds));
    }
    const auto frame = std::chrono::duration<double>(options.frame_seconds);
    auto next = Clock::now();
    while (!stop.load() && seconds() < options.seconds) {
        const double now = seconds();
        for (auto& bot : bots) bot->Service(now);
        next += std::chrono::duration_cast<Clock::duration>(frame);
        // A late loop drops the missed frames. With 16.7 ms frames and a pass of 40 ms, the
        // deadline is already 23.3 ms old, so it moves to now and pacing restarts from there.
        if (next < Clock::now()) next = Clock::now();
        std::this_thread::sleep_until(next);
    }
    // Taken before Stop(), because in_room is read from the live client and is meant to show the
    // state at the end of the run.
    for (auto& bot : bots) result.figures.push_back(bot->Figures());
    for (auto& bot : bots) bot->Stop();
    // Disconnecting needs further Service() calls, so the bots get up to one more second, less if
    // all have stopped earlier.
    const double until = seconds() + 1.0;
    while (seconds() < until &&
           !std::all_of(bots.begin(), bots.end(), [](const auto& b) { return b->Stopped(); })) {
        for (auto& bot : bots) bot->Service(seconds());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

SwarmFigures RunSwarm(const SwarmOptions& options, const std::atomic<bool>& stop) {
    int threads =
        options.threads > 0
            ? options.threads
            : static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    threads = std::max(1, std::min(threads, options.bots));
    std::vector<std::vector<int>> indices(static_cast<std::size_t>(threads));
    for (int i = 0; i < options.bots; ++i)
        indices[static_cast<std::size_t>(i % threads)].push_back(i);
    std::vector<ThreadResult> results(static_cast<std::size_t>(threads));
    const auto t0 = Clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back(RunThread, std::cref(options),
                             std::cref(indices[static_cast<std::size_t>(t)]), t0, std::cref(stop),
                             std::ref(results[static_cast<std::size_t>(t)]));
    }
    for (std::thread& w : workers) w.join();

    SwarmFigures f;
    f.seconds = std::min(options.seconds, std::chrono::duration<double>(Clock::now() - t0).count());
    std::set<std::string> rooms;
    for (const ThreadResult& r : results) {
        for (const BotFigures& b : r.figures) {
            ++f.bots;
            f.signed_in += b.signed_in;
            f.sign_in_failed += b.sign_in_failed;
            f.reached_room += b.reached_room;
            f.dropped += b.dropped;
            f.in_room_at_end += b.in_room;
            if (!b.room.empty()) rooms.insert(b.room);
            f.messages_sent += b.messages_sent;
            f.messages_received += b.messages_received;
            f.stream_updates_sent += b.stream_updates_sent;
            f.stream_updates_received += b.stream_updates_received;
            f.bad_stream_updates += b.bad_stream_updates;
            f.rpcs_sent += b.rpcs_sent;
            f.rpcs_received += b.rpcs_received;
            f.bytes_received += b.bytes_received;
            f.datagrams_received += b.datagrams_received;
            if (b.dropped && f.drop_reasons.size() < 5) f.drop_reasons.push_back(b.drop_reason);
        }
    }
    f.rooms = rooms.size();
    return f;
}

std::string FormatFigures(const SwarmFigures& f) {
    char line[512];
    std::string out;
    auto add = [&](const char* format, auto... values) {
        std::snprintf(line, sizeof line, format, values...);
        out += line;
    };
    const double s = f.seconds > 0 ? f.seconds : 1.0;
    add("bots                     %d\n", f.bots);
    add("signed in                %d (failed %d)\n", f.signed_in, f.sign_in_failed);
    add("connected to a room      %d\n", f.reached_room);
    add("in a room at the end     %d\n", f.in_room_at_end);
    add("dropped                  %d\n", f.dropped);
    add("rooms                    %zu\n", f.rooms);
    add("seconds                  %.1f\n", f.seconds);
    add("messages sent            %llu (%.0f/s)\n",
        static_cast<unsigned long long>(f.messages_sent), f.messages_sent / s);
    add("messages received        %llu (%.0f/s)\n",
        static_cast<unsigned long long>(f.messages_received), f.messages_received / s);
    add("stream updates sent      %llu\n", static_cast<unsigned long long>(f.stream_updates_sent));
    add("stream updates received  %llu (bad %llu)\n",
        static_cast<unsigned long long>(f.stream_updates_received),
        static_cast<unsigned long long>(f.bad_stream_updates));
    add("RPCs sent / received     %llu / %llu\n", static_cast<unsigned long long>(f.rpcs_sent),
        static_cast<unsigned long long>(f.rpcs_received));
    add("bytes received per bot   %.0f/s\n", f.bots > 0 ? f.bytes_received / s / f.bots : 0.0);
    add("datagrams per bot        %.1f/s\n",
        f.bots > 0 ? static_cast<double>(f.datagrams_received) / s / f.bots : 0.0);
    for (const std::string& reason : f.drop_reasons)
        add("drop reason              %s\n", reason.c_str());
    return out;
}

}  // namespace tess::bots

// tessmara-bots: protocol-level players that load a tessmara-server.

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

#include "server/bots/bot_swarm.h"

namespace {

constexpr const char* kUsage =
    "usage: tessmara-bots --version\n"
    "       tessmara-bots --server ADDR[:PORT] --bots N --seconds S [--room-size N] [--threads N]\n"
    "                     [--no-accounts]\n";

// The view is copied to a string because strtod needs a terminating null. It passes only if strtod
// consumed all of it: "12" gives 12, while "12x" stops at the x and fails, as do empty text and
// negative numbers. `out` is written even on failure, so look at the result first.
bool ParseNumber(std::string_view text, double& out) {
    const std::string s(text);
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && out >= 0;
}

// Splits at the last colon. Without a colon the whole text is the host and the port in `bot` stays
// as it was. With one, the rest must be entirely digits from 1 to 65535, so "host:" and "host:80a"
// both fail. The host is already stored when a bad port is found; main exits in that case.
bool ParseServer(std::string_view text, tess::bots::BotOptions& bot) {
    const auto colon = text.rfind(':');
    bot.host = std::string(text.substr(0, colon));
    if (colon == std::string_view::npos) return !bot.host.empty();
    unsigned port = 0;
    const auto rest = text.substr(colon + 1);
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), port);
    if (ec != std::errc() || end != rest.data() + rest.size() || port == 0 || port > 65535) return false;
    bot.port = static_cast<std::uint16_t>(port);
    return !bot.host.empty();
}

// Each bot holds one or two sockets.
void RaiseFileLimit() {
    // A process may raise its own soft limit up to the hard limit without privileges. If either
    // call fails, the run goes on with the limit it has.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

int main(int argc, char** argv) {
    tess::bots::SwarmOptions options;
    bool have_server = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("tessmara-bots %s\n", TESS_VERSION);
            return 0;
        }
        if (arg == "--no-accounts") {
            options.bot.use_accounts = false;
            continue;
        }
        double value = 0;
        // Options without a value were handled above, so whatever gets here must be followed by
        // one.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "tessmara-bots: %s needs a value\n%s", argv[i], kUsage);
            return 2;
        }
        // This steps past the value too, which is why the error at the end of the chain finds the
        // option's name at i - 1.
        const std::string_view next = argv[++i];
        if (arg == "--server") {
            have_server = ParseServer(next, options.bot);
            if (!have_server) {
                std::fprintf(stderr, "tessmara-bots: bad server address\n");
                return 2;
            }
        } else if (ParseNumber(next, value) && arg == "--bots" && value >= 1 && value <= 4000) {
            options.bots = static_cast<int>(value);
        } else if (ParseNumber(next, value) && arg == "--seconds" && value > 0) {
            options.seconds = value;
        } else if (ParseNumber(next, value) && arg == "--room-size" && value >= 1 && value <= 255) {
            options.bot.room_size = static_cast<int>(value);
        } else if (ParseNumber(next, value) && arg == "--threads" && value >= 1 && value <= 64) {
            options.threads = static_cast<int>(value);
        } else {
            std::fprintf(stderr, "tessmara-bots: bad option %s %s\n%s", argv[i - 1], argv[i], kUsage);
            return 2;
        }
    }
    if (!have_server) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    RaiseFileLimit();

    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // Must come before any thread starts, because threads inherit the mask. In a thread that left
    // these signals unblocked, SIGINT or SIGTERM would end the process before the figures are
    // printed instead of reaching sigwait.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    // Wakes on a stop signal, or on the SIGTERM that main sends itself once done.
    std::thread waiter([&] {
        int signal_number = 0;
        sigwait(&stop_signals, &signal_number);
        if (!done.load()) stop.store(true);
    });

    const tess::bots::SwarmFigures figures = tess::bots::RunSwarm(options, stop);
    // Set before the signal is sent, so that the waiter does not take main's own SIGTERM for a
    // request to stop. Without that signal, join would wait forever after a run that nobody
    // interrupted.
    done.store(true);
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    std::fputs(tess::bots::FormatFigures(figures).c_str(), stdout);
    return figures.dropped == 0 ? 0 : 1;
}

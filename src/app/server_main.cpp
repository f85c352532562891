// tessmara-server: the room server. See docs/protocol.md.

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "server/room_server.h"
#include "server/server_config.h"
#include "server/server_paths.h"

namespace {

constexpr const char* kBinaryOptions = "  --version       the version of this server\n";

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    for (const std::string_view arg : args) {
        if (arg == "--version") {
            std::printf("tessmara-server %s\n", TESS_VERSION);
            return 0;
        }
    }
    const tess::server::ParseResult parsed = tess::server::ParseServerArgs(args);
    if (parsed.outcome == tess::server::ParseOutcome::Help) {
        std::fputs(parsed.message.c_str(), stdout);
        std::fputs(kBinaryOptions, stdout);
        return 0;
    }
    if (parsed.outcome == tess::server::ParseOutcome::Error) {
        std::fprintf(stderr, "tessmara-server: %s\n", parsed.message.c_str());
        return 2;
    }

    // SIGINT and SIGTERM are blocked everywhere and taken by one waiting
    // thread, which asks the server loop to stop: no handler state needed.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    // The default account database sits in a folder of its own that a new user lacks.
    if (parsed.config.db == tess::server::DefaultAccountDatabase().string()) {
        std::error_code ignored;  // a folder that cannot be made fails the open below, saying so
        std::filesystem::create_directories(tess::server::DefaultAccountDatabase().parent_path(),
                                            ignored);
    }

    tess::Log log;
    log.SetEcho(parsed.config.log_to_stderr);
    log.SetCapacity(1000);
    std::string error;
    auto server = tess::server::RoomServer::Create(parsed.config, log, error);
    if (!server) {
        std::fprintf(stderr, "tessmara-server: %s\n", error.c_str());
        return 1;
    }

    std::atomic<bool> stop{false};
    std::thread waiter([&] {
        int signal_number = 0;
        sigwait(&stop_signals, &signal_number);
        stop.store(true);
    });
    server->Run(stop);
    waiter.join();
    const tess::server::ServerFigures f = server->Figures();
    std::fprintf(stderr,
                 "tessmara-server stopped: %llu connections, %llu dropped, %llu messages in, %llu out\n",
                 static_cast<unsigned long long>(f.connections), static_cast<unsigned long long>(f.drops),
                 static_cast<unsigned long long>(f.messages_in),
                 static_cast<unsigned long long>(f.messages_out));
    return 0;
}

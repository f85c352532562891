// tessmara-server: the room server. See docs/protocol.md.

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "server/room_server.h"
#include "server/server_config.h"
#include "server/server_paths.h"

namespace {

// Starts the room server from the command line, runs it until a stop signal arrives, then prints
// its totals. Arguments are handled first, then signals are blocked, the log is set up and the
// server is created; a failure at any of these steps ends the process before the loop starts. Exit
// status is 2 for bad arguments, 1 when the log file or server cannot be opened, and 0 otherwise.
constexpr const char* kBinaryOptions =
    "  --log FILE      log to FILE (appended; errors also on stderr) instead of stderr\n"
    "  --version       the version of this server\n";

// Takes `--log FILE` out of the arguments the server settings read; false when FILE is missing.
bool TakeLogOption(std::vector<std::string_view>& args, std::string& file) {
    // When the option is repeated the last file wins, as each one found is removed and overwrites
    // the name.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--log") continue;
        if (i + 1 >= args.size() || args[i + 1].empty()) return false;
        file = std::string(args[i + 1]);
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        // Steps back so that the argument that moved into this slot is looked at too. At index 0
        // the unsigned value wraps round and the loop's increment brings it back to 0.
        --i;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    // Looked for before anything else is parsed, so it wins wherever it stands, even directly
    // after --log.
    for (const std::string_view arg : args) {
        if (arg == "--version") {
            std::printf("tessmara-server %s\n", TESS_VERSION);
            return 0;
        }
    }
    std::string log_file;
    if (!TakeLogOption(args, log_file)) {
        std::fprintf(stderr, "tessmara-server: --log needs a file\n");
        return 2;
    }
    const tess::server::ParseResult parsed = tess::server::ParseServerArgs(args);
    if (parsed.outcome == tess::server::ParseOutcome::Help) {
        std::fputs(parsed.message.c_str(), stdout);
        // The settings parser knows nothing of the options handled in this file, so their help is
        // added to its text.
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
    // Must come before any thread is started, since threads inherit the mask. A signal that
    // arrives during start-up stays pending until the waiter takes it.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    // The default account database sits in a folder of its own that a new user lacks.
    if (parsed.config.db == tess::server::DefaultAccountDatabase().string()) {
        std::error_code ignored;  // a folder that cannot be made fails the open below, saying so
        std::filesystem::create_directories(tess::server::DefaultAccountDatabase().parent_path(),
                                            ignored);
    }

    std::unique_ptr<tess::LogFile> file;
    if (!log_file.empty()) {
        std::string error;
        file = tess::LogFile::Open(log_file, tess::LogFile::Start::Append, 0, error);
        if (!file) {
            std::fprintf(stderr, "tessmara-server: %s\n", error.c_str());
            return 1;
        }
    }
    tess::Log log;
    log.SetEcho(parsed.config.log_to_stderr && !file);
    log.SetCapacity(1000);
    if (file) {
        // The sink holds a reference to the file pointer, so the file is declared before the log
        // and the server and outlives both.
        log.SetSink([&file](const tess::Log::Line& line) {
            file->Write(line);
            if (line.level == tess::Log::Level::Error)
                std::fprintf(stderr, "tessmara-server: error: %s\n", line.text.c_str());
        });
    }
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
    // The thread uses locals of main by reference and must end before they go; destroying a thread
    // that is still joinable would also terminate the process.
    waiter.join();
    const tess::server::ServerFigures f = server->Figures();
    std::fprintf(stderr,
                 "tessmara-server stopped: %llu connections, %llu dropped, %llu messages in, %llu out\n",
                 static_cast<unsigned long long>(f.connections), static_cast<unsigned long long>(f.drops),
                 static_cast<unsigned long long>(f.messages_in),
                 static_cast<unsigned long long>(f.messages_out));
    return 0;
}

/*
 * Runs the server binary as a real child process and checks its exit statuses, its printed output
 * and its behaviour towards a connected client. The helper class forks and execs the binary,
 * gathers its output through a non-blocking pipe and reaps it. The second test reads the chosen
 * port out of that output, connects a client, sends SIGTERM and follows the shutdown from both
 * sides.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/core/log.h"
#include "platform/net/net_client.h"
#include "platform/net/recording_listener.h"

namespace tess::testing {
namespace {

// tessmara-server as a child process, its stderr read through a pipe.
class ServerProcess {
public:
    // If pipe or fork fails, pid_ stays or becomes -1 and Started() returns false, so tests assert
    // that before going on.
    explicit ServerProcess(const std::vector<std::string>& args) {
        const char* dir = std::getenv("TESS_TEST_BIN_DIR");
        const std::string binary = std::string(dir ? dir : ".") + "/tessmara-server";
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDERR_FILENO);
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            std::vector<char*> argv{const_cast<char*>(binary.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and stdio buffers
            // copied from the test process, and Wait then reports 127.
            _exit(127);
        }
        // With the parent's write end closed, the pipe can reach end of file once the child is
        // gone.
        close(fds[1]);
        out_ = fds[0];
        fcntl(out_, F_SETFL, O_NONBLOCK);
    }
    ~ServerProcess() {
        // A child already reaped by Wait must not be signalled again, since the system may have
        // reused its pid.
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }

    const std::string& Output() {
        char buffer[4096];
        ssize_t n = 0;
        // Stops at end of file (0) and also when the pipe is empty for now (-1), so a call returns
        // at once with the text gathered so far.
        while ((n = read(out_, buffer, sizeof buffer)) > 0)
            output_.append(buffer, static_cast<std::size_t>(n));
        return output_;
    }
    // The exit status once the process ended within `seconds`, else -1.
    int Wait(double seconds) {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                // Picks up what the child wrote between the last read and its exit.
                Output();
                // Death by signal maps to 128 plus its number: SIGKILL, 9, gives 137.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }
    void Signal(int sig) { kill(pid_, sig); }
    bool Started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
    std::string output_;
};

TEST(ServerProcess, HelpAndBadOptions) {
    ServerProcess help({"--help"});
    ASSERT_TRUE(help.Started());
    EXPECT_EQ(help.Wait(3), 0);
    EXPECT_NE(help.Output().find("--max-peers"), std::string::npos);
    ServerProcess bad({"--port", "http"});
    EXPECT_EQ(bad.Wait(3), 2);
}

TEST(ServerProcess, ServesAClientAndStopsCleanlyOnSigterm) {
    ServerProcess server(
        {"--bind", "127.0.0.1", "--port", "0", "--db", ":memory:", "--max-peers", "8"});
    ASSERT_TRUE(server.Started());
    // The first line names the port the system picked.
    std::uint16_t port = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (port == 0 && std::chrono::steady_clock::now() < until) {
        const std::string& out = server.Output();
        const auto at = out.find("listening on 127.0.0.1:");
        // The searched text is 23 characters long, so the digits start at at + 23. Requiring the
        // space after them keeps a half-read line from yielding a shortened port. With the match
        // at 0 and port 40123, end is 28 and the substring is 5 characters.
        const auto end = out.find(' ', at + 23);
        if (at != std::string::npos && end != std::string::npos) {
            port = static_cast<std::uint16_t>(std::stoi(out.substr(at + 23, end - at - 23)));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_NE(port, 0) << server.Output();

    Log log;
    NetClient client(log);
    RecordingListener listener;
    client.SetListener(&listener);
    NetSettings settings;
    settings.server_port = port;
    ASSERT_TRUE(client.Connect(settings));
    const auto t0 = std::chrono::steady_clock::now();
    auto now = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    while (client.State() != ClientState::Connected && now() < 3) {
        client.Service(now());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(client.State(), ClientState::Connected);

    server.Signal(SIGTERM);
    // The limit of 6 counts from t0, before the connection was made, not from the signal.
    while (client.IsConnected() && now() < 6) {
        client.Service(now());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(listener.cause, DisconnectCause::Kicked);
    EXPECT_EQ(listener.reason, "the server is shutting down");
    // A process killed by the signal itself would give 128 + 15 = 143, so 0 shows that it handled
    // SIGTERM and exited normally.
    EXPECT_EQ(server.Wait(3), 0);
    EXPECT_NE(server.Output().find("shutting down"), std::string::npos);
}

}  // namespace
}  // namespace tess::testing

/*
 * Starts a program with its output in a file and collects its exit status once. pid_ is positive
 * after a successful spawn, and status_ is set when waitpid reaps the child. From then on nothing
 * waits or signals, because the system may reuse the pid.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace tess::multiprocess {

namespace {

// An exit with 3 gives 3; a death by SIGKILL, signal 9, gives 128 + 9 = 137.
int StatusOf(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& outputPath)
    : outputPath_(outputPath) {
    std::vector<char*> args;
    // The pointers borrow from argv, which outlives the spawn call.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in order, so standard error follows standard output into the file opened
    // before.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
    if (!Started() || status_) return;
    Kill();
    Wait(30.0);
}

std::optional<int> ChildProcess::Wait(double seconds) {
    if (!Started() || status_) return status_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        int raw = 0;
        if (waitpid(pid_, &raw, WNOHANG) == pid_) {
            status_ = StatusOf(raw);
            return status_;
        }
        // Checked after waitpid, so even Wait(0) polls once.
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void ChildProcess::Kill() {
    if (Started() && !status_) kill(pid_, SIGKILL);
}

void ChildProcess::Terminate() {
    if (Started() && !status_) kill(pid_, SIGTERM);
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace tess::multiprocess

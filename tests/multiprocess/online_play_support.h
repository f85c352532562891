#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"

namespace tess::multiprocess {

// A folder of its own for one test's files, removed afterwards (kept when the environment
// sets TESS_MULTIPROCESS_KEEP, to look at the games' logs, traces and reports).
class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    const std::string& Path() const { return path_; }
    // Writes `text` to `name` in the folder and gives its path.
    std::string Write(const std::string& name, const std::string& text) const;

private:
    std::string path_;
};

// tessmara-server on 127.0.0.1, on a port the system picks, keeping its accounts in memory.
// `lostPeerSeconds` bounds how long a peer that stopped answering stays in its room.
class LocalServer {
public:
    LocalServer(const TestFolder& folder, double lostPeerSeconds);
    // Empty until the server said where it listens.
    const std::string& Address() const { return address_; }
    std::string Output() const { return ReadFile(process_->OutputPath()); }

private:
    std::unique_ptr<ChildProcess> process_;
    std::string address_;
};

struct GameOptions {
    std::string name;
    std::string mode = "OnlineFreePlay";  // empty: start at the boot scene
    double seconds = 60.0;                // an upper bound; tests stop the games themselves
    std::string script;                   // a script file, or none
    std::string dataDir;                  // default: the folder's own one for `name`
};

// One headless tessmara process playing on `server`, tracing itself every 5 frames to a
// file the test reads while it runs; its report is written when it ends by itself.
class GameProcess {
public:
    GameProcess(const TestFolder& folder, const LocalServer& server, GameOptions options);

    const std::string& Name() const { return options_.name; }
    // Every complete trace line written so far.
    std::vector<nlohmann::json> Trace() const;
    // The newest trace line, or null.
    nlohmann::json Latest() const;
    std::optional<int> Wait(double seconds) { return process_->Wait(seconds); }
    void Kill() { process_->Kill(); }
    // Ends the run (SIGTERM) and waits for it; its exit status, nullopt if it did not end.
    std::optional<int> Stop();
    // The report of a run that ended by itself or by Stop(); null otherwise.
    nlohmann::json Report() const;
    std::string Output() const { return ReadFile(process_->OutputPath()); }

private:
    GameOptions options_;
    std::string tracePath_;
    std::string reportPath_;
    std::unique_ptr<ChildProcess> process_;
};

// The binaries of the build, or those in $TESS_MULTIPROCESS_BIN_DIR when it is set (a copy
// that a rebuild does not replace while a long series of runs goes on). The games read the
// build's content folder, or $TESS_MULTIPROCESS_CONTENT_DIR.
std::string Binary(const char* name, const char* built);
std::string GameBinary();

// Polls `condition` every 50 ms for up to `seconds`; true once it holds.
bool WaitFor(double seconds, const std::function<bool()>& condition);

// The members of a trace line, by name: their positions (null while unseen).
std::optional<nlohmann::json> MemberPosition(const nlohmann::json& line, const std::string& name);
// The horizontal and vertical distance between two [x, y, z] positions, as one length.
double Distance(const nlohmann::json& a, const nlohmann::json& b);

}  // namespace tess::multiprocess

/*
 * Runs a local server and headless games as child processes and reads back what they write. The
 * TestFolder holds their files and must outlive them. The server's address is taken from its log
 * and handed to each game, so the server comes first. Tests then follow a game through its trace
 * while it runs and through its report once it has ended, with WaitFor as the polling loop.
 */
#include "online_play_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace tess::multiprocess {

TestFolder::TestFolder() {
    std::string pattern = ::testing::TempDir() + "tessmara-multiprocess-XXXXXX";
    // mkdtemp fills in the XXXXXX in place. If it fails, path_ stays empty and the destructor
    // removes nothing.
    if (mkdtemp(pattern.data())) path_ = pattern;
}

TestFolder::~TestFolder() {
    std::error_code ignored;
    if (!path_.empty() && !std::getenv("TESS_MULTIPROCESS_KEEP"))
        std::filesystem::remove_all(path_, ignored);
}

std::string TestFolder::Write(const std::string& name, const std::string& text) const {
    const std::string path = path_ + "/" + name;
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // process is given its path.
    std::ofstream(path) << text;
    return path;
}

std::string Binary(const char* name, const char* built) {
    const char* dir = std::getenv("TESS_MULTIPROCESS_BIN_DIR");
    // A variable set to an empty string counts as not set.
    return dir && *dir ? std::string(dir) + "/" + name : std::string(built);
}

LocalServer::LocalServer(const TestFolder& folder, double lostPeerSeconds) {
    const std::string config = folder.Write(
        "server.json",
        nlohmann::json{{"limits", {{"unacknowledged_timeout_seconds", lostPeerSeconds}}}}.dump());
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{Binary("tessmara-server", TESS_SERVER_BIN), "--bind", "127.0.0.1",
                                 "--port", "0", "--db", ":memory:", "--config", config},
        folder.Path() + "/server.log");
    const std::regex listening(R"(listening on 127\.0\.0\.1:([0-9]+))");
    // Port 0 lets the system choose, so the real port is known only from the log. If it does not
    // appear in 10 seconds, address_ stays empty for the caller to check.
    WaitFor(10.0, [&] {
        std::smatch match;
        const std::string text = Output();
        if (!std::regex_search(text, match, listening)) return false;
        address_ = "127.0.0.1:" + match[1].str();
        return true;
    });
}

GameProcess::GameProcess(const TestFolder& folder, const LocalServer& server, GameOptions options)
    : options_(std::move(options)) {
    // The trace, report and log paths come from the name, so games sharing a folder need different
    // names.
    const std::string base = folder.Path() + "/" + options_.name;
    tracePath_ = base + ".trace";
    reportPath_ = base + ".json";
    std::vector<std::string> argv = {
        GameBinary(),    "--headless",
        "--server",      server.Address(),
        "--seconds",     std::to_string(options_.seconds),
        "--data-dir",    options_.dataDir.empty() ? base + ".data" : options_.dataDir,
        "--trace",       tracePath_,
        "--trace-every", "5",
        "--report",      reportPath_};
    if (const char* content = std::getenv("TESS_MULTIPROCESS_CONTENT_DIR"); content && *content) {
        argv.insert(argv.end(), {"--content-dir", content});
    }
    // An empty mode leaves out --name too.
    if (!options_.mode.empty()) {
        argv.insert(argv.end(), {"--mode", options_.mode, "--name", options_.name});
    }
    if (!options_.script.empty()) argv.insert(argv.end(), {"--script", options_.script});
    process_ = std::make_unique<ChildProcess>(argv, base + ".log");
}

std::vector<nlohmann::json> GameProcess::Trace() const {
    std::vector<nlohmann::json> lines;
    std::istringstream text(ReadFile(tracePath_));
    std::string line;
    while (std::getline(text, line)) {
        // The game may still be writing its last line. Parsing without exceptions lets an
        // incomplete line be skipped.
        nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
        if (!parsed.is_discarded()) lines.push_back(std::move(parsed));
    }
    return lines;
}

nlohmann::json GameProcess::Latest() const {
    std::vector<nlohmann::json> lines = Trace();
    return lines.empty() ? nlohmann::json(nullptr) : lines.back();
}

std::optional<int> GameProcess::Stop() {
    process_->Terminate();
    return process_->Wait(30.0);
}

nlohmann::json GameProcess::Report() const {
    // With no report file the text is empty, which does not parse and so gives null.
    nlohmann::json report = nlohmann::json::parse(ReadFile(reportPath_), nullptr, false);
    return report.is_discarded() ? nlohmann::json(nullptr) : report;
}

std::string GameBinary() {
    return Binary("tessmara", TESS_GAME_BIN);
}

bool WaitFor(double seconds, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the deadline, so it runs at least once even with zero
    // seconds.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::optional<nlohmann::json> MemberPosition(const nlohmann::json& line, const std::string& name) {
    if (!line.is_object() || !line.contains("members")) return std::nullopt;
    for (const nlohmann::json& member : line["members"]) {
        // The result can hold a JSON null, for a listed member without a position; nullopt means
        // the name is not listed.
        if (member.value("name", "") == name) return member["position"];
    }
    return std::nullopt;
}

double Distance(const nlohmann::json& a, const nlohmann::json& b) {
    // A null position counts as infinitely far, so it passes no distance limit. For [0,0,0] and
    // [3,0,4] the result is 5.
    if (!a.is_array() || !b.is_array() || a.size() != 3 || b.size() != 3) return INFINITY;
    double sum = 0.0;
    for (std::size_t i = 0; i < 3; ++i) {
        const double d = a[i].get<double>() - b[i].get<double>();
        sum += d * d;
    }
    return std::sqrt(sum);
}

}  // namespace tess::multiprocess
